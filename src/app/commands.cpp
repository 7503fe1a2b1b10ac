// The main window's command table and the commands of the application
// manager. A command is one row: adding one is adding its row and handler.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QGuiApplication>
#include <QComboBox>
#include <QScreen>
#include <QStackedWidget>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "app/captureform.h"

#include "actions/keys.h"
#include "app/applicationmanager.h"
#include "app/camcorderpanel.h"
#include "app/commandicon.h"
#include "app/erreurframe.h"
#include "app/helpframe.h"
#include "app/identity.h"
#include "app/monitorcontrols.h"
#include "app/picturedisplay.h"
#include "app/overlaypanel.h"
#include "app/raccourcisform.h"
#include "app/schedulepanel.h"
#include "app/sessionlistpanel.h"
#include "app/sourceselection.h"
#include "app/stillspanel.h"
#include "control/deckcontrol.h"
#include "control/enginesession.h"
#include "settings/conversions.h"
#include "texts.h"
#include "ui/camform.h"
#include "ui/listeframe.h"
#include "ui/sourcesframe.h"

namespace {

enum class Kind { Plain, Toggle };

// The window's own handlers, or a panel's reached through the window.
using Handler = std::function<void(TCaptureForm*, QObject* sender)>;
using Prepare = std::function<void(TCaptureForm*, TCustomSuperAction& action)>;

// A camcorder command: to the deck of the window the keyboard goes to.
template <void (TTransportBar::*command)()>
void ToKeyboardDeck(TCaptureForm* form, QObject*) {
  (form->camcorders().keyboardDeck().*command)();
}

struct CommandRow {
  const char* name;
  Kind kind;
  const char* caption;      // toggles: the false-state caption
  const char* trueCaption;  // toggles only
  const char* key;
  const char* secondKey;
  const char* switchName;
  const char* token;
  Prepare prepare;
  Handler execute;      // plain commands; toggles: false-state handler
  Handler trueExecute;  // toggles only
};

constexpr QSize kToolButtonSize(29, 28);
constexpr int kIconPixels = 20;

}  // namespace

