// The recording branch of each capture format.
#include <array>

#include "capture/branchbuilder.h"
#include "capture/capturecontext.h"
#include "media/formats/matroska.h"
#include "platform/project.h"

using namespace capture_detail;

namespace capture_detail {

// Rewrites the file's header (the bytes starting with `magic`) on its way
// to the file sink, at the start and again when the writer finishes the file.
void RewriteFileHead(TCaptureBranch& branch, GstElement* sink, std::string magic,
                     std::function<void(guint8* data, gsize size)> rewrite) {
  const PadPtr input(gst_element_get_static_pad(sink, "sink"));
  branch.probes.emplace_back(input.get(), GST_PAD_PROBE_TYPE_BUFFER,
                             [magic = std::move(magic), rewrite = std::move(rewrite)](GstPad*, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    constexpr gsize kLongestHead = 1 << 16;
    if (gst_buffer_get_size(buffer) > kLongestHead || gst_buffer_memcmp(buffer, 0, magic.data(), magic.size()) != 0)
      return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
      rewrite(map.data, map.size);
      gst_buffer_unmap(buffer, &map);
    }
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
  });
}

void RewriteAviHead(TCaptureBranch& branch, GstElement* sink, std::function<void(guint8* data, gsize size)> rewrite) {
  RewriteFileHead(branch, sink, "RIFF", std::move(rewrite));
}

void ReplaceFourCC(guint8* data, gsize size, const char* from, const char* to) {
  for (guint8* at = data; at + 4 <= data + size; ++at)
    if (std::equal(from, from + 4, at)) std::copy(to, to + 4, at);
}

// The writer's header names the MPEG-4 stream by the FourCC of the entry
// chosen ("DX50", "XVID") instead of the muxer's generic "DIVX".
void PatchFourCC(TCaptureBranch& branch, GstElement* sink, const std::string& fourCC) {
  if (fourCC.size() != 4) return;
  RewriteAviHead(branch, sink, [fourCC](guint8* data, gsize size) {
    // The stream header's handler and the picture format's compression.
    for (const char* generic : {"DIVX", "FMP4"}) ReplaceFourCC(data, size, generic, fourCC.c_str());
  });
}

// The AVI writer describes every picture as one progressive field in its
// video properties ("vprp"), and readers believe it over the stream. DV is
// interlaced, bottom field first, and says so itself with its aspect, as
// the files of a DV camcorder's own tools do: the chunk is made padding,
// and the stream is named "dvsd" as those files name it (readers look into
// a "DVSD" stream no further than its header).
void KeepDvScanFromStream(TCaptureBranch& branch) {
  branch.onNewSink = [](TCaptureBranch& owner, GstElement* sink) {
    RewriteAviHead(owner, sink, [](guint8* data, gsize size) {
      ReplaceFourCC(data, size, "vprp", "JUNK");
      ReplaceFourCC(data, size, "DVSD", "dvsd");
    });
  };
  branch.onNewSink(branch, branch.sink.get());
}

// The Matroska writer declares version 2 of the format in its header while
// it writes the picture's colour, an element of version 4: readers that
// check the file against its declared version refuse it. The header is
// made to declare version 4, which its other elements all belong to.
void DeclareMatroskaVersion(TCaptureBranch& branch, GstElement* sink) {
  RewriteFileHead(branch, sink, "\x1A\x45\xDF\xA3", [](guint8* data, gsize size) {
    if (!mkv::DeclareDocTypeVersion(data, size, 4)) qCWarning(lcCapture) << "the Matroska header has no version to mend";
  });
}

// A sound encoder's stream carries no word of its delay where the file has
// no place for it: a decoder gives the sound that much late, at the start of
// every part. MP3 in AVI: LAME's 576 samples and the decoder's 529 (23 ms at
// 48 kHz). Windows Media Audio: one frame of its own, which only primes the
// transform (2048 samples, 46 ms at 44.1 kHz). The encoder is given its
// sound that much early instead: the first samples are left out, and every
// buffer is marked that much earlier, so that its packets are marked with
// the time of the sound they decode to, and a cut falls on the packet whose
// sound starts at the cut.
constexpr guint64 kMp3InAviDelaySamples = 576 + 529;

guint64 WmaDelaySamples(int rate) { return rate <= 16000 ? 512 : rate <= 22050 ? 1024 : 2048; }

