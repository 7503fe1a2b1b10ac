#include "control/tapereread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>
#include <mutex>
#include <set>

#include "capture/healthwatch.h"
#include "capture/transport.h"
#include "media/formats/dvframesource.h"
#include "media/formats/dvhealth.h"
#include "media/formats/dvreport.h"
#include "media/formats/manifestfile.h"
#include "platform/project.h"

Q_LOGGING_CATEGORY(lcReread, "tessivo.reread")

namespace {

constexpr int kFramesPerSecond = 25;
constexpr std::int64_t kLeadIn = kFramesPerSecond;  // the deck starts a second before the passage
constexpr std::size_t kInboxLimit = 250;             // ten seconds of frames

int FromBcd(std::uint32_t byte) { return static_cast<int>((byte >> 4 & 0x0F) * 10 + (byte & 0x0F)); }

// Frames the tap brought, waiting for the window thread.
struct TInbox {
  std::mutex mutex;
  std::vector<std::vector<std::uint8_t>> frames;
};

}  // namespace

TTapeReread::TTapeReread(TCaptureEngine& engine, std::shared_ptr<IDeckTransport> deck)
    : engine_(engine), deck_(std::move(deck)) {}

TTapeReread::TTargets TTapeReread::FindDamage(const QStringList& files) {
  TTargets targets;
  for (const QString& file : files) {
    TDvFrameSource source(file);
    std::vector<std::uint8_t> frame;
    while (source.Next(frame)) {
      const dv::FrameHealth health = dv::AnalyseFrame(frame.data(), frame.size());
      const int code = dv::FrameIndexOf(health.timeCode, kFramesPerSecond);
      // Without its time code a frame cannot be found on the tape again.
      if (health.damaged() && code >= 0) targets.emplace(code, TTarget{file, source.framePosition()});
    }
  }
  return targets;
}

std::int64_t TTapeReread::DeckFrame() {
  std::uint32_t bcd = 0;
  if (!deck_->Timecode(bcd)) return -1;
  return ((FromBcd(bcd >> 24) * 60 + FromBcd(bcd >> 16)) * 60 + FromBcd(bcd >> 8)) * kFramesPerSecond + FromBcd(bcd);
}

bool TTapeReread::WindTo(std::int64_t frame) {
  std::int64_t now = DeckFrame();
  if (now < 0) return false;
  const bool back = now > frame;
  if (now != frame && !deck_->SetMode(back ? transport::kModeRewind : transport::kModeFastForward)) return false;
  QElapsedTimer clock;
  clock.start();
  while (now >= 0 && (back ? now > frame : now < frame) && clock.elapsed() < patience_.count()) {
    QThread::msleep(5);
    now = DeckFrame();
  }
  return now >= 0 && (back ? now <= frame : now >= frame);
}

int TTapeReread::Left(const TTargets& targets) const {
  int left = 0;
  for (const auto& [code, target] : targets) left += target.mended ? 0 : 1;
  return left;
}

TTapeReread::TResult TTapeReread::Run(const QStringList& files, int tries,
                                      const std::function<void(int tried, int left)>& progress) {
  TTargets targets = FindDamage(files);
  TResult result;
  result.damaged = static_cast<int>(targets.size());
  if (targets.empty() || tries <= 0 || !deck_) {
    result.remaining = result.damaged;
    return result;
  }
  auto inbox = std::make_shared<TInbox>();
  const gst::PadProbe tap = TapDvFrames(engine_, [inbox](const std::uint8_t* data, std::size_t size) {
    const std::lock_guard lock(inbox->mutex);
    if (inbox->frames.size() < kInboxLimit) inbox->frames.emplace_back(data, data + size);
  });
  std::set<QString> touched;
  for (int tried = 1; tried <= tries && Left(targets) > 0; ++tried) {
    std::int64_t first = -1, last = -1;
    for (const auto& [code, target] : targets)
      if (!target.mended) {
        if (first < 0) first = code;
        last = code;
      }
    qCInfo(lcReread) << "try" << tried << ": frames" << first << "to" << last << "," << Left(targets) << "damaged";
    if (!WindTo(std::max<std::int64_t>(0, first - kLeadIn)) || !deck_->SetMode(transport::kModePlay)) {
      qCWarning(lcReread) << "the deck does not reach the passage";
      break;
    }
    {
      const std::lock_guard lock(inbox->mutex);
      inbox->frames.clear();
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 span = (last - first + 2 * kLeadIn) * 1000 / kFramesPerSecond + patience_.count();
    bool passed = false;
    while (!passed && clock.elapsed() < span) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::vector<std::vector<std::uint8_t>> arrived;
      {
        const std::lock_guard lock(inbox->mutex);
        arrived.swap(inbox->frames);
      }
      for (const std::vector<std::uint8_t>& frame : arrived) {
        const dv::FrameHealth health = dv::AnalyseFrame(frame.data(), frame.size());
        const std::int64_t code = dv::FrameIndexOf(health.timeCode, kFramesPerSecond);
        if (code > last + 2) passed = true;
        if (code < 0 || health.damaged()) continue;
        const auto [from, to] = targets.equal_range(code);
        for (auto it = from; it != to; ++it) {
          if (it->second.mended) continue;
          QFile file(it->second.file);
          if (!file.open(QIODevice::ReadWrite) || !file.seek(it->second.position) ||
              file.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size())) !=
                  static_cast<qint64>(frame.size())) {
            qCWarning(lcReread) << "cannot write the clean frame into" << it->second.file;
            continue;
          }
          it->second.mended = true;
          touched.insert(it->second.file);
          ++result.mended;
        }
      }
      if (arrived.empty()) QThread::msleep(10);
    }
    if (progress) progress(tried, Left(targets));
  }
  deck_->SetMode(transport::kModeStop);
  // What describes the files follows what they now hold.
  for (const QString& file : touched) {
    if (!RebuildHealthReport(file, QString::fromLatin1(project::kVersion)))
      qCWarning(lcReread) << "the health report of" << file << "cannot be made again";
    if (QFile::exists(ManifestPathOf(file)) && !RebuildManifest(file))
      qCWarning(lcReread) << "the manifest of" << file << "cannot be made again";
  }
  result.remaining = Left(targets);
  return result;
}