void TCaptureForm::CreateCommands() {
  // The order is the order in which names and keys are resolved.
  // The source and format commands take their list's text as argument, and
  // the preview lock's rules follow the choice.
  const auto listArgument = [](QComboBox* TSourcesFrame::*list) -> Prepare {
    return [list](TCaptureForm* form, TCustomSuperAction&) {
      form->actionContext_.arguments = QStringList{(form->sourcesFrame_->*list)->currentText()};
    };
  };
  const auto thenLock = [](void (*choose)(TSourceSelection& sources, const QString& name)) -> Handler {
    return [choose](TCaptureForm* form, QObject*) {
      if (form->selection_) choose(*form->selection_, form->actionContext_.argument());
      form->display_->ApplyPreviewLock();
    };
  };
  static const CommandRow rows[] = {
      {"saGrab", Kind::Plain, texts::kCommandGrab, nullptr, "F5", "Ctrl+G", "g", "grab", nullptr,
       [](TCaptureForm* form, QObject*) { form->stills_->Grab(); }, nullptr},
      {"tafullscreen", Kind::Toggle, texts::kCommandFullScreenOn, texts::kCommandFullScreenOff, "Alt+Return", "", "fs", "full_screen", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->SetFullScreen(true); },
       [](TCaptureForm* form, QObject*) { form->display_->SetFullScreen(false); }},
      {"acOptionsFrame", Kind::Plain, texts::kCommandOptionsFrame, nullptr, "F10", "Alt+O", "of", "options_frame", nullptr,
       [](TCaptureForm* form, QObject*) { form->ShowPanel(pnOptions); }, nullptr},
      {"acDossiersFrame", Kind::Plain, texts::kCommandDossiersFrame, nullptr, "Alt+D", "", "df", "directories_frame", nullptr,
       [](TCaptureForm* form, QObject*) { form->ShowPanel(pnFolders); }, nullptr},
      {"acProgrammerFrame", Kind::Plain, texts::kCommandScheduleFrame, nullptr, "Alt+P", "", "pf", "program_frame", nullptr,
       [](TCaptureForm* form, QObject*) {
         form->schedule_->Offer();
         form->ShowPanel(pnSchedule);
       }, nullptr},
      {"acExtraireFrame", Kind::Plain, texts::kCommandExtraireFrame, nullptr, "Alt+G", "", "gf", "grab_frame", nullptr,
       [](TCaptureForm* form, QObject*) { form->ShowPanel(pnImageExtraction); }, nullptr},
      {"acIncrusterFrame", Kind::Plain, texts::kCommandIncrusterFrame, nullptr, "Alt+I", "", "if", "inlay_frame", nullptr,
       [](TCaptureForm* form, QObject*) { form->ShowPanel(pnOverlay); }, nullptr},
      {"acQuitter", Kind::Plain, texts::kCommandQuit, nullptr, "Alt+F4", "Ctrl+Q", "q", "quit", nullptr,
       [](TCaptureForm* form, QObject*) { form->close(); }, nullptr},
      {"acApropos", Kind::Plain, texts::kCommandAboutFrame, nullptr, "Alt+A", "", "af", "about_frame", nullptr,
       [](TCaptureForm* form, QObject*) { form->ShowPanel(pnAbout); }, nullptr},
      {"acCouper", Kind::Plain, texts::kCommandCut, nullptr, "F7", "Ctrl+X", "k", "cut", nullptr,
       &TCaptureForm::acCouperExecute, nullptr},
      {"acProgrammerBascule", Kind::Plain, texts::kCommandProg, nullptr, "Ctrl+P", "", "p", "program", nullptr,
       &TCaptureForm::acProgrammerBasculeExecute, nullptr},
      {"acJpgOption", Kind::Plain, texts::kCommandJpgOption, nullptr, "Ctrl+J", "", "j", "jpeg", nullptr,
       [](TCaptureForm* form, QObject*) { form->stills_->SetImageType(1); }, nullptr},
      {"acBmpOption", Kind::Plain, texts::kCommandBmpOption, nullptr, "Ctrl+B", "", "b", "bmp", nullptr,
       [](TCaptureForm* form, QObject*) { form->stills_->SetImageType(0); }, nullptr},
      {"acBasculerPanneau", Kind::Plain, texts::kCommandSwitchPanels, nullptr, "Alt+W", "", "w", "Switch", nullptr,
       [](TCaptureForm* form, QObject*) {
         // The side panels change sides.
         if (TBooleanParameter* left = form->parameters_.EcranGauche) left->value = !left->value;
         if (!form->reduced_) form->TntFormResize();
       },
       nullptr},
      {"acNextPanneau", Kind::Plain, texts::kCommandNextPanel, nullptr, "F6", "Alt+N", "nf", "next_frame", nullptr,
       [](TCaptureForm* form, QObject*) { form->ShowNextPanel(); }, nullptr},
      {"acHelp", Kind::Plain, texts::kCommandHelpFrame, nullptr, "F1", "Alt+H", "hf", "help_frame", nullptr,
       [](TCaptureForm* form, QObject*) {
         form->ShowPanel(pnHelp);
         form->helpFrame_->PageControl->setCurrentIndex(THelpFrame::tsAide);
       },
       nullptr},
      {"acReduire", Kind::Plain, texts::kCommandReduce, nullptr, "Alt+Backspace", "", "r", "reduce", nullptr,
       &TCaptureForm::acReduireExecute, nullptr},
      {"acSourcesFrame", Kind::Plain, texts::kCommandSourcesFrame, nullptr, "F2", "Alt+S", "sf", "sources_frame", nullptr,
       [](TCaptureForm* form, QObject*) { form->ShowPanel(pnSources); }, nullptr},
      {"cam_PlayPause", Kind::Toggle, texts::kCommandCamPlayPause, texts::kCommandCamPlayPause, "Ins", "", "x", "play", nullptr,
       ToKeyboardDeck<&TTransportBar::PlayPause>, ToKeyboardDeck<&TTransportBar::PlayPause>},
      {"cam_Stop", Kind::Plain, texts::kCommandCamStop, nullptr, "Ctrl+End", "", "s", "stop", nullptr,
       ToKeyboardDeck<&TTransportBar::Stop>, nullptr},
      {"cam_AvanceLent", Kind::Plain, texts::kCommandCamSlowForward, nullptr, "Ctrl+Right", "", "as", "advance_slow", nullptr,
       ToKeyboardDeck<&TTransportBar::SlowForward>, nullptr},
      {"cam_AvanceRapide", Kind::Plain, texts::kCommandCamFastForward, nullptr, "Ctrl+Down", "", "ff", "fast_forward", nullptr,
       ToKeyboardDeck<&TTransportBar::FastForward>, nullptr},
      {"cam_ReculeLent", Kind::Plain, texts::kCommandCamSlowBackward, nullptr, "Ctrl+Left", "", "bs", "back_slow", nullptr,
       ToKeyboardDeck<&TTransportBar::SlowBackward>, nullptr},
      {"cam_ReculeRapide", Kind::Plain, texts::kCommandCamFastBackward, nullptr, "Ctrl+Up", "", "bf", "back_fast", nullptr,
       ToKeyboardDeck<&TTransportBar::FastBackward>, nullptr},
      {"saCapturerBascule", Kind::Plain, texts::kCommandCapture, nullptr, "Ctrl+Space", "", "c", "capture", nullptr,
       &TCaptureForm::saCapturerBasculeExecute, nullptr},
      {"acShowVideoPilotDV", Kind::Plain, "", nullptr, "", "", "pv", "pilot_video", nullptr,
       [](TCaptureForm* form, QObject*) { form->camcorders().TogglePilot(true); }, nullptr},
      {"acVertFlip", Kind::Plain, texts::kCommandVertFlip, nullptr, "F4", "", "vf", "vertical_flip", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->ToggleMirror(true); }, nullptr},
      {"acScenolog", Kind::Plain, texts::kCommandScenolog, nullptr, "F8", "", "sc", "scenolog", nullptr,
       [](TCaptureForm* form, QObject*) { form->sessionList().StartCompanion(); }, nullptr},
      {"acOuvrirDossierVideos", Kind::Plain, texts::kCommandOpenVideos, nullptr, "Alt+V", "", "v", "open_folder", nullptr,
       [](TCaptureForm* form, QObject*) { form->sessionList().OpenVideoFolder(); }, nullptr},
      {"acIncVolume", Kind::Plain, texts::kCommandIncVolume, nullptr, "Num++", "", "iv", "inc_volume", nullptr,
       [](TCaptureForm* form, QObject*) { form->monitor_->StepVolume(1); }, nullptr},
      {"acDecVolume", Kind::Plain, texts::kCommandDecVolume, nullptr, "Num+-", "", "dv", "dec_volume", nullptr,
       [](TCaptureForm* form, QObject*) { form->monitor_->StepVolume(-1); }, nullptr},
      {"acSliders", Kind::Plain, texts::kCommandSliders, nullptr, "Alt+Y", "", "ss", "sliders", nullptr,
       [](TCaptureForm* form, QObject*) { form->overlay_->ToggleSliders(form->display_->windowedLayout()); }, nullptr},
      {"acHorzFlip", Kind::Plain, texts::kCommandHorzFlip, nullptr, "Shift+F4", "", "zf", "horizontal_flip", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->ToggleMirror(false); }, nullptr},
      {"acShowAudioPilotDV", Kind::Plain, "", nullptr, "", "", "pa", "pilot_audio", nullptr,
       [](TCaptureForm* form, QObject*) { form->camcorders().TogglePilot(false); }, nullptr},
      {"cam_Toggle", Kind::Plain, texts::kCommandCamToggle, nullptr, "Ctrl+Home", "", "ct", "cameras_toggle", nullptr,
       [](TCaptureForm* form, QObject*) { form->camcorders().ToggleKeyboardTarget(); }, nullptr},
      {"saExitFullScreen", Kind::Plain, texts::kCommandExitFullScreen, nullptr, "Esc", "", "ef", "exit_fullscreen", nullptr,
       [](TCaptureForm* form, QObject*) {
         if (TCustomSuperAction* full = form->Command("tafullscreen"); full->IsChecked()) full->Execute();
       },
       nullptr},
      {"taraccourcis", Kind::Toggle, texts::kCommandShortcutsShow, texts::kCommandShortcutsHide, "F11", "", "o", "shortcuts", 
       [](TCaptureForm* form, TCustomSuperAction& action) { action.SetChecked(form->raccourcis_->isVisible()); },
       [](TCaptureForm* form, QObject*) { form->ShowShortcuts(true); },
       [](TCaptureForm* form, QObject*) { form->ShowShortcuts(false); }},
      {"taDecalage", Kind::Toggle, "", "", "", "", "dh", "decalage", 
       [](TCaptureForm* form, TCustomSuperAction& action) { form->overlay_->PrepareDecalage(action); },
       [](TCaptureForm* form, QObject*) { form->overlay_->DecalageCommand(); },
       [](TCaptureForm* form, QObject*) { form->overlay_->DecalageCommand(); }},
      {"taFreezepreview", Kind::Toggle, texts::kCommandFreezePreview, texts::kCommandResumePreview, "F3", "", "fp", "freeze_preview", nullptr,
       [](TCaptureForm* form, QObject*) { form->monitor_->FreezePreview(true); },
       [](TCaptureForm* form, QObject*) { form->monitor_->FreezePreview(false); }},
      {"taFreezeCapture", Kind::Toggle, texts::kCommandFreezeCapture, texts::kCommandResumeCapture, "Space", "", "fc", "freeze_capture", nullptr,
       [](TCaptureForm* form, QObject*) { form->monitor_->FreezeCapture(true); },
       [](TCaptureForm* form, QObject*) { form->monitor_->FreezeCapture(false); }},
      {"taIncruster", Kind::Toggle, texts::kCommandIncrusterOn, texts::kCommandIncrusterOff, "F12", "", "i", "inlay", nullptr,
       [](TCaptureForm* form, QObject*) { form->overlay_->SetWanted(true); },
       [](TCaptureForm* form, QObject*) { form->overlay_->SetWanted(false); }},
      {"taLock", Kind::Toggle, texts::kCommandLock, texts::kCommandUnlock, "F9", "", "l", "lock", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->SetPreviewLocked(true); },
       [](TCaptureForm* form, QObject*) { form->display_->SetPreviewLocked(false); }},
      {"saListeFrame", Kind::Plain, texts::kCommandListeFrame, nullptr, "Alt+L", "", "lf", "liste_frame", nullptr,
       [](TCaptureForm* form, QObject*) {
         form->RefreshGauges();
         form->ShowPanel(pnCapturedFiles);
         form->listeFrame_->RefreshCount();
       },
       nullptr},
      {"taMute", Kind::Toggle, texts::kCommandMute, texts::kCommandUnmute, "Ctrl+M", "", "m", "mute", nullptr,
       [](TCaptureForm* form, QObject*) { form->monitor_->SetMuted(true); },
       [](TCaptureForm* form, QObject*) { form->monitor_->SetMuted(false); }},
      {"saRatioNormal", Kind::Plain, texts::kCommandRatioNormal, nullptr, "Alt+F8", "", "rn", "ratio_normal", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->SetAspectRatio(arNormal); }, nullptr},
      {"saRatioNatif", Kind::Plain, texts::kCommandRatioNative, nullptr, "Alt+F7", "", "rf", "ratio_natif", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->SetAspectRatio(arNative); }, nullptr},
      {"saRatio16x9", Kind::Plain, texts::kCommandRatio16x9, nullptr, "Alt+F6", "", "rw", "ratio_16x9", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->SetAspectRatio(ar16x9); }, nullptr},
      {"saRatio4x3", Kind::Plain, texts::kCommandRatio4x3, nullptr, "Alt+F5", "", "rs", "ratio_4x3", nullptr,
       [](TCaptureForm* form, QObject*) { form->display_->SetAspectRatio(ar4x3); }, nullptr},
      {"cam_Play", Kind::Plain, texts::kCommandCamPlay, nullptr, "Ctrl+Ins", "", "cp", "camera_play", nullptr,
       ToKeyboardDeck<&TTransportBar::Play>, nullptr},
      {"cam_Pause", Kind::Plain, texts::kCommandCamPause, nullptr, "Ctrl+Del", "", "co", "camera_pause", nullptr,
       ToKeyboardDeck<&TTransportBar::Pause>, nullptr},
      {"saIntervallo", Kind::Plain, texts::kCommandIntervallo, nullptr, "Pause", "", "it", "intervalometer", nullptr,
       [](TCaptureForm* form, QObject*) { form->stills_->ToggleInterval(); }, nullptr},
      {"saScript", Kind::Plain, texts::kCommandScript, nullptr, "", "", "", "", 
       [](TCaptureForm* form, TCustomSuperAction&) {
         const QString path = form->environment_.chooseScriptFile
                                  ? form->environment_.chooseScriptFile()
                                  : QFileDialog::getOpenFileName(form, QString(), QString(),
                                                                 QString::fromUtf8(texts::kScriptFileFilter));
         if (path.isEmpty())
           form->actionContext_.proceed = false;
         else
           form->actionContext_.arguments = QStringList{path};
       },
       [](TCaptureForm* form, QObject*) { form->script_.RunFile(form->actionContext_.argument()); }, nullptr},
      {"saSourceVideo", Kind::Plain, texts::kCommandSourceVideo, nullptr, "", "", "sv", "source_video",
       listArgument(&TSourcesFrame::cboxvideo),
       thenLock([](TSourceSelection& sources, const QString& name) { sources.ActiverVideo(name); }), nullptr},
      {"saSourceAudio", Kind::Plain, texts::kCommandSourceAudio, nullptr, "", "", "sa", "source_audio",
       listArgument(&TSourcesFrame::cboxAudio),
       thenLock([](TSourceSelection& sources, const QString& name) { sources.ActiverAudio(name); }), nullptr},
      {"saFormatCapture", Kind::Plain, texts::kCommandFormatCapture, nullptr, "", "", "fc", "format_capture",
       listArgument(&TSourcesFrame::cbFormatCapture),
       thenLock([](TSourceSelection& sources, const QString& name) {
         sources.ActiverFormatCapture(FormatCaptureFromName(name));
       }),
       nullptr},
  };
  for (const CommandRow& row : rows) {
    TCustomSuperAction* action = nullptr;
    if (row.kind == Kind::Plain) {
      auto* plain = new TSuperAction(actionContext_, this);
      plain->Onexecute = [this, handler = row.execute](QObject* sender) { handler(this, sender); };
      plain->setText(QString::fromUtf8(row.caption));
      action = plain;
    } else {
      auto* toggle = new TtoggleAction(actionContext_, this);
      toggle->FalseCaption = QString::fromUtf8(row.caption);
      toggle->TrueCaption = QString::fromUtf8(row.trueCaption);
      toggle->OnfalseExecute = [this, handler = row.execute](QObject* sender) { handler(this, sender); };
      toggle->OnTrueExecute = [this, handler = row.trueExecute](QObject* sender) { handler(this, sender); };
      toggle->SetChecked(false);
      action = toggle;
    }
    action->setObjectName(row.name);
    action->setSwitch(QString::fromUtf8(row.switchName));
    action->setToken(QString::fromUtf8(row.token));
    if (row.prepare)
      action->Onprepare = [this, prepare = row.prepare](TCustomSuperAction& self) { prepare(this, self); };
    QList<QKeySequence> keys;
    for (const char* key : {row.key, row.secondKey})
      if (*key) keys << QKeySequence(QString::fromLatin1(key));
    // The keys are only kept here: the window's own dispatch runs them
    // (KeyPressed), never Qt's shortcut map, which runs neither of two
    // commands sharing a key.
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WidgetShortcut);
    addAction(action);
    al_.Add(action);
  }
  for (const auto& [name, hint] : {std::pair{"saGrab", texts::kCommandGrabHint},
                                   std::pair{"acScenolog", texts::kCommandScenologHint},
                                   std::pair{"acOuvrirDossierVideos", texts::kCommandOpenVideosFirstHint}})
    al_.FindByObjectName(name)->setToolTip(QString::fromUtf8(hint));
  // The tool bars show each command's image, its caption as the hint.
  for (QToolBar* bar : {panelsToolbar_, actionsToolbar_}) {
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setIconSize(QSize(kIconPixels, kIconPixels));
  }
  const auto place = [](QToolBar* bar, TCustomSuperAction* command) {
    if (command->icon().isNull()) command->setIcon(CommandIcon(command->objectName()));
    bar->addAction(command);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(command))) button->setFixedSize(kToolButtonSize);
  };
  for (const char* name :
       {"acSourcesFrame", "acDossiersFrame", "acProgrammerFrame", "acExtraireFrame", "acIncrusterFrame", "acOptionsFrame",
        "saListeFrame", "acHelp", "acApropos"})
    place(panelsToolbar_, al_.FindByObjectName(name));
  // The capture buttons first, then the display's commands.
  for (const char* name : {"saCapturerBascule", "acCouper", "acProgrammerBascule", "", "tafullscreen", "taMute",
                           "taFreezepreview", "taFreezeCapture", "", "taLock", "taIncruster", "acVertFlip",
                           "acHorzFlip", "", "saScript", "taraccourcis", "acQuitter"}) {
    if (*name)
      place(actionsToolbar_, al_.FindByObjectName(name));
    else
      actionsToolbar_->addSeparator();
  }
  raccourcis_ = new TRaccourcisForm(this);
  raccourcis_->FormCreate(identity::FullTitle());
  raccourcis_->OnCloseBox = [this] { Command("taraccourcis")->Execute(); };
  raccourcis_->OnUnusedKey = [this](QKeyEvent* event) { return keys_.Dispatch(PressedKey(*event)); };
  InstallKeyDispatch();
  const auto graphBusy = [preview = session_.get()] { return preview && preview->changing(); };
  switch_.actionlist = &al_;
  switch_.OnQuit = [this] { close(); };
  switch_.GraphBusy = graphBusy;
  script_.actionlist = &al_;
  script_.OnQuit = [this] { close(); };
  script_.GraphBusy = graphBusy;
}

