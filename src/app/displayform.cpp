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
#include "app/overlaypanel.h"
#include "app/identity.h"
#include "control/layout.h"
#include "control/previewsession.h"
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
constexpr const char* kRatioActions[] = {"saRatioNormal", "saRatio4x3", "saRatio16x9", "saRatioNatif"};
constexpr const char* kPanelActions[] = {"acSourcesFrame",  "acDossiersFrame",  "acProgrammerFrame",
                                         "acExtraireFrame", "acIncrusterFrame", "acOptionsFrame",
                                         "saListeFrame",    "acHelp",           "acApropos"};

// A radio group set as a click would set it.
void SetRadio(QButtonGroup* group, int id) {
  if (!group) return;
  if (QAbstractButton* button = group->button(id)) {
    button->setChecked(true);
    emit group->idClicked(id);
  }
}

void EnableGroup(QButtonGroup* group, bool enabled) {
  if (!group) return;
  for (QAbstractButton* button : group->buttons()) button->setEnabled(enabled);
}

}  // namespace

void TCaptureForm::BuildDisplay() {
  shape2_ = new TFrameShape(videoArea_);
  shape2_->setObjectName("Shape2");
  shape2_->stackUnder(videoDisplay_);
  plaque_ = std::make_unique<Tplaque>(this);
  // The commands answer their keys on the backdrop as on the window.
  plaque_->addActions(actions());

  TMonitorControls::Links monitorLinks;
  monitorLinks.command = [this](const char* name) { return Command(name); };
  monitorLinks.muteShown = [this] {
    if (!control_ || !control_->capturing()) MajStatusTextes();
  };
  monitor_ = new TMonitorControls(*buttonRow_, parameters_, preview_.get(), *shape2_, *plaque_, std::move(monitorLinks));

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

bool TCaptureForm::fullScreen() const { return plaque_ && plaque_->isVisible(); }

bool TCaptureForm::HasVideoSource() const {
  return preview_ && preview_->CurrentVideo();
}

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
  LayOutVideo();
}

// --- The picture's shape and place --------------------------------------------------------

void TCaptureForm::SetAspectRatio(int choice) {
  if (parameters_.AspectRatio) parameters_.AspectRatio->value = static_cast<std::uint8_t>(choice);
  LayOutVideo();
}

void TCaptureForm::SetFullScreen(bool on) {
  Command("tafullscreen")->SetChecked(on);
  if (parameters_.FullscreenOn) parameters_.FullscreenOn->value = on;
  if (on) {
    if (!HasVideoSource() || !videoWindow_) return;
    const QScreen* shown = screen();
    const QRect whole = shown ? shown->geometry() : QRect(0, 0, 1024, 768);
    plaque_->setGeometry(whole);
    plaque_->showFullScreen();
    videoWindow_->setParent(plaque_.get());
    videoWindow_->show();
    LayOutVideo();
    plaque_->activateWindow();
    return;
  }
  if (videoWindow_ && videoWindow_->parentWidget() != videoDisplay_) {
    videoWindow_->setParent(videoDisplay_);
    videoWindow_->show();
  }
  if (plaque_->isVisible()) {
    plaque_->hide();
    activateWindow();
  }
  LayOutVideo();
}

void TCaptureForm::LayOutVideo() {
  if (!videoWindow_) return;
  const QRect panel = videoDisplay_->geometry();  // in the video area
  const TVideoSource* video = preview_ ? preview_->CurrentVideo() : nullptr;
  if (!video) {
    // No picture: the panel's black, framed.
    if (videoWindow_->parentWidget() == videoDisplay_) videoWindow_->setGeometry(QRect(QPoint(), panel.size()));
    shape2_->setGeometry(panel.adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin));
    videoWindow_->SetFill(false);
    return;
  }
  const TStreamFormat format = preview_->Format();
  TAspectInput input;
  input.aspectRatio = parameters_.AspectRatio ? parameters_.AspectRatio->value : int(arNormal);
  input.hasSceneFilter = video->SceneDetector != nullptr;
  input.streamIsWide = streamIsWide_;
  input.displayAspect = QSize(format.aspectX, format.aspectY);
  input.nativeSize = QSize(format.width, format.height);
  const TAspect aspect = ChooseAspect(input);
  SetRadio(optionsFrame_->rgRatioDivx, aspect.ratioDivx);
  if (fullScreen()) {
    const TFullScreenLayout layout = LayOutFullScreen(QRect(QPoint(), plaque_->size()), aspect);
    videoWindow_->setGeometry(layout.video);
    plaque_->square()->setGeometry(layout.square);
    plaque_->square()->lower();
  } else {
    const TWindowedLayout layout = LayOutWindowed(panel, aspect, kOverlaySliderThickness);
    if (videoWindow_->parentWidget() == videoDisplay_) videoWindow_->setGeometry(layout.video.translated(-panel.topLeft()));
    shape2_->setGeometry(layout.frame);
    windowedLayout_ = layout;
    overlay_->Place(windowedLayout_);
  }
  videoWindow_->SetFill(true);
  SetRadio(optionsFrame_->rgRatioDV, aspect.wide ? 1 : 0);
  if (parameters_.WideScreen && parameters_.WideScreen->value != aspect.wide) {
    parameters_.WideScreen->value = aspect.wide;
    if (control_ && control_->EtatSession == esPreview) MajStatusTextes();
  }
}

