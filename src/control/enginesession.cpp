#include "control/enginesession.h"

#include "capture/dvfilesource.h"

#include <QLoggingCategory>
#include <QTimer>

#include "capture/capturecontext.h"
#include "capture/capturegraphs.h"
#include "capture/captureengine.h"
#include "capture/mediamodule.h"
#include "capture/preview.h"
#include "capture/systemdevices.h"
#include "control/sessioncontrol.h"
#include "control/tapereread.h"
#include "capture/devicesettings.h"
#include "media/formats/dvreport.h"
#include "platform/gstreamer.h"
#include "media/filters/vx_timestamper.h"
#include "texts.h"

Q_LOGGING_CATEGORY(lcSession, "tessivo.sources")

namespace {

const auto kVideoKinds = [](TDeviceKind kind) { return kind == dkDV || kind == dkVideo || kind == dkPlugIn; };
const auto kAudioKinds = [](TDeviceKind kind) { return kind == dkAudio; };
constexpr int kCountsEveryMs = 300;

template <typename List>
QStringList NamesOf(const List& sources) {
  QStringList names;
  for (const auto& source : sources) names << source->Name;
  return names;
}

template <typename List>
auto* Named(const List& sources, const QString& name) {
  for (const auto& source : sources)
    if (source->Name == name) return source.get();
  return decltype(sources.front().get())(nullptr);
}

}  // namespace

TEngineSession::TEngineSession(TCaptureEngine& engine, TSimulatedDeviceProvider* simulated, QObject* parent)
    : QObject(parent), engine_(engine), enumerator_(std::make_unique<TDeviceEnumerator>(simulated)) {
  const auto release = [this](TCaptureDevice& device) { ReleaseCurrent(device); };
  videoDevices_.beforeRemoval = release;
  videoDevices_.plugins = &plugins_;
  audioDevices_.beforeRemoval = release;
  engine_.graph().onEvent = [this](const graph::GraphEvent& event) { OnGraphEvent(event); };
  engine_.formatKnown = [this] { Publish([this] { emit formatKnown(); }); };
  connect(enumerator_.get(), &TDeviceEnumerator::devicesChanged, this, &TEngineSession::devicesChanged);
  countTimer_ = new QTimer(this);
  countTimer_->setInterval(kCountsEveryMs);
  connect(countTimer_, &QTimer::timeout, this, &TEngineSession::PublishCounts);
}

TEngineSession::~TEngineSession() {
  engine_.graph().onEvent = nullptr;
  engine_.formatKnown = nullptr;
  // A capture still under way is finished before its sources go.
  control_.reset();
  // The sources go with this session's lists: none stays current in the
  // engine.
  ReleaseSources();
}

void TEngineSession::ReleaseCurrent(TCaptureDevice& device) {
  TCaptureContext& context = engine_.context;
  if (context.CurrentVideoSource && context.CurrentVideoSource->Device == &device)
    DeactivateVideoSource(engine_, *context.CurrentVideoSource, true);
  if (context.CurrentAudioSource && context.CurrentAudioSource->Device == &device)
    DeactivateAudioSource(engine_, *context.CurrentAudioSource, true);
}

bool TEngineSession::ChargerDrivers(const std::function<bool(const TCaptureDevice&)>& admitted) {
  const TCaptureEngine::Change change(engine_);
  if (!change.accepted()) return Refused("ChargerDrivers");
  // The sources are made anew: the current ones are released first.
  ReleaseSources();
  videoSources_.clear();
  audioSources_.clear();
  std::optional<std::vector<TDeviceMoniker>> devices = enumerator_->Devices();
  if (!devices) {
    qCWarning(lcSession) << "the devices could not be listed";
    return false;
  }
  if (!dvFile_.isEmpty()) devices->push_back(DvFileMoniker(dvFile_, {true, true}));
  const bool listed = videoDevices_.Refresh(*devices, kVideoKinds) & audioDevices_.Refresh(*devices, kAudioKinds);
  const auto keep = [&admitted](auto&& sources, auto& into) {
    for (auto& source : sources)
      if (!admitted || admitted(*source->Device)) into.push_back(std::move(source));
  };
  keep(VideoSourcesOf(videoDevices_), videoSources_);
  keep(AudioSourcesOf(videoDevices_), audioSources_);
  keep(AudioSourcesOf(audioDevices_), audioSources_);
  qCInfo(lcSession) << "video sources:" << VideoSourceNames() << "audio sources:" << AudioSourceNames();
  return listed;
}