void TCaptureForm::CreateApplicationManagerCommands() {
  appliMan_ = std::make_unique<TOBAppliMan>(*this, actionContext_, identity::FullTitle());
  appliMan_->camcorderWindow = [this](int number) -> QWidget* { return camcorders_->window(number); };
  appliMan_->defaultCamcorderRect = [this] { return DefaultCamcorderRect(); };
  // Their keys reach them through the key dispatch only, after the main
  // list's.
  for (TCustomAbstractAction* action : appliMan_->list().actions()) {
    action->setShortcutContext(Qt::WidgetShortcut);
    addAction(action);
  }
  obSwitch_.Attach(appliMan_->list());
  erreurFrame_ = new TErreurFrame(*this);
  erreurFrame_->fullTitle = identity::FullTitle();
}

// --- Keys -----------------------------------------------------------------

void TCaptureForm::InstallKeyDispatch() {
  keys_.main = &al_;
  keys_.second = [this](QKeyCombination key) {
    if (secondKeyList_) return secondKeyList_(key);
    QList<QAction*> actions;
    for (TCustomAbstractAction* action : appliMan_->list().actions()) actions << action;
    return FirstWithKey(actions, key);
  };
  qApp->installEventFilter(this);
}

void TCaptureForm::SetSecondKeyList(std::function<QAction*(QKeyCombination)> list) {
  secondKeyList_ = std::move(list);
}

