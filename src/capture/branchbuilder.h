// Inside the capture graphs: the builder of a recording branch and what its
// format builders, its timing and its cuts share. Only the capture graphs'
// own files include it.
#pragma once

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gst/audio/audio.h>
#include <gst/video/video.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>

#include "capture/capturecontext.h"
#include "capture/capturegraphs.h"
#include "capture/captureengine.h"
#include "capture/framemanifest.h"
#include "capture/capturesources.h"
#include "capture/preview.h"
#include "capture/wmvprofiles.h"
#include "capture/mediamodule.h"
#include "media/filters/bgrtoi420element.h"
#include "media/filters/branchguard.h"
#include "media/filters/dvaudioembed.h"
#include "media/filters/dvavisink.h"
#include "media/filters/vx_controlunit.h"
#include "media/filters/vx_dvheader.h"
#include "media/filters/vx_resizer.h"
#include "media/filters/vx_timestamper.h"
#include "media/filters/vx_scenedetect.h"
#include "media/formats/dvcodes.h"
#include "settings/conversions.h"

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace capture_detail {

using graph::Direction;
using graph::PadPtr;

// A step of a builder that cannot be made.
struct BuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Seconds of stream a recording branch may hold back (the AVI writer keeps
// the picture half a second behind the sound).
constexpr guint64 kEntryQueueTime = 5 * GST_SECOND;

// The running time a buffer starts at, and its duration (0 when unknown);
// none for a stream not in time (a program stream's bytes).
std::pair<GstClockTime, GstClockTime> RunningTime(GstPad* pad, GstBuffer* buffer);
// Counts the pictures going into the branch's counted writer input.
gst::PadProbe CountVideoFrames(const TCaptureBranch& branch);
// The part's manifests, fed by the writer's inputs (AVI and Matroska files),
// and finished (false when one could not be written).
void StartManifest(TCaptureBranch& branch, const std::string& fileName);
bool FinishManifests(TCaptureBranch& branch);
// The part's tape health (the native DV formats), and its report finished.
void StartHealth(TCaptureBranch& branch, const std::string& fileName);
void FinishHealth(TCaptureBranch& branch);
// The stream times of each writer input in the part (capturetiming.cpp).
void RetimeWriterInputs(TCaptureBranch& branch);
// An AVI part starts where both picture and sound have come.
void AlignStreamStarts(TCaptureBranch& branch);
// The DV AVI header says what the DV stream says of its scan.
void KeepDvScanFromStream(TCaptureBranch& branch);
// The DV decoder at half or full size.
bool RestartDvDecoder(TCaptureEngine& engine, bool half);

// Where a stream may start a new part: at any buffer, at an MPEG sequence
// header, at a program stream's pack that holds one, at a key frame.
enum class CutPoint { AnyBuffer, SequenceHeader, PackWithSequenceHeader, KeyFrame };
CutPoint CutPointOf(GstPad* pad);
bool IsCutPoint(CutPoint point, GstBuffer* buffer);

// What a cut knows of a buffer it meets.
struct TCutBuffer {
  CutPoint point = CutPoint::AnyBuffer;
  bool cutPoint = true;  // the buffer may start a part
  GstClockTime start = GST_CLOCK_TIME_NONE;  // its running time
  GstClockTime duration = 0;
  bool timesGiven = false;  // its encoder's frames get their times back
  GstClockTime givenTime = GST_CLOCK_TIME_NONE;  // the frame's own, then
  bool keyAnnounced = false;  // the encoder said the key frame asked for comes next
};
// Whether the buffer still goes into the part ending at `cutTime`; false
// when it starts the next one.
bool GoesIntoEndingPart(const TCutBuffer& buffer, GstClockTime cutTime);

// Puts a builder's steps together, checking each one.
class BranchBuilder {
 public:
  BranchBuilder(TCaptureEngine& engine, TCaptureBranch& branch) : engine_(engine), branch_(branch) {}

  GstElement* Add(GstElement* element, const std::string& name) {
    if (!element) throw BuildError("no element for " + name);
    if (!engine_.graph().AddFilter(element, name)) throw BuildError("cannot add " + name);
    branch_.elements.push_back(gst::ElementPtr::Ref(element));
    return element;
  }
  GstElement* Add(const TFilterSlot& slot) { return Add(slot.get(), slot.name()); }
  GstElement* Add(const Tdm::OwnFilter& filter) { return Add(filter.element.get(), filter.graphName); }
  GstElement* Make(const char* factory, const std::string& name) {
    auto element = gst::ElementPtr::Sink(gst_element_factory_make(factory, nullptr));
    if (!element) throw BuildError(std::string("the element ") + factory + " is not installed");
    return Add(element.get(), name);
  }

  // Output k of a tee, as an input of the branch.
  PadPtr Entry(GstElement* tee, int position) { return Entry(gst::ElementPtr::Ref(tee), position); }
  PadPtr Entry(const gst::ElementPtr& tee, int position) {
    if (!tee) throw BuildError("no tee to record from");
    PadPtr output = engine_.graph().TeeOutput(tee.get(), position);
    if (!output) throw BuildError("no free output on the tee");
    const gst::ElementPtr queue(gst_pad_get_parent_element(output.get()));
    g_object_set(queue.get(), "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time", kEntryQueueTime, nullptr);
    // Linking while the preview runs would otherwise wait for the writer's
    // allocation answer, freezing the preview.
    Probe(output.get(), GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, [](GstPad*, GstPadProbeInfo* info) {
      return GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)) == GST_QUERY_ALLOCATION ? GST_PAD_PROBE_DROP
                                                                                    : GST_PAD_PROBE_OK;
    });
    // A frozen stretch is dropped before the queue, on the source's thread:
    // behind a writer that waits for its other stream, the queue would keep
    // it and hand it over once the freeze ends. The first buffer after it is
    // marked as a discontinuity, for the elements that pair streams by time.
    const PadPtr queueInput(gst_element_get_static_pad(queue.get(), "sink"));
    Probe(queueInput.get(), GST_PAD_PROBE_TYPE_BUFFER,
          [freezes = branch_.freezes, dropped = false](GstPad* pad, GstPadProbeInfo* info) mutable {
            const GstClockTime running = RunningTime(pad, GST_PAD_PROBE_INFO_BUFFER(info)).first;
            if (freezes->Entering(running)) {
              dropped = true;
              return GST_PAD_PROBE_DROP;
            }
            if (std::exchange(dropped, false)) {
              GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
              GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
              GST_PAD_PROBE_INFO_DATA(info) = buffer;
            }
            return GST_PAD_PROBE_OK;
          });
    branch_.entries.push_back(output);
    branch_.teeOutputs.emplace_back(tee, position);
    // A failing writer stays in the branch, and the free space is watched.
    GstElement* guard = Make(kBranchGuardElement, "branch_guard " + std::to_string(branch_.entries.size()));
    const std::string folder = QFileInfo(QString::fromStdString(branch_.fileName)).absolutePath().toStdString();
    g_object_set(guard, "watch-folder", folder.c_str(), "reserve", static_cast<guint64>(engine_.diskReserveBytes),
                 nullptr);
    return Chain(output, {guard}, "the recording's input to its guard");
  }

  PadPtr In(GstElement* element, const char* media = "") {
    return engine_.graph().FindPin(element, Direction::Input, media, true, 0);
  }
  PadPtr Out(GstElement* element, const char* media = "") {
    return engine_.graph().FindPin(element, Direction::Output, media, true, 0);
  }

  void Link(const PadPtr& output, const PadPtr& input, const char* what) {
    if (!output || !input || !engine_.graph().ConnectDirect(output.get(), input.get()))
      throw BuildError(std::string("cannot connect ") + what);
  }
  // Through a chain of elements, each one's output to the next one's input.
  PadPtr Chain(PadPtr from, std::initializer_list<GstElement*> elements, const char* what) {
    for (GstElement* element : elements) {
      Link(from, In(element), what);
      from = Out(element);
    }
    return from;
  }

  // The AVI writer and its file sink.
  GstElement* AviFile(const std::string& fileName) { return OutputFile(graph::TMediaGraph::OutputKind::Avi, fileName); }
  // The Matroska writer and its file sink.
  GstElement* MatroskaFile(const std::string& fileName) {
    return OutputFile(graph::TMediaGraph::OutputKind::Matroska, fileName);
  }
  GstElement* OutputFile(graph::TMediaGraph::OutputKind kind, const std::string& fileName) {
    auto file = engine_.graph().SetOutputFileName(kind, fileName);
    if (!file) throw BuildError("cannot open the writer");
    branch_.muxer = file->muxer;
    branch_.sink = file->sink;
    branch_.elements.push_back(file->muxer);
    branch_.elements.push_back(file->sink);
    return file->muxer.get();
  }

  // Counts what reaches the file's video input (once the branch is built:
  // after the probes that may still leave a picture out).
  void CountVideo(const PadPtr& input) { branch_.countedInput = input; }

  // A probe that goes with the branch.
  void Probe(GstPad* pad, GstPadProbeType mask, gst::PadProbe::Callback callback) {
    branch_.probes.emplace_back(pad, mask, std::move(callback));
  }

  // The sound of the current audio source, converted to the recording's
  // format, into the writer.
  void RecordSound(const gst::ElementPtr& tee, bool stamper, GstElement* muxer, const TCaptureSettings& settings) {
    if (!engine_.context.CurrentAudioSource) return;
    Tdm& dm = engine_.dm();
    PadPtr from = Entry(tee, 2);
    if (stamper) from = Chain(from, {Add(dm.captureAudioStamper)}, "the sound to its stamper");
    from = Chain(from, {Add(dm.acmcap)}, "the sound to its converter");
    if (!SetAudioPcmFormat(engine_, settings)) throw BuildError("no audio format");
    Link(from, engine_.graph().FindPin(muxer, Direction::Input, "audio/", true, 0), "the sound to the writer");
  }

  // A frame-rate converter that starts at the first picture it gets. A
  // branch joins a stream that has run for a while: filling from the
  // segment's start would put that whole while of copies first in the file.
  // A source that stalls is filled by repeating its last picture, as a
  // card's driver does, so that the file keeps its rate and its sound in
  // step; each stall is logged.
  GstElement* FrameRate(const std::string& name) {
    GstElement* rate = Make("videorate", name);
    g_object_set(rate, "skip-to-first", TRUE, nullptr);
    // A frozen stretch is left out, not filled with copies: the picture
    // after it starts the converter afresh.
    Probe(In(rate).get(), GST_PAD_PROBE_TYPE_BUFFER,
          [rate, freezes = branch_.freezes, last = GST_CLOCK_TIME_NONE, afresh = false](
              GstPad* pad, GstPadProbeInfo* info) mutable {
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            const GstClockTime running = RunningTime(pad, buffer).first;
            const bool resumed = freezes->Skips(last, running);
            const GstClockTime duration = GST_BUFFER_DURATION(buffer);
            if (!resumed && GST_CLOCK_TIME_IS_VALID(last) && GST_CLOCK_TIME_IS_VALID(running) &&
                GST_CLOCK_TIME_IS_VALID(duration) && duration > 0 && running > last + duration * 3 / 2)
              qCWarning(lcCapture).nospace() << "the pictures stalled at " << last / double(GST_SECOND) << " s for "
                                             << (running - last - duration) / GST_MSECOND << " ms: filled with the last picture";
            if (GST_CLOCK_TIME_IS_VALID(running)) last = running;
            if (resumed != afresh) {
              afresh = resumed;
              g_object_set(rate, "max-duplication-time", static_cast<guint64>(resumed ? 1 : 0), nullptr);
            }
            return GST_PAD_PROBE_OK;
          });
    return rate;
  }

  // Pictures scaled and timed to the DV standard, then DV-encoded.
  PadPtr EncodeDv(PadPtr from, bool pal) {
    Tdm& dm = engine_.dm();
    GstElement* convert = Make("videoconvert", "dv_convert");
    GstElement* scale = Make("videoscale", "dv_scale");
    GstElement* rate = FrameRate("dv_rate");
    GstElement* format = Make("capsfilter", "dv_format");
    // Consumer DV samples PAL pictures 4:2:0 and NTSC ones 4:1:1; PAL 4:1:1
    // would be the professional variant, which not every reader takes.
    const gst::CapsPtr caps(
        gst_caps_from_string(pal ? "video/x-raw,format=I420,width=720,height=576,framerate=25/1"
                                 : "video/x-raw,format=Y41B,width=720,height=480,framerate=30000/1001"));
    g_object_set(format, "caps", caps.get(), nullptr);
    return Chain(from, {convert, scale, rate, format, Add(dm.DVenc)}, "the pictures to the DV encoder");
  }

  // A capsfilter of the caps, with the name.
  GstElement* Format(const std::string& caps, const std::string& name) {
    GstElement* filter = Make("capsfilter", name);
    const gst::CapsPtr parsed(gst_caps_from_string(caps.c_str()));
    if (!parsed) throw BuildError("bad caps for " + name);
    g_object_set(filter, "caps", parsed.get(), nullptr);
    return filter;
  }
  // Sound converted to the rate and channels, in whatever sample format
  // the next element takes.
  PadPtr Resampled(PadPtr from, int rate, int channels, const std::string& prefix) {
    return Chain(from,
                 {Make("audioconvert", prefix + "_convert"), Make("audioresample", prefix + "_resample"),
                  Format("audio/x-raw,rate=" + std::to_string(rate) + ",channels=" + std::to_string(channels),
                         prefix + "_format"),
                  Make("audioconvert", prefix + "_samples")},
                 "the sound to its format");
  }
  // The writer's input for the media type, linked from `from`.
  PadPtr LinkToWriter(const PadPtr& from, GstElement* writer, const char* media, const char* what) {
    const PadPtr input = engine_.graph().FindPin(writer, Direction::Input, media, true, 0);
    Link(from, input, what);
    return input;
  }
  // The options' MP3 encoder (or a new one) at a constant bitrate.
  GstElement* Mp3Encoder(int kbps) {
    Tdm& dm = engine_.dm();
    GstElement* encoder = dm.mp3.empty() ? Make("lamemp3enc", dm.mp3.name()) : Add(dm.mp3);
    gst_util_set_object_arg(G_OBJECT(encoder), "target", "bitrate");
    g_object_set(encoder, "bitrate", kbps, "cbr", TRUE, nullptr);
    return encoder;
  }
  // The encoder starts each part with a key frame: the picture of the cut's
  // time is made one as it goes in (the encoders do not all keep a request
  // for a later time). The time its input has come to is kept, for the cut
  // to choose a picture that has not gone in yet.
  void CutsAtKeyFrames(GstElement* encoder) {
    TCaptureBranch::KeyFrameEncoder entry{gst::ElementPtr::Ref(encoder)};
    const PadPtr output = Out(encoder);
    Probe(In(encoder).get(), GST_PAD_PROBE_TYPE_BUFFER,
          [reached = entry.reached, keyAt = entry.keyAt, output](GstPad* pad, GstPadProbeInfo* info) {
            const auto [start, duration] = RunningTime(pad, GST_PAD_PROBE_INFO_BUFFER(info));
            if (!GST_CLOCK_TIME_IS_VALID(start)) return GST_PAD_PROBE_OK;
            reached->store(start + duration);
            std::uint64_t wanted = keyAt->load();
            if (GST_CLOCK_TIME_IS_VALID(wanted) && start + duration / 2 >= wanted &&
                keyAt->compare_exchange_strong(wanted, GST_CLOCK_TIME_NONE))
              gst_pad_send_event(output.get(), gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
            return GST_PAD_PROBE_OK;
          });
    branch_.keyFrameEncoders.push_back(std::move(entry));
  }
  // The encoder's frames get back the running times they came in with.
  void GiveTimesBack(GstElement* encoder) {
    auto times = std::make_shared<TStreamTimes>();
    Probe(In(encoder).get(), GST_PAD_PROBE_TYPE_BUFFER, [times](GstPad* pad, GstPadProbeInfo* info) {
      const GstClockTime running = RunningTime(pad, GST_PAD_PROBE_INFO_BUFFER(info)).first;
      const std::lock_guard lock(times->mutex);
      times->times.push_back(running);
      return GST_PAD_PROBE_OK;
    });
    const PadPtr out = Out(encoder);
    branch_.givenTimes.emplace_back(out, times);
  }

 private:
  TCaptureEngine& engine_;
  TCaptureBranch& branch_;
};

bool IsDvSource(const TCaptureEngine& engine);
// PAL unless the camcorder's own system is kept, or the preference says NTSC.
bool RecordPal(const TCaptureEngine& engine, const TCaptureSettings& settings);
// What feeds the writer, for a cut to link to the next one.
void RecordTail(TCaptureBranch& branch);

template <typename Build>
bool Guarded(TCaptureEngine& engine, const char* name, TFormatCapture format, const std::string& fileName, Build build) {
  if (!engine.context.dm) return false;
  if (engine.branch) KillCaptureGraph(engine);
  engine.branch = std::make_unique<TCaptureBranch>();
  engine.branch->format = format;
  engine.branch->fileName = fileName;
  try {
    BranchBuilder builder(engine, *engine.branch);
    build(builder);
    RecordTail(*engine.branch);
    AlignStreamStarts(*engine.branch);
    RetimeWriterInputs(*engine.branch);
    if (engine.branch->countedInput) engine.branch->probes.push_back(CountVideoFrames(*engine.branch));
    if (engine.frameManifests) StartManifest(*engine.branch, fileName);
    StartHealth(*engine.branch, fileName);
    qCInfo(lcCapture) << name << "ready:" << fileName.c_str();
    return true;
  } catch (const std::exception& error) {
    qCWarning(lcCapture) << name << "cannot be built:" << error.what();
    KillCaptureGraph(engine);
    return false;
  }
}

}  // namespace capture_detail
