// The engine as the window sees it, as one session: the device lists kept
// in step with the machine, the sources they offer, the preview of the
// current ones, and the captures made from them.
//
// What changes in the engine is published as queued events: a capture that
// starts or ends, a format that becomes known, a lost device, a full disk, a
// filter's notice, the counts of a capture. A subscriber runs from the event
// loop once the operation that caused the change has returned, never inside
// it, so it may call the session again.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "capture/capturesources.h"
#include "capture/plugins.h"
#include "control/capturesession.h"
#include "control/sessionfiles.h"
#include "control/pictureeffects.h"
#include "platform/graph.h"

class QTimer;
class TCaptureEngine;
class TCaptureJournal;
class TDeviceEnumerator;
class TSessionControl;
class TSimulatedDeviceProvider;
class TVideoRenderer;
struct TSessionHooks;

// The format of the current sources' streams, as their caps last told it.
struct TStreamFormat {
  int width = 0;
  int height = 0;
  int aspectX = 0;  // display aspect
  int aspectY = 0;
  QString fourCC;
  bool compressed = false;
  std::uint32_t avgTimePerFrame = 0;  // 100 ns units; 0 unknown
  double fps = 0;
  bool dvHalfRes = false;  // DV pictures decoded at half size
  int audioRate = 0;
  int audioBits = 0;
  int audioChannels = 0;
};

// What a capture has counted so far, published while it runs.
struct TCaptureCounts {
  std::int64_t seconds = 0;  // since the capture started
  // Frames dropped and seen in the current part; false without a counter
  // (a sound-only capture).
  bool counted = false;
  std::int64_t dropped = 0, seen = 0;
  // Frames found damaged on the tape so far; -1 when the recording's frames
  // are not the tape's.
  std::int64_t damaged = -1;
  // The current part's frames and where its damaged ones lie (a DV capture).
  std::int64_t partFrames = 0;
  std::vector<std::int64_t> partDamage;
};

class TEngineSession : public QObject {
  Q_OBJECT
 public:
  // `simulated`: the simulated machine offered beside the real devices
  // (it outlives the session); none: one of the session's own.
  explicit TEngineSession(TCaptureEngine& engine, TSimulatedDeviceProvider* simulated = nullptr,
                           QObject* parent = nullptr);
  ~TEngineSession() override;

  // Lists the devices again and makes the sources of those `admitted`
  // accepts (all when empty); the current sources are released first.
  // False when the devices could not be listed, or another graph change is
  // under way.
  bool ChargerDrivers(const std::function<bool(const TCaptureDevice&)>& admitted = {});
  // A DV file played as a camcorder (paced, from its start again at its
  // end), listed with the devices from the next ChargerDrivers; false, with
  // the reason in French, when it cannot be read.
  bool SetDvFile(const QString& path, QString* error);
  // The capture plug-ins the device lists consult; scanned at start-up.
  TpluginList& plugins() { return plugins_; }
  // The source of that name; none when no source has it.
  TVideoSource* VideoSource(const QString& name) const;
  TAudioSource* AudioSource(const QString& name) const;
  TVideoSource* FirstVideoSource() const { return videoSources_.empty() ? nullptr : videoSources_.front().get(); }
  TAudioSource* FirstAudioSource() const { return audioSources_.empty() ? nullptr : audioSources_.front().get(); }
  // Activates the source (the current one of its kind is released first);
  // false, said to the user, when it could not. A capture under way is
  // stopped first, its file finished: the sources change between files,
  // never under one.
  bool ActivateVideo(TVideoSource& source);
  bool ActivateAudio(TAudioSource& source);
  // Deactivates the current source of that kind, if any (a capture under
  // way stopped first); with a full release its device leaves the graph too.
  bool DeactivateVideo(bool fullRelease);
  bool DeactivateAudio(bool fullRelease);
  // Runs the preview; false with the reason.
  bool Play(QString* error = nullptr);
  void Stop();

  // Deactivates the current video source, then the audio source, and stops
  // the graph.
  void ReleaseSources();
  // Empties the source lists (the devices stay listed).
  void ClearSources();

  QStringList VideoSourceNames() const;
  QStringList AudioSourceNames() const;
  QString CurrentVideoName() const;
  QString CurrentAudioName() const;
  TDeviceEnumerator& enumerator() { return *enumerator_; }

