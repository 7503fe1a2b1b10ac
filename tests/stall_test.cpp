// A source whose pictures stall while its sound goes on: the file keeps its
// frame rate, each missing picture filled with the last one and counted as
// lost, and picture and sound stay in step, as ffprobe and ffmpeg read them.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "support/independentreaders.h"

namespace {

struct StallCase {
  const char* format;
  const char* video;
  const char* variable;  // the simulated device's stall
  const char* file;
  double sourceFrameSeconds;
  double fileFrameSeconds;
  bool mp3 = false;  // its sound ends on a whole MP3 frame
};

std::ostream& operator<<(std::ostream& out, const StallCase& c) { return out << c.format << " " << c.video; }

const StallCase kCases[] = {
    {"avi natif", "Webcam simulée", "TESSIVO_SIMULATED_WEBCAM_STALL", "s.avi", 1 / 30.0, 1 / 30.0},
    {"avi natif", "Carte d'acquisition simulée", "TESSIVO_SIMULATED_CARD_STALL", "s.avi", 0.04, 0.04},
    // The 25-frame formats from the 25-frame card: from a 30-frame source
    // one picture in six is left out, and the flash at each whole second
    // may be that one every time.
    {"dv type 2 (recomp)", "Carte d'acquisition simulée", "TESSIVO_SIMULATED_CARD_STALL", "s.avi", 0.04, 0.04},
    {"divx", "Webcam simulée", "TESSIVO_SIMULATED_WEBCAM_STALL", "s.avi", 1 / 30.0, 1 / 30.0, true},
    {"Wmv", "Carte d'acquisition simulée", "TESSIVO_SIMULATED_CARD_STALL", "s.wmv", 0.04, 0.04},
};

#ifdef TESSIVO_SANITIZED
constexpr double kFrames = 3;  // the live sources run slower than the program there
#else
constexpr double kFrames = 1;
#endif

class Stall : public ::testing::TestWithParam<StallCase> {};

}  // namespace

// 8 s with the pictures stopping for 500 ms every 2 s: stalls at 2, 4 and 6 s.
TEST_P(Stall, fills_each_missing_picture_and_keeps_the_sound_in_step) {
  const StallCase& c = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath(c.file);
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(c.variable, "500/2000");
  tool.setProcessEnvironment(environment);
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(TESSIVO_CAPTURE,
             {"--video", c.video, "--audio", "Carte son simulée", "--format", c.format, "--seconds", "8", file});
  ASSERT_TRUE(tool.waitForFinished(120000));
  const QString said = QString::fromUtf8(tool.readAll());
  ASSERT_EQ(tool.exitCode(), 0) << said.toStdString();

  // Each stall is logged, and its pictures are counted as lost.
  EXPECT_EQ(said.count("the pictures stalled at"), 3) << said.toStdString();
  const QRegularExpressionMatch lost = QRegularExpression("images perdues : (\\d+)").match(said);
  ASSERT_TRUE(lost.hasMatch()) << said.toStdString();
  EXPECT_NEAR(lost.captured(1).toInt(), 3 * 0.5 / c.sourceFrameSeconds, 3) << said.toStdString();

  // The picture lasts as long as the sound, within a frame.
  const double picture = QString(c.format) == "Wmv" ? ProbedEnd(file, "v") : ProbedPictures(file) * c.fileFrameSeconds;
  const double sound = ProbedEnd(file, "a");
  const double mp3Frame = c.mp3 ? 1152 / 48000.0 : 0;
  EXPECT_NEAR(picture, sound, kFrames * c.fileFrameSeconds + mp3Frame + 0.001) << said.toStdString();
  EXPECT_GT(picture, 7.5);

  // The clapperboard before the first stall and after the last one: each
  // white picture has its click within a frame.
  const Clapperboard board = ReadClapperboard(file, c.fileFrameSeconds);
  int before = 0, after = 0;
  double previous = -1;
  for (const double flash : board.flashes) {
    // A flash just before a stall is repeated through it: its first picture
    // is the one with a click.
    const bool repeated = flash - previous < 1.5 * c.fileFrameSeconds;
    previous = flash;
    if (repeated) continue;
    if (flash + 2 * c.fileFrameSeconds > picture) continue;  // its click may be past the end
    // A sound that started late (a loaded machine) is silence before its
    // first click: the pictures of that while have nothing to match.
    if (!board.clicks.empty() && flash < board.clicks.front() - 0.5) continue;
    const auto nearest = std::min_element(board.clicks.begin(), board.clicks.end(), [flash](double a, double b) {
      return std::abs(a - flash) < std::abs(b - flash);
    });
    ASSERT_NE(nearest, board.clicks.end()) << "no click";
    const double offset = *nearest - flash;
    EXPECT_GE(offset, -kFrames * c.fileFrameSeconds - 0.001) << "flash at " << flash;
    EXPECT_LT(offset, (kFrames + 1) * c.fileFrameSeconds + 0.001) << "flash at " << flash;
    std::fprintf(stderr, "stall %s %s: flash %.3f s, click %+.3f s\n", c.format, c.video, flash, offset);
    before += flash < 1.9;
    after += flash > 6.5;
  }
  EXPECT_GE(before, 1);
  EXPECT_GE(after, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryFilledFormat, Stall, ::testing::ValuesIn(kCases));
