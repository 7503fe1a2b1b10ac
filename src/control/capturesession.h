// The recording as the window and the tools drive it: start, cut and stop on
// one engine, each answering what went wrong in words the user can be shown.
// Graph changes never overlap: an operation asked for while another one is
// under way (a queued command run by an event loop) is refused.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/capturesettings.h"
#include "settings/conversions.h"
#include "platform/graph.h"

class TCaptureEngine;
class TCaptureJournal;
class TSceneCuts;

struct TCaptureFailure {
  enum class Reason {
    Busy,
    NoVideoSource,
    NoAudioSource,
    NotBuilt,
    DoesNotRun,
    NotFinished,
    CutFailed,
    NotRecording,
    DiskFull,
    WriteFailed,
    DeviceLost,
    Declined  // the user answered no to a question before the capture
  };
  Reason reason;
  QString subject;  // the file or format concerned
  QString detail;   // what the graph said, when it said something
  // The message for the user, in French.
  QString Text() const;
};

// Success, or the failure with its reason.
class [[nodiscard]] TOutcome {
 public:
  static TOutcome Success() { return TOutcome(); }
  TOutcome(TCaptureFailure failure) : failure_(std::move(failure)) {}  // NOLINT: a failure is an outcome
  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }
  const TCaptureFailure& failure() const { return *failure_; }

 private:
  TOutcome() = default;
  std::optional<TCaptureFailure> failure_;
};

class TCaptureSession {
 public:
  // The journal, when given, lists each file while it is being written.
  explicit TCaptureSession(TCaptureEngine& engine, TCaptureJournal* journal = nullptr);
  // A recording still under way is stopped and its file finished.
  ~TCaptureSession();
  TCaptureSession(const TCaptureSession&) = delete;
  TCaptureSession& operator=(const TCaptureSession&) = delete;

  // Builds the branch of the format into the file and runs the graph; on
  // failure nothing of the branch is left and the preview runs again.
  TOutcome Start(TFormatCapture format, const QString& fileName, const TCaptureSettings& settings);
  // Finishes the current file and goes on in the next without a gap.
  TOutcome Cut(const QString& nextFileName);
  // How long a cut waits for the part before it to be finished (10 s).
  void SetCutTimeout(std::chrono::milliseconds timeout) { cutTimeout_ = timeout; }
  // Finishes the file, takes the branch down and runs the preview again.
  TOutcome Stop();

  // The recording cuts at the first frame of each new recording on the
  // camcorder's tape (a DV source): the graph reports each one, and the
  // caller answers with CutAtScene or SkipScene. Set before the start.
  void SetCutAtScenes(bool on) { cutAtScenes_ = on; }
  // The event is a new recording's start: its recording date (local time as
  // the tape has it), none when the frame has none.
  static bool IsSceneStart(const graph::GraphEvent& event);
  static std::optional<QDateTime> SceneDate(const graph::GraphEvent& event);
  // Cuts so that the next part starts with that frame exactly.
  TOutcome CutAtScene(const graph::GraphEvent& event, const QString& nextFileName);
  // The new recording goes on in the current part.
  void SkipScene(const graph::GraphEvent& event);

  // Follows what the graph reports while recording: a folder running out of
  // space, a failing writer or a source that is lost stops the recording
  // with the file finished as far as it can be, and the failure says why.
  // Nothing for other events.
  std::optional<TCaptureFailure> HandleEvent(const graph::GraphEvent& event);

  // A second folder for when the disk of the first is full: the recording
  // goes on there instead of stopping. Empty: none, the recording stops.
  void SetSpillFolder(const QString& folder) { spillFolder_ = folder; }
  const QString& spillFolder() const { return spillFolder_; }
  // The event says the current part's disk is full and the spill folder can
  // take the rest: the caller cuts into InSpillFolder(its next name), with no
  // frame lost. HandleEvent leaves such an event to the caller.
  bool SpillDue(const graph::GraphEvent& event) const;
  // The current part is in the spill folder already: a disk that fills
  // there stops the recording.
  bool spilled() const;
  // That file name in the spill folder.
  QString InSpillFolder(const QString& name) const;

  bool recording() const;
  // The files of this recording, the current one last.
  const QStringList& files() const { return files_; }
  // Frames written into the finished parts and the current one.
  std::uint64_t framesWritten() const;
  // Frames found damaged on the tape (the native DV formats): in the parts
  // finished so far, and in those and the current one; -1 when the
  // recording's frames are not the tape's.
  std::int64_t damagedFramesFinished() const { return damagedFinished_; }
  std::int64_t damagedFrames() const;
  // The current part's frames analysed so far and the numbers of its
  // damaged ones; none when the part's frames are not the tape's.
  struct TPartHealth {
    std::int64_t frames = 0;
    std::vector<std::int64_t> damaged;
  };
  std::optional<TPartHealth> PartHealth() const;

 private:
  TOutcome Busy() const;
  bool OnCurrentDisk(const graph::GraphEvent& event) const;
  TOutcome StopWithin(std::chrono::milliseconds timeout);
  TOutcome CutAt(const QString& nextFileName, std::uint64_t at);
  TCaptureEngine& engine_;
  TCaptureJournal* journal_;
  TCaptureSettings settings_;
  QStringList files_;
  std::uint64_t framesOfFinishedParts_ = 0;
  std::int64_t damagedFinished_ = -1;
  QString lastError_;  // the graph's last error while recording
  // A cut that could not go on in the next file leaves a branch with no
  // writer: the part before it was finished, or not.
  enum class BrokenCut { None, PartFinished, PartNotFinished };
  BrokenCut brokenCut_ = BrokenCut::None;
  std::chrono::milliseconds cutTimeout_ = std::chrono::seconds(10);
  QString spillFolder_;
  bool cutAtScenes_ = false;
  std::unique_ptr<TSceneCuts> sceneCuts_;
};
