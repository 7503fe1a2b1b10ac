#include "control/sessioncontrol.h"

#include <cmath>

#include "capture/capturecontext.h"
#include "capture/capturegraphs.h"
#include "media/filters/filtercontract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "capture/captureengine.h"
#include "capture/capturesources.h"
#include "capture/preview.h"
#include "media/filters/vx_scenedetect.h"
#include "capture/mediamodule.h"
#include "media/filters/filtercontract.h"
#include "media/filters/vx_controlunit.h"
#include "media/formats/ecrire_scnunit.h"
#include "media/formats/fpsunit.h"
#include "platform/graph.h"
#include "settings/conversions.h"
#include "texts.h"

Q_LOGGING_CATEGORY(lcControl, "tessivo.session")

namespace {

QString SceneFileOf(const QString& file) {
  const QFileInfo info(file);
  return info.path() + '/' + info.completeBaseName() + ".scn";
}

}  // namespace

TSessionControl::TSessionControl(TCaptureEngine& engine, TCaptureJournal* journal, TSessionHooks hooks)
    : engine_(engine),
      hooks_(std::move(hooks)),
      session_(std::make_unique<TCaptureSession>(engine, journal)),
      scenes_(std::make_unique<TSceneFileWriter>()) {}

TSessionControl::~TSessionControl() {
  // The window finishes its capture before it goes; this is the last guard.
  if (session_->recording()) (void)session_->Stop();
  if (scenes_->isOpen()) scenes_->CloseSceneFile();
}

TDataFichier* TSessionControl::Record(const QString& fileName) {
  for (TDataFichier& record : files_)
    if (record.fileName == fileName) return &record;
  return nullptr;
}

QString TSessionControl::sceneFile() const { return scenes_->isOpen() ? sceneFile_ : QString(); }

TOutcome TSessionControl::PreparerCapture() {
  try {
    // Named by the recording date of the frame the camcorder plays now.
    const TVideoSource* playing = engine_.context.CurrentVideoSource;
    const Tvx_SceneDetect* detector = playing ? playing->SceneDetector : nullptr;
    QString dated;
    if (hooks_.datedName && detector && detector->currentHasDate())
      dated = hooks_.datedName(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                                   .addSecs(std::llround(detector->currentRecordingDate() * 86400.0)),
                               {});
    const QString name = dated.isEmpty() ? hooks_.nomVideo() : dated;
    if (EtatSession == esPreview) {
      if (hooks_.confirmVideo() && QFileInfo::exists(name)) {
        const TAnswer answer = hooks_.ask(QString::fromUtf8(texts::kCaptureOverwrite).arg(name), true);
        if (answer == TAnswer::No) return TCaptureFailure{TCaptureFailure::Reason::Declined, name, {}};
        if (answer == TAnswer::All) hooks_.clearConfirmVideo();
      }
      const QString folder = QFileInfo(name).path();
      if (hooks_.confirmVideo() && !QDir(folder).exists() &&
          hooks_.ask(QString::fromUtf8(texts::kCaptureCreateFolder).arg(folder), false) != TAnswer::Yes)
        return TCaptureFailure{TCaptureFailure::Reason::Declined, folder, {}};
      QDir().mkpath(folder);
    }
    if (QFileInfo::exists(name) && hooks_.toTrash) hooks_.toTrash(name);
    (void)CloreFichier();
    const TFormatCapture format = hooks_.captureFormat();
    session_->SetSpillFolder(hooks_.relayFolder ? hooks_.relayFolder() : QString());
    session_->SetCutAtScenes(hooks_.cutAtScenes && hooks_.cutAtScenes());
    const TOutcome started = session_->Start(format, name, hooks_.settings ? hooks_.settings() : TCaptureSettings{});
    if (!started) {
      hooks_.tell(started.failure().Text());
      return started;
    }
    current_ = name;
    format_ = format;
    compteImages_ = 0;
    if (format == fcImageByImage && hooks_.modeImageImage) hooks_.modeImageImage(true);
    const TVideoSource* video = engine_.context.CurrentVideoSource;
    if (video && video->SceneDetector && format != fcWav && format != fcMp3 && hooks_.scn()) OpenScene(name);
    dropped_.reset();
    droppedAtCut_ = seenAtCut_ = 0;
    damagedAtCut_ = 0;
    // Counted where the frames leave the device, before anything numbers
    // them again; a sound-only recording has no frames to lose.
    GstElement* source = format == fcWav || format == fcMp3 ? nullptr : engine_.context.VideoSourceFilter.get();
    if (source) {
      const graph::PadPtr output(gst_element_get_static_pad(source, "src"));
      if (output) dropped_ = std::make_unique<graph::DroppedFrameCounter>(output.get());
    }
    if (hooks_.appliquerVolume) hooks_.appliquerVolume();
    debutCapture_ = QDateTime::currentDateTime();
    // Device changes are not followed while capturing; a lost device is.
    hooks_.setNotifier(false);
    return TOutcome::Success();
  } catch (const std::exception& error) {
    qCWarning(lcControl) << "PreparerCapture:" << error.what();
    return TCaptureFailure{TCaptureFailure::Reason::NotBuilt, FormatCaptureName(hooks_.captureFormat()),
                           QString::fromUtf8(error.what())};
  }
}