void LeadEncoderDelay(BranchBuilder& b, GstElement* encoder, guint64 delaySamples) {
  const PadPtr input = b.In(encoder);
  b.Probe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, [delaySamples, left = delaySamples](GstPad* pad, GstPadProbeInfo* info) mutable {
    const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
    GstAudioInfo format;
    if (!caps || !gst_audio_info_from_caps(&format, caps.get()) || GST_AUDIO_INFO_BPF(&format) <= 0 ||
        GST_AUDIO_INFO_RATE(&format) <= 0)
      return GST_PAD_PROBE_OK;
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    const GstClockTime lead = gst_util_uint64_scale_round(delaySamples, GST_SECOND, GST_AUDIO_INFO_RATE(&format));
    if (GST_BUFFER_PTS_IS_VALID(buffer)) GST_BUFFER_PTS(buffer) -= std::min(GST_BUFFER_PTS(buffer), lead);
    if (left > 0) {
      const gsize bytes = gst_buffer_get_size(buffer);
      const gsize cut = std::min<gsize>(left * GST_AUDIO_INFO_BPF(&format), bytes);
      left -= cut / GST_AUDIO_INFO_BPF(&format);
      if (cut == bytes) {
        GST_PAD_PROBE_INFO_DATA(info) = buffer;  // the pad lets it go
        return GST_PAD_PROBE_DROP;
      }
      gst_buffer_resize(buffer, static_cast<gssize>(cut), -1);
      if (GST_BUFFER_DURATION_IS_VALID(buffer))
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_round((bytes - cut) / GST_AUDIO_INFO_BPF(&format), GST_SECOND,
                                                                  GST_AUDIO_INFO_RATE(&format));
    }
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
  });
}

// Whether the encoder has the property (libav's generic options).
bool HasProperty(GstElement* element, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

// The DV decoder at half or full size: the source is taken down and brought
// back, the graph stopped.
bool RestartDvDecoder(TCaptureEngine& engine, bool half) {
  TVideoSource* source = engine.context.CurrentVideoSource;
  if (!source || engine.context.DvHalfRes == half) return true;
  DeactivateVideoSource(engine, *source, false);
  engine.context.DvHalfRes = half;
  const bool activated = ActivateVideoSource(engine, *source);
  Stop(engine);
  return activated;
}

}  // namespace capture_detail

int CaptureAudioRate(const TCaptureEngine& engine, const TCaptureSettings& settings) {
  const TCaptureContext& context = engine.context;
  if (settings.keepDvFormat && IsDvSource(engine) && settings.nativeDvRate &&
      (context.AudioRate == 32000 || context.AudioRate == 44100 || context.AudioRate == 48000))
    return context.AudioRate;
  return FrequenceDVHertz(static_cast<std::uint8_t>(settings.dvRate));
}

bool SetAudioPcmFormat(TCaptureEngine& engine, const TCaptureSettings& settings) {
  if (!engine.context.CurrentAudioSource || !engine.context.dm) return false;
  const gst::ElementPtr format(gst_bin_get_by_name(GST_BIN(engine.dm().acmcap.get()), "format"));
  if (!format) return false;
  const gst::CapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                              "interleaved", "channels", G_TYPE_INT, 2, "rate", G_TYPE_INT,
                                              CaptureAudioRate(engine, settings), nullptr));
  graph::TMediaGraph::SetStreamFormat(format.get(), caps.get());
  return true;
}

bool BuildDvNativeType1(TCaptureEngine& engine, const std::string& fileName) {
  return Guarded(engine, "dv type 1 natif", fcDvType1Native, fileName, [&](BranchBuilder& b) {
    const TVideoSource* source = engine.context.CurrentVideoSource;
    GstElement* tee = source ? source->Device->InterleavedTee() : nullptr;
    if (!tee) throw BuildError("the video source gives no interleaved DV stream");
    GstElement* sink = b.Make(kDvAviSinkElement, "dv_avi_writer");
    g_object_set(sink, "location", fileName.c_str(), nullptr);
    engine.branch->sink = gst::ElementPtr::Ref(sink);
    const PadPtr fileIn = b.In(sink);
    b.Link(b.Chain(b.Entry(tee, 2), {b.Add(engine.dm().captureVideoControl)}, "the DV stream to its writer"), fileIn,
           "the DV stream to its writer");
    b.CountVideo(fileIn);
  });
}

bool BuildDvNativeType2(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "dv type 2 natif", fcDvType2Native, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    if (!context.VideoTee) throw BuildError("no video source");
    GstElement* muxer = b.AviFile(fileName);
    Tdm& dm = engine.dm();
    PadPtr from = b.Chain(b.Entry(context.VideoTee, 2), {b.Add(dm.captureVideoControl), b.Add(dm.infdumvideo)},
                          "the DV pictures to the writer");
    const PadPtr videoIn = engine.graph().FindPin(muxer, Direction::Input, "video/", true, 0);
    b.Link(engine.graph().TeeOutput(dm.infdumvideo.get(), 1), videoIn, "the DV pictures to the writer");
    b.CountVideo(videoIn);
    b.RecordSound(context.AudioTee, false, muxer, settings);
    KeepDvScanFromStream(*engine.branch);
  });
}

