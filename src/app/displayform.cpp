// The main window's preview display: full screen on its backdrop, the
// compact window, the picture's shape and place, the mirrors, the monitoring
// sound, the freezes, the lock to the capture format and the side panels.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/captureform.h"
#include "app/monitorcontrols.h"
#include "app/picturedisplay.h"
#include "app/overlaypanel.h"
#include "app/identity.h"
#include "control/layout.h"
#include "control/enginesession.h"
#include "app/sourceselection.h"
#include "capture/capturesources.h"
#include "control/displayrules.h"
#include "control/sessioncontrol.h"
#include "settings/conversions.h"
#include "texts.h"
#include "ui/optionsframe.h"
#include "ui/plaque.h"
#include "ui/sourcesframe.h"
#include "ui/videowindow.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

constexpr int kRestoredWidth = 700;
constexpr int kRestoredHeight = 459;
constexpr const char* kPanelActions[] = {"acSourcesFrame",  "acDossiersFrame",  "acProgrammerFrame",
                                         "acExtraireFrame", "acIncrusterFrame", "acOptionsFrame",
                                         "saListeFrame",    "acHelp",           "acApropos"};

}  // namespace

void TCaptureForm::BuildDisplay() {
  shape2_ = new TFrameShape(videoArea_);
  shape2_->setObjectName("Shape2");
  shape2_->stackUnder(videoDisplay_);
  plaque_ = std::make_unique<Tplaque>(this);
  // The commands answer their keys on the backdrop as on the window.
  plaque_->addActions(actions());
  TPictureDisplay::Links displayLinks;
  displayLinks.command = [this](const char* name) { return Command(name); };
  displayLinks.selection = [this] { return selection_.get(); };
  displayLinks.overlay = [this]() -> TOverlayPanel& { return *overlay_; };
  displayLinks.wideChanged = [this] {
    if (sessionControl() && sessionControl()->EtatSession == esPreview) MajStatusTextes();
  };
  displayLinks.mirrorsChanged = [this] {
    if (!session_ || !session_->capturing()) MajStatusTextes();
  };
  display_ = std::make_unique<TPictureDisplay>(
      TPictureDisplay::Widgets{*this, *videoDisplay_, videoWindow_, *shape2_, *plaque_, *optionsFrame_}, parameters_,
      session_.get(), TPictureEffects(environment_.engine), std::move(displayLinks));

  TMonitorControls::Links monitorLinks;
  monitorLinks.command = [this](const char* name) { return Command(name); };
  monitorLinks.muteShown = [this] {
    if (!session_ || !session_->capturing()) MajStatusTextes();
  };
  monitor_ = new TMonitorControls(*buttonRow_, parameters_, session_.get(), *shape2_, *plaque_, std::move(monitorLinks));

  // The shown panel's command is checked.
  connect(sidePanels_, &QStackedWidget::currentChanged, this, [this](int shown) {
    for (int panel = 0; panel < static_cast<int>(std::size(kPanelActions)); ++panel)
      if (TCustomSuperAction* action = al_.FindByObjectName(kPanelActions[panel])) action->SetChecked(panel == shown);
  });
  if (TCustomSuperAction* flip = al_.FindByObjectName("acHorzFlip")) flip->setToolTip(Text(texts::kCommandHorzFlipHint));
  for (const char* name : {"taFreezepreview", "taFreezeCapture"})
    if (auto* toggle = qobject_cast<TtoggleAction*>(al_.FindByObjectName(name))) {
      const bool preview = std::string_view(name) == "taFreezepreview";
      toggle->FalseHint = Text(preview ? texts::kCommandFreezePreviewHint : texts::kCommandFreezeCaptureHint);
      toggle->TrueHint = Text(preview ? texts::kCommandResumePreviewHint : texts::kCommandFreezeCaptureHint);
      toggle->SetChecked(false);
    }
}

TCustomSuperAction* TCaptureForm::Command(const char* name) const { return al_.FindByObjectName(name); }

// --- Full screen and the compact window -------------------------------------------------

void TCaptureForm::acReduireExecute(QObject*) {
  TCustomSuperAction* reduce = Command("acReduire");
  reduce->SetChecked(!reduce->IsChecked());
  reduced_ = reduce->IsChecked();
  if (parameters_.ReducedOn) parameters_.ReducedOn->value = reduced_;
  if (reduced_) {
    // The picture's area alone, at the window's top left.
    restoredMinimum_ = minimumSize();
    setMinimumSize(0, 0);
    statusBar()->hide();
    videoArea_->move(0, 0);
    videoArea_->raise();
    resize(videoArea_->size());
    reduce->setText(Text(texts::kCommandRestore));
    setWindowTitle(sourcesFrame_->cboxvideo->currentText());
  } else {
    setMinimumSize(restoredMinimum_);
    statusBar()->show();
    reduce->setText(Text(texts::kCommandReduce));
    setWindowTitle(identity::MainWindowCaption());
    resize(kRestoredWidth, kRestoredHeight);
    TntFormResize();
  }
  display_->LayOutVideo();
}

// --- The picture's shape and place --------------------------------------------------------

// --- Mirrors and the lock to the capture format ------------------------------------------

// --- The side panels ----------------------------------------------------------------------

void TCaptureForm::ShowPanel(int panel) {
  if (!IsPanelNumber(panel)) return;
  sidePanels_->setCurrentIndex(panel);
  if (parameters_.PanneauActif) parameters_.PanneauActif->value = static_cast<std::uint8_t>(panel);
}

// The next panel's own command, with its preparation.
void TCaptureForm::ShowNextPanel() {
  const int next = NextPanel(sidePanels_->currentIndex());
  if (TCustomSuperAction* action = Command(kPanelActions[next]))
    action->Execute();
  else
    ShowPanel(next);
}

void TCaptureForm::ShowOptionsPage(int page) {
  ShowPanel(pnOptions);
  if (optionsFrame_->PageControl && page >= 0 && page < optionsFrame_->PageControl->count())
    optionsFrame_->PageControl->setCurrentIndex(page);
}
