// Frame manifests in the layout of ffmpeg's framemd5 output (version 2): a
// header naming each stream (time base, media type, codec, dimensions or
// sound format), then one line per packet as the file stores it: stream,
// dts, pts, duration, size and the MD5 of its bytes. A manifest written
// beside a recording lets anyone check the file with ffmpeg alone, and
// `tessivo-capture --verify` find the first frame that changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framemd5 {

struct StreamInfo {
  std::string mediaType;  // "video" or "audio"
  std::string codecId;    // ffmpeg's name: "dvvideo", "rawvideo", "mpeg4", "pcm_s16le", "mp3"
  int timeBaseNum = 1, timeBaseDen = 25;
  int width = 0, height = 0;
  int sarNum = 0, sarDen = 1;
  int sampleRate = 0;
  int channels = 0;
};

struct Packet {
  int stream = 0;
  std::int64_t dts = 0, pts = 0, duration = 0;
  std::int64_t size = 0;
  std::string hash;  // 32 lowercase hexadecimal digits
};

struct Manifest {
  std::vector<StreamInfo> streams;
  std::vector<Packet> packets;
};

std::string Md5Hex(const void* data, std::size_t size);
std::string Header(const std::vector<StreamInfo>& streams);
std::string Line(const Packet& packet);

// The manifest in the text; none when it is not one. Every line is read
// within its bounds; unknown header lines are passed over.
std::optional<Manifest> Parse(std::string_view text);

// Where a file's packets first part from its manifest's, stream by stream
// in order: the picture stream first, then the others.
struct Difference {
  bool intact = true;
  int stream = 0;
  std::int64_t index = 0;  // the packet's number in its stream, from 0
  double seconds = 0;      // its time, from the manifest's time base
  enum class Kind { None, Changed, Missing, Extra } kind = Kind::None;
};
Difference Compare(const Manifest& expected, const std::vector<Packet>& found);

}  // namespace framemd5