bool TEngineSession::SetDvFile(const QString& path, QString* error) {
  TDvFileInfo info;
  DvFileMoniker(path, {true, true}, &info);
  if (!info.ok) {
    if (error) *error = info.error;
    return false;
  }
  dvFile_ = path;
  return true;
}

bool TEngineSession::Refused(const char* operation) const {
  // Something pumped events while a graph change was under way: the graph
  // is half built, so nothing else may change it now.
  qCWarning(lcSession) << operation << "refused: another change of the graph is under way";
  return false;
}

TVideoSource* TEngineSession::VideoSource(const QString& name) const { return Named(videoSources_, name); }
TAudioSource* TEngineSession::AudioSource(const QString& name) const { return Named(audioSources_, name); }

bool TEngineSession::StopCaptureFirst() {
  if (!capturing()) return true;
  const TOutcome stopped = ArreterCapture();
  return stopped.ok() || !capturing();
}

bool TEngineSession::ActivateVideo(TVideoSource& source) {
  if (!StopCaptureFirst()) return false;
  const TCaptureEngine::Change change(engine_);
  if (!change.accepted()) return Refused("ActivateVideo");
  if (ActivateVideoSource(engine_, source)) return true;
  emit problem(QString::fromUtf8(texts::kPreviewVideoFailed).arg(source.Name));
  return false;
}

bool TEngineSession::ActivateAudio(TAudioSource& source) {
  if (!StopCaptureFirst()) return false;
  const TCaptureEngine::Change change(engine_);
  if (!change.accepted()) return Refused("ActivateAudio");
  if (ActivateAudioSource(engine_, source)) return true;
  emit problem(QString::fromUtf8(texts::kPreviewAudioFailed).arg(source.Name));
  return false;
}

bool TEngineSession::DeactivateVideo(bool fullRelease) {
  if (!StopCaptureFirst()) return false;
  TVideoSource* current = engine_.context.CurrentVideoSource;
  return !current || DeactivateVideoSource(engine_, *current, fullRelease);
}

bool TEngineSession::DeactivateAudio(bool fullRelease) {
  if (!StopCaptureFirst()) return false;
  TAudioSource* current = engine_.context.CurrentAudioSource;
  return !current || DeactivateAudioSource(engine_, *current, fullRelease);
}

bool TEngineSession::Play(QString* error) {
  const TCaptureEngine::Change change(engine_);
  if (!change.accepted()) return Refused("Play");
  std::string reason;
  if (::Play(engine_, &reason)) return true;
  const QString text = QString::fromUtf8(texts::kPreviewDoesNotRun).arg(QString::fromStdString(reason));
  if (error) *error = text;
  emit problem(text);
  return false;
}

void TEngineSession::Stop() { ::Stop(engine_); }

void TEngineSession::ReleaseSources() {
  DeactivateVideo(true);
  DeactivateAudio(true);
  ::Stop(engine_);
}

void TEngineSession::ClearSources() {
  ReleaseSources();
  videoSources_.clear();
  audioSources_.clear();
}

QStringList TEngineSession::VideoSourceNames() const { return NamesOf(videoSources_); }
QStringList TEngineSession::AudioSourceNames() const { return NamesOf(audioSources_); }

QString TEngineSession::CurrentVideoName() const {
  const TVideoSource* source = engine_.context.CurrentVideoSource;
  return source ? source->Name : QString();
}

QString TEngineSession::CurrentAudioName() const {
  const TAudioSource* source = engine_.context.CurrentAudioSource;
  return source ? source->Name : QString();
}

