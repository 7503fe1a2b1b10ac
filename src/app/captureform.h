// The main window and the order in which the program comes up and goes down:
// creation, first show with the preferences applied, the deferred start-up
// chain on the first turn of the event loop, close with saving, destruction.
#pragma once

#include <QColor>
#include <QImage>
#include <QDateTime>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

#include "actions/abstractaction.h"
#include "actions/actioncontext.h"
#include "actions/commandengine.h"
#include "actions/keys.h"
#include "actions/superaction.h"
#include "app/desktop.h"
#include "control/displayrules.h"
#include "media/formats/compressorentry.h"
#include "settings/orbelinpreferences.h"
#include "control/reconnection.h"
#include "settings/parametertable.h"

class QFrame;
class QLabel;
class QStackedWidget;
class QToolBar;
class QDialog;
class QTimer;
class TCaptureJournal;
class TSessionControl;
class TStillGrabber;
class TCpuMeter;
class TExtraireFrame;
class TListeFrame;
class TcamForm;
class TCamcorderPanel;
class TSessionListPanel;
class TOverlayPanel;
class TStillsPanel;
class TOptionsPanel;
class TOBAppliMan;
class TErreurFrame;
class TAproposFrame;
class THelpFrame;
class TPluginProbe;
class TFilterInstaller;
class TRaccourcisForm;
class TIncrusterFrame;
class TOptionsFrame;
class QMenu;
class QSettings;
class QSlider;
class QToolButton;
class TavFlux;
namespace graph {
struct GraphEvent;
}
class TScheduleClock;
class TSchedulePanel;
class TProgrammerFrame;
enum class TAnswer;
class ScreenSaverInhibitor;
class TCaptureEngine;
class TDossiersFrame;
class TFolderNaming;
class TSimulatedDeviceProvider;
class TSourceSelection;
class TSourcesFrame;
class TDamageLine;
class TEngineSession;
struct TCaptureCounts;
class TVideoWindow;
class TFrameShape;
class TStatusLine;
class TMonitorControls;
class TPictureDisplay;
class Tplaque;

// What the main window needs from outside: where the preferences live, the
// defaults that depend on this user, and how to ask where to save.
struct FormEnvironment {
  PreferenceLocations locations;
  ParameterDefaults defaults;
  TOrbelinPreferences::ModeChooser chooseSaveMode;  // empty: the save dialog
  bool inhibitScreenSaver = true;
  // Called before each step of the start-up chains with the step's name;
  // lets tests make a step fail.
  std::function<void(const QString& step)> beforeStep;
  // The command-line arguments after the program's name, copied before Qt
  // took its own options out; run once after start-up.
  QStringList commandLine;
  // Asks for the command file of "Lancer script"; empty when cancelled. Empty
  // function: a file dialog.
  std::function<QString()> chooseScriptFile;
  // Asks for the DV file of "Fichier DV..."; empty when cancelled. Empty
  // function: a file dialog.
  std::function<QString()> chooseDvFile;
  // The journal of the files being recorded; empty: the user's own.
  QString journalPath;
  // Asks whether to repair the files a crash left unfinished; empty
  // function: a question box.
  std::function<bool(const QStringList& files)> askRepair;
  // The capture engine the window previews and records with, created by the
  // program's entry; none: no sources and no preview.
  TCaptureEngine* engine = nullptr;
  // The simulated machine offered beside the real devices; none: one of
  // the window's own.
  TSimulatedDeviceProvider* simulatedDevices = nullptr;
  // Runs the devices' settings dialogs; empty: modal.
  std::function<int(QDialog&)> runDialog;
  // Asks the capture's questions (overwrite, folder, lost frames); empty: a
  // warning box.
  std::function<TAnswer(const QString& text, bool withAll)> ask;
  // The time now, for the schedule; empty: the computer's clock.
  std::function<QDateTime()> now;
  // The interval timer's beeps, 0 at the grab and 1 before it; empty: the
  // sound output.
  std::function<void(int beep)> beep;
  // The desktop: a program started with its arguments (none through a
  // shell), a file shown in the file manager, a file or folder opened in
  // its application, a message for information. Empty: the desktop's own.
  std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
  std::function<void(const QString& path)> revealFile;
  std::function<bool(const QString& path)> openDocument;
  std::function<void(const QString& text)> inform;
  // The MPEG-4 encoders and the MP3 encoder as the options find them;
  // empty: the installed ones.
  std::function<std::vector<TCompressorEntry>()> listCompressors;
  std::function<bool()> mp3Available;
  // The helper that loads a plug-in file for the help panel; empty: the one
  // beside the program.
  QString pluginCheckHelper;
  // Where the MP3 bitrate is kept; empty: the user's own settings.
  QString mp3SettingsFile;

  static FormEnvironment ForThisProgram();
};

class TCaptureForm : public QMainWindow {
  Q_OBJECT

