// The times of a recording's streams in its parts: each writer input takes
// its stream's times from the part's start, less the frozen stretches, and
// an AVI part starts where picture and sound have both come.
#include "capture/branchbuilder.h"
#include "capture/capturecontext.h"

namespace capture_detail {

// A writer input that takes its stream's times in the part: the segment
// from zero, each buffer at its running time less the part's start and the
// frozen stretches, never going back. A stream whose encoder lost the times
// gets its frames' ones back, in order.
void RetimeInput(TCaptureBranch& branch, GstPad* input, std::shared_ptr<TStreamTimes> given) {
  struct Timing {
    GstSegment original{};
    GstClockTime last = GST_CLOCK_TIME_NONE;
    GstClockTime nextRunning = GST_CLOCK_TIME_NONE;  // the end of the last buffer, in running time
  };
  auto timing = std::make_shared<Timing>();
  gst_segment_init(&timing->original, GST_FORMAT_TIME);
  branch.probes.emplace_back(input, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, [timing](GstPad*, GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    if (segment->format != GST_FORMAT_TIME) return GST_PAD_PROBE_OK;
    gst_segment_copy_into(segment, &timing->original);
    GstSegment fromZero;
    gst_segment_init(&fromZero, GST_FORMAT_TIME);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_segment(&fromZero);
    return GST_PAD_PROBE_OK;
  });
  branch.probes.emplace_back(
      input, GST_PAD_PROBE_TYPE_BUFFER,
      [timing, given = std::move(given), clock = branch.clock, whole = branch.wholeMilliseconds](GstPad*, GstPadProbeInfo* info) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstClockTime running = GST_CLOCK_TIME_NONE;
        if (given) {
          const std::lock_guard lock(given->mutex);
          if (!given->times.empty()) {
            running = given->times.front();
            given->times.pop_front();
          }
        } else if (GST_BUFFER_PTS_IS_VALID(buffer)) {
          running = gst_segment_to_running_time(&timing->original, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
        }
        if (!GST_CLOCK_TIME_IS_VALID(running)) running = timing->nextRunning;
        if (!GST_CLOCK_TIME_IS_VALID(running)) return GST_PAD_PROBE_DROP;  // no time yet: nothing to place it at
        const GstClockTime duration = GST_BUFFER_DURATION(buffer);
        timing->nextRunning = running + (GST_CLOCK_TIME_IS_VALID(duration) ? duration : 0);
        GstClockTime inPart = clock->InPart(running);
        if (whole) inPart = (inPart + GST_MSECOND / 2) / GST_MSECOND * GST_MSECOND;
        if (GST_CLOCK_TIME_IS_VALID(timing->last) && inPart < timing->last) inPart = timing->last;
        timing->last = inPart;
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = inPart;
        GST_BUFFER_DTS(buffer) = inPart;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
        return GST_PAD_PROBE_OK;
      });
}

// Retimes every input of the branch's writer, each with the times given back
// to its stream if any.
void RetimeWriterInputs(TCaptureBranch& branch) {
  if (!branch.clock) return;
  GstElement* writer = branch.muxer ? branch.muxer.get() : branch.sink.get();
  for (const gst::PadObjectPtr& input : gst::Pads(writer, GST_PAD_SINK)) {
    std::shared_ptr<TStreamTimes> given;
    const PadPtr from(gst_pad_get_peer(input.get()));
    for (const auto& [pad, times] : branch.givenTimes)
      if (pad.get() == from.get()) given = times;
    RetimeInput(branch, input.get(), std::move(given));
  }
}

// AVI keeps no times: its picture and its sound both start at the file's
// start. A branch joins streams already running, and the picture's first
// frame reaches the writer later than the sound (by half a second behind
// the AVI writer): the sound before that frame would put the picture that
// much early against it. So the part starts where both streams have come:
// each input waits (a while at most) for the other's first buffer, and
// what lies before the later of the two is left out, the sound cut to the
// sample.
struct TStartGate {
  std::mutex mutex;
  std::condition_variable started;
  GstClockTime first[2] = {GST_CLOCK_TIME_NONE, GST_CLOCK_TIME_NONE};  // picture, sound
  GstClockTime start = GST_CLOCK_TIME_NONE;
};
constexpr auto kStartWait = std::chrono::seconds(2);

// The sound buffer less its samples before `start`; the buffer itself when
// its format is unknown.
GstBuffer* SoundFrom(GstPad* pad, GstBuffer* buffer, GstClockTime running, GstClockTime start) {
  const gst::CapsPtr caps(gst_pad_get_current_caps(pad));
  GstAudioInfo info;
  if (!caps || !gst_audio_info_from_caps(&info, caps.get()) || GST_AUDIO_INFO_BPF(&info) <= 0) return buffer;
  const guint64 skipped = gst_util_uint64_scale_round(start - running, GST_AUDIO_INFO_RATE(&info), GST_SECOND);
  const gsize bytes = skipped * GST_AUDIO_INFO_BPF(&info);
  if (bytes == 0 || bytes >= gst_buffer_get_size(buffer)) return buffer;
  buffer = gst_buffer_make_writable(buffer);
  gst_buffer_resize(buffer, static_cast<gssize>(bytes), -1);
  GST_BUFFER_PTS(buffer) += start - running;
  if (GST_BUFFER_DURATION_IS_VALID(buffer)) GST_BUFFER_DURATION(buffer) -= std::min(GST_BUFFER_DURATION(buffer), start - running);
  return buffer;
}

void AlignStreamStarts(TCaptureBranch& branch) {
  // Writers on a part clock (the encoded formats) have their streams laid
  // out from the part's start already, and an encoder's times are its own.
  // A Matroska part keeps its streams' times, from its first picture: the
  // sound before it is left out, and the part's clock starts there.
  GstElement* muxer = branch.muxer.get();
  const std::string factory = muxer ? GST_OBJECT_NAME(gst_element_get_factory(muxer)) : "";
  const bool fromPicture = factory == "matroskamux" && branch.clock;
  if (!muxer || (factory != "avimux" && !fromPicture) || (branch.clock && !fromPicture)) return;
  gst::PadObjectPtr inputs[2];
  for (gst::PadObjectPtr& input : gst::Pads(muxer, GST_PAD_SINK)) {
    const int stream = g_str_has_prefix(GST_PAD_NAME(input.get()), "audio") ? 1 : 0;
    inputs[stream] = std::move(input);
  }
  if (!inputs[0] || !inputs[1]) return;  // one stream: nothing to line up
  auto gate = std::make_shared<TStartGate>();
  const std::shared_ptr<TPartClock> clock = branch.clock;
  for (const int stream : {0, 1})
    branch.probes.emplace_back(inputs[stream].get(), GST_PAD_PROBE_TYPE_BUFFER,
                               [gate, stream, fromPicture, clock](GstPad* pad, GstPadProbeInfo* info) {
      GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
      // The times as they come: a part clock's writer input has its segment
      // made to start from zero, its feeder keeps the stream's.
      const PadPtr feeder(fromPicture ? gst_pad_get_peer(pad) : nullptr);
      GstPad* timed = feeder ? feeder.get() : pad;
      const auto [running, duration] = RunningTime(timed, buffer);
      if (!GST_CLOCK_TIME_IS_VALID(running)) return GST_PAD_PROBE_OK;
      std::unique_lock lock(gate->mutex);
      if (!GST_CLOCK_TIME_IS_VALID(gate->start)) {
        if (!GST_CLOCK_TIME_IS_VALID(gate->first[stream])) gate->first[stream] = running;
        if (fromPicture && stream == 0) {
          gate->start = running;
        } else if (!fromPicture && GST_CLOCK_TIME_IS_VALID(gate->first[1 - stream])) {
          gate->start = std::max(gate->first[0], gate->first[1]);
        } else if (!gate->started.wait_for(lock, kStartWait, [&] { return GST_CLOCK_TIME_IS_VALID(gate->start); })) {
          // The other stream does not come: the part starts with this one.
          gate->start = gate->first[stream];
          qCWarning(lcCapture) << "the" << (stream ? "picture" : "sound") << "did not come: the file starts without it";
        }
        if (clock) {
          const std::lock_guard part(clock->mutex);
          if (!GST_CLOCK_TIME_IS_VALID(clock->start)) clock->start = gate->start;
        }
        gate->started.notify_all();
      }
      const GstClockTime start = gate->start;
      lock.unlock();
      if (running >= start) return GST_PAD_PROBE_OK;
      if (stream == 0)
        return fromPicture || running + duration / 2 > start ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
      if (running + duration <= start) return GST_PAD_PROBE_DROP;
      GST_PAD_PROBE_INFO_DATA(info) = SoundFrom(timed, buffer, running, start);
      return GST_PAD_PROBE_OK;
    });
}

}  // namespace capture_detail

