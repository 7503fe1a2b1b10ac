#include "capture/framemanifest.h"

#include <gst/audio/audio.h>

#include <QCryptographicHash>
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
  info.codecId = name == "video/x-dv"    ? "dvvideo"
                 : name == "video/x-raw" ? "rawvideo"
                 : name == "video/x-ffv" ? "ffv1"
                                         : "mpeg4";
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
  Times times = Times::Counted;
  std::mutex mutex;
  QFile file;
  bool failed = false;
  bool headerWritten = false;
  std::vector<std::optional<framemd5::StreamInfo>> streams;
  std::vector<std::int64_t> next;  // each stream's next dts
  std::string pending;             // packet lines waiting for the header
  std::vector<std::int64_t> frameMs;  // each stream's picture duration, stored times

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

TFrameManifest::TFrameManifest(const QString& manifestPath, Times times) : state_(std::make_shared<State>()) {
  state_->times = times;
  state_->file.setFileName(manifestPath);
  if (!state_->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    state_->failed = true;
    qCWarning(lcCapture) << "no frame manifest" << manifestPath << state_->file.errorString();
  }
}

TFrameManifest::~TFrameManifest() { Finish(); }

gst::PadProbe TFrameManifest::Watch(GstPad* input, int stream) {
  {
    const std::lock_guard lock(state_->mutex);
    if (static_cast<int>(state_->streams.size()) <= stream) {
      state_->streams.resize(static_cast<std::size_t>(stream) + 1);
      state_->next.resize(static_cast<std::size_t>(stream) + 1, 0);
      state_->frameMs.resize(static_cast<std::size_t>(stream) + 1, 0);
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
      if (state->times == Times::Stored) {
        // The frame's duration in the file's milliseconds, as its readers
        // count it from the track's own.
        state->frameMs[static_cast<std::size_t>(stream)] = description->mediaType == "video" && description->timeBaseDen > 0
                             ? 1000LL * description->timeBaseNum / description->timeBaseDen
                             : 0;
        description->timeBaseNum = 1;
        description->timeBaseDen = 1000;
      }
    }
    const std::int64_t samples = description->codecId == "pcm_s16le" && description->channels > 0
                                     ? packet.size / (2 * description->channels)
                                     : 1;
    if (state->times == Times::Counted) {
      packet.duration = samples;
      packet.dts = packet.pts = state->next[static_cast<std::size_t>(stream)];
      state->next[static_cast<std::size_t>(stream)] += packet.duration;
    } else {
      const GstClockTime pts = GST_BUFFER_PTS(buffer);
      // The writer rounds its times to the millisecond.
      packet.dts = packet.pts =
          GST_CLOCK_TIME_IS_VALID(pts) ? static_cast<std::int64_t>((pts + GST_MSECOND / 2) / GST_MSECOND) : 0;
      packet.duration = description->mediaType == "video" ? state->frameMs[static_cast<std::size_t>(stream)]
                        : description->sampleRate > 0     ? samples * 1000 / description->sampleRate
                                                          : 0;
    }
    state->WriteHeaderIfKnown(false);
    if (state->headerWritten)
      state->Write(framemd5::Line(packet));
    else
      state->pending += framemd5::Line(packet);
    return GST_PAD_PROBE_OK;
  });
}

gst::PadProbe TFrameManifest::WatchDecoded(GstPad* writerInput, std::shared_ptr<TEncoderInputs> inputs) {
  {
    const std::lock_guard lock(state_->mutex);
    state_->streams.resize(1);
    state_->next.resize(1, 0);
  }
  return gst::PadProbe(writerInput, GST_PAD_PROBE_TYPE_BUFFER,
                       [state = state_, inputs = std::move(inputs)](GstPad*, GstPadProbeInfo*) {
    TEncoderInputs::Entry entry;
    {
      const std::lock_guard lock(inputs->mutex_);
      if (inputs->waiting_.empty()) return GST_PAD_PROBE_OK;
      entry = std::move(inputs->waiting_.front());
      inputs->waiting_.pop_front();
    }
    const std::lock_guard lock(state->mutex);
    if (!state->streams[0]) state->streams[0] = entry.stream;
    // A decoder's pictures, one frame each in the stream's time base.
    framemd5::Packet packet{0, state->next[0], state->next[0], 1, entry.size, std::move(entry.hash)};
    ++state->next[0];
    state->WriteHeaderIfKnown(false);
    state->Write(framemd5::Line(packet));
    return GST_PAD_PROBE_OK;
  });
}