bool BuildAviNative(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "avi natif", fcAviNative, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    if (!context.VideoTee) throw BuildError("no video source");
    GstElement* muxer = b.AviFile(fileName);
    PadPtr from =
        b.Chain(b.Entry(context.VideoTee, 2), {b.Add(engine.dm().captureVideoControl)}, "the pictures to the writer");
    // A stream of known rate keeps it through a stall of its source.
    if (context.AvgTimePerFrame != 0) from = b.Chain(from, {b.FrameRate("avi_rate")}, "the pictures to their rate");
    const PadPtr videoIn = engine.graph().FindPin(muxer, Direction::Input, "video/", true, 0);
    b.Link(from, videoIn, "the pictures to the writer");
    b.CountVideo(videoIn);
    b.RecordSound(context.AudioTee, true, muxer, settings);
  });
}

// A 625-line picture that names no colour primaries gets those of its
// system (BT.470 BG), not the 525-line ones a reader assumes of any
// standard-definition picture.
void NamePalPrimaries(BranchBuilder& b, const PadPtr& pad) {
  b.Probe(pad.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, [](GstPad*, GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstVideoInfo video;
    if (!gst_video_info_from_caps(&video, caps) || GST_VIDEO_INFO_HEIGHT(&video) != 576 ||
        gst_structure_has_field(gst_caps_get_structure(caps, 0), "colorimetry"))
      return GST_PAD_PROBE_OK;
    video.colorimetry.primaries = GST_VIDEO_COLOR_PRIMARIES_BT470BG;
    // What the picture's caps say besides (the DV chroma siting) stays.
    const gst::CapsPtr kept(gst_caps_copy(caps));
    const gst::StringPtr colorimetry(gst_video_colorimetry_to_string(&video.colorimetry));
    gst_caps_set_simple(kept.get(), "colorimetry", G_TYPE_STRING, colorimetry.get(), nullptr);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(kept.get());
    return GST_PAD_PROBE_OK;
  });
}

// The layout FFV1 codes that keeps a raw picture's chroma and depth as they
// are (a packed 4:2:2 picture is only laid out again in planes; RGB gets an
// alpha plane, which a decoder gives back, rather than padding it would
// not); empty when the picture's format is not known.
std::string Ffv1LayoutOf(const GstCaps* caps) {
  const GstStructure* structure = caps && gst_caps_get_size(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
  const char* format = structure ? gst_structure_get_string(structure, "format") : nullptr;
  if (!format) return {};
  struct Layout {
    const char* to;
    std::array<const char*, 10> from;  // the formats laid out so; the rest empty
  };
  static constexpr Layout kLayouts[] = {
      {"Y42B", {"YUY2", "UYVY", "YVYU", "NV16", "Y42B"}},
      {"I420", {"I420", "YV12", "NV12", "NV21"}},
      {"Y41B", {"Y41B"}},
      {"Y444", {"Y444", "AYUV", "v308", "VUYA"}},
      {"GRAY8", {"GRAY8"}},
      {"BGRA", {"BGRx", "BGRA", "RGBx", "RGBA", "xRGB", "ARGB", "xBGR", "ABGR", "RGB", "BGR"}},
  };
  for (const Layout& layout : kLayouts)
    for (const char* name : layout.from)
      if (name && g_str_equal(format, name)) return layout.to;
  return {};
}

// The source's own pictures, lossless: FFV1 version 3 (every frame a key
// frame, a CRC in each slice, the source's chroma and depth, its scan and
// aspect) and its sound as captured, in Matroska. The camcorder's frames
// are decoded as they come, without the overlay: a master keeps the tape's
// picture.
bool BuildFfv1Archive(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "ffv1 mkv (archive)", fcFfv1Archive, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    Tdm& dm = engine.dm();
    if (!context.VideoTee) throw BuildError("no video source");
    TCaptureBranch& branch = *engine.branch;
    GstElement* muxer = b.MatroskaFile(fileName);
    g_object_set(muxer, "writing-app", (std::string("Tessivo ") + project::kVersion).c_str(), nullptr);
    branch.clock = std::make_shared<TPartClock>(branch.freezes);
    branch.wholeMilliseconds = true;
    branch.onNewSink = [](TCaptureBranch& owner, GstElement* sink) { DeclareMatroskaVersion(owner, sink); };
    branch.onNewSink(branch, branch.sink.get());

    const bool dv = IsDvSource(engine);
    PadPtr from = b.Chain(b.Entry(context.VideoTee, 2), {b.Add(dm.captureVideoControl)}, "the pictures to their gate");
    if (dv) from = b.Chain(from, {b.Make("avdec_dvvideo", "ffv1_dv_decoder")}, "the DV frames to their decoder");
    // A stream of known rate keeps it through a stall of its source.
    if (context.AvgTimePerFrame != 0 || dv) from = b.Chain(from, {b.FrameRate("ffv1_rate")}, "the pictures to their rate");
    GstElement* encoder = b.Make("avenc_ffv1", "ffv1_encoder");
    // Slices make version 3, and are coded in parallel.
    g_object_set(encoder, "slices", std::clamp(settings.ffv1Slices, 4, 64), "gop-size", 1, "slicecrc", TRUE, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "threads", "auto");
    gst_util_set_object_arg(G_OBJECT(encoder), "coder", "range_def");
    // Pictures in the layout of the source's own chroma, known once the
    // pictures come.
    GstElement* planes = b.Make("videoconvert", "ffv1_planes");
    GstElement* layout = b.Format("video/x-raw", "ffv1_layout");
    b.Probe(b.In(planes).get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, [layout](GstPad*, GstPadProbeInfo* info) {
      GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
      if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
      GstCaps* caps = nullptr;
      gst_event_parse_caps(event, &caps);
      const std::string wanted = Ffv1LayoutOf(caps);
      const gst::CapsPtr fixed(gst_caps_from_string(("video/x-raw" + (wanted.empty() ? "" : ",format=" + wanted)).c_str()));
      g_object_set(layout, "caps", fixed.get(), nullptr);
      return GST_PAD_PROBE_OK;
    });
    from = b.Chain(from, {planes, layout}, "the pictures to their layout");
    NamePalPrimaries(b, from);
    const PadPtr encoderIn = b.In(encoder);
    b.Link(from, encoderIn, "the pictures to the FFV1 encoder");
    if (engine.frameManifests) {
      branch.encoderInputs = std::make_shared<TEncoderInputs>();
      branch.probes.push_back(branch.encoderInputs->Watch(encoderIn.get()));
    }
    b.CountVideo(b.LinkToWriter(b.Out(encoder), muxer, "video/", "the FFV1 pictures to the Matroska writer"));
    // The sound as it is captured, in whatever PCM it comes.
    if (context.CurrentAudioSource) {
      PadPtr sound = b.Chain(b.Entry(context.AudioTee, 2),
                             {b.Add(dm.captureAudioStamper), b.Make("audioconvert", "ffv1_sound")},
                             "the sound to its gate");
      b.LinkToWriter(sound, muxer, "audio/", "the sound to the Matroska writer");
    }
  });
}