// Every key pressed in the main window (or sent on to it by the full-screen
// backdrop) is looked for in the command lists before any widget sees it,
// except what a focused text field types or edits.
bool TCaptureForm::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress, override = event->type() == QEvent::ShortcutOverride;
  if ((!press && !override) || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
    return QMainWindow::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QKeyCombination pressed = PressedKey(*key);
  const QWidget* focus = QApplication::focusWidget();
  // Only a field that takes typing keeps keys: the help text and the report
  // are read-only and leave them to the commands.
  const auto* line = qobject_cast<const QLineEdit*>(focus);
  const auto* text = qobject_cast<const QTextEdit*>(focus);
  const auto* plain = qobject_cast<const QPlainTextEdit*>(focus);
  const bool textField = (line && !line->isReadOnly()) || (text && !text->isReadOnly()) ||
                         (plain && !plain->isReadOnly()) || qobject_cast<const QAbstractSpinBox*>(focus);
  if (textField && TextFieldKeepsKey(pressed, key->text())) return QMainWindow::eventFilter(watched, event);
  if (!keys_.Target(pressed)) return QMainWindow::eventFilter(watched, event);
  event->accept();
  if (press) keys_.Dispatch(pressed);  // a held key repeats, as the volume's should
  return true;
}

// The shortcuts window, kept on the screen.
void TCaptureForm::ShowShortcuts(bool shown) {
  Command("taraccourcis")->SetChecked(shown);
  if (!shown) {
    raccourcis_->hide();
    return;
  }
  if (raccourcis_->x() < 0) raccourcis_->move(0, raccourcis_->y());
  raccourcis_->show();
  raccourcis_->raise();
  raccourcis_->activateWindow();
}