gst::PadProbe TEncoderInputs::Watch(GstPad* encoderInput) {
  return gst::PadProbe(encoderInput, GST_PAD_PROBE_TYPE_BUFFER, [self = shared_from_this()](GstPad* pad, GstPadProbeInfo* info) {
    const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
    GstVideoInfo video;
    if (!caps || !gst_video_info_from_caps(&video, caps.get())) return GST_PAD_PROBE_OK;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &video, GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ)) return GST_PAD_PROBE_OK;
    Entry entry;
    std::tie(entry.hash, entry.size) = HashPicturePlanes(&frame);
    gst_video_frame_unmap(&frame);
    entry.stream = DescribeStream(caps.get());
    const std::lock_guard lock(self->mutex_);
    self->waiting_.push_back(std::move(entry));
    return GST_PAD_PROBE_OK;
  });
}

std::pair<std::string, std::int64_t> HashPicturePlanes(const GstVideoFrame* frame) {
  QCryptographicHash md5(QCryptographicHash::Md5);
  std::int64_t size = 0;
  for (guint plane = 0; plane < GST_VIDEO_FRAME_N_PLANES(frame); ++plane) {
    // The plane's one component (planar pictures), row by row without the
    // padding its stride adds.
    const int row = GST_VIDEO_FRAME_COMP_WIDTH(frame, plane) * GST_VIDEO_FRAME_COMP_PSTRIDE(frame, plane);
    const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(frame, plane);
    const auto* data = static_cast<const char*>(GST_VIDEO_FRAME_PLANE_DATA(frame, plane));
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(frame, plane);
    for (int y = 0; y < rows; ++y) md5.addData(QByteArrayView(data + static_cast<std::ptrdiff_t>(y) * stride, row));
    size += static_cast<std::int64_t>(row) * rows;
  }
  return {md5.result().toHex().toStdString(), size};
}

bool TFrameManifest::Finish() {
  const std::lock_guard lock(state_->mutex);
  if (!state_->file.isOpen()) return !state_->failed;
  state_->WriteHeaderIfKnown(true);
  const bool flushed = state_->file.flush();
  state_->file.close();
  return flushed && !state_->failed;
}

std::optional<std::vector<framemd5::Packet>> DecodedPictures(const QString& file) {
  gst::EnsureInitialised();
  GError* failure = nullptr;
  const auto pipeline = gst::ElementPtr::Sink(gst_parse_launch(
      "filesrc name=file ! matroskademux name=demuxer demuxer.video_0 ! avdec_ffv1 ! fakesink name=pictures sync=false",
      &failure));
  if (const gst::ErrorPtr error{failure}) {
    qCWarning(lcCapture) << "no decoder for" << file << error->message;
    return std::nullopt;
  }
  const gst::ElementPtr source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "file"));
  const gst::ElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "pictures"));
  g_object_set(source.get(), "location", file.toLocal8Bit().constData(), nullptr);
  auto pictures = std::make_shared<std::vector<framemd5::Packet>>();
  const gst::PadObjectPtr input(gst_element_get_static_pad(sink.get(), "sink"));
  const gst::PadProbe hash(input.get(), GST_PAD_PROBE_TYPE_BUFFER, [pictures](GstPad* pad, GstPadProbeInfo* info) {
    const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
    GstVideoInfo video;
    GstVideoFrame frame;
    if (!caps || !gst_video_info_from_caps(&video, caps.get()) ||
        !gst_video_frame_map(&frame, &video, GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ))
      return GST_PAD_PROBE_OK;
    framemd5::Packet packet;
    std::tie(packet.hash, packet.size) = HashPicturePlanes(&frame);
    gst_video_frame_unmap(&frame);
    packet.dts = packet.pts = static_cast<std::int64_t>(pictures->size());
    packet.duration = 1;
    pictures->push_back(std::move(packet));
    return GST_PAD_PROBE_OK;
  });
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  const gst::BusPtr bus(gst_element_get_bus(pipeline.get()));
  const gst::MessagePtr message(gst_bus_timed_pop_filtered(
      bus.get(), GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
  const bool ended = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  if (!ended) {
    qCWarning(lcCapture) << "the pictures of" << file << "could not all be decoded";
    return std::nullopt;
  }
  return std::move(*pictures);
}