bool BuildDvRecompressed(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "dv type 2 (recomp)", fcDvType2Recompressed, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    Tdm& dm = engine.dm();
    if (!context.VideoTee) throw BuildError("no video source");
    GstElement* muxer = b.AviFile(fileName);
    PadPtr from = b.Chain(b.Entry(dm.infdecvideo.get(), 2), {b.Add(dm.captureVideoControl)},
                          "the overlaid pictures to the encoder");
    from = b.EncodeDv(from, RecordPal(engine, settings));
    if (context.CurrentAudioSource) {
      // The frames carry the sound too, at 48 kHz whatever the file's rate.
      GstElement* embed = b.Make(kDvAudioEmbedElement, "dv_sound");
      b.Link(from, engine.graph().FindPin(embed, Direction::Input, "video/", true, 0),
             "the DV pictures to their sound");
      PadPtr sound = b.Entry(dm.infdecaudio.get(), 3);
      GstElement* format = b.Make("capsfilter", "dv_sound_format");
      const gst::CapsPtr caps(
          gst_caps_from_string("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=2"));
      g_object_set(format, "caps", caps.get(), nullptr);
      sound = b.Chain(
          sound, {b.Make("audioconvert", "dv_sound_convert"), b.Make("audioresample", "dv_sound_resample"), format},
          "the sound to the DV frames");
      b.Link(sound, engine.graph().FindPin(embed, Direction::Input, "audio/", true, 0), "the sound to the DV frames");
      from = b.Out(embed);
    }
    dm.DVHeader().sceneDetector = context.CurrentVideoSource ? context.CurrentVideoSource->SceneDetector : nullptr;
    dm.DVHeader().SetWideMode(static_cast<std::uint8_t>(settings.keepDvFormat ? 2 : settings.ratioDv));
    from = b.Chain(from, {b.Add(dm.dvHeader), b.Add(dm.captureVideoStamper), b.Add(dm.infdumvideo)},
                   "the DV pictures to the writer");
    const PadPtr videoIn = engine.graph().FindPin(muxer, Direction::Input, "video/", true, 0);
    b.Link(engine.graph().TeeOutput(dm.infdumvideo.get(), 1), videoIn, "the DV pictures to the writer");
    b.CountVideo(videoIn);
    b.RecordSound(gst::ElementPtr::Ref(dm.infdecaudio.get()), true, muxer, settings);
    KeepDvScanFromStream(*engine.branch);
  });
}