bool TFreezes::Entering(GstClockTime running) {
  const bool drop = frozen.load(std::memory_order_acquire);
  if (!GST_CLOCK_TIME_IS_VALID(running)) return drop;
  const std::lock_guard lock(mutex);
  const bool open = !stretches.empty() && !GST_CLOCK_TIME_IS_VALID(stretches.back().second);
  if (drop && !open) stretches.emplace_back(running, GST_CLOCK_TIME_NONE);
  if (!drop && open) stretches.back().second = std::max(running, stretches.back().first);
  return drop;
}

bool TFreezes::Skips(GstClockTime after, GstClockTime upTo) {
  if (!GST_CLOCK_TIME_IS_VALID(after) || !GST_CLOCK_TIME_IS_VALID(upTo)) return false;
  const std::lock_guard lock(mutex);
  return std::any_of(stretches.begin(), stretches.end(), [&](const auto& stretch) {
    return stretch.first <= upTo && (!GST_CLOCK_TIME_IS_VALID(stretch.second) || stretch.second > after);
  });
}

GstClockTime TFreezes::FrozenBetween(GstClockTime from, GstClockTime upTo) {
  const std::lock_guard lock(mutex);
  GstClockTime length = 0;
  for (const auto& [begin, end] : stretches)
    if (begin >= from && begin <= upTo) length += (GST_CLOCK_TIME_IS_VALID(end) ? end : upTo) - begin;
  return length;
}

GstClockTime TPartClock::InPart(GstClockTime running) {
  GstClockTime partStart;
  {
    const std::lock_guard lock(mutex);
    if (!GST_CLOCK_TIME_IS_VALID(start)) start = running;
    partStart = start;
  }
  const GstClockTime offset = partStart + freezes->FrozenBetween(partStart, running);
  return running > offset ? running - offset : 0;
}
