#include "media/formats/matroska.h"

#include <QFile>
#include <map>
#include <optional>

namespace mkv {

namespace {

constexpr std::uint32_t kEbml = 0x1A45DFA3;
constexpr std::uint32_t kDocTypeVersion = 0x4287;
constexpr std::uint32_t kSegment = 0x18538067;
constexpr std::uint32_t kTracks = 0x1654AE6B;
constexpr std::uint32_t kTrackEntry = 0xAE;
constexpr std::uint32_t kTrackNumber = 0xD7;
constexpr std::uint32_t kTrackType = 0x83;
constexpr std::uint32_t kCluster = 0x1F43B675;
constexpr std::uint32_t kTimecode = 0xE7;
constexpr std::uint32_t kSimpleBlock = 0xA3;
constexpr std::uint32_t kBlockGroup = 0xA0;
constexpr std::uint32_t kBlock = 0xA1;
constexpr std::uint32_t kCues = 0x1C53BB6B;
constexpr std::uint32_t kCuePoint = 0xBB;
constexpr std::uint32_t kCueTime = 0xB3;

// An element's head: its ID (marker bits kept), the size of its body
// (none: unknown, written as all ones) and where the body starts.
struct Head {
  std::uint32_t id = 0;
  std::optional<std::uint64_t> size;
  std::size_t body = 0;
};

// A variable-length integer at `at`; its length 0 when it cannot be read.
std::pair<std::uint64_t, int> VarInt(const std::uint8_t* data, std::size_t size, std::size_t at, bool keepMarker) {
  if (at >= size || data[at] == 0) return {0, 0};
  int length = 1;
  for (std::uint8_t mask = 0x80; !(data[at] & mask); mask >>= 1) ++length;
  if (at + length > size) return {0, 0};
  std::uint64_t value = keepMarker ? data[at] : data[at] & (0xFF >> length);
  for (int i = 1; i < length; ++i) value = (value << 8) | data[at + i];
  return {value, length};
}

std::optional<Head> ReadHead(const std::uint8_t* data, std::size_t size, std::size_t at) {
  const auto [id, idLength] = VarInt(data, size, at, true);
  if (idLength == 0 || idLength > 4) return std::nullopt;
  const auto [length, sizeLength] = VarInt(data, size, at + idLength, false);
  if (sizeLength == 0) return std::nullopt;
  Head head;
  head.id = static_cast<std::uint32_t>(id);
  head.body = at + idLength + sizeLength;
  const std::uint64_t allOnes = (std::uint64_t{1} << (7 * sizeLength)) - 1;
  if (length != allOnes) head.size = length;
  return head;
}

std::uint64_t UnsignedIn(const std::uint8_t* data, std::size_t from, std::size_t to) {
  std::uint64_t value = 0;
  for (std::size_t i = from; i < to && i - from < 8; ++i) value = (value << 8) | data[i];
  return value;
}

// The body of the header's DocTypeVersion: where its one byte is.
std::optional<std::size_t> DocTypeVersionAt(const std::uint8_t* data, std::size_t size) {
  const std::optional<Head> ebml = ReadHead(data, size, 0);
  if (!ebml || ebml->id != kEbml || !ebml->size) return std::nullopt;
  const std::size_t end = std::min<std::size_t>(size, ebml->body + *ebml->size);
  for (std::size_t at = ebml->body; at < end;) {
    const std::optional<Head> child = ReadHead(data, end, at);
    if (!child || !child->size || child->body + *child->size > end) return std::nullopt;
    if (child->id == kDocTypeVersion) {
      if (*child->size == 0) return std::nullopt;
      return child->body + *child->size - 1;  // the low byte
    }
    at = child->body + *child->size;
  }
  return std::nullopt;
}

}  // namespace

bool DeclareDocTypeVersion(std::uint8_t* data, std::size_t size, std::uint8_t version) {
  const std::optional<std::size_t> at = DocTypeVersionAt(data, size);
  if (!at) return false;
  if (data[*at] < version) data[*at] = version;
  return true;
}

int DocTypeVersion(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::size_t> at = DocTypeVersionAt(data, size);
  return at ? data[*at] : 0;
}

namespace {

// The children of the master from `from` to `to` that have a size, with
// where their bodies start and end.
template <typename Visit>
void EachChild(const std::uint8_t* data, std::size_t from, std::size_t to, Visit visit) {
  for (std::size_t at = from; at < to;) {
    const std::optional<Head> child = ReadHead(data, to, at);
    if (!child || !child->size || child->body + *child->size > to) return;
    visit(child->id, child->body, child->body + static_cast<std::size_t>(*child->size));
    at = child->body + static_cast<std::size_t>(*child->size);
  }
}

}  // namespace

std::vector<std::int64_t> CueTimes(const QString& file) {
  std::vector<std::int64_t> times;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly) || in.size() <= 0) return times;
  const auto* data = in.map(0, in.size());
  if (!data) return times;
  const std::size_t size = static_cast<std::size_t>(in.size());
  const std::optional<Head> ebml = ReadHead(data, size, 0);
  if (!ebml || ebml->id != kEbml || !ebml->size) return times;
  const std::optional<Head> segment = ReadHead(data, size, ebml->body + *ebml->size);
  if (!segment || segment->id != kSegment || !segment->size) return times;  // never finished: no index
  EachChild(data, segment->body, std::min<std::size_t>(size, segment->body + *segment->size),
            [&](std::uint32_t id, std::size_t body, std::size_t end) {
    if (id != kCues) return;
    EachChild(data, body, end, [&](std::uint32_t point, std::size_t pointBody, std::size_t pointEnd) {
      if (point != kCuePoint) return;
      EachChild(data, pointBody, pointEnd, [&](std::uint32_t field, std::size_t fieldBody, std::size_t fieldEnd) {
        if (field == kCueTime) times.push_back(static_cast<std::int64_t>(UnsignedIn(data, fieldBody, fieldEnd)));
      });
    });
  });
  return times;
}