bool BuildMpegNative(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  // The device's own MPEG format (1 or 2) names the recording.
  const TFormatCapture format =
      (engine.context.CurrentVideoSource ? RecordableFormat(engine.context.CurrentVideoSource->Device->NativeFormat1)
                                         : std::nullopt)
          .value_or(fcMpeg2Native);
  return Guarded(engine, "flux mpeg natif", format, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    Tdm& dm = engine.dm();
    if (!context.VideoTee) throw BuildError("no video source");
    const PadPtr teeIn = engine.graph().FindPin(context.VideoTee.get(), Direction::Input, {}, false, 0);
    gst::CapsPtr stream(teeIn ? gst_pad_get_current_caps(teeIn.get()) : nullptr);
    if (!stream && teeIn) stream = gst::CapsPtr(gst_pad_query_caps(teeIn.get(), nullptr));
    if (!stream || gst_caps_is_empty(stream.get())) throw BuildError("the native stream has no known type");
    GstElement* writer = b.Add(dm.writer);
    g_object_set(writer, "location", fileName.c_str(), "async", FALSE, nullptr);
    // The file is finished and cut through its sink, like every other one.
    engine.branch->sink = gst::ElementPtr::Ref(writer);
    const PadPtr from =
        b.Chain(b.Entry(context.VideoTee, 2), {b.Add(dm.captureVideoControl)}, "the stream to its writer");
    gboolean system = FALSE;
    if (gst_structure_get_boolean(gst_caps_get_structure(stream.get(), 0), "systemstream", &system) && system) {
      // A program stream is already what the file holds, sound included.
      const PadPtr fileIn = b.In(writer);
      b.Link(from, fileIn, "the program stream to the file");
      b.CountVideo(fileIn);
      engine.branch->countsPictureStarts = true;
      return;
    }
    // An elementary stream goes into the first multiplexer that takes it,
    // with the sound in MPEG audio.
    std::vector<std::string> candidates;
    const gst::CapsPtr programStream(gst_caps_from_string("video/mpeg,systemstream=true"));
    for (GstElementFactory* factory : gst::FactoryList::Elements(GST_ELEMENT_FACTORY_TYPE_MUXER, GST_RANK_NONE)
                                          .Filter(stream.get(), GST_PAD_SINK)
                                          .items())
      if (gst_element_factory_can_src_any_caps(factory, programStream.get()))
        candidates.push_back(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)));
    // The one known to keep the last frames first.
    std::stable_partition(candidates.begin(), candidates.end(), [](const std::string& n) { return n == "avmux_mpeg"; });
    for (const std::string& name : candidates) {
      if (!dm.muxer.Load(name)) continue;
      GstElement* muxer = b.Add(dm.muxer);
      engine.branch->muxer = gst::ElementPtr::Ref(muxer);
      const PadPtr videoIn = engine.graph().FindPin(muxer, Direction::Input, "video/", true, 0);
      if (videoIn && engine.graph().ConnectDirect(from.get(), videoIn.get()) &&
          engine.graph().ConnectDirect(b.Out(muxer).get(), b.In(writer).get())) {
        b.CountVideo(videoIn);
        if (context.CurrentAudioSource) {
          PadPtr sound = b.Chain(b.Entry(dm.infdecaudio.get(), 2),
                                 {b.Add(dm.acmcap), b.Add(dm.captureAudioStamper), b.Make("avenc_mp2", "audioenc"),
                                  b.Make("mpegaudioparse", "audioparse")},
                                 "the sound to its encoder");
          if (!SetAudioPcmFormat(engine, settings)) throw BuildError("no audio format");
          b.Link(sound, engine.graph().FindPin(muxer, Direction::Input, "audio/", true, 0),
                 "the sound to the multiplexer");
        }
        return;
      }
      engine.graph().RemoveFilter(muxer);
      engine.branch->muxer.reset();
    }
    throw BuildError("no multiplexer takes the stream");
  });
}

bool BuildImageByImage(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings,
                       std::function<void()> onFrame) {
  return Guarded(engine, "Image/Image", fcImageByImage, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    Tdm& dm = engine.dm();
    if (!context.VideoTee) throw BuildError("no video source");
    GstElement* muxer = b.AviFile(fileName);
    PadPtr from;
    if (IsDvSource(engine)) {
      // The camcorder's frames as they are.
      from = b.Entry(context.VideoTee, 2);
    } else {
      TCaptureSettings standard = settings;
      standard.keepDvFormat = false;
      from = b.EncodeDv(b.Entry(dm.infdecvideo.get(), 2), RecordPal(engine, standard));
    }
    Tvx_ControlFilter& control = dm.ControlFilter();
    control.forceSyncPoint = true;
    control.forceDiscontinuity = true;
    control.frameStep = 1;
    control.SetRestamp(true);
    control.pass = false;
    control.onStopped = std::move(onFrame);
    from = b.Chain(from, {b.Add(dm.imageControl)}, "the frames to their gate");
    // The gate numbers the frames it lets through from zero: their segment
    // starts at zero too, or the writer would clip them away.
    b.Probe(from.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, [](GstPad*, GstPadProbeInfo* info) {
      if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
      GstSegment segment;
      gst_segment_init(&segment, GST_FORMAT_TIME);
      gst_event_unref(GST_PAD_PROBE_INFO_EVENT(info));
      GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&segment);
      return GST_PAD_PROBE_OK;
    });
    const PadPtr videoIn = engine.graph().FindPin(muxer, Direction::Input, "video/", true, 0);
    b.Link(from, videoIn, "the frames to the writer");
    b.CountVideo(videoIn);
    KeepDvScanFromStream(*engine.branch);
  });
}