  // The current sources, none when that kind has none.
  TVideoSource* CurrentVideo() const;
  TAudioSource* CurrentAudio() const;
  TStreamFormat Format() const;
  // The capture formats the current sources offer, in the list's order:
  // the video device's native ones, the recompressed and encoded ones,
  // time-lapse; WAV and MP3 with a sound source. Encoders this machine lacks
  // are left out.
  std::vector<TFormatCapture> FormatsOffered() const;
  // A graph change is under way: operations wait for its end.
  bool changing() const;
  // Whether the preview reaches a sound output.
  bool previewHasSound() const;
  // "Mpeg2 Ratio Normal": how an MPEG-2 stream's aspect is read.
  void SetMpeg2RatioNormal(bool normal);
  // Each AVI part gets its frame manifest (FILE.framemd5) beside it.
  void SetFrameManifests(bool on);

  // What the window changes in the picture: text, mirrors, grabs.
  TPictureEffects effects() const { return TPictureEffects(&engine_); }
  // Where the preview's pictures go.
  TVideoRenderer& renderer() const;
  // The preview's monitoring volume, 0 (silent) to 100.
  void SetVolume(int volume);
  // Holds the preview's pictures and sound (the last picture stays shown).
  void FreezePreview(bool frozen);
  // Holds what reaches the recording; false when there is no recording.
  bool FreezeCapture(bool frozen);
  // --- Captures ---
  // Makes the captures possible, once the window can answer their questions
  // (names, confirmations, settings).
  void AttachCaptures(TCaptureJournal* journal, TSessionHooks hooks);
  // The capture half: its state, files and counts. None before
  // AttachCaptures.
  TSessionControl* captures() const { return control_.get(); }
  bool capturing() const;
  // The capture operations; each publishes what it changed.
  TOutcome PreparerCapture();
  TOutcome ArreterCapture();
  TOutcome CloreFichier();
  TOutcome Couper();
  // After a capture from a camcorder with a transport, its damaged frames
  // read again from the tape, `tries` times at most; the records of its
  // files follow (their damage and a note). False when there is nothing to
  // read again: no damage, no transport, or a capture under way.
  struct TRereadOutcome {
    int mended = 0, remaining = 0;
    std::vector<TDataFichier> records;  // brought up to date
  };
  std::optional<TRereadOutcome> RelirePassages(int tries, const std::function<void(int tried, int left)>& progress);
  TCaptureEngine& engine() const { return engine_; }

 signals:
  // Something the user must know, in French.
  void problem(const QString& text);
  // A capture started writing `file`.
  void captureStarted(const QString& file);
  // The capture ended: stopped by the user (`reason` empty), or by what went
  // wrong (the reason, in French). The file is finished, or left for repair.
  void captureEnded(const QString& reason);
  // The disk of `file` ran out of space during a capture.
  void diskFull(const QString& file);
  // A lost device ended the capture of those sources (empty: none of that
  // kind) in that format.
  void captureLost(const QString& video, const QString& audio, TFormatCapture format);
  // The current sources' format is known for sure: their streams run.
  void formatKnown();
  // A filter's notice to the window (scene, 16:9, grab).
  void notified(const graph::GraphEvent& event);
  // The counts of the capture under way, a few times a second.
  void counts(const TCaptureCounts& counts);
  // The devices changed (one notice after a burst of changes).
  void devicesChanged();
  // The graph lost the current source's device.
  // `endedCapture`: the loss ended a capture, which followed no device
  // change while it ran.
  void deviceLost(const QString& source, bool endedCapture);

 private:
  void OnGraphEvent(const graph::GraphEvent& event);
  // Emits from the event loop, after the current operation.
  void Publish(std::function<void()> emission);
  void PublishOutcome(const TOutcome& outcome);
  void PublishCounts();
  bool StopCaptureFirst();
  bool recording() const;
  // Runs a capture operation: a capture that no longer records after it is
  // over, and published so.
  TOutcome Ending(const std::function<TOutcome()>& operation);
  void ReleaseCurrent(TCaptureDevice& device);
  bool Refused(const char* operation) const;

  TCaptureEngine& engine_;
  std::unique_ptr<TDeviceEnumerator> enumerator_;
  QString dvFile_;
  TpluginList plugins_;  // before the lists, whose devices use its libraries
  TCaptureDeviceList videoDevices_, audioDevices_;
  std::vector<std::unique_ptr<TVideoSource>> videoSources_;
  std::vector<std::unique_ptr<TAudioSource>> audioSources_;
  std::unique_ptr<TSessionControl> control_;
  QTimer* countTimer_ = nullptr;
};