void TEngineSession::OnGraphEvent(const graph::GraphEvent& event) {
  using Kind = graph::GraphEvent::Kind;
  // The capture takes what is its own first (a WAV file nearly full goes
  // on in the next one; a failure ends the capture). A lost device is still
  // followed by the sources.
  bool taken = false;
  const QString video = CurrentVideoName(), audio = CurrentAudioName();
  const TOutcome ended = Ending([this, &event, &taken] {
    taken = control_ && control_->HandleEvent(event);
    return taken ? control_->lastFailure() : TOutcome::Success();
  });
  if (!ended.ok() && ended.failure().reason == TCaptureFailure::Reason::DeviceLost) {
    const TFormatCapture format = control_->format();
    Publish([this, video, audio, format] { emit captureLost(video, audio, format); });
  }
  if (event.notification && !taken) {
    Publish([this, event] { emit notified(event); });
    return;
  }
  if (taken && event.kind != Kind::DeviceLost) return;
  if (event.kind == Kind::DeviceLost) {
    qCWarning(lcSession) << "device lost:" << QString::fromStdString(event.source) << event.message.c_str();
    const QString source = QString::fromStdString(event.source);
    Publish([this, source, taken] { emit deviceLost(source, taken); });
  } else if (event.kind == Kind::Error) {
    qCWarning(lcSession) << "graph error from" << event.source.c_str() << ":" << event.message.c_str();
    emit problem(QString::fromUtf8(texts::kPreviewError).arg(QString::fromStdString(event.message)));
  }
}

TVideoSource* TEngineSession::CurrentVideo() const { return engine_.context.CurrentVideoSource; }
TAudioSource* TEngineSession::CurrentAudio() const { return engine_.context.CurrentAudioSource; }

TStreamFormat TEngineSession::Format() const {
  const TCaptureContext& context = engine_.context;
  TStreamFormat format;
  format.width = context.SrcWidth;
  format.height = context.SrcHeight;
  format.aspectX = context.AspectX;
  format.aspectY = context.AspectY;
  format.fourCC = context.FourCC;
  format.compressed = context.Compressed;
  format.avgTimePerFrame = context.AvgTimePerFrame;
  format.fps = context.Fps;
  format.dvHalfRes = context.DvHalfRes;
  format.audioRate = context.AudioRate;
  format.audioBits = context.AudioBits;
  format.audioChannels = context.AudioChannels;
  return format;
}

TVideoRenderer& TEngineSession::renderer() const { return engine_.renderer(); }
bool TEngineSession::changing() const { return engine_.changing(); }
bool TEngineSession::previewHasSound() const { return engine_.previewHasSound; }
void TEngineSession::SetMpeg2RatioNormal(bool normal) { engine_.mpeg2RatioNormal = normal; }
void TEngineSession::SetFrameManifests(bool on) { engine_.frameManifests = on; }
void TEngineSession::SetVolume(int volume) { SetMonitorVolume(engine_, volume); }

void TEngineSession::FreezePreview(bool frozen) {
  Tdm& dm = engine_.dm();
  dm.Stamper(dm.previewVideoControl).SetDropAll(frozen);
  dm.Stamper(dm.previewAudioControl).SetDropAll(frozen);
}

bool TEngineSession::FreezeCapture(bool frozen) { return SetCaptureFrozen(engine_, frozen); }

std::vector<TFormatCapture> TEngineSession::FormatsOffered() const {
  std::vector<TFormatCapture> formats;
  if (const TVideoSource* video = CurrentVideo()) {
    for (const std::uint8_t native : {video->Device->NativeFormat1, video->Device->NativeFormat2})
      if (const std::optional<TFormatCapture> format = RecordableFormat(native)) formats.push_back(*format);
    formats.push_back(fcDvType2Recompressed);
    if (gst::FactoryExists("avenc_mpeg4")) formats.push_back(fcDivx);
    formats.push_back(fcWmv);
    formats.push_back(fcImageByImage);
    if (gst::FactoryExists("avenc_ffv1") && gst::FactoryExists("matroskamux")) formats.push_back(fcFfv1Archive);
  }
  if (CurrentAudio()) {
    formats.push_back(fcWav);
    if (gst::FactoryExists("lamemp3enc")) formats.push_back(fcMp3);
  }
  return formats;
}

// --- Captures ------------------------------------------------------------------------