bool BuildWmv(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "Wmv", fcWmv, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    Tdm& dm = engine.dm();
    if (!context.VideoTee) throw BuildError("no video source");
    const std::vector<TWmvProfile>& table = WmvProfiles(settings.wmvVersion);
    if (settings.wmvProfile < 0 || settings.wmvProfile >= static_cast<int>(table.size()))
      throw BuildError("no Windows Media profile chosen");
    const TWmvProfile& profile = table[static_cast<std::size_t>(settings.wmvProfile)];
    auto file = engine.graph().SetOutputFileName(graph::TMediaGraph::OutputKind::Asf, fileName);
    if (!file) throw BuildError("cannot open the ASF writer");
    TCaptureBranch& branch = *engine.branch;
    branch.muxer = file->muxer;
    branch.sink = file->sink;
    branch.elements.push_back(file->muxer);
    branch.elements.push_back(file->sink);
    branch.clock = std::make_shared<TPartClock>(branch.freezes);
    GstElement* muxer = file->muxer.get();

    // The Windows Media encoders take whole progressive pictures only.
    GstElement* encoder = b.Make(profile.videoEncoder, "wmv_video");
    g_object_set(encoder, "bitrate", profile.videoKbps * 1000, nullptr);
    if (HasProperty(encoder, "gop-size")) g_object_set(encoder, "gop-size", profile.framesPerSecond * 4, nullptr);
    b.CutsAtKeyFrames(encoder);
    // The gate stands after the frame rate's converter, which would fill a
    // frozen stretch with copies.
    // One picture per frame (the profiles' rates are the frames', not the
    // fields'), from pictures converted first: deinterlacing 4:2:0 moves
    // half the bytes of the overlay's RGB. The overlay always gives BGR.
    GstElement* deinterlace = b.Make("deinterlace", "wmv_deinterlace");
    gst_util_set_object_arg(G_OBJECT(deinterlace), "fields", "top");
    PadPtr from = b.Chain(b.Entry(dm.infdecvideo.get(), 2),
                   {b.Make(kBgrToI420Element, "wmv_convert"), deinterlace, b.Make("videoscale", "wmv_scale"),
                    b.FrameRate("wmv_rate"),
                    b.Format("video/x-raw,format=I420,width=" + std::to_string(profile.width) +
                                 ",height=" + std::to_string(profile.height) + ",pixel-aspect-ratio=1/1,framerate=" +
                                 std::to_string(profile.framesPerSecond) + "/1",
                             "wmv_size"),
                    b.Add(dm.captureVideoControl), b.Make("queue", "wmv_encoding"), encoder},
                   "the pictures to the Windows Media encoder");
    b.CountVideo(b.LinkToWriter(from, muxer, "video/", "the pictures to the ASF writer"));
    // The profile's audio stream only with a sound source. Its gate is ours:
    // the writer would otherwise take the sound of a frozen stretch.
    if (context.CurrentAudioSource) {
      GstElement* sound = b.Make(profile.audioEncoder, "wmv_audio");
      g_object_set(sound, "bitrate", profile.audioKbps * 1000, nullptr);
      PadPtr audio = b.Chain(b.Entry(dm.infdecaudio.get(), 2), {b.Add(dm.captureAudioStamper)}, "the sound to its gate");
      audio = b.Resampled(audio, profile.audioRate, profile.channels, "wmv_sound");
      LeadEncoderDelay(b, sound, WmaDelaySamples(profile.audioRate));
      audio = b.Chain(audio, {sound}, "the sound to its encoder");
      b.LinkToWriter(audio, muxer, "audio/", "the sound to the ASF writer");
    }
  });
}