std::optional<std::pair<std::int64_t, std::int64_t>> TSessionControl::DroppedFrames() const {
  if (!dropped_) return std::nullopt;
  return std::pair{std::int64_t(dropped_->dropped()) - droppedAtCut_, std::int64_t(dropped_->notDropped()) - seenAtCut_};
}

void TSessionControl::OpenScene(const QString& fileName) {
  sceneFile_ = SceneFileOf(fileName);
  if (scenes_->OpenSceneFile(sceneFile_) != TSceneFileWriter::OpenResult::Opened) {
    hooks_.tell(QString::fromUtf8(texts::kCaptureSceneFileRefused).arg(sceneFile_));
    return;
  }
  if (const TVideoSource* video = engine_.context.CurrentVideoSource; video && video->SceneDetector)
    video->SceneDetector->SetSceneCallback(
        [writer = scenes_.get()](const DvFrameInfo& start, const DvFrameInfo& current) { writer->WriteScene(start, current); });
}

void TSessionControl::CloseScene(const QString& closed, std::int64_t dropped) {
  if (!scenes_->isOpen()) return;
  if (const TVideoSource* video = engine_.context.CurrentVideoSource; video && video->SceneDetector)
    video->SceneDetector->SetSceneCallback(nullptr);
  scenes_->CloseSceneFile();
  const QString scene = SceneFileOf(closed);
  if (dropped > 0 && hooks_.ask(QString::fromUtf8(texts::kCaptureLostFrames).arg(dropped).arg(scene), false) == TAnswer::Yes &&
      hooks_.toTrash)
    hooks_.toTrash(scene);
}

// The record of the part just finished, and the next name.
void TSessionControl::ListClosed(const QString& closed) {
  TDataFichier record;
  record.fileName = closed;
  std::int64_t dropped = 0;
  if (const auto counts = DroppedFrames()) {
    dropped = counts->first;
    record.framesDropped = counts->first;
    record.framesCaptured = counts->second;
    droppedAtCut_ += counts->first;
    seenAtCut_ += counts->second;
  }
  const QStringList texts = hooks_.panelTexts();
  record.videoSource = texts.value(0);
  record.audioSource = texts.value(1);
  record.audioEntry = texts.value(2);
  record.format = texts.value(3);
  if (const std::int64_t finished = session_->damagedFramesFinished(); finished >= 0) {
    record.damagedFrames = finished - damagedAtCut_;
    damagedAtCut_ = finished;
  }
  record.note = std::exchange(partNote_, QString());
  CloseScene(closed, dropped);
  if (format_ == fcImageByImage) EndTimeLapseFile(closed);
  // Read once the file is in its final form.
  record.ReadDirectoryEntry();
  files_.push_back(record);
  if (hooks_.listed) hooks_.listed(record);
}

// A finished time-lapse part plays at "Framerate"; one without a single
// frame is removed.
void TSessionControl::EndTimeLapseFile(const QString& closed) {
  if (compteImages_ > 0) {
    const double rate = hooks_.framerate ? hooks_.framerate() : 18.0;
    if (SetAviFrameRate(closed, rate) != FrameRateResult::Rewritten) hooks_.tell(QString::fromUtf8(texts::kCaptureRateNotWritten).arg(closed));
  } else {
    QFile::remove(closed);
  }
  compteImages_ = 0;
}

void TSessionControl::ImageGrabbed() {
  if (!capturing() || format_ != fcImageByImage || !engine_.context.dm) return;
  engine_.dm().ControlFilter().pass = true;
  ++compteImages_;
}

TOutcome TSessionControl::CloreFichier() {
  try {
    if (!capturing() || !session_->recording()) {
      if (engine_.graph().Running()) Stop(engine_);
      return TOutcome::Success();
    }
    const QString closed = current_;
    const TOutcome stopped = session_->Stop();
    if (!stopped) hooks_.tell(stopped.failure().Text());
    // After a failed cut the next name is taken already, and got nothing.
    if (!std::exchange(nextNameTaken_, false)) hooks_.nomVideoSuivant();
    ListClosed(closed);
    return stopped;
  } catch (const std::exception& error) {
    qCWarning(lcControl) << "CloreFichier:" << error.what();
    return TCaptureFailure{TCaptureFailure::Reason::NotFinished, current_, QString::fromUtf8(error.what())};
  }
}

