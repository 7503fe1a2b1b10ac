#include "capture/captureengine.h"

#include <QObject>

#include "capture/capturecontext.h"
#include "capture/capturegraphs.h"
#include "capture/capturesources.h"
#include "capture/mediamodule.h"
#include "capture/preview.h"
#include "capture/videorenderer.h"

TCaptureEngine::TCaptureEngine()
    : contextStore_(std::make_unique<TCaptureContext>()),
      context(*contextStore_),
      receiver_(std::make_unique<QObject>()),
      dm_(std::make_unique<Tdm>()), renderer_(std::make_unique<TVideoRenderer>()) {
  context.dm = dm_.get();
  TPreviewAudioOutput output = MakePreviewAudioOutput();
  dm_->audiorender.Set(std::move(output.bin));
  monitorVolume = std::move(output.volume);
  previewHasSound = output.sound;
  previewGaps_ = std::move(output.untimedGaps);
}

TCaptureEngine::~TCaptureEngine() {
  graph().onEvent = nullptr;
  graph().Stop();
  KillCaptureGraph(*this);
  if (context.CurrentVideoSource) DeactivateVideoSource(*this, *context.CurrentVideoSource, true);
  if (context.CurrentAudioSource) DeactivateAudioSource(*this, *context.CurrentAudioSource, true);
  context = TCaptureContext();
}

graph::TMediaGraph& TCaptureEngine::graph() const { return dm_->fg; }
