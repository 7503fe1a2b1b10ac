// DV files and pipes as sources of the capture tool, on streams made by
// ffmpeg with a recording date per segment: every input frame reaches the
// files, from a raw file, a pipe and a type-2 AVI; "--cut-at-scenes" cuts
// exactly where each recording starts, in DV and in the lossless archive;
// the parts are named by their recording dates.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/dvscenes.h"
#include "support/independentreaders.h"
#include "support/qtprinters.h"

namespace {

struct ToolRun {
  int exitCode = -1;
  QString said;
  qint64 milliseconds = 0;
};

ToolRun Capture(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer clock;
  clock.start();
  tool.start(TESSIVO_CAPTURE, arguments);
  if (!input.isEmpty()) {
    tool.waitForStarted();
    tool.write(input);
    tool.closeWriteChannel();
  }
  tool.waitForFinished(180000);
  return {tool.exitCode(), QString::fromUtf8(tool.readAll()), clock.elapsed()};
}

int Written(const ToolRun& run) {
  const QRegularExpressionMatch written = QRegularExpression("images écrites : (\\d+)").match(run.said);
  return written.hasMatch() ? written.captured(1).toInt() : -1;
}

QStringList Parts(const QString& folder, const QString& suffix) {
  QStringList parts;
  for (const QString& name : QDir(folder).entryList({"*." + suffix}, QDir::Files, QDir::Name))
    parts << QDir(folder).filePath(name);
  return parts;
}

}  // namespace

// The same frames, byte for byte and in order, whatever carries them in.
TEST(DvFileSource, every_input_frame_reaches_the_file_from_a_file_a_pipe_and_an_avi) {
  QTemporaryDir dir;
  const QString stream = MakeScenes(dir, {"2020-05-01T10:00:00Z", "2020-05-01T12:00:00Z"});
  ASSERT_FALSE(stream.isEmpty());
  const std::vector<std::string> input = Hashes(FramesOf(stream));
  ASSERT_EQ(input.size(), 2u * kSceneFrames);
  // ffmpeg's own type-2 AVI of the stream.
  const QString avi = dir.filePath("input.avi");
  QProcess rewrap;
  rewrap.start("ffmpeg", {"-v", "error", "-y", "-f", "dv", "-i", stream, "-c", "copy", avi});
  ASSERT_TRUE(rewrap.waitForFinished(60000));
  ASSERT_EQ(Hashes(FramesOf(avi)), input);

  QFile raw(stream);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray bytes = raw.readAll();
  struct Case {
    const char* name;
    QString from;
    QByteArray piped;
  };
  for (const Case& input_ : {Case{"file", stream, {}}, Case{"pipe", "-", bytes}, Case{"avi", avi, {}}}) {
    SCOPED_TRACE(input_.name);
    const QString out = dir.filePath(QStringLiteral("out-%1.avi").arg(input_.name));
    const ToolRun run = Capture({"--from", input_.from, "--format", "dv type 2 natif", out}, input_.piped);
    ASSERT_EQ(run.exitCode, 0) << run.said.toStdString();
    EXPECT_EQ(Written(run), kSceneFrames * 2) << run.said.toStdString();
    EXPECT_TRUE(run.said.contains("images perdues : 0"));
    EXPECT_EQ(ProbedPictures(out), kSceneFrames * 2);
    EXPECT_EQ(Hashes(FramesOf(out)), input);
    // The sound of every frame, as long as the picture.
    EXPECT_NEAR(ProbedEnd(out, "a"), 2 * kSceneFrames * 0.04, 0.041);
  }
}

