#include "capture/healthwatch.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <atomic>
#include <chrono>
#include <mutex>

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
