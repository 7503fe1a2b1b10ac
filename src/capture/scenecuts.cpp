#include "capture/scenecuts.h"

#include <QLoggingCategory>
#include <chrono>
#include <cmath>

#include "media/filters/gstfilteradapter.h"
#include "media/formats/dvcodes.h"
#include "media/formats/dvframeinfo.h"

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

struct TSceneCuts::State {
  std::mutex mutex;
  std::condition_variable released, split;
  bool holding = false;
  GstClockTime heldAt = GST_CLOCK_TIME_NONE;  // the time of the frame held
  bool stopped = false;
  // The last picture split off: its frame number and where it ends.
  std::uint64_t lastPicture = GST_BUFFER_OFFSET_NONE;
  GstClockTime lastEnd = GST_CLOCK_TIME_NONE;
  // The scene rule's records, on the streaming thread.
  TSceneRule rule;
  DvFrameInfo previous, current;
  std::uint32_t sceneStart = 0;
};

namespace {

// The recording date of a DV frame, in the scene rule's record.
void ReadDate(const std::uint8_t* frame, std::size_t size, DvFrameInfo& info) {
  info.hasDate = false;
  for (int sequence = 0; sequence < dv::kScannedSequences; ++sequence) {
    const dv::DateTime date = dv::ReadRecordingDateTime(frame, size, sequence);
    if (!date.present()) continue;
    const std::optional<double> days = DateTimeToDays(date);
    if (days) info.recordingDate = *days;
    info.hasDate = days.has_value();
    return;
  }
}

}  // namespace

TSceneCuts::TSceneCuts(GstElement* interleaved, GstElement* pictures) : state_(std::make_shared<State>()) {
  // A first frame with a date is not a date that came back.
  state_->current.hasDate = true;
  const gst::PadObjectPtr picturesIn(gst_element_get_static_pad(pictures, "sink"));
  split_ = gst::PadProbe(picturesIn.get(), GST_PAD_PROBE_TYPE_BUFFER, [state = state_](GstPad* pad, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const gst::MiniObjectPtr<GstEvent> segmentEvent(gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0));
    const GstSegment* segment = nullptr;
    if (segmentEvent) gst_event_parse_segment(segmentEvent.get(), &segment);
    if (!segment || segment->format != GST_FORMAT_TIME || !GST_BUFFER_PTS_IS_VALID(buffer)) return GST_PAD_PROBE_OK;
    const GstClockTime start = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
    const std::lock_guard lock(state->mutex);
    state->lastPicture = GST_BUFFER_OFFSET(buffer);
    state->lastEnd = start + (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
    state->split.notify_all();
    return GST_PAD_PROBE_OK;
  });
  const gst::PadObjectPtr framesIn(gst_element_get_static_pad(interleaved, "sink"));
  frames_ = gst::PadProbe(framesIn.get(), GST_PAD_PROBE_TYPE_BUFFER, [state = state_, pictures](GstPad*, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
    const bool whole = map.size >= dv::kFrameBytes525;
    if (whole) {
      state->previous = state->current;
      ReadDate(map.data, map.size, state->current);
    }
    gst_buffer_unmap(buffer, &map);
    if (!whole) return GST_PAD_PROBE_OK;
    const bool boundary = state->rule.Boundary(state->previous, state->current, state->sceneStart);
    const DvFrameInfo scene = state->current;
    ++state->current.frameCount;
    const std::uint64_t number = GST_BUFFER_OFFSET(buffer);
    if (!boundary || number == GST_BUFFER_OFFSET_NONE || number == 0) return GST_PAD_PROBE_OK;
    state->sceneStart = scene.frameCount;
    std::unique_lock lock(state->mutex);
    if (state->stopped) return GST_PAD_PROBE_OK;
    // The frames before it split first: its picture starts where theirs end.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHoldMilliseconds);
    if (!state->split.wait_until(lock, deadline, [&] {
          return state->stopped ||
                 (state->lastPicture != GST_BUFFER_OFFSET_NONE && state->lastPicture + 1 >= number);
        }) ||
        state->stopped || !GST_CLOCK_TIME_IS_VALID(state->lastEnd)) {
      qCWarning(lcCapture) << "the pictures before the new recording did not come: no cut there";
      return GST_PAD_PROBE_OK;
    }
    const GstClockTime at = state->lastEnd;
    state->holding = true;
    state->heldAt = at;
    const std::int64_t date = scene.hasDate ? std::llround(scene.recordingDate * 86400.0) : -1;
    gst_element_post_message(pictures, gst_message_new_element(
                                           GST_OBJECT(pictures),
                                           gst_structure_new(kNotificationMessage, "message", G_TYPE_INT, kNotifySceneStart,
                                                             "first", G_TYPE_INT64, static_cast<gint64>(at), "second",
                                                             G_TYPE_INT64, static_cast<gint64>(date), nullptr)));
    if (!state->released.wait_until(lock, deadline + std::chrono::milliseconds(kHoldMilliseconds),
                                    [&] { return !state->holding || state->stopped; }))
      qCWarning(lcCapture) << "the cut at the new recording was not armed in time: the frame goes on";
    state->holding = false;
    return GST_PAD_PROBE_OK;
  });
}

TSceneCuts::~TSceneCuts() { Stop(); }

void TSceneCuts::Release(GstClockTime at) {
  const std::lock_guard lock(state_->mutex);
  if (!state_->holding || state_->heldAt != at) return;
  state_->holding = false;
  state_->released.notify_all();
}

void TSceneCuts::Stop() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    state_->released.notify_all();
    state_->split.notify_all();
  }
  frames_ = gst::PadProbe();
  split_ = gst::PadProbe();
}
