#include "capture/dvfilesource.h"

#include <gst/app/gstappsrc.h>

#include <QLoggingCategory>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "media/formats/dvcodes.h"
#include "media/formats/dvframeinfo.h"
#include "media/formats/dvframesource.h"

Q_DECLARE_LOGGING_CATEGORY(lcCapture)

namespace {

using Clock = std::chrono::steady_clock;

// The frames of the file as the source asks for them, on its own thread.
class TDvFileFeed {
 public:
  TDvFileFeed(QString path, TDvFileOptions options) : path_(std::move(path)), options_(options) {
    reader_ = std::make_unique<TDvFrameSource>(path_);
    if (!reader_->ok()) {
      info_.error = reader_->error();
      return;
    }
    if (!NextWhole(pending_)) {
      info_.error = QStringLiteral("« %1 » ne contient aucune image DV entière").arg(path_);
      return;
    }
    havePending_ = true;
    info_.ok = true;
    info_.pal = pending_.size() == dv::kFrameBytes625;
    for (int sequence = 0; sequence < dv::kScannedSequences && !info_.hasDate; ++sequence) {
      const dv::DateTime date = dv::ReadRecordingDateTime(pending_.data(), pending_.size(), sequence);
      if (!date.present()) continue;
      if (const std::optional<double> days = DateTimeToDays(date)) {
        info_.firstDate = *days;
        info_.hasDate = true;
      }
    }
    frameDuration_ = info_.pal ? GST_SECOND / 25 : gst_util_uint64_scale(GST_SECOND, 1001, 30000);
  }

  const TDvFileInfo& info() const { return info_; }

  // One frame into the source; its end when the file has no more.
  void Feed(GstAppSrc* source) {
    std::vector<std::uint8_t> frame;
    {
      const std::lock_guard lock(mutex_);
      if (havePending_) {
        frame.swap(pending_);
        havePending_ = false;
      } else if (ended_ || (!NextWhole(frame) && !(options_.loop && Rewind() && NextWhole(frame)))) {
        if (!std::exchange(ended_, true)) qCInfo(lcCapture) << "the DV file" << path_ << "ends after" << frames_ << "frames";
        gst_app_src_end_of_stream(source);
        return;
      }
    }
    if (options_.paced) {
      // A camcorder's pace: frame n at n frame durations from the first.
      if (frames_ == 0) start_ = Clock::now();
      std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(frames_ * frameDuration_));
    }
    GstBuffer* buffer = gst_buffer_new_memdup(frame.data(), frame.size());
    if (!options_.paced) {
      // Unpaced, the frames are timed by their place in the stream.
      GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = frames_ * frameDuration_;
      GST_BUFFER_DURATION(buffer) = frameDuration_;
    }
    GST_BUFFER_OFFSET(buffer) = frames_;
    ++frames_;
    gst_app_src_push_buffer(source, buffer);
  }

 private:
  // The next frame of its system's whole size; a raw stream's last frame
  // cut short is left out (no reader would take it).
  bool NextWhole(std::vector<std::uint8_t>& frame) {
    while (reader_->Next(frame)) {
      if (frame.size() == dv::kFrameBytes625 || frame.size() == dv::kFrameBytes525) return true;
      qCWarning(lcCapture) << "a DV frame of" << frame.size() << "bytes is left out of" << path_;
    }
    return false;
  }
  bool Rewind() {
    if (path_ == QStringLiteral("-")) return false;
    reader_ = std::make_unique<TDvFrameSource>(path_);
    return reader_->ok();
  }

  const QString path_;
  const TDvFileOptions options_;
  std::mutex mutex_;
  std::unique_ptr<TDvFrameSource> reader_;
  std::vector<std::uint8_t> pending_;
  bool havePending_ = false;
  bool ended_ = false;
  TDvFileInfo info_;
  GstClockTime frameDuration_ = GST_SECOND / 25;
  std::uint64_t frames_ = 0;
  Clock::time_point start_;
};

}  // namespace

TDeviceMoniker DvFileMoniker(const QString& path, TDvFileOptions options, TDvFileInfo* info) {
  gst::EnsureInitialised();
  // The file is opened once, here: a pipe cannot be read twice. Each source
  // made from the device reads on from where the last one stopped.
  auto feed = std::make_shared<TDvFileFeed>(path, options);
  if (info) *info = feed->info();
  TDeviceMoniker moniker;
  moniker.identity = QString::fromLatin1(kDvFileIdentityPrefix) + path;
  moniker.friendlyName = QString::fromUtf8(kDvFileDeviceName);
  moniker.caps = gst::CapsPtr(gst_caps_from_string("video/x-dv,systemstream=true"));
  moniker.videoStreams = moniker.audioStreams = 1;
  if (!feed->info().ok) {
    qCWarning(lcCapture) << "the DV file cannot be read:" << feed->info().error;
    return moniker;
  }
  const bool pal = feed->info().pal;
  moniker.createSource = [feed, options, pal] {
    auto source = gst::ElementPtr::Sink(gst_element_factory_make("appsrc", "dv_file"));
    if (!source) return source;
    const gst::CapsPtr caps(gst_caps_new_simple("video/x-dv", "systemstream", G_TYPE_BOOLEAN, TRUE, "format",
                                                G_TYPE_STRING, pal ? "PAL" : "NTSC", nullptr));
    // Paced, it stamps its frames as a live camcorder does; unpaced, each
    // frame waits for room in the graph: none is left out.
    g_object_set(source.get(), "caps", caps.get(), "format", GST_FORMAT_TIME, "is-live", options.paced ? TRUE : FALSE,
                 "do-timestamp", options.paced ? TRUE : FALSE, "block", TRUE, "max-bytes",
                 static_cast<guint64>(4 * dv::kFrameBytes625), nullptr);
    GstAppSrcCallbacks callbacks{};
    using Held = std::shared_ptr<TDvFileFeed>;
    callbacks.need_data = [](GstAppSrc* appsrc, guint, gpointer data) { (*static_cast<Held*>(data))->Feed(appsrc); };
    // The feed lives as long as the source that reads it.
    gst_app_src_set_callbacks(GST_APP_SRC(source.get()), &callbacks, new Held(feed),
                              [](gpointer data) { delete static_cast<Held*>(data); });
    return source;
  };
  return moniker;
}
