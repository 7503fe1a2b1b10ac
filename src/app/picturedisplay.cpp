#include "app/picturedisplay.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QScreen>

#include "actions/superaction.h"
#include "app/overlaypanel.h"
#include "app/sourceselection.h"
#include "capture/capturesources.h"
#include "control/layout.h"
#include "control/enginesession.h"
#include "settings/parametertable.h"
#include "texts.h"
#include "ui/optionsframe.h"
#include "ui/plaque.h"
#include "ui/videowindow.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

constexpr const char* kRatioActions[] = {"saRatioNormal", "saRatio4x3", "saRatio16x9", "saRatioNatif"};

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

TPictureDisplay::TPictureDisplay(Widgets widgets, TParameters& parameters, TEngineSession* preview,
                                 TPictureEffects effects, Links links)
    : widgets_(widgets),
      parameters_(parameters),
      session_(preview),
      effects_(effects),
      links_(std::move(links)),
      picture_(widgets.picture) {}

bool TPictureDisplay::HasVideo() const { return session_ && session_->CurrentVideo(); }

bool TPictureDisplay::fullScreen() const { return widgets_.backdrop.isVisible(); }

void TPictureDisplay::SetFullScreen(bool on) {
  links_.command("tafullscreen")->SetChecked(on);
  if (parameters_.FullscreenOn) parameters_.FullscreenOn->value = on;
  if (on) {
    if (!HasVideo() || !picture_) return;
    const QScreen* shown = widgets_.window.screen();
    const QRect whole = shown ? shown->geometry() : QRect(0, 0, 1024, 768);
    widgets_.backdrop.setGeometry(whole);
    widgets_.backdrop.showFullScreen();
    picture_->setParent(&widgets_.backdrop);
    picture_->show();
    LayOutVideo();
    widgets_.backdrop.activateWindow();
    return;
  }
  if (picture_ && picture_->parentWidget() != &widgets_.panel) {
    picture_->setParent(&widgets_.panel);
    picture_->show();
  }
  if (widgets_.backdrop.isVisible()) {
    widgets_.backdrop.hide();
    widgets_.window.activateWindow();
  }
  LayOutVideo();
}

void TPictureDisplay::SetAspectRatio(int choice) {
  if (parameters_.AspectRatio) parameters_.AspectRatio->value = static_cast<std::uint8_t>(choice);
  LayOutVideo();
}

void TPictureDisplay::LayOutVideo() {
  if (!picture_) return;
  const QRect panel = widgets_.panel.geometry();  // in the video area
  const TVideoSource* video = session_ ? session_->CurrentVideo() : nullptr;
  if (!video) {
    // No picture: the panel's black, framed.
    if (picture_->parentWidget() == &widgets_.panel) picture_->setGeometry(QRect(QPoint(), panel.size()));
    widgets_.frame.setGeometry(panel.adjusted(-kFrameMargin, -kFrameMargin, kFrameMargin, kFrameMargin));
    picture_->SetFill(false);
    return;
  }
  const TStreamFormat format = session_->Format();
  TAspectInput input;
  input.aspectRatio = parameters_.AspectRatio ? parameters_.AspectRatio->value : int(arNormal);
  input.hasSceneFilter = video->SceneDetector != nullptr;
  input.streamIsWide = streamIsWide_;
  input.displayAspect = QSize(format.aspectX, format.aspectY);
  input.nativeSize = QSize(format.width, format.height);
  const TAspect aspect = ChooseAspect(input);
  SetRadio(widgets_.options.rgRatioDivx, aspect.ratioDivx);
  if (fullScreen()) {
    const TFullScreenLayout layout = LayOutFullScreen(QRect(QPoint(), widgets_.backdrop.size()), aspect);
    picture_->setGeometry(layout.video);
    widgets_.backdrop.square()->setGeometry(layout.square);
    widgets_.backdrop.square()->lower();
  } else {
    const TWindowedLayout layout = LayOutWindowed(panel, aspect, kOverlaySliderThickness);
    if (picture_->parentWidget() == &widgets_.panel) picture_->setGeometry(layout.video.translated(-panel.topLeft()));
    widgets_.frame.setGeometry(layout.frame);
    windowedLayout_ = layout;
    links_.overlay().Place(windowedLayout_);
  }
  picture_->SetFill(true);
  SetRadio(widgets_.options.rgRatioDV, aspect.wide ? 1 : 0);
  if (parameters_.WideScreen && parameters_.WideScreen->value != aspect.wide) {
    parameters_.WideScreen->value = aspect.wide;
    links_.wideChanged();
  }
}

