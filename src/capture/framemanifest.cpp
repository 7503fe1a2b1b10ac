#include "capture/framemanifest.h"

#include <gst/audio/audio.h>

#include <QFile>
#include <QLoggingCategory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/formats/framemd5.h"
#include "media/formats/manifestfile.h"

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace {

// How the stream is described, from what its input carries.
framemd5::StreamInfo DescribeStream(const GstCaps* caps) {
  framemd5::StreamInfo info;
  const GstStructure* s = caps && gst_caps_get_size(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
  if (!s) return info;
  const std::string name = gst_structure_get_name(s);
  if (g_str_has_prefix(name.c_str(), "audio/")) {
    info.mediaType = "audio";
    info.codecId = name == "audio/x-raw" ? "pcm_s16le" : name == "audio/mpeg" ? "mp3" : name.substr(6);
    gst_structure_get_int(s, "rate", &info.sampleRate);
    gst_structure_get_int(s, "channels", &info.channels);
    info.timeBaseNum = 1;
    info.timeBaseDen = info.sampleRate > 0 ? info.sampleRate : 1;
    return info;
  }
  info.mediaType = "video";
  info.codecId = name == "video/x-dv" ? "dvvideo" : name == "video/x-raw" ? "rawvideo" : "mpeg4";
  int rateN = 0, rateD = 1;
  if (gst_structure_get_fraction(s, "framerate", &rateN, &rateD) && rateN > 0) {
    info.timeBaseNum = rateD;
    info.timeBaseDen = rateN;
  }
  gst_structure_get_int(s, "width", &info.width);
  gst_structure_get_int(s, "height", &info.height);
  const char* format = gst_structure_get_string(s, "format");
  if (info.codecId == "dvvideo" && info.width == 0) {
    // A whole DV stream says only its system.
    const bool ntsc = format && std::string(format) == "NTSC";
    info.width = 720;
    info.height = ntsc ? 480 : 576;
    info.timeBaseNum = ntsc ? 1001 : 1;
    info.timeBaseDen = ntsc ? 30000 : 25;
  }
  if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &info.sarNum, &info.sarDen)) {
    info.sarNum = 0;
    info.sarDen = 1;
  }
  return info;
}

}  // namespace

// Filled from the writer's streaming threads; the header goes first, once
// every stream has said what it carries.
struct TFrameManifest::State {
  std::mutex mutex;
  QFile file;
  bool failed = false;
  bool headerWritten = false;
  std::vector<std::optional<framemd5::StreamInfo>> streams;
  std::vector<std::int64_t> next;  // each stream's next dts
  std::string pending;             // packet lines waiting for the header

  void Write(const std::string& text) {
    if (failed || !file.isOpen()) return;
    // Handed to the system at once: a recording killed outright keeps its
    // manifest up to its last whole frame, for the repair to check.
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.flush()) {
      failed = true;
      qCWarning(lcCapture) << "the frame manifest cannot be written:" << file.fileName() << file.errorString();
    }
  }
  void WriteHeaderIfKnown(bool anyway) {
    if (headerWritten) return;
    std::vector<framemd5::StreamInfo> known;
    for (const auto& stream : streams) {
      if (!stream && !anyway) return;
      known.push_back(stream.value_or(framemd5::StreamInfo{}));
    }
    headerWritten = true;
    Write(framemd5::Header(known));
    Write(pending);
    pending.clear();
  }
};

TFrameManifest::TFrameManifest(const QString& mediaFile) : state_(std::make_shared<State>()) {
  state_->file.setFileName(ManifestPathOf(mediaFile));
  if (!state_->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    state_->failed = true;
    qCWarning(lcCapture) << "no frame manifest for" << mediaFile << state_->file.errorString();
  }
}

TFrameManifest::~TFrameManifest() { Finish(); }

gst::PadProbe TFrameManifest::Watch(GstPad* input, int stream) {
  {
    const std::lock_guard lock(state_->mutex);
    if (static_cast<int>(state_->streams.size()) <= stream) {
      state_->streams.resize(static_cast<std::size_t>(stream) + 1);
      state_->next.resize(static_cast<std::size_t>(stream) + 1, 0);
    }
  }
  return gst::PadProbe(input, GST_PAD_PROBE_TYPE_BUFFER, [state = state_, stream](GstPad* pad, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
    framemd5::Packet packet;
    packet.stream = stream;
    packet.size = static_cast<std::int64_t>(map.size);
    packet.hash = framemd5::Md5Hex(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    const std::lock_guard lock(state->mutex);
    auto& description = state->streams[static_cast<std::size_t>(stream)];
    if (!description) {
      const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
      description = DescribeStream(caps.get());
    }
    packet.duration = description->codecId == "pcm_s16le" && description->channels > 0
                          ? packet.size / (2 * description->channels)
                          : 1;
    packet.dts = packet.pts = state->next[static_cast<std::size_t>(stream)];
    state->next[static_cast<std::size_t>(stream)] += packet.duration;
    state->WriteHeaderIfKnown(false);
    if (state->headerWritten)
      state->Write(framemd5::Line(packet));
    else
      state->pending += framemd5::Line(packet);
    return GST_PAD_PROBE_OK;
  });
}

bool TFrameManifest::Finish() {
  const std::lock_guard lock(state_->mutex);
  if (!state_->file.isOpen()) return !state_->failed;
  state_->WriteHeaderIfKnown(true);
  const bool flushed = state_->file.flush();
  state_->file.close();
  return flushed && !state_->failed;
}
