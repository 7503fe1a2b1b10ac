// What the program reads and mends in its own Matroska files: the version
// the header declares, and the frames the clusters hold (for a check
// against the frame manifest). The reader takes what a recording killed
// outright leaves: a segment and a last cluster whose sizes were never
// written, and a last frame cut short.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace mkv {

// The EBML header at the start of `data` declares at least `version` of the
// Matroska format (DocTypeVersion), when it declared less; false when the
// data does not start with an EBML header holding one.
bool DeclareDocTypeVersion(std::uint8_t* data, std::size_t size, std::uint8_t version);

// The declared DocTypeVersion; 0 when none can be read.
int DocTypeVersion(const std::uint8_t* data, std::size_t size);

struct Frame {
  int stream = 0;              // 0 the first video track, 1 the first audio track, -1 another
  std::int64_t timeMs = 0;     // cluster time plus the block's own, in milliseconds
  bool key = false;
  std::uint64_t offset = 0;    // of its bytes in the file
  std::uint64_t size = 0;
};

// The frames of the file's clusters, in file order; a frame whose bytes run
// past the end of the file is left out. Laced blocks are not written by the
// program and are skipped.
std::vector<Frame> Frames(const QString& file);

// The times of the cue points the file's index holds, in milliseconds; none
// when it has no index (a recording killed before its end).
std::vector<std::int64_t> CueTimes(const QString& file);

}  // namespace mkv