// --- Mirrors and the lock to the capture format ------------------------------------------

bool TCaptureForm::VideoProcessingAvailable() const {
  if (!HasVideoSource()) return false;
  const bool locked = parameters_.PreviewLocked && parameters_.PreviewLocked->value && lockApplied_;
  return !locked || videoProcessing_;
}

void TCaptureForm::ApplyMirrors() {
  const bool processing = VideoProcessingAvailable();
  mirrorV_ = parameters_.WantVertFlip && parameters_.WantVertFlip->value && processing;
  mirrorH_ = parameters_.WantHorzFlip && parameters_.WantHorzFlip->value && processing;
  TPictureEffects(environment_.engine).SetMirrors(mirrorV_, mirrorH_);
  if (!control_ || !control_->capturing()) MajStatusTextes();
}

// The mirror's command is checked while the picture is mirrored that way.
void TCaptureForm::ToggleMirror(bool vertical) {
  TCustomSuperAction* flip = Command(vertical ? "acVertFlip" : "acHorzFlip");
  flip->SetChecked(!flip->IsChecked());
  if (TBooleanParameter* wanted = vertical ? parameters_.WantVertFlip : parameters_.WantHorzFlip)
    wanted->value = flip->IsChecked();
  ApplyMirrors();
}

void TCaptureForm::SetPreviewLocked(bool locked) {
  if (parameters_.PreviewLocked) parameters_.PreviewLocked->value = locked;
  Command("taLock")->SetChecked(locked);
  ApplyPreviewLock();
}

void TCaptureForm::ApplyPreviewLock() {
  if (!preview_ || !selection_) return;
  const TVideoSource* video = preview_->CurrentVideo();
  const bool locked = parameters_.PreviewLocked && parameters_.PreviewLocked->value;
  lockApplied_ = true;
  if (locked) {
    TLockInput input;
    input.format = parameters_.CaptureFormat ? parameters_.CaptureFormat->value : 0;
    input.hasSceneFilter = video && video->SceneDetector;
    input.hasVideoSource = video != nullptr;
    input.videoWindow = videoWindow_ ? videoWindow_->size() : QSize();
    const TLockRule rule = PreviewLockRule(input);
    if (rule.processing != TProcessing::Unchanged) videoProcessing_ = rule.processing == TProcessing::On;
    if (rule.touchesRatios)
      for (int i = 0; i < 4; ++i) Command(kRatioActions[i])->setEnabled(rule.enabled[i]);
    switch (rule.execute) {
      case TRatioAction::Normal: SetAspectRatio(arNormal); break;
      case TRatioAction::FourThree: SetAspectRatio(ar4x3); break;
      case TRatioAction::SixteenNine: SetAspectRatio(ar16x9); break;
      case TRatioAction::Matching: SetAspectRatio(parameters_.AspectRatio ? parameters_.AspectRatio->value : 0); break;
      case TRatioAction::None: break;
    }
    switch (rule.sources) {
      case TSourceRule::AudioFromVideoDevice: {
        const TAudioSource* audio = preview_->CurrentAudio();
        if (!video || !audio || audio->Device == video->Device) break;
        for (const QString& name : preview_->AudioSourceNames())
          if (const TAudioSource* candidate = preview_->AudioSource(name); candidate && candidate->Device == video->Device) {
            selection_->ActiverAudio(name);
            break;
          }
        break;
      }
      case TSourceRule::DeselectAudio:
        if (preview_->CurrentAudio()) selection_->ActiverAudio(Text(texts::kNoAudioStream));
        break;
      case TSourceRule::DeselectVideo:
        if (video) selection_->ActiverVideo(Text(texts::kNoVideoStream));
        break;
      case TSourceRule::None:
        break;
    }
    EnableGroup(optionsFrame_->rgRatioDV, false);
    EnableGroup(optionsFrame_->rgRatioDivx, false);
  } else {
    videoProcessing_ = video != nullptr;
    EnableGroup(optionsFrame_->rgRatioDV, true);
    EnableGroup(optionsFrame_->rgRatioDivx, true);
    for (const char* name : kRatioActions) Command(name)->setEnabled(true);
    if (parameters_.WantAudioSource) {
      const QString wanted = parameters_.WantAudioSource->value;
      const TAudioSource* audio = preview_->CurrentAudio();
      if (!wanted.isEmpty() && (audio ? audio->Name : Text(texts::kNoAudioStream)) != wanted)
        selection_->ActiverAudio(wanted);
    }
  }
  overlay_->Apply();
  ApplyMirrors();
  const bool offered = VideoProcessingAvailable();
  for (const char* name : {"taIncruster", "acVertFlip", "acHorzFlip"}) Command(name)->setEnabled(offered);
}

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
