// The health of DV frames as a camcorder read them off the tape: the video
// blocks it concealed (their STA is not 0), the audio blocks it filled with
// the error code, the packs missing, and, against the frame before, a time
// code or a recording date that does not follow on. Every read is bounded
// by the frame's length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "media/formats/dvcodes.h"

namespace dv {

inline constexpr int kMaxSequences = 12;  // a 625/50 frame
inline constexpr int kStaValues = 16;

struct FrameHealth {
  int sequences = 0;  // DIF sequences read whole
  // Per DIF sequence: the video blocks by STA value, the audio blocks
  // holding error codes.
  std::array<std::array<std::uint16_t, kStaValues>, kMaxSequences> sta{};
  std::array<std::uint8_t, kMaxSequences> audioErrors{};
  int videoBlocks = 0, audioBlocks = 0;  // seen
  int concealedVideo = 0;                // video blocks whose STA is not 0
  int audioErrorBlocks = 0;
  bool noSubcodePack = false, noVideoPack = false, noAudioPack = false;
  TimeCode timeCode;
  DateTime recorded;

  // Every video block concealed; every audio block in error.
  bool fullConcealVideo() const { return videoBlocks > 0 && concealedVideo == videoBlocks; }
  bool fullConcealAudio() const { return audioBlocks > 0 && audioErrorBlocks == audioBlocks; }
  bool damaged() const { return concealedVideo > 0 || audioErrorBlocks > 0; }
  // The blocks of that STA value, in the whole frame and in its even
  // sequences.
  int StaCount(int value) const;
  int StaCountEven(int value) const;
  int AudioErrorsEven() const;
};

FrameHealth AnalyseFrame(const std::uint8_t* frame, std::size_t length);

// How a frame follows the one before it.
struct Continuity {
  bool timeCodeRepeats = false, timeCodeJumps = false;
  bool dateRepeats = false, dateJumps = false;
  bool broken() const { return timeCodeRepeats || timeCodeJumps || dateJumps; }
};

// Follows the frames of a stream one after the other.
class ContinuityTracker {
 public:
  explicit ContinuityTracker(int framesPerSecond = 25) : framesPerSecond_(framesPerSecond) {}
  Continuity Next(const FrameHealth& frame);

 private:
  int framesPerSecond_;
  bool first_ = true;
  TimeCode lastCode_;
  int sinceCode_ = 1;  // frames since the last time code
  DateTime lastDate_;
};

// The time code as a count of frames; -1 without one.
int FrameIndexOf(const TimeCode& code, int framesPerSecond);

}  // namespace dv