std::vector<Frame> Frames(const QString& file) {
  std::vector<Frame> frames;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return frames;
  // Mapped, not read: a master is walked without copying its frames.
  const qint64 length = in.size();
  const auto* data = length > 0 ? in.map(0, length) : nullptr;
  if (!data) return frames;
  const std::size_t size = static_cast<std::size_t>(length);

  std::map<std::uint64_t, int> streamOfTrack;  // track number to 0 (video), 1 (audio)
  bool haveVideo = false, haveAudio = false;
  const auto readTracks = [&](std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to;) {
      const std::optional<Head> entry = ReadHead(data, to, at);
      if (!entry || !entry->size) return;
      const std::size_t end = std::min<std::size_t>(to, entry->body + *entry->size);
      if (entry->id == kTrackEntry) {
        std::uint64_t number = 0, type = 0;
        for (std::size_t in = entry->body; in < end;) {
          const std::optional<Head> field = ReadHead(data, end, in);
          if (!field || !field->size) break;
          const std::size_t fieldEnd = std::min<std::size_t>(end, field->body + *field->size);
          if (field->id == kTrackNumber) number = UnsignedIn(data, field->body, fieldEnd);
          if (field->id == kTrackType) type = UnsignedIn(data, field->body, fieldEnd);
          in = fieldEnd;
        }
        if (type == 1 && !haveVideo) streamOfTrack[number] = 0, haveVideo = true;
        if (type == 2 && !haveAudio) streamOfTrack[number] = 1, haveAudio = true;
      }
      at = end;
    }
  };
  const auto addBlock = [&](std::size_t from, std::size_t to, std::int64_t clusterTime, bool simple, bool key) {
    const auto [track, trackLength] = VarInt(data, to, from, false);
    const std::size_t header = from + trackLength + 3;
    if (trackLength == 0 || header > to) return;
    const std::uint8_t flags = data[from + trackLength + 2];
    if (flags & 0x06) return;  // laced
    Frame frame;
    const auto found = streamOfTrack.find(track);
    frame.stream = found == streamOfTrack.end() ? -1 : found->second;
    const auto relative = static_cast<std::int16_t>((data[from + trackLength] << 8) | data[from + trackLength + 1]);
    frame.timeMs = clusterTime + relative;
    frame.key = simple ? (flags & 0x80) != 0 : key;
    frame.offset = header;
    frame.size = to - header;
    frames.push_back(frame);
  };
  // Where the cluster's walk stopped: its end, the next cluster's start
  // (a cluster of unknown size ends there) or what cannot be read.
  const auto readCluster = [&](std::size_t from, std::size_t to) {
    std::int64_t clusterTime = 0;
    std::size_t at = from;
    while (at < to) {
      const std::optional<Head> child = ReadHead(data, to, at);
      if (!child || child->id == kCluster) return at;
      if (!child->size || child->body + *child->size > to) return to;  // cut short
      const std::size_t end = child->body + *child->size;
      if (child->id == kTimecode) clusterTime = static_cast<std::int64_t>(UnsignedIn(data, child->body, end));
      if (child->id == kSimpleBlock) addBlock(child->body, end, clusterTime, true, false);
      if (child->id == kBlockGroup) {
        for (std::size_t in = child->body; in < end;) {
          const std::optional<Head> field = ReadHead(data, end, in);
          if (!field || !field->size || field->body + *field->size > end) break;
          // A block group's frame is a key frame unless it names a reference.
          if (field->id == kBlock) addBlock(field->body, field->body + *field->size, clusterTime, false, true);
          if (field->id == 0xFB && !frames.empty()) frames.back().key = false;
          in = field->body + *field->size;
        }
      }
      at = end;
    }
    return to;
  };

  const std::optional<Head> ebml = ReadHead(data, size, 0);
  if (!ebml || ebml->id != kEbml || !ebml->size) return frames;
  std::size_t at = ebml->body + *ebml->size;
  const std::optional<Head> segment = ReadHead(data, size, at);
  if (!segment || segment->id != kSegment) return frames;
  const std::size_t segmentEnd = segment->size ? std::min<std::size_t>(size, segment->body + *segment->size) : size;
  for (at = segment->body; at < segmentEnd;) {
    const std::optional<Head> child = ReadHead(data, segmentEnd, at);
    if (!child) break;
    if (child->id == kCluster) {
      const std::size_t end = child->size ? std::min<std::size_t>(segmentEnd, child->body + *child->size) : segmentEnd;
      const std::size_t stopped = readCluster(child->body, end);
      if (stopped <= at) break;
      at = child->size ? end : stopped;
      continue;
    }
    if (!child->size) break;
    if (child->id == kTracks) readTracks(child->body, std::min<std::size_t>(segmentEnd, child->body + *child->size));
    at = child->body + *child->size;
  }
  return frames;
}

}  // namespace mkv