bool BuildDivx(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "divx", fcDivx, fileName, [&](BranchBuilder& b) {
    TCaptureContext& context = engine.context;
    Tdm& dm = engine.dm();
    if (!context.VideoTee) throw BuildError("no video source");
    // The compressor chosen; the one held stays, with its settings, when it
    // is the same.
    if (!settings.mpeg4Encoder.empty() && dm.divx.factory() != settings.mpeg4Encoder &&
        !dm.divx.Load(settings.mpeg4Encoder))
      throw BuildError("the MPEG-4 encoder chosen cannot be made");
    if (!settings.mpeg4FourCC.empty()) dm.divxFourCC = settings.mpeg4FourCC;
    if (dm.divx.empty()) throw BuildError("no MPEG-4 encoder chosen");
    // The camcorder's pictures decoded at half size until the branch goes.
    if (IsDvSource(engine) && settings.dvHalfForDivx && !RestartDvDecoder(engine, true))
      throw BuildError("the camcorder cannot be decoded at half size");
    GstElement* muxer = b.AviFile(fileName);
    TCaptureBranch& branch = *engine.branch;
    branch.clock = std::make_shared<TPartClock>(branch.freezes);
    const std::string fourCC = dm.divxFourCC;
    branch.onNewSink = [fourCC](TCaptureBranch& owner, GstElement* sink) { PatchFourCC(owner, sink, fourCC); };
    branch.onNewSink(branch, branch.sink.get());

    TVX_Resizer& resizer = dm.Resizer();
    resizer.SetResizeMode(settings.ratioDivx);
    resizer.demiTaille = settings.demiTaille;
    resizer.aspectX = context.AspectX;
    resizer.aspectY = context.AspectY;
    GstElement* encoder = b.Add(dm.divx);
    if (HasProperty(encoder, "max-bframes")) g_object_set(encoder, "max-bframes", 0, nullptr);
    // The stream's headers in the file's format block, so that every part
    // decodes from its first key frame.
    if (HasProperty(encoder, "flags")) gst_util_set_object_arg(G_OBJECT(encoder), "flags", "global-header");
    b.CutsAtKeyFrames(encoder);
    PadPtr from = b.Chain(b.Entry(dm.infdecvideo.get(), 2), {b.Add(dm.captureVideoControl)}, "the pictures to their gate");
    from = b.Chain(from,
                   {b.FrameRate("divx_rate"), b.Make("videoconvert", "divx_to_rgb"), b.Format("video/x-raw,format=BGR", "divx_rgb"),
                    b.Add(dm.resizer), b.Make("videoconvert", "divx_to_yuv"),
                    b.Format("video/x-raw,format=I420", "divx_yuv")},
                   "the pictures to the resizer");
    b.GiveTimesBack(encoder);
    from = b.Chain(from, {encoder, b.Add(dm.infdumvideo)}, "the pictures to the MPEG-4 encoder");
    const PadPtr encoded = engine.graph().TeeOutput(dm.infdumvideo.get(), 1);
    b.CountVideo(b.LinkToWriter(encoded, muxer, "video/", "the MPEG-4 pictures to the writer"));
    // The times given back are matched at the writer's input.
    branch.givenTimes.back().first = encoded;
    if (!context.CurrentAudioSource) return;
    PadPtr sound = b.Chain(b.Entry(dm.infdecaudio.get(), 2), {b.Add(dm.acmcap)}, "the sound to its converter");
    if (!SetAudioPcmFormat(engine, settings)) throw BuildError("no audio format");
    if (settings.wantMp3 && (!dm.mp3.empty() || gst::FactoryExists("lamemp3enc"))) {
      // Straight into the writer: behind a parser, the AVI writer keeps
      // every MP3 buffer it was given until the file ends.
      GstElement* mp3 = b.Mp3Encoder(settings.mp3Kbps);
      LeadEncoderDelay(b, mp3, kMp3InAviDelaySamples);
      sound = b.Chain(sound, {mp3}, "the sound to the MP3 encoder");
    }
    GstElement* stamper = b.Add(dm.captureAudioStamper.element.get(), Tdm::kDivxAudioStamperName);
    sound = b.Chain(sound, {stamper}, "the sound to its stamper");
    b.LinkToWriter(sound, muxer, "audio/", "the sound to the writer");
  });
}

namespace {

// Sound alone into a file: the converter, the gate, the elements through
// which it goes, then the writer making the file's bytes (the WAV writer,
// the MP3 length header), which goes with the file at a cut.
void RecordSoundFile(TCaptureEngine& engine, BranchBuilder& b, const std::string& fileName,
                     const TCaptureSettings& settings, std::initializer_list<GstElement*> through, GstElement* writer) {
  Tdm& dm = engine.dm();
  GstElement* sink = b.Add(dm.FileWriter);
  g_object_set(sink, "location", fileName.c_str(), "async", FALSE, nullptr);
  engine.branch->muxer = gst::ElementPtr::Ref(writer);
  engine.branch->sink = gst::ElementPtr::Ref(sink);
  PadPtr from = b.Chain(b.Entry(dm.infdecaudio.get(), 2), {b.Add(dm.acmcap)}, "the sound to its converter");
  if (!SetAudioPcmFormat(engine, settings)) throw BuildError("no audio format");
  from = b.Chain(from, {b.Add(dm.captureAudioStamper)}, "the sound to its gate");
  from = b.Chain(from, through, "the sound to its encoder");
  b.Link(from, b.In(writer), "the sound to its writer");
  b.Link(b.Out(writer), b.In(sink), "the writer to its file");
}

}  // namespace