bool TPictureDisplay::VideoProcessingAvailable() const {
  if (!HasVideo()) return false;
  const bool locked = parameters_.PreviewLocked && parameters_.PreviewLocked->value && lockApplied_;
  return !locked || videoProcessing_;
}

void TPictureDisplay::ApplyMirrors() {
  const bool processing = VideoProcessingAvailable();
  mirrorV_ = parameters_.WantVertFlip && parameters_.WantVertFlip->value && processing;
  mirrorH_ = parameters_.WantHorzFlip && parameters_.WantHorzFlip->value && processing;
  effects_.SetMirrors(mirrorV_, mirrorH_);
  links_.mirrorsChanged();
}

// The mirror's command is checked while the picture is mirrored that way.
void TPictureDisplay::ToggleMirror(bool vertical) {
  TCustomSuperAction* flip = links_.command(vertical ? "acVertFlip" : "acHorzFlip");
  flip->SetChecked(!flip->IsChecked());
  if (TBooleanParameter* wanted = vertical ? parameters_.WantVertFlip : parameters_.WantHorzFlip)
    wanted->value = flip->IsChecked();
  ApplyMirrors();
}

void TPictureDisplay::SetPreviewLocked(bool locked) {
  if (parameters_.PreviewLocked) parameters_.PreviewLocked->value = locked;
  links_.command("taLock")->SetChecked(locked);
  ApplyPreviewLock();
}

void TPictureDisplay::ApplyPreviewLock() {
  TSourceSelection* selection = links_.selection();
  if (!session_ || !selection) return;
  const TVideoSource* video = session_->CurrentVideo();
  const bool locked = parameters_.PreviewLocked && parameters_.PreviewLocked->value;
  lockApplied_ = true;
  if (locked) {
    TLockInput input;
    input.format = parameters_.CaptureFormat ? parameters_.CaptureFormat->value : 0;
    input.hasSceneFilter = video && video->SceneDetector;
    input.hasVideoSource = video != nullptr;
    input.videoWindow = picture_ ? picture_->size() : QSize();
    const TLockRule rule = PreviewLockRule(input);
    if (rule.processing != TProcessing::Unchanged) videoProcessing_ = rule.processing == TProcessing::On;
    if (rule.touchesRatios)
      for (int i = 0; i < 4; ++i) links_.command(kRatioActions[i])->setEnabled(rule.enabled[i]);
    switch (rule.execute) {
      case TRatioAction::Normal: SetAspectRatio(arNormal); break;
      case TRatioAction::FourThree: SetAspectRatio(ar4x3); break;
      case TRatioAction::SixteenNine: SetAspectRatio(ar16x9); break;
      case TRatioAction::Matching: SetAspectRatio(parameters_.AspectRatio ? parameters_.AspectRatio->value : 0); break;
      case TRatioAction::None: break;
    }
    switch (rule.sources) {
      case TSourceRule::AudioFromVideoDevice: {
        const TAudioSource* audio = session_->CurrentAudio();
        if (!video || !audio || audio->Device == video->Device) break;
        for (const QString& name : session_->AudioSourceNames())
          if (const TAudioSource* candidate = session_->AudioSource(name); candidate && candidate->Device == video->Device) {
            selection->ActiverAudio(name);
            break;
          }
        break;
      }
      case TSourceRule::DeselectAudio:
        if (session_->CurrentAudio()) selection->ActiverAudio(Text(texts::kNoAudioStream));
        break;
      case TSourceRule::DeselectVideo:
        if (video) selection->ActiverVideo(Text(texts::kNoVideoStream));
        break;
      case TSourceRule::None:
        break;
    }
    EnableGroup(widgets_.options.rgRatioDV, false);
    EnableGroup(widgets_.options.rgRatioDivx, false);
  } else {
    videoProcessing_ = video != nullptr;
    EnableGroup(widgets_.options.rgRatioDV, true);
    EnableGroup(widgets_.options.rgRatioDivx, true);
    for (const char* name : kRatioActions) links_.command(name)->setEnabled(true);
    if (parameters_.WantAudioSource) {
      const QString wanted = parameters_.WantAudioSource->value;
      const TAudioSource* audio = session_->CurrentAudio();
      if (!wanted.isEmpty() && (audio ? audio->Name : Text(texts::kNoAudioStream)) != wanted)
        selection->ActiverAudio(wanted);
    }
  }
  links_.overlay().Apply();
  ApplyMirrors();
  const bool offered = VideoProcessingAvailable();
  for (const char* name : {"taIncruster", "acVertFlip", "acHorzFlip"}) links_.command(name)->setEnabled(offered);
}