 public:
  explicit TCaptureForm(FormEnvironment environment, QWidget* parent = nullptr);
  ~TCaptureForm() override;

  // Closes as the user would, without a question nobody is there to answer
  // (a signal): files finished, preferences saved where the user chose.
  void CloseUnattended();

  // While true, device-change notifications are ignored.
  bool startingUp() const { return startupFlag_; }
  bool idleChainDone() const { return idleDone_; }
  TparameterList& parameterList() { return *parameterList_; }
  const TParameters& parameters() const { return parameters_; }
  TOrbelinPreferences& preferences() { return *preferences_; }
  QWidget* videoArea() const;
  TDamageLine* damageLine() const { return damageLine_; }
  QWidget* sidePanels() const;
  bool commandLineDone() const { return commandLineDone_; }
  // The sources and their preview; none when the preview is not started.
  TEngineSession* session() const { return session_.get(); }
  TSourceSelection* sourceSelection() const { return selection_.get(); }
  TFolderNaming* folderNaming() const { return folderNaming_.get(); }
  TSourcesFrame* sourcesFrame() const { return sourcesFrame_; }
  TDossiersFrame* dossiersFrame() const { return dossiersFrame_; }
  TSessionControl* sessionControl() const;
  TScheduleClock* scheduleClock() const;
  TProgrammerFrame* programmerFrame() const { return programmerFrame_; }
  TExtraireFrame* extraireFrame() const { return extraireFrame_; }
  TListeFrame* listeFrame() const { return listeFrame_; }
  TStillGrabber* stillGrabber() const;
  // The gauges read again: processor, then free space.
  void RefreshGauges();
  // The four status panels' texts, as shown.
  QStringList statusTexts() const;
  QColor frameColour() const;
  TVideoWindow* videoWindow() const { return videoWindow_; }

  // The main window's commands in list order, and the persistable commands
  // of the application manager.
  const TActionList& al() const { return al_; }
  const TCustomOBActionList& am() const;
  TOBAppliMan& appliMan() { return *appliMan_; }
  TErreurFrame* erreurFrame() const { return erreurFrame_; }
  TAproposFrame* aproposFrame() const { return aproposFrame_; }
  THelpFrame* helpFrame() const { return helpFrame_; }
  // Rebuilds the help panel's report on the machine's media set-up.
  void AfficherSysteme();
  TActionContext& actionContext() { return actionContext_; }
  TScript& script() { return script_; }
  TRaccourcisForm* raccourcisForm() const { return raccourcis_; }
  // The list keys go to when no main command has them: the application
  // manager's commands unless another is given.
  void SetSecondKeyList(std::function<QAction*(QKeyCombination)> list);

  // Camcorder windows open under the main window until their rectangles are
  // saved.
  QRect DefaultCamcorderRect() const;
  // The panels' controllers.
  TCamcorderPanel& camcorders() { return *camcorders_; }
  TSessionListPanel& sessionList() { return *sessionList_; }
  TOverlayPanel& overlay() { return *overlay_; }
  TOptionsPanel& options() { return *options_; }
  TMonitorControls& monitor() { return *monitor_; }
  TPictureDisplay& display() { return *display_; }
  TIncrusterFrame* incrusterFrame() const { return incrusterFrame_; }
  TOptionsFrame* optionsFrame() const { return optionsFrame_; }
  // The preview's display.
  Tplaque* plaque() const { return plaque_.get(); }
  bool reduced() const { return reduced_; }
  TFrameShape* frameShape() const { return shape2_; }
  // The options panel in front, on that page.
  void ShowOptionsPage(int page);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void ChargerPrefs1();
  // Sets the toggle to the other state than the saved one and executes it,
  // so that it lands on the saved state.
  void LandOnSaved(const char* toggle, const TBooleanParameter* saved);
  void ChargerPrefs2();
  void AppEventsIdle();
  void FormCloseQuery();
  void FormDestroy();
  void TntFormResize();
  void SauverPrefs();
  // After a refused close: the sources listed and previewed again.
  void RebuildPreview();
  // The files left unfinished by a crash, offered for repair once.
  void OfferRepairs();

  void gpChangeMode(TSavePreferences mode);
  void gpLoadPrefs();
  void gpSavePrefs();

  // Runs the steps in order inside one guard: a step that fails is logged
  // with its name and ends the chain; the rest of it is skipped.
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  bool RunGuarded(const char* chain, std::initializer_list<Step> steps);

  void BuildWidgets();
  void CreateCommands();
  void InstallKeyDispatch();
  void CreateApplicationManagerCommands();
  void RunCommandLine();
  void ShowProblem(const QString& text);
  void ShowShortcuts(bool shown);

