#include "control/capturesession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "capture/capturecontext.h"
#include "capture/capturegraphs.h"
#include "capture/captureengine.h"
#include "capture/healthwatch.h"
#include "capture/preview.h"
#include "capture/capturesources.h"
#include "capture/scenecuts.h"
#include "control/capturejournal.h"
#include "media/filters/branchguard.h"
#include "settings/conversions.h"
#include "texts.h"

Q_LOGGING_CATEGORY(lcCaptureSession, "tessivo.session", QtInfoMsg)

QString TCaptureFailure::Text() const {
  using R = Reason;
  switch (reason) {
    case R::Busy:
      return QString::fromUtf8(texts::kCaptureBusy);
    case R::NoVideoSource:
      return QString::fromUtf8(texts::kCaptureNoVideoSource);
    case R::NoAudioSource:
      return QString::fromUtf8(texts::kCaptureNoAudioSource);
    case R::NotBuilt:
      return QString::fromUtf8(texts::kCaptureNotBuilt).arg(subject);
    case R::DoesNotRun:
      return QString::fromUtf8(texts::kCaptureDoesNotRun).arg(detail);
    case R::NotFinished:
      return detail.isEmpty() ? QString::fromUtf8(texts::kCaptureNotFinished).arg(subject)
                              : QString::fromUtf8(texts::kCaptureNotFinishedBecause).arg(subject, detail);
    case R::CutFailed:
      return QString::fromUtf8(texts::kCaptureCutFailed).arg(subject);
    case R::NotRecording:
      return QString::fromUtf8(texts::kCaptureNotRecording);
    case R::DiskFull:
      return QString::fromUtf8(texts::kCaptureDiskFull).arg(subject);
    case R::WriteFailed:
      return QString::fromUtf8(texts::kCaptureWriteFailed).arg(subject, detail);
    case R::DeviceLost:
      return QString::fromUtf8(texts::kCaptureDeviceLost).arg(subject);
    case R::Declined:
      return QString::fromUtf8(texts::kCaptureDeclined);
  }
  return {};
}

TCaptureSession::TCaptureSession(TCaptureEngine& engine, TCaptureJournal* journal)
    : engine_(engine), journal_(journal) {}

TCaptureSession::~TCaptureSession() {
  if (recording() && !engine_.changing()) {
    const TOutcome stopped = Stop();
    if (!stopped) qCWarning(lcCaptureSession) << stopped.failure().Text();
  }
}

TOutcome TCaptureSession::Busy() const {
  qCWarning(lcCaptureSession) << "refused: another change of the graph is under way";
  return TCaptureFailure{TCaptureFailure::Reason::Busy, {}, {}};
}

bool TCaptureSession::recording() const { return CurrentCaptureBranch(engine_) != nullptr; }

std::uint64_t TCaptureSession::framesWritten() const {
  const TCaptureBranch* branch = CurrentCaptureBranch(engine_);
  return framesOfFinishedParts_ + (branch ? branch->videoFrames->load() : 0);
}

TOutcome TCaptureSession::Start(TFormatCapture format, const QString& fileName, const TCaptureSettings& settings) {
  const TCaptureEngine::Change change(engine_);
  if (!change.accepted()) return Busy();
  // Sound alone needs no picture.
  const bool soundOnly = format == fcWav || format == fcMp3;
  if (soundOnly && !engine_.context.CurrentAudioSource)
    return TCaptureFailure{TCaptureFailure::Reason::NoAudioSource, {}, {}};
  if (!soundOnly && !engine_.context.CurrentVideoSource)
    return TCaptureFailure{TCaptureFailure::Reason::NoVideoSource, {}, {}};
  settings_ = settings;
  files_.clear();
  lastError_.clear();
  framesOfFinishedParts_ = 0;
  damagedFinished_ = -1;
  ::Stop(engine_);
  if (!BuildCaptureGraph(engine_, format, fileName.toStdString(), settings)) {
    Play(engine_);
    return TCaptureFailure{TCaptureFailure::Reason::NotBuilt, FormatCaptureName(static_cast<std::uint8_t>(format)), {}};
  }
  if (CurrentCaptureBranch(engine_)->health) damagedFinished_ = 0;
  const TVideoSource* video = engine_.context.CurrentVideoSource;
  if (cutAtScenes_ && !soundOnly && video && video->Device && video->Device->Kind == dkDV && engine_.context.VideoTee &&
      video->Device->InterleavedTee())
    sceneCuts_ = std::make_unique<TSceneCuts>(video->Device->InterleavedTee(), engine_.context.VideoTee.get());
  std::string error;
  if (!Play(engine_, &error)) {
    sceneCuts_.reset();
    ::Stop(engine_);
    KillCaptureGraph(engine_);
    Play(engine_);
    return TCaptureFailure{TCaptureFailure::Reason::DoesNotRun, fileName, QString::fromStdString(error)};
  }
  files_ << fileName;
  if (journal_) journal_->Add(fileName);
  return TOutcome::Success();
}

