// The builder's helpers: where a buffer is in time, the counts of the
// pictures written, the manifest of a part, and the tail a cut replaces.
#include "capture/branchbuilder.h"

#include "capture/healthwatch.h"
#include "capture/capturecontext.h"
#include "media/formats/manifestfile.h"

Q_LOGGING_CATEGORY(lcCapture, "tessivo.capture", QtInfoMsg)

namespace capture_detail {

// The running time a buffer starts at, and its duration (0 when unknown).
std::pair<GstClockTime, GstClockTime> RunningTime(GstPad* pad, GstBuffer* buffer) {
  const GstClockTime pts = GST_BUFFER_PTS(buffer);
  const gst::MiniObjectPtr<GstEvent> event(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
  if (!GST_CLOCK_TIME_IS_VALID(pts) || !event) return {GST_CLOCK_TIME_NONE, 0};
  const GstSegment* segment = nullptr;
  gst_event_parse_segment(event.get(), &segment);
  if (segment->format != GST_FORMAT_TIME) return {GST_CLOCK_TIME_NONE, 0};  // a byte stream (program stream)
  const GstClockTime duration = GST_BUFFER_DURATION(buffer);
  return {gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts), GST_CLOCK_TIME_IS_VALID(duration) ? duration : 0};
}

namespace {

gst::PadProbe CountBuffers(GstPad* pad, std::shared_ptr<std::atomic<std::uint64_t>> counter) {
  return gst::PadProbe(pad, GST_PAD_PROBE_TYPE_BUFFER, [counter = std::move(counter)](GstPad*, GstPadProbeInfo*) {
    counter->fetch_add(1);
    return GST_PAD_PROBE_OK;
  });
}

// A program stream's buffers are packs, not pictures: its pictures are
// counted by their start codes (00 00 01 00), one split between two
// buffers included.
gst::PadProbe CountPictureStarts(GstPad* pad, std::shared_ptr<std::atomic<std::uint64_t>> counter) {
  return gst::PadProbe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                       [counter = std::move(counter), last = std::uint32_t{0xFFFFFFFF}](GstPad*, GstPadProbeInfo* info) mutable {
                         GstMapInfo map;
                         if (!gst_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
                         std::uint64_t pictures = 0;
                         for (gsize i = 0; i < map.size; ++i) {
                           last = (last << 8) | map.data[i];
                           if (last == 0x00000100) ++pictures;
                         }
                         gst_buffer_unmap(GST_PAD_PROBE_INFO_BUFFER(info), &map);
                         counter->fetch_add(pictures);
                         return GST_PAD_PROBE_OK;
                       });
}

}  // namespace

gst::PadProbe CountVideoFrames(const TCaptureBranch& branch) {
  return branch.countsPictureStarts ? CountPictureStarts(branch.countedInput.get(), branch.videoFrames)
                                    : CountBuffers(branch.countedInput.get(), branch.videoFrames);
}

// The pictures and the sound going into an AVI or Matroska writer are
// hashed into the part's manifest as they go: the pictures as stream 0, the
// sound as 1. A lossless recording's pictures are also listed as they went
// into the encoder.
void StartManifest(TCaptureBranch& branch, const std::string& fileName) {
  GstElement* writer = branch.muxer ? branch.muxer.get() : branch.sink.get();
  const std::string factory = branch.muxer ? GST_OBJECT_NAME(gst_element_get_factory(branch.muxer.get())) : "";
  const bool avi = branch.muxer ? factory == "avimux" : branch.format == fcDvType1Native;
  const bool matroska = factory == "matroskamux";
  if ((!avi && !matroska) || !writer || !branch.countedInput) return;
  const QString file = QString::fromStdString(fileName);
  branch.manifest = std::make_shared<TFrameManifest>(
      ManifestPathOf(file), matroska ? TFrameManifest::Times::Stored : TFrameManifest::Times::Counted);
  branch.probes.push_back(branch.manifest->Watch(branch.countedInput.get(), 0));
  for (const gst::PadObjectPtr& input : gst::Pads(writer, GST_PAD_SINK))
    if (input.get() != branch.countedInput.get()) branch.probes.push_back(branch.manifest->Watch(input.get(), 1));
  if (branch.encoderInputs) {
    branch.decodedManifest = std::make_shared<TFrameManifest>(DecodedManifestPathOf(file));
    branch.probes.push_back(branch.decodedManifest->WatchDecoded(branch.countedInput.get(), branch.encoderInputs));
  }
}

bool FinishManifests(TCaptureBranch& branch) {
  bool complete = true;
  for (std::shared_ptr<TFrameManifest>* manifest : {&branch.manifest, &branch.decodedManifest}) {
    if (*manifest && !(*manifest)->Finish()) complete = false;
    manifest->reset();
  }
  return complete;
}

// The camcorder's own DV frames going into the file are analysed as they go:
// the part's health report is written beside it.
void StartHealth(TCaptureBranch& branch, const std::string& fileName) {
  if ((branch.format != fcDvType1Native && branch.format != fcDvType2Native) || !branch.countedInput) return;
  branch.health = std::make_shared<THealthWatch>(QString::fromStdString(fileName));
  branch.probes.push_back(branch.health->Watch(branch.countedInput.get()));
}

void FinishHealth(TCaptureBranch& branch) {
  if (!branch.health) return;
  if (!branch.health->Finish()) qCWarning(lcCapture) << "the health report is incomplete";
  branch.damagedBefore += branch.health->damagedFrames();
  branch.health.reset();
}

bool IsDvSource(const TCaptureEngine& engine) {
  const TVideoSource* source = engine.context.CurrentVideoSource;
  return source && source->SceneDetector;
}

bool RecordPal(const TCaptureEngine& engine, const TCaptureSettings& settings) {
  // The camcorder's system once a frame has told it; before that, the
  // preference.
  if (settings.keepDvFormat && IsDvSource(engine)) {
    const std::uint8_t system = engine.context.CurrentVideoSource->SceneDetector->currentVideoSystem();
    if (system != dv::kSystemUnknown) return system == dv::kSystem625;
  }
  return settings.dvStandard == 0;
}

void RecordTail(TCaptureBranch& branch) {
  GstElement* writer = branch.muxer ? branch.muxer.get() : branch.sink.get();
  if (!writer) throw BuildError("the branch has no writer");
  for (const gst::PadObjectPtr& input : gst::Pads(writer, GST_PAD_SINK)) {
    PadPtr from(gst_pad_get_peer(input.get()));
    const GstPadTemplate* padTemplate = GST_PAD_PAD_TEMPLATE(input.get());
    if (!from || !padTemplate) throw BuildError("an input of the writer is not linked");
    TCaptureBranch::TailInput tail{from, GST_PAD_TEMPLATE_NAME_TEMPLATE(padTemplate),
                                   input.get() == branch.countedInput.get()};
    branch.probes.emplace_back(from.get(), GST_PAD_PROBE_TYPE_BUFFER,
                               [reached = tail.reached](GstPad* pad, GstPadProbeInfo* info) {
                                 const auto [start, duration] = RunningTime(pad, GST_PAD_PROBE_INFO_BUFFER(info));
                                 if (GST_CLOCK_TIME_IS_VALID(start)) reached->store(start + duration);
                                 return GST_PAD_PROBE_OK;
                               });
    branch.tail.push_back(std::move(tail));
  }
  if (branch.tail.empty()) throw BuildError("nothing goes into the writer");
}

CutPoint CutPointOf(GstPad* pad) {
  const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
  if (!caps || gst_caps_is_empty(caps.get())) return CutPoint::AnyBuffer;
  const GstStructure* structure = gst_caps_get_structure(caps.get(), 0);
  if (gst_structure_has_name(structure, "video/x-wmv") || gst_structure_has_name(structure, "video/x-divx"))
    return CutPoint::KeyFrame;
  if (!gst_structure_has_name(structure, "video/mpeg")) return CutPoint::AnyBuffer;
  gboolean system = FALSE;
  gst_structure_get_boolean(structure, "systemstream", &system);
  int version = 0;
  if (gst_structure_get_int(structure, "mpegversion", &version) && version == 4) return CutPoint::KeyFrame;
  return system ? CutPoint::PackWithSequenceHeader : CutPoint::SequenceHeader;
}

bool IsCutPoint(CutPoint point, GstBuffer* buffer) {
  if (point == CutPoint::AnyBuffer) return true;
  if (point == CutPoint::KeyFrame) return !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return false;
  static constexpr guint8 kPack[] = {0, 0, 1, 0xBA}, kSequence[] = {0, 0, 1, 0xB3};
  const guint8* begin = map.data;
  const guint8* end = begin + map.size;
  const bool pack = map.size >= sizeof kPack && std::equal(std::begin(kPack), std::end(kPack), begin);
  const bool sequence = std::search(begin, end, std::begin(kSequence), std::end(kSequence)) != end;
  gst_buffer_unmap(buffer, &map);
  return sequence && (pack || point == CutPoint::SequenceHeader);
}

bool GoesIntoEndingPart(const TCutBuffer& buffer, GstClockTime cutTime) {
  constexpr GstClockTime kHalfFrame = GST_SECOND / 50;
  // An encoder's own times say nothing (the MPEG-4 and Windows Media
  // encoders start near the clock's end): its stream goes on to the key
  // frame asked for at the cut's time, not one of its own before it.
  if (buffer.point == CutPoint::KeyFrame) {
    if (!buffer.cutPoint) return true;
    // A stream whose times are given back knows the frame's own time: a key
    // frame before the cut's time stays in this part. The others wait for
    // the encoder to say the asked one comes.
    if (buffer.timesGiven) return GST_CLOCK_TIME_IS_VALID(buffer.givenTime) && buffer.givenTime + kHalfFrame < cutTime;
    return !buffer.keyAnnounced;
  }
  // A buffer goes to the part holding more of it.
  if (GST_CLOCK_TIME_IS_VALID(buffer.start) && buffer.start + buffer.duration / 2 < cutTime) return true;
  return !buffer.cutPoint;
}

}  // namespace capture_detail