  // Command handlers.
  void BuildSourceSelection();
  void BuildSessionControl();
  void saCapturerBasculeExecute(QObject* sender);
  void acCouperExecute(QObject* sender);
  // The presentation of the session states.
  void AfficherPreview();
  void AfficherCapture();
  void MajStatusTextes();
  void EnableCapture();
  void ShowCapturing(bool capturing, const QColor& frame);
  QString SourcesSummary(bool videoCounts, bool audioCounts) const;
  // The duration and the lost frames of the capture under way.
  void ShowCounts(const TCaptureCounts& counts);
  void TakeUpCapture();
  void RelireApresCapture();
  void leFramerateExit();
  void SetFrameColour(const QColor& colour);
  // The schedule.
  void BuildSchedule();
  void acProgrammerBasculeExecute(QObject* sender);
  void lancerEnregistrement();
  void stopperEnregistrement();
  void AfficherProgramme();
  void AfficherCaptureProgrammee();
  void ShowScheduleState(bool scheduled);
  // Stills and the interval timer.
  void BuildGrab();
  void HandleNotification(const graph::GraphEvent& event);
  QSize StillAspect() const;
  // The preview's display.
  void BuildDisplay();
  TCustomSuperAction* Command(const char* name) const;
  void ShowPanel(int panel);
  void ShowNextPanel();
  void acReduireExecute(QObject* sender);
  void BuildHelp();

  FormEnvironment environment_;
  TDesktop desktop_{*this, environment_};
  std::unique_ptr<TSessionListPanel> sessionList_;
  TReconnection reconnection_;  // a capture that a lost device ended
  std::unique_ptr<TOverlayPanel> overlay_;
  std::unique_ptr<TStillsPanel> stills_;
  std::unique_ptr<TOptionsPanel> options_;
  std::unique_ptr<TOrbelinPreferences> preferences_;
  std::unique_ptr<TparameterList> parameterList_;
  TParameters parameters_;
  QStringList sharedList_;
  std::unique_ptr<ScreenSaverInhibitor> screenSaver_;
  std::unique_ptr<TEngineSession> session_;
  std::unique_ptr<TSourceSelection> selection_;
  std::unique_ptr<TFolderNaming> folderNaming_;
  std::unique_ptr<TCaptureJournal> journal_;
  QTimer* statusTimer_ = nullptr;
  std::unique_ptr<TSchedulePanel> schedule_;
  TProgrammerFrame* programmerFrame_ = nullptr;
  bool notifierChoice_ = true;  // the user's "Notifier", kept while a capture turns it off
  TSourcesFrame* sourcesFrame_ = nullptr;
  TExtraireFrame* extraireFrame_ = nullptr;
  TListeFrame* listeFrame_ = nullptr;
  TDossiersFrame* dossiersFrame_ = nullptr;
  TVideoWindow* videoWindow_ = nullptr;
  TRaccourcisForm* raccourcis_ = nullptr;
  TKeyDispatch keys_;
  std::function<QAction*(QKeyCombination)> secondKeyList_;
  std::unique_ptr<TCamcorderPanel> camcorders_;
  TIncrusterFrame* incrusterFrame_ = nullptr;
  TOptionsFrame* optionsFrame_ = nullptr;
  QString startupErrors_;

  bool startupFlag_ = false;
  bool sourcesActivated_ = false;
  bool imageByImage_ = false;
  bool shown_ = false;
  bool idleDone_ = false;
  bool closeHooked_ = true;
  bool unattendedClose_ = false;  // closing for a signal: nothing is asked
  bool commandLineDone_ = false;

  TActionContext actionContext_;
  TActionList al_;
  std::unique_ptr<TOBAppliMan> appliMan_;
  TErreurFrame* erreurFrame_ = nullptr;  // a child of the window
  TAproposFrame* aproposFrame_ = nullptr;  // side panel 8
  THelpFrame* helpFrame_ = nullptr;        // side panel 7
  std::unique_ptr<TPluginProbe> pluginProbe_;
  std::unique_ptr<TFilterInstaller> filterInstaller_;
  TSwitch switch_;
  TOBSwitch obSwitch_;
  TScript script_;

  QToolBar* actionsToolbar_ = nullptr;
  QToolBar* panelsToolbar_ = nullptr;
  QFrame* videoArea_ = nullptr;
  QFrame* videoDisplay_ = nullptr;
  TDamageLine* damageLine_ = nullptr;  // the tape's damage while capturing
  QWidget* buttonRow_ = nullptr;
  QStackedWidget* sidePanels_ = nullptr;
  std::unique_ptr<TStatusLine> status_;
  std::unique_ptr<TPictureDisplay> display_;

  // The preview's display.
  std::unique_ptr<Tplaque> plaque_;
  TFrameShape* shape2_ = nullptr;
  TMonitorControls* monitor_ = nullptr;  // the button row's
  QSize restoredMinimum_;
  bool reduced_ = false;
  bool halfSizeShown_ = false;  // the video label shows the half-size picture
};