TOutcome TCaptureSession::Cut(const QString& nextFileName) { return CutAt(nextFileName, GST_CLOCK_TIME_NONE); }

bool TCaptureSession::IsSceneStart(const graph::GraphEvent& event) {
  return event.kind == graph::GraphEvent::Kind::Element && event.notification == kNotifySceneStart;
}

std::optional<QDateTime> TCaptureSession::SceneDate(const graph::GraphEvent& event) {
  if (!IsSceneStart(event) || event.second < 0) return std::nullopt;
  // Seconds since 1899-12-30, the tape's own clock.
  // Counted in UTC so that no change of the clocks here shifts it.
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addSecs(event.second);
}

TOutcome TCaptureSession::CutAtScene(const graph::GraphEvent& event, const QString& nextFileName) {
  if (!sceneCuts_ || !IsSceneStart(event)) {
    SkipScene(event);
    return TCaptureFailure{TCaptureFailure::Reason::NotRecording, {}, {}};
  }
  const TOutcome cut = CutAt(nextFileName, static_cast<std::uint64_t>(event.first));
  SkipScene(event);  // armed, or given up: the frame goes on either way
  return cut;
}

void TCaptureSession::SkipScene(const graph::GraphEvent& event) {
  if (sceneCuts_ && IsSceneStart(event)) sceneCuts_->Release(static_cast<GstClockTime>(event.first));
}

TOutcome TCaptureSession::CutAt(const QString& nextFileName, std::uint64_t at) {
  const TCaptureEngine::Change change(engine_);
  if (!change.accepted()) return Busy();
  const TCaptureBranch* branch = CurrentCaptureBranch(engine_);
  if (!branch) return TCaptureFailure{TCaptureFailure::Reason::NotRecording, {}, {}};
  const auto finishedPart = branch->videoFrames;
  if (journal_) journal_->Add(nextFileName);
  const TCutResult cut = CutCaptureFile(engine_, nextFileName.toStdString(), settings_, cutTimeout_, at, [this, at] {
    if (sceneCuts_) sceneCuts_->Release(at);
  });
  framesOfFinishedParts_ += finishedPart->load();
  if (branch->health) damagedFinished_ = branch->damagedBefore;
  if (cut.finished && journal_) journal_->Remove(files_.value(files_.size() - 1));
  if (!cut.goesOn) {
    // Nothing went under the next name: no file to repair there, and the
    // branch has no writer left to finish.
    if (journal_) journal_->Remove(nextFileName);
    if (const QFileInfo next(nextFileName); next.isFile() && next.size() == 0) QFile::remove(nextFileName);
    brokenCut_ = cut.finished ? BrokenCut::PartFinished : BrokenCut::PartNotFinished;
  }
  if (!cut.goesOn) return TCaptureFailure{TCaptureFailure::Reason::CutFailed, nextFileName, {}};
  const QString finished = files_.value(files_.size() - 1);
  files_ << nextFileName;
  // The recording goes on; the part before stays written down for repair.
  if (!cut.finished) return TCaptureFailure{TCaptureFailure::Reason::NotFinished, finished, {}};
  return TOutcome::Success();
}

TOutcome TCaptureSession::Stop() { return StopWithin(std::chrono::seconds(10)); }

TOutcome TCaptureSession::StopWithin(std::chrono::milliseconds timeout) {
  const TCaptureEngine::Change change(engine_);
  if (!change.accepted()) return Busy();
  if (!recording()) return TCaptureFailure{TCaptureFailure::Reason::NotRecording, {}, {}};
  // No frame waits for a cut any more.
  if (const std::unique_ptr<TSceneCuts> scenes = std::move(sceneCuts_)) scenes->Stop();
  if (const BrokenCut broken = std::exchange(brokenCut_, BrokenCut::None); broken != BrokenCut::None) {
    // The cut finished what it could; the branch only goes.
    ::Stop(engine_);
    KillCaptureGraph(engine_);
    Play(engine_);
    if (broken == BrokenCut::PartFinished) return TOutcome::Success();
    return TCaptureFailure{TCaptureFailure::Reason::NotFinished, files_.value(files_.size() - 1), {}};
  }
  const bool watched = CurrentCaptureBranch(engine_)->health != nullptr;
  const bool finished = FinishCaptureFile(engine_, timeout);
  const TCaptureBranch& branch = *CurrentCaptureBranch(engine_);
  framesOfFinishedParts_ += branch.videoFrames->load();
  if (watched) damagedFinished_ = branch.damagedBefore;
  const gst::ElementPtr writer = branch.sink;
  ::Stop(engine_);
  KillCaptureGraph(engine_);
  // The file is finished once its writer has closed it without error: an
  // error while writing the end or closing is the writer's last word.
  const std::optional<std::string> closeError = engine_.graph().TakeError(writer.get());
  Play(engine_);
  if (!finished || closeError)
    return TCaptureFailure{TCaptureFailure::Reason::NotFinished, files_.value(files_.size() - 1),
                           QString::fromStdString(closeError.value_or(""))};
  if (journal_) journal_->Remove(files_.value(files_.size() - 1));
  return TOutcome::Success();
}

