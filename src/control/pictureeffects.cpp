#include "control/pictureeffects.h"

#include "capture/capturecontext.h"
#include "capture/captureengine.h"
#include "capture/capturesources.h"
#include "capture/mediamodule.h"
#include "control/stillgrab.h"
#include "media/filters/vx_scenedetect.h"
#include "media/filters/vx_superposer.h"

Tvx_Superposer* TPictureEffects::Overlay() const {
  if (!engine_ || !engine_->context.dm) return nullptr;
  return &engine_->context.dm->Superposer();
}

void TPictureEffects::SetText(const TincrustRec& record) const {
  if (Tvx_Superposer* overlay = Overlay()) overlay->setincrust(record);
}

void TPictureEffects::SetTiming(int when, int seconds) const {
  if (Tvx_Superposer* overlay = Overlay()) overlay->whenincrust(when, seconds);
}

void TPictureEffects::ShowText(bool shown) const {
  if (Tvx_Superposer* overlay = Overlay()) overlay->SetIncrustEnabled(shown);
}

void TPictureEffects::SetAllowed(bool allowed) const {
  if (Tvx_Superposer* overlay = Overlay()) overlay->activerSuperposition = allowed;
}

void TPictureEffects::SetMirrors(bool vertical, bool horizontal) const {
  if (Tvx_Superposer* overlay = Overlay()) {
    overlay->SetFlip(vertical);
    overlay->SetMirror(horizontal);
  }
}

double TPictureEffects::CurrentRecordingDate() const {
  const TVideoSource* video = engine_ ? engine_->context.CurrentVideoSource : nullptr;
  const Tvx_SceneDetect* detector = video ? video->SceneDetector : nullptr;
  if (!detector || !detector->currentHasDate()) return 0;
  return detector->currentRecordingDate();
}

void TPictureEffects::RequestGrab() const {
  if (Tvx_Superposer* overlay = Overlay()) overlay->RequestGrab();
}

void TPictureEffects::StartIntervalGrab(std::int64_t interval) const {
  if (Tvx_Superposer* overlay = Overlay()) overlay->StartIntervalGrab(interval);
}

void TPictureEffects::StopIntervalGrab() const {
  if (Tvx_Superposer* overlay = Overlay()) overlay->StopIntervalGrab();
}

std::unique_ptr<TStillGrabber> TPictureEffects::MakeGrabber(TGrabHooks hooks) const {
  Tvx_Superposer* overlay = Overlay();
  return overlay ? std::make_unique<TStillGrabber>(*overlay, std::move(hooks)) : nullptr;
}

double TPictureEffects::frameRate() const { return engine_ ? engine_->context.Fps : 0.0; }
