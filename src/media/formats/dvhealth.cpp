#include "media/formats/dvhealth.h"

#include <cstdlib>

namespace dv {
namespace {

constexpr int kBlocksPerSequence = 150;
constexpr std::uint8_t kNoPack = 0xFF;

// The section type of a DIF block, from its id.
enum Section : std::uint8_t { kHeader = 0, kSubcode = 1, kVaux = 2, kAudio = 3, kVideo = 4 };

// Subcode blocks: six sync blocks of 8 bytes from byte 3, each with its
// pack in its last five. VAUX blocks: fifteen packs of 5 bytes from byte 3.
bool HasSubcodePack(const std::uint8_t* block) {
  for (int sync = 0; sync < 6; ++sync)
    if (block[6 + 8 * sync] != kNoPack) return true;
  return false;
}

bool HasVauxPack(const std::uint8_t* block) {
  for (int pack = 0; pack < 15; ++pack)
    if (block[3 + 5 * pack] != kNoPack) return true;
  return false;
}

// An audio block's samples (bytes 8 to 79) all hold the error code: 0x8000
// for 16-bit sound, 0x800 for 12-bit sound (two samples in three bytes).
bool HoldsErrorCode(const std::uint8_t* block, bool twelveBits) {
  const std::uint8_t* data = block + 8;
  if (twelveBits) {
    for (int i = 0; i < 72; i += 3)
      if (data[i] != 0x80 || data[i + 1] != 0x80 || data[i + 2] != 0x00) return false;
    return true;
  }
  for (int i = 0; i < 72; i += 2)
    if (data[i] != 0x80 || data[i + 1] != 0x00) return false;
  return true;
}

std::int64_t SecondsOf(const DateTime& date) {
  // Days from a fixed origin, good enough to tell one second from the next
  // across a change of day, month or year.
  const int y = date.year - (date.month <= 2 ? 1 : 0);
  const int m = (date.month + 9) % 12;
  const std::int64_t days = 365LL * y + y / 4 - y / 100 + y / 400 + (m * 306 + 5) / 10 + (date.day - 1);
  return ((days * 24 + date.hour) * 60 + date.minute) * 60 + date.second;
}

}  // namespace

int FrameHealth::StaCount(int value) const {
  int count = 0;
  for (int s = 0; s < sequences; ++s) count += sta[s][value];
  return count;
}

int FrameHealth::StaCountEven(int value) const {
  int count = 0;
  for (int s = 0; s < sequences; s += 2) count += sta[s][value];
  return count;
}

int FrameHealth::AudioErrorsEven() const {
  int count = 0;
  for (int s = 0; s < sequences; s += 2) count += audioErrors[s];
  return count;
}

FrameHealth AnalyseFrame(const std::uint8_t* frame, std::size_t length) {
  FrameHealth health;
  if (!frame) return health;
  const bool twelveBits = ReadAudioQuantization(frame, length) == 12;
  bool subcodePack = false, videoPack = false, audioPack = false;
  bool subcodeSeen = false, vauxSeen = false;
  for (int s = 0; s < kMaxSequences && (static_cast<std::size_t>(s) + 1) * kDifSequenceBytes <= length; ++s) {
    health.sequences = s + 1;
    const std::uint8_t* sequence = frame + static_cast<std::size_t>(s) * kDifSequenceBytes;
    for (int b = 0; b < kBlocksPerSequence; ++b) {
      const std::uint8_t* block = sequence + static_cast<std::size_t>(b) * kDifBlockBytes;
      switch (block[0] >> 5) {
        case kSubcode:
          subcodeSeen = true;
          subcodePack = subcodePack || HasSubcodePack(block);
          break;
        case kVaux:
          vauxSeen = true;
          videoPack = videoPack || HasVauxPack(block);
          break;
        case kAudio:
          ++health.audioBlocks;
          audioPack = audioPack || block[3] != kNoPack;
          if (HoldsErrorCode(block, twelveBits)) {
            ++health.audioErrors[s];
            ++health.audioErrorBlocks;
          }
          break;
        case kVideo: {
          ++health.videoBlocks;
          const int status = block[3] >> 4;
          ++health.sta[s][status];
          if (status != 0) ++health.concealedVideo;
          break;
        }
        default:
          break;
      }
    }
  }
  health.noSubcodePack = subcodeSeen && !subcodePack;
  health.noVideoPack = vauxSeen && !videoPack;
  health.noAudioPack = health.audioBlocks > 0 && !audioPack;
  health.timeCode = ReadTimeCode(frame, length, 0);
  health.recorded = ReadRecordingDateTime(frame, length, 0);
  return health;
}

int FrameIndexOf(const TimeCode& code, int framesPerSecond) {
  if (!code.present()) return -1;
  return ((code.hours * 60 + code.minutes) * 60 + code.seconds) * framesPerSecond + code.frames;
}

Continuity ContinuityTracker::Next(const FrameHealth& frame) {
  Continuity continuity;
  if (!first_) {
    const int last = FrameIndexOf(lastCode_, framesPerSecond_), now = FrameIndexOf(frame.timeCode, framesPerSecond_);
    if (last >= 0 && now >= 0) {
      // Frames without a time code between them count too.
      continuity.timeCodeRepeats = now == last;
      continuity.timeCodeJumps = now != last && now != last + sinceCode_;
    }
    if (lastDate_.present() && frame.recorded.present()) {
      const std::int64_t step = SecondsOf(frame.recorded) - SecondsOf(lastDate_);
      continuity.dateRepeats = step == 0;
      continuity.dateJumps = step != 0 && step != 1;
    }
  }
  first_ = false;
  // A frame without a time code or date keeps the last one known.
  ++sinceCode_;
  if (frame.timeCode.present()) {
    lastCode_ = frame.timeCode;
    sinceCode_ = 1;
  }
  if (frame.recorded.present()) lastDate_ = frame.recorded;
  return continuity;
}

}  // namespace dv