void TEngineSession::AttachCaptures(TCaptureJournal* journal, TSessionHooks hooks) {
  control_ = std::make_unique<TSessionControl>(engine_, journal, std::move(hooks));
}

bool TEngineSession::capturing() const { return control_ && control_->capturing(); }

TOutcome TEngineSession::PreparerCapture() {
  if (!control_) return TCaptureFailure{TCaptureFailure::Reason::NotBuilt, {}, {}};
  const TOutcome started = control_->PreparerCapture();
  if (started) {
    const QString file = control_->session().files().isEmpty() ? QString() : control_->session().files().back();
    Publish([this, file] { emit captureStarted(file); });
    countTimer_->start();
  }
  return started;
}

TOutcome TEngineSession::ArreterCapture() {
  if (!control_) return TCaptureFailure{TCaptureFailure::Reason::NotRecording, {}, {}};
  return Ending([this] { return control_->ArreterCapture(); });
}

TOutcome TEngineSession::CloreFichier() {
  if (!control_) return TOutcome::Success();
  return Ending([this] { return control_->CloreFichier(); });
}

TOutcome TEngineSession::Couper() {
  if (!control_) return TCaptureFailure{TCaptureFailure::Reason::NotRecording, {}, {}};
  return Ending([this] { return control_->Couper(); });
}

bool TEngineSession::recording() const { return control_ && control_->session().recording(); }

TOutcome TEngineSession::Ending(const std::function<TOutcome()>& operation) {
  const bool wasRecording = recording();
  TOutcome outcome = operation();
  // Nothing is written any more: the capture is over, whatever the state
  // the window last gave it.
  if (wasRecording && !recording()) {
    control_->EtatSession = esPreview;
    PublishOutcome(outcome);
  }
  return outcome;
}

std::optional<TEngineSession::TRereadOutcome> TEngineSession::RelirePassages(
    int tries, const std::function<void(int tried, int left)>& progress) {
  if (!control_ || recording() || control_->session().damagedFramesFinished() <= 0) return std::nullopt;
  const TVideoSource* video = CurrentVideo();
  IDeviceSettings* settings = video && video->Device ? video->Device->settings() : nullptr;
  const std::shared_ptr<IDeckTransport> deck = settings ? settings->Transport() : nullptr;
  if (!deck) return std::nullopt;
  const QStringList files = control_->session().files();
  const TTapeReread::TResult result = TTapeReread(engine_, deck).Run(files, tries, progress);
  TRereadOutcome outcome{result.mended, result.remaining, {}};
  const QString note = QString::fromUtf8(texts::kRereadDone).arg(result.mended).arg(result.remaining);
  for (const QString& file : files)
    if (TDataFichier* record = control_->Record(file)) {
      record->damagedFrames = CountDamagedFrames(file);
      record->note = record->note.isEmpty() ? note : record->note + "\r\n" + note;
      outcome.records.push_back(*record);
    }
  return outcome;
}

void TEngineSession::Publish(std::function<void()> emission) {
  QMetaObject::invokeMethod(this, std::move(emission), Qt::QueuedConnection);
}

void TEngineSession::PublishOutcome(const TOutcome& outcome) {
  countTimer_->stop();
  const QString reason = outcome.ok() ? QString() : outcome.failure().Text();
  const bool full = !outcome.ok() && outcome.failure().reason == TCaptureFailure::Reason::DiskFull;
  const QString file = full ? outcome.failure().subject : QString();
  Publish([this, reason, full, file] {
    if (full) emit diskFull(file);
    emit captureEnded(reason);
  });
}

void TEngineSession::PublishCounts() {
  if (!capturing()) {
    countTimer_->stop();
    return;
  }
  TCaptureCounts now;
  now.seconds = control_->DebutCapture().secsTo(QDateTime::currentDateTime());
  if (const auto dropped = control_->DroppedFrames()) {
    now.counted = true;
    now.dropped = dropped->first;
    now.seen = dropped->second;
  }
  now.damaged = control_->session().damagedFrames();
  if (auto part = control_->session().PartHealth()) {
    now.partFrames = part->frames;
    now.partDamage = std::move(part->damaged);
  }
  emit counts(now);
}