TOutcome TSessionControl::ArreterCapture() {
  try {
    const TOutcome closed = CloreFichier();
    if (session_->recording()) (void)session_->Stop();
    const TCaptureContext& context = engine_.context;
    const TavFlux* lost = nullptr;
    if (context.CurrentVideoSource && !context.CurrentVideoSource->Active)
      lost = context.CurrentVideoSource;
    else if (context.CurrentAudioSource && !context.CurrentAudioSource->Active)
      lost = context.CurrentAudioSource;
    if (hooks_.modeImageImage) hooks_.modeImageImage(false);
    dropped_.reset();
    // The user's choice comes back after every stop, lost source or not.
    RestoreNotifier();
    if (lost) return TCaptureFailure{TCaptureFailure::Reason::DeviceLost, lost->Name, {}};
    if (hooks_.appliquerVolume) hooks_.appliquerVolume();
    if (!engine_.graph().Running()) Play(engine_);
    return closed;
  } catch (const std::exception& error) {
    qCWarning(lcControl) << "ArreterCapture:" << error.what();
    RestoreNotifier();
    return TCaptureFailure{TCaptureFailure::Reason::NotFinished, current_, QString::fromUtf8(error.what())};
  }
}

void TSessionControl::RestoreNotifier() { hooks_.setNotifier(hooks_.notifierChoice()); }

void TSessionControl::AbandonnerCapture() {
  try {
    (void)CloreFichier();
  } catch (...) {
  }
}

TOutcome TSessionControl::Couper() {
  if (!capturing() || !session_->recording()) return TCaptureFailure{TCaptureFailure::Reason::NotRecording, {}, {}};
  return CutInto(NextName());
}

QString TSessionControl::NextName() {
  const QString next = hooks_.nomVideoSuivant();
  return session_->spilled() ? session_->InSpillFolder(next) : next;
}

void TSessionControl::Spill() {
  const QString relay = session_->spillFolder();
  const QString said = QString::fromUtf8(texts::kCaptureSpilled).arg(QDir::toNativeSeparators(relay));
  qCWarning(lcControl) << "disk full under" << current_ << ": the capture goes on in" << relay;
  partNote_ = said;
  lastFailure_ = CutInto(session_->InSpillFolder(hooks_.nomVideoSuivant()));
  if (capturing()) hooks_.tell(said);
}

TOutcome TSessionControl::CutInto(const QString& next, const graph::GraphEvent* scene) {
  const QString closed = current_;
  const TOutcome cut = scene ? session_->CutAtScene(*scene, next) : session_->Cut(next);
  if (!cut) hooks_.tell(cut.failure().Text());
  if (session_->files().value(session_->files().size() - 1) != next) {
    // No next part: the part already written is finished by the stop, and
    // the name the cut took got nothing.
    nextNameTaken_ = true;
    partNote_.clear();
    (void)ArreterCapture();
    EtatSession = esPreview;
    return cut;
  }
  current_ = next;
  ListClosed(closed);
  const TVideoSource* video = engine_.context.CurrentVideoSource;
  const TFormatCapture format = hooks_.captureFormat();
  if (video && video->SceneDetector && hooks_.scn() && format != fcWav && format != fcMp3) OpenScene(next);
  if (hooks_.appliquerVolume) hooks_.appliquerVolume();
  return cut;
}

bool TSessionControl::HandleEvent(const graph::GraphEvent& event) {
  if (!capturing()) return false;
  lastFailure_ = TOutcome::Success();
  // A WAV file nearing its 4 GiB limit goes on in the next one.
  if (event.kind == graph::GraphEvent::Kind::Element && event.notification == kNotifyWaveFileFull) {
    lastFailure_ = Couper();
    return true;
  }
  if (session_->SpillDue(event)) {
    Spill();
    return true;
  }
  // A new recording on the tape starts the next part, named by its date
  // when asked.
  if (TCaptureSession::IsSceneStart(event)) {
    const std::optional<QDateTime> recorded = TCaptureSession::SceneDate(event);
    QString next = recorded && hooks_.datedName ? hooks_.datedName(*recorded, session_->files()) : QString();
    if (next.isEmpty()) next = hooks_.nomVideoSuivant();
    if (session_->spilled()) next = session_->InSpillFolder(next);
    lastFailure_ = CutInto(next, &event);
    return true;
  }
  const std::optional<TCaptureFailure> failure = session_->HandleEvent(event);
  if (!failure) return false;
  lastFailure_ = *failure;
  // The session has finished what it could: the part is listed and the
  // capture ends as a stop does.
  const QString closed = current_;
  hooks_.nomVideoSuivant();
  ListClosed(closed);
  if (hooks_.modeImageImage) hooks_.modeImageImage(false);
  dropped_.reset();
  RestoreNotifier();
  EtatSession = esPreview;
  hooks_.tell(failure->Text());
  return true;
}

QString TSessionControl::DurationText(std::int64_t seconds) {
  return QString::asprintf("durée %lld:%.2lld :%.2lld", static_cast<long long>(seconds / 3600),
                           static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}