// One part per recording, cut at its first frame; the third recording
// shares the first one's second, and gets a counter.
TEST(DvFileSource, cut_at_scenes_gives_one_part_per_recording_named_by_its_date) {
  QTemporaryDir dir;
  const QString stream =
      MakeScenes(dir, {"2020-05-01T10:00:00Z", "2020-05-01T12:00:00Z", "2020-05-01T10:00:00Z"});
  ASSERT_FALSE(stream.isEmpty());
  const std::vector<DvFrame> input = FramesOf(stream);
  ASSERT_EQ(input.size(), 3u * kSceneFrames);

  QDir(dir.path()).mkdir("dated");
  const ToolRun dated = Capture({"--from", stream, "--format", "dv type 2 natif", "--cut-at-scenes", "--name-by-date",
                                 dir.filePath("dated/tape.avi")});
  ASSERT_EQ(dated.exitCode, 0) << dated.said.toStdString();
  EXPECT_EQ(Written(dated), 3 * kSceneFrames);
  const QString folder = dir.filePath("dated");
  EXPECT_EQ(Parts(folder, "avi"), (QStringList{folder + "/tape_2020.05.01_10-00-00-2.avi",
                                               folder + "/tape_2020.05.01_10-00-00.avi",
                                               folder + "/tape_2020.05.01_12-00-00.avi"}));
  std::vector<std::string> all;
  const QStringList inOrder{folder + "/tape_2020.05.01_10-00-00.avi", folder + "/tape_2020.05.01_12-00-00.avi",
                            folder + "/tape_2020.05.01_10-00-00-2.avi"};
  for (int part = 0; part < inOrder.size(); ++part) {
    SCOPED_TRACE(inOrder[part].toStdString());
    const std::vector<DvFrame> frames = FramesOf(inOrder[part]);
    ASSERT_EQ(frames.size(), std::size_t(kSceneFrames));
    // Each part is one recording: every frame of it, and none of another.
    const auto first = input.begin() + static_cast<std::ptrdiff_t>(part) * kSceneFrames;
    EXPECT_EQ(Hashes(frames), Hashes(std::vector<DvFrame>(first, first + kSceneFrames)));
    EXPECT_EQ(frames.front().date, first->date);
    EXPECT_EQ(ProbedPictures(inOrder[part]), kSceneFrames);
    EXPECT_NEAR(ProbedEnd(inOrder[part], "a"), kSceneFrames * 0.04, 0.041);
    for (const std::string& hash : Hashes(frames)) all.push_back(hash);
  }
  EXPECT_EQ(all, Hashes(input));

  // Named as "Couper" names them, and cut the same way in the archive.
  const ToolRun counted = Capture({"--from", stream, "--format", "ffv1 mkv (archive)", "--cut-at-scenes",
                                   dir.filePath("master.mkv")});
  ASSERT_EQ(counted.exitCode, 0) << counted.said.toStdString();
  for (const QString& part : {dir.filePath("master.mkv"), dir.filePath("master-2.mkv"), dir.filePath("master-3.mkv")}) {
    SCOPED_TRACE(part.toStdString());
    EXPECT_EQ(ProbedPictures(part), kSceneFrames);
    EXPECT_TRUE(RunReader("mediaconch", {part}).startsWith("pass! "));
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("master-4.mkv")));
}

// Paced, the file plays at its own rate; a missing file or two picture
// sources are refused before anything is recorded.
TEST(DvFileSource, paced_plays_at_the_stream_s_rate_and_bad_arguments_are_refused) {
  QTemporaryDir dir;
  const QString stream = MakeScenes(dir, {"2020-05-01T10:00:00Z"});
  ASSERT_FALSE(stream.isEmpty());
  const ToolRun paced = Capture({"--from", stream, "--paced", "--format", "dv type 2 natif", dir.filePath("p.avi")});
  ASSERT_EQ(paced.exitCode, 0) << paced.said.toStdString();
  EXPECT_EQ(Written(paced), kSceneFrames);
  EXPECT_GE(paced.milliseconds, 1800);  // two seconds of frames

  const ToolRun missing = Capture({"--from", dir.filePath("none.dv"), "--format", "dv type 2 natif", dir.filePath("m.avi")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.said.contains("--from :")) << missing.said.toStdString();
  const ToolRun both = Capture({"--from", stream, "--video", "Webcam simulée", "--format", "dv type 2 natif",
                                dir.filePath("b.avi")});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("b.avi")));
}