std::optional<TCaptureFailure> TCaptureSession::HandleEvent(const graph::GraphEvent& event) {
  using Kind = graph::GraphEvent::Kind;
  if (!recording()) return std::nullopt;
  if (event.kind == Kind::Error) {
    lastError_ = QString::fromStdString(event.message);
    return std::nullopt;
  }
  if (event.kind == Kind::DeviceLost) {
    // Whatever reached the writer is kept: the file is finished.
    const QString file = files_.value(files_.size() - 1);
    qCWarning(lcCaptureSession) << "source lost while recording" << file << event.message.c_str();
    const TOutcome stopped = StopWithin(std::chrono::seconds(5));
    if (!stopped) return stopped.failure();
    return TCaptureFailure{TCaptureFailure::Reason::DeviceLost, file, QString::fromStdString(event.message)};
  }
  if (event.kind != Kind::Element) return std::nullopt;
  const bool diskFull = event.message == kDiskFullMessage;
  if (!diskFull && event.message != kBranchFailedMessage) return std::nullopt;
  // A disk that filled under a part written before (a guard that spoke late)
  // is not the current part's; a spill is the caller's.
  if (diskFull && (!OnCurrentDisk(event) || SpillDue(event))) return std::nullopt;
  const QString file = files_.value(files_.size() - 1);
  qCWarning(lcCaptureSession) << (diskFull ? "disk full" : "writer failed") << file << lastError_;
  // A writer that failed seldom finishes its file: it is not waited for long.
  const TOutcome stopped = diskFull ? Stop() : StopWithin(std::chrono::seconds(2));
  if (diskFull && !stopped) return stopped.failure();
  if (diskFull) return TCaptureFailure{TCaptureFailure::Reason::DiskFull, file, {}};
  return TCaptureFailure{TCaptureFailure::Reason::WriteFailed, file, lastError_};
}

std::int64_t TCaptureSession::damagedFrames() const {
  const TCaptureBranch* branch = recording() ? CurrentCaptureBranch(engine_) : nullptr;
  if (!branch || !branch->health) return damagedFinished_;
  return branch->damagedBefore + branch->health->damagedFrames();
}

std::optional<TCaptureSession::TPartHealth> TCaptureSession::PartHealth() const {
  const TCaptureBranch* branch = recording() ? CurrentCaptureBranch(engine_) : nullptr;
  if (!branch || !branch->health) return std::nullopt;
  return TPartHealth{branch->health->frames(), branch->health->damagedFrameNumbers()};
}

// --- The spill folder ---------------------------------------------------------------

namespace {

QString FolderOf(const QString& file) { return QFileInfo(file).absolutePath(); }

}  // namespace

bool TCaptureSession::OnCurrentDisk(const graph::GraphEvent& event) const {
  if (event.detail.empty() || files_.isEmpty()) return true;
  return QFileInfo(QString::fromStdString(event.detail)).absoluteFilePath() == FolderOf(files_.back());
}

bool TCaptureSession::SpillDue(const graph::GraphEvent& event) const {
  if (!recording() || spillFolder_.isEmpty() || files_.isEmpty()) return false;
  if (event.kind != graph::GraphEvent::Kind::Element || event.message != kDiskFullMessage) return false;
  return OnCurrentDisk(event) && !spilled();
}

bool TCaptureSession::spilled() const {
  return !spillFolder_.isEmpty() && !files_.isEmpty() &&
         FolderOf(files_.back()) == QFileInfo(spillFolder_).absoluteFilePath();
}

QString TCaptureSession::InSpillFolder(const QString& name) const {
  return QDir(spillFolder_).absoluteFilePath(QFileInfo(name).fileName());
}
