#include "media/formats/framemd5.h"

#include <QCryptographicHash>
#include <algorithm>
#include <charconv>
#include <cstdio>

namespace framemd5 {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  text = Trim(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "a/b" or "axb".
bool ReadPair(std::string_view text, char separator, int& first, int& second) {
  const std::size_t at = text.find(separator);
  return at != std::string_view::npos && ReadNumber(text.substr(0, at), first) &&
         ReadNumber(text.substr(at + 1), second);
}

bool IsHash(std::string_view text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

std::string Md5Hex(const void* data, std::size_t size) {
  return QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(size)),
                                  QCryptographicHash::Md5)
      .toHex()
      .toStdString();
}

std::string Header(const std::vector<StreamInfo>& streams) {
  std::string text = "#format: frame checksums\n#version: 2\n#hash: MD5\n";
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const StreamInfo& s = streams[i];
    const std::string n = std::to_string(i);
    text += "#tb " + n + ": " + std::to_string(s.timeBaseNum) + "/" + std::to_string(s.timeBaseDen) + "\n";
    text += "#media_type " + n + ": " + s.mediaType + "\n";
    text += "#codec_id " + n + ": " + s.codecId + "\n";
    if (s.mediaType == "video") {
      text += "#dimensions " + n + ": " + std::to_string(s.width) + "x" + std::to_string(s.height) + "\n";
      text += "#sar " + n + ": " + std::to_string(s.sarNum) + "/" + std::to_string(s.sarDen) + "\n";
    } else {
      text += "#sample_rate " + n + ": " + std::to_string(s.sampleRate) + "\n";
      text += "#channel_layout_name " + n + ": " + (s.channels == 1 ? "mono" : "stereo") + "\n";
    }
  }
  text += "#stream#, dts,        pts, duration,     size, hash\n";
  return text;
}

std::string Line(const Packet& p) {
  char line[160];
  std::snprintf(line, sizeof line, "%d, %10lld, %10lld, %8lld, %8lld, %s\n", p.stream, static_cast<long long>(p.dts),
                static_cast<long long>(p.pts), static_cast<long long>(p.duration), static_cast<long long>(p.size),
                p.hash.c_str());
  return line;
}

std::optional<Manifest> Parse(std::string_view text) {
  Manifest manifest;
  bool known = false;
  const auto stream = [&](std::string_view key, std::string_view line, std::string_view& value) -> StreamInfo* {
    // "#key N: value"
    if (line.substr(0, key.size()) != key) return nullptr;
    const std::size_t colon = line.find(':', key.size());
    int index = -1;
    if (colon == std::string_view::npos || !ReadNumber(line.substr(key.size(), colon - key.size()), index) ||
        index < 0 || index > 64)
      return nullptr;
    if (static_cast<int>(manifest.streams.size()) <= index) manifest.streams.resize(index + 1);
    value = Trim(line.substr(colon + 1));
    return &manifest.streams[index];
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (line.front() == '#') {
      if (line == "#format: frame checksums") known = true;
      std::string_view value;
      if (StreamInfo* s = stream("#tb ", line, value))
        ReadPair(value, '/', s->timeBaseNum, s->timeBaseDen);
      else if (StreamInfo* s = stream("#media_type ", line, value))
        s->mediaType = value;
      else if (StreamInfo* s = stream("#codec_id ", line, value))
        s->codecId = value;
      else if (StreamInfo* s = stream("#dimensions ", line, value))
        ReadPair(value, 'x', s->width, s->height);
      else if (StreamInfo* s = stream("#sar ", line, value))
        ReadPair(value, '/', s->sarNum, s->sarDen);
      else if (StreamInfo* s = stream("#sample_rate ", line, value))
        ReadNumber(value, s->sampleRate);
      else if (StreamInfo* s = stream("#channel_layout_name ", line, value))
        s->channels = value == "mono" ? 1 : value == "stereo" ? 2 : 0;
      continue;
    }
    // "stream, dts, pts, duration, size, hash"
    std::string_view fields[6];
    std::string_view rest = line;
    int count = 0;
    for (; count < 6 && !rest.empty(); ++count) {
      const std::size_t comma = rest.find(',');
      fields[count] = Trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    Packet packet;
    if (count != 6 || !rest.empty() || !ReadNumber(fields[0], packet.stream) || packet.stream < 0 ||
        packet.stream > 64 || !ReadNumber(fields[1], packet.dts) || !ReadNumber(fields[2], packet.pts) ||
        !ReadNumber(fields[3], packet.duration) || !ReadNumber(fields[4], packet.size) || !IsHash(fields[5]))
      return std::nullopt;
    packet.hash = fields[5];
    manifest.packets.push_back(std::move(packet));
  }
  if (!known) return std::nullopt;
  return manifest;
}

Difference Compare(const Manifest& expected, const std::vector<Packet>& found) {
  std::vector<int> streams;
  for (const Packet& p : expected.packets)
    if (std::find(streams.begin(), streams.end(), p.stream) == streams.end()) streams.push_back(p.stream);
  for (const Packet& p : found)
    if (std::find(streams.begin(), streams.end(), p.stream) == streams.end()) streams.push_back(p.stream);
  std::sort(streams.begin(), streams.end());
  for (const int stream : streams) {
    std::vector<const Packet*> want, got;
    for (const Packet& p : expected.packets)
      if (p.stream == stream) want.push_back(&p);
    for (const Packet& p : found)
      if (p.stream == stream) got.push_back(&p);
    const std::size_t common = std::min(want.size(), got.size());
    std::size_t index = 0;
    while (index < common && want[index]->hash == got[index]->hash && want[index]->size == got[index]->size) ++index;
    if (index == want.size() && index == got.size()) continue;
    Difference difference;
    difference.intact = false;
    difference.stream = stream;
    difference.index = static_cast<std::int64_t>(index);
    difference.kind = index < common ? Difference::Kind::Changed
                      : index < want.size() ? Difference::Kind::Missing
                                            : Difference::Kind::Extra;
    const Packet* at = index < want.size() ? want[index] : (index < got.size() ? got[index] : nullptr);
    if (at && stream < static_cast<int>(expected.streams.size()) && expected.streams[stream].timeBaseDen > 0)
      difference.seconds = static_cast<double>(at->pts) * expected.streams[stream].timeBaseNum /
                           expected.streams[stream].timeBaseDen;
    return difference;
  }
  return {};
}

}  // namespace framemd5
