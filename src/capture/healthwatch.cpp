#include "capture/healthwatch.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <atomic>
#include <chrono>
#include <mutex>

#include "capture/capturecontext.h"
#include "capture/captureengine.h"
#include "media/formats/dvcodes.h"
#include "media/formats/dvreport.h"
#include "platform/project.h"

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace {

// The report is written again at most this often while the part grows.
constexpr auto kRewriteEvery = std::chrono::seconds(5);

}  // namespace

struct THealthWatch::State {
  explicit State(const QString& file)
      : media(file),
        report(QFileInfo(file).fileName(), QFileInfo(file).suffix().compare("avi", Qt::CaseInsensitive) == 0 ? "AVI" : "DV",
               QString::fromLatin1(project::kVersion)) {}

  void Add(GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const std::lock_guard lock(mutex);
    report.Add(map.data, map.size);
    gst_buffer_unmap(buffer, &map);
    frames.store(report.frames());
    damaged.store(report.damagedFrames());
    const auto now = std::chrono::steady_clock::now();
    if (now - lastWrite < kRewriteEvery) return;
    lastWrite = now;
    WriteLocked();
  }

  bool WriteLocked() {
    const bool written = report.Write(HealthReportPathOf(media), QFileInfo(media).size());
    if (!written) qCWarning(lcCapture) << "the health report cannot be written beside" << media;
    return written;
  }

  const QString media;
  std::mutex mutex;
  TDvHealthReport report;  // under mutex
  std::chrono::steady_clock::time_point lastWrite = std::chrono::steady_clock::now();
  std::atomic<std::int64_t> frames{0}, damaged{0};
};

THealthWatch::THealthWatch(const QString& mediaFile) : state_(std::make_shared<State>(mediaFile)) {}

THealthWatch::~THealthWatch() = default;

gst::PadProbe THealthWatch::Watch(GstPad* input) {
  return gst::PadProbe(input, GST_PAD_PROBE_TYPE_BUFFER, [state = state_](GstPad*, GstPadProbeInfo* info) {
    state->Add(GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
  });
}

bool THealthWatch::Finish() {
  const std::lock_guard lock(state_->mutex);
  return state_->WriteLocked();
}

std::int64_t THealthWatch::frames() const { return state_->frames.load(); }
std::int64_t THealthWatch::damagedFrames() const { return state_->damaged.load(); }

std::vector<std::int64_t> THealthWatch::damagedFrameNumbers() const {
  const std::lock_guard lock(state_->mutex);
  std::vector<std::int64_t> numbers;
  for (const TDvHealthReport::Noted& noted : state_->report.noted())
    if (noted.health.damaged()) numbers.push_back(noted.n);
  return numbers;
}

gst::PadProbe TapDvFrames(const TCaptureEngine& engine, std::function<void(const std::uint8_t*, std::size_t)> take) {
  GstElement* tee = engine.context.VideoTee.get();
  const gst::PadObjectPtr input(tee ? gst_element_get_static_pad(tee, "sink") : nullptr);
  if (!input) return {};
  return gst::PadProbe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, [take = std::move(take)](GstPad*, GstPadProbeInfo* info) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    GstMapInfo map;
    if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      if (map.size == dv::kFrameBytes625 || map.size == dv::kFrameBytes525) take(map.data, map.size);
      gst_buffer_unmap(buffer, &map);
    }
    return GST_PAD_PROBE_OK;
  });
}