bool BuildWav(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "Wav", fcWav, fileName, [&](BranchBuilder& b) {
    if (!engine.context.CurrentAudioSource) throw BuildError("no audio source");
    RecordSoundFile(engine, b, fileName, settings, {}, b.Add(engine.dm().waveDest));
  });
}

bool BuildMp3(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return Guarded(engine, "mp3", fcMp3, fileName, [&](BranchBuilder& b) {
    if (!engine.context.CurrentAudioSource) throw BuildError("no audio source");
    // A plain MP3 stream; its first frame tells the length once it is known.
    GstElement* encoder = b.Mp3Encoder(settings.mp3Kbps);
    RecordSoundFile(engine, b, fileName, settings, {encoder}, b.Make("xingmux", "mp3_header"));
  });
}

bool SetCaptureFrozen(TCaptureEngine& engine, bool frozen) {
  TCaptureBranch* branch = engine.branch.get();
  if (!branch || !engine.context.dm) return false;
  Tdm& dm = engine.dm();
  branch->freezes->frozen.store(frozen, std::memory_order_release);
  dm.Stamper(dm.captureVideoControl).SetDropAll(frozen);
  dm.Stamper(dm.captureAudioStamper).SetDropAll(frozen);
  return true;
}

bool CaptureFrozen(const TCaptureEngine& engine) {
  return engine.branch && engine.context.dm && engine.dm().Stamper(engine.dm().captureAudioStamper).dropAll();
}

namespace {

// The camcorder's own stream, recorded by the device when it is a plug-in:
// the branch then only says how it ends and goes on.
bool BuildDeviceNative(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings&) {
  TCaptureDevice* device = engine.context.CurrentVideoSource ? engine.context.CurrentVideoSource->Device : nullptr;
  if (!device || !device->CaptureNative(engine, QString::fromStdString(fileName))) return false;
  if (device->Kind == dkPlugIn) {
    engine.branch = std::make_unique<TCaptureBranch>();
    engine.branch->format = fcDvType1Native;
    engine.branch->fileName = fileName;
    engine.branch->finishNative = [&engine, device] { return device->FinCaptureNative(engine); };
    engine.branch->repointNative = [&engine, device](const std::string& next) {
      return device->RepointNative(engine, QString::fromStdString(next));
    };
    engine.branch->restartNative = [&engine, device](const std::string& next) {
      return device->CaptureNative(engine, QString::fromStdString(next));
    };
  }
  return true;
}

bool BuildTimeLapse(TCaptureEngine& engine, const std::string& fileName, const TCaptureSettings& settings) {
  return BuildImageByImage(engine, fileName, settings, nullptr);
}

constexpr TFormatBuilder kFormatBuilders[] = {
    {fcDvType1Native, "dv type 1 natif", BuildDeviceNative, TCutRule::Device},
    {fcDvType2Native, "dv type 2 natif", BuildDvNativeType2, TCutRule::Tail},
    {fcMpeg2Native, "flux mpeg2 natif", BuildMpegNative, TCutRule::KeyFrame},
    {fcMpeg1Native, "flux mpeg1 natif", BuildMpegNative, TCutRule::KeyFrame},
    {fcAviNative, "avi natif", BuildAviNative, TCutRule::Tail},
    {fcDvType2Recompressed, "dv type 2 (recomp)", BuildDvRecompressed, TCutRule::Tail},
    {fcWmv, "Wmv", BuildWmv, TCutRule::KeyFrame},
    {fcImageByImage, "Image/Image", BuildTimeLapse, TCutRule::TimeLapse},
    {fcDivx, "divx", BuildDivx, TCutRule::KeyFrame},
    {fcWav, "Wav", BuildWav, TCutRule::Tail},
    {fcMp3, "mp3", BuildMp3, TCutRule::Tail},
    {fcFfv1Archive, "ffv1 mkv (archive)", BuildFfv1Archive, TCutRule::Tail},
};

}  // namespace

const TFormatBuilder* FormatBuilderOf(TFormatCapture format) {
  for (const TFormatBuilder& entry : kFormatBuilders)
    if (entry.code == format) return &entry;
  return nullptr;
}

bool BuildCaptureGraph(TCaptureEngine& engine, TFormatCapture format, const std::string& fileName,
                       const TCaptureSettings& settings) {
  const TFormatBuilder* entry = FormatBuilderOf(format);
  if (!entry) {
    qCWarning(lcCapture) << "no recording graph for the format" << format;
    return false;
  }
  return entry->build(engine, fileName, settings);
}
