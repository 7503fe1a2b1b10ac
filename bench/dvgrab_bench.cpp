// Rewrapping and splitting a DV stream against dvgrab, in one run, taking
// turns: 750 PAL frames made by ffmpeg, fifteen recordings of 50 frames with
// their own dates, into type-2 AVI cut at each recording:
//
//   tessivo-capture --from big.dv --format "dv type 2 natif" --cut-at-scenes OUT/cap.avi
//   dvgrab -input big.dv -format dv2 -autosplit OUT/cap
//
// Prints each one's best and middle time of five, their ratio, and whether
// both give the same parts: the same count, each one recording, in order.
//
//   dvgrab_bench [tessivo-capture]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "media/formats/dvcodes.h"
#include "media/formats/dvframesource.h"

namespace {

constexpr int kRecordings = 15;
constexpr int kFramesEach = 50;

bool Run(const QString& program, const QStringList& arguments, const QString& folder) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit;
}

// The stream: each recording two seconds of ffmpeg's test picture with a
// tone, dated a day after the one before.
bool MakeStream(const QString& path, const QString& scratch) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  for (int i = 0; i < kRecordings; ++i) {
    const QString segment = scratch + QStringLiteral("/segment%1.dv").arg(i);
    if (!Run("ffmpeg",
             {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-f", "lavfi", "-i",
              "sine=sample_rate=48000", "-t", "4", "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-ac",
              "2", "-metadata", QStringLiteral("creation_time=2020-05-%1T10:00:00Z").arg(i + 1, 2, 10, QChar('0')), "-f",
              "dv", segment},
             scratch))
      return false;
    QFile part(segment);
    if (!part.open(QIODevice::ReadOnly)) return false;
    // ffmpeg's writer leaves out its last frames: the first ones are taken.
    out.write(part.read(qint64{kFramesEach} * static_cast<qint64>(dv::kFrameBytes625)));
  }
  return true;
}

// Each AVI of the folder, in name order: the recording day of each of its
// frames (dvgrab writes its frames again, so their bytes are not compared).
std::vector<std::vector<int>> PartsOf(const QString& folder) {
  std::vector<std::vector<int>> parts;
  QStringList names = QDir(folder).entryList({"*.avi"}, QDir::Files);
  // "cap.avi", "cap-2.avi"… "cap-15.avi", as "cap001.avi"… are: by number.
  const auto number = [](const QString& name) {
    const QString digits = name.left(name.size() - 4).section(QRegularExpression("[^0-9]"), -1);
    return digits.isEmpty() ? 1 : digits.toInt();
  };
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return number(a) < number(b); });
  for (const QString& name : names) {
    TDvFrameSource source(QDir(folder).filePath(name));
    std::vector<std::uint8_t> frame;
    parts.emplace_back();
    while (source.ok() && source.Next(frame)) {
      int day = -1;
      for (int sequence = 0; sequence < dv::kScannedSequences && day < 0; ++sequence)
        if (const dv::DateTime date = dv::ReadRecordingDateTime(frame.data(), frame.size(), sequence); date.present())
          day = date.day;
      parts.back().push_back(day);
    }
  }
  return parts;
}

// Both hold the same recordings, one a part, in the same order: each part
// of one day, the days the same (dvgrab may leave out a part's first frames).
bool SameScenes(const std::vector<std::vector<int>>& ours, const std::vector<std::vector<int>>& theirs) {
  if (ours.size() != theirs.size()) return false;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (ours[i].empty() || theirs[i].empty()) return false;
    for (const auto* part : {&ours[i], &theirs[i]})
      if (std::any_of(part->begin(), part->end(), [&](int day) { return day != ours[i].front(); })) return false;
  }
  return true;
}

double Middle(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QString tool = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TESSIVO_CAPTURE);
  QTemporaryDir dir;
  const QString stream = dir.filePath("big.dv");
  if (!MakeStream(stream, dir.path())) {
    std::printf("the stream could not be made\n");
    return 1;
  }
  const QString ours = dir.filePath("ours"), theirs = dir.filePath("dvgrab");
  std::vector<double> ourTimes, theirTimes;
  for (int round = 0; round < 5; ++round) {
    for (const QString& folder : {ours, theirs}) {
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
    QElapsedTimer clock;
    clock.start();
    if (!Run(tool, {"--from", stream, "--format", "dv type 2 natif", "--cut-at-scenes", ours + "/cap.avi"}, ours))
      return 1;
    ourTimes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    clock.restart();
    if (!Run("dvgrab", {"-input", stream, "-format", "dv2", "-autosplit", "cap"}, theirs)) return 1;
    theirTimes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  std::printf("%d frames, %d recordings, into type-2 AVI cut at each recording (five runs, taking turns)\n",
              kRecordings * kFramesEach, kRecordings);
  std::printf("tessivo-capture: best %.2f s, middle %.2f s\n", *std::min_element(ourTimes.begin(), ourTimes.end()),
              Middle(ourTimes));
  std::printf("dvgrab:          best %.2f s, middle %.2f s\n", *std::min_element(theirTimes.begin(), theirTimes.end()),
              Middle(theirTimes));
  std::printf("ratio (middle, tessivo-capture / dvgrab): %.2f\n", Middle(ourTimes) / Middle(theirTimes));
  const auto ourParts = PartsOf(ours), theirParts = PartsOf(theirs);
  const bool same = SameScenes(ourParts, theirParts);
  std::printf("parts: tessivo-capture %zu, dvgrab %zu; the same recordings in each: %s\n", ourParts.size(),
              theirParts.size(), same ? "yes" : "NO");
  for (std::size_t i = 0; i < std::max(ourParts.size(), theirParts.size()); ++i) {
    const auto count = [i](const auto& parts) { return i < parts.size() ? static_cast<int>(parts[i].size()) : -1; };
    const auto days = [i](const auto& parts) {
      return i < parts.size() && !parts[i].empty() ? std::pair{parts[i].front(), parts[i].back()} : std::pair{-1, -1};
    };
    if (!same || count(ourParts) != count(theirParts))
      std::printf("  part %zu: %d frames (days %d to %d) and %d frames (days %d to %d)\n", i + 1, count(ourParts),
                  days(ourParts).first, days(ourParts).second, count(theirParts), days(theirParts).first,
                  days(theirParts).second);
  }
  return same ? 0 : 1;
}
