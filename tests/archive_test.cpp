// The lossless archive, "ffv1 mkv (archive)", read back by readers that are
// not the program's own: MediaConch checks the Matroska and FFV1 it holds,
// mediainfo reads the FFV1 header, ffprobe counts the pictures and ffmpeg
// decodes them, and the decoded pictures are compared, hash for hash, with
// the pictures as they went into the encoder. A recording killed outright
// plays up to its last cluster, and the program's own Matroska reader finds
// the same frames as ffmpeg.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "media/formats/matroska.h"
#include "media/formats/manifestfile.h"
#include "support/independentreaders.h"
#include "support/qtprinters.h"

namespace {

struct Source {
  const char* video;
  const char* audio;
  double frameSeconds;
  bool dv;
  const char* chroma;  // the source's own
};

std::ostream& operator<<(std::ostream& out, const Source& source) { return out << source.video; }

const Source kSources[] = {
    {"Webcam simulée", "Carte son simulée", 1 / 30.0, false, "4:2:2"},  // YUY2
    {"DV Source - Video", "DV Source - Audio", 0.04, true, "4:2:0"},
};

struct ToolRun {
  int exitCode = -1;
  QString said;
};

ToolRun Capture(const QStringList& arguments) {
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(TESSIVO_CAPTURE, arguments);
  tool.waitForFinished(180000);
  return {tool.exitCode(), QString::fromUtf8(tool.readAll())};
}

// What ffmpeg makes of the file: its output and its complaints.
struct FfmpegRun {
  QByteArray out, errors;
  int exitCode = -1;
};
FfmpegRun Ffmpeg(const QStringList& arguments) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", QStringList{"-v", "error"} + arguments);
  ffmpeg.waitForFinished(180000);
  return {ffmpeg.readAllStandardOutput(), ffmpeg.readAllStandardError(), ffmpeg.exitCode()};
}

// The lines of stream 0, and the header lines that describe it (ffmpeg's
// own "#software" line aside).
QStringList PictureLines(const QString& manifest) {
  QStringList lines;
  for (const QString& line : manifest.split('\n'))
    if (line.startsWith("0,")) lines << line.trimmed();
  return lines;
}
QStringList DescriptionLines(const QString& manifest) {
  QStringList lines;
  for (const QString& line : manifest.split('\n'))
    if (line.startsWith("#") && !line.startsWith("#software") && !line.startsWith("#extradata")) lines << line.trimmed();
  return lines;
}

QString ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class Archive : public ::testing::TestWithParam<Source> {};

}  // namespace

// Two parts of a cut, each checked whole: conformance, the header's FFV1
// settings, every picture stored and decoded, lossless against what went
// into the encoder, the sound as long as the picture, and the manifests.
TEST_P(Archive, both_parts_of_a_cut_pass_mediaconch_and_decode_to_the_captured_pictures) {
  const Source& source = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath("master.mkv");
  const ToolRun run = Capture({"--video", source.video, "--audio", source.audio, "--format", "ffv1 mkv (archive)",
                           "--seconds", "4", "--cut-every", "2", file});
  ASSERT_EQ(run.exitCode, 0) << run.said.toStdString();
  const QRegularExpressionMatch written = QRegularExpression("images écrites : (\\d+)").match(run.said);
  ASSERT_TRUE(written.hasMatch()) << run.said.toStdString();
  EXPECT_TRUE(run.said.contains("images perdues : 0")) << run.said.toStdString();

  int stored = 0;
  for (const QString& part : {file, dir.filePath("master-2.mkv")}) {
    SCOPED_TRACE(part.toStdString());
    ASSERT_TRUE(QFileInfo::exists(part));
    const QString conformance = RunReader("mediaconch", {part});
    EXPECT_TRUE(conformance.startsWith("pass! ")) << conformance.toStdString();

    EXPECT_EQ(MediaInfoVideo(part, "%Format%|%Format_Version%|%Format_Settings_GOP%|%MaxSlicesCount%|%ErrorDetectionType%"),
              "FFV1|Version 3.4|N=1|24|Per slice");
    EXPECT_EQ(MediaInfoVideo(part, "%ChromaSubsampling%|%BitDepth%"), QString(source.chroma) + "|8");
    if (source.dv)
      EXPECT_EQ(MediaInfoVideo(part, "%ScanType%|%ScanOrder%|%DisplayAspectRatio%|%colour_primaries%"),
                "Interlaced|BFF|1.333|BT.601 PAL");

    const int pictures = ProbedPictures(part);
    ASSERT_GT(pictures, 0);
    stored += pictures;
    const FfmpegRun decoding = Ffmpeg({"-i", part, "-f", "null", "-"});
    EXPECT_EQ(decoding.exitCode, 0);
    EXPECT_TRUE(decoding.errors.isEmpty()) << decoding.errors.toStdString();

    // Lossless: what ffmpeg decodes is, line for line, what went in.
    const QString decoded = QString::fromUtf8(Ffmpeg({"-i", part, "-map", "0:v:0", "-f", "framemd5", "-"}).out);
    const QString captured = ReadText(DecodedManifestPathOf(part));
    EXPECT_EQ(PictureLines(captured).size(), pictures);
    EXPECT_EQ(PictureLines(captured), PictureLines(decoded));
    EXPECT_EQ(DescriptionLines(captured), DescriptionLines(decoded));
    // The packets as the file stores them, at the file's times.
    const QString packets = QString::fromUtf8(Ffmpeg({"-i", part, "-map", "0:v:0", "-c", "copy", "-f", "framemd5", "-"}).out);
    EXPECT_EQ(PictureLines(ReadText(ManifestPathOf(part))), PictureLines(packets));

    // The sound as long as the picture, within a frame, both from the start.
    const double pictureEnd = ProbedEnd(part, "v");
    EXPECT_NEAR(pictureEnd, pictures * source.frameSeconds, source.frameSeconds + 0.002);
    EXPECT_NEAR(ProbedEnd(part, "a"), pictureEnd, source.frameSeconds + 0.002);

    const ToolRun verify = Capture({"--verify", part});
    EXPECT_EQ(verify.exitCode, 0) << verify.said.toStdString();
    EXPECT_TRUE(verify.said.contains("Sans perte : « " + part + " », " + QString::number(pictures) + " images"))
        << verify.said.toStdString();

    // The program's reader finds the frames ffmpeg counts, and the index a
    // cue for each of them; the duration is written.
    std::vector<std::int64_t> pictureTimes;
    for (const mkv::Frame& frame : mkv::Frames(part))
      if (frame.stream == 0 && frame.key) pictureTimes.push_back(frame.timeMs);
    EXPECT_EQ(static_cast<int>(pictureTimes.size()), pictures);
    EXPECT_EQ(mkv::CueTimes(part), pictureTimes);
    const double duration = RunReader("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", part}).toDouble();
    EXPECT_NEAR(duration, std::max(pictureEnd, ProbedEnd(part, "a")), 0.002);
  }
  EXPECT_EQ(stored, written.captured(1).toInt()) << run.said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EverySource, Archive, ::testing::ValuesIn(kSources));

// Killed outright mid-capture, the file plays up to its last cluster: every
// picture ffmpeg decodes is the one the decoded manifest lists at its place,
// and the verification names what the file lacks.
TEST(ArchiveKilled, plays_up_to_its_last_cluster_with_every_picture_as_captured) {
  QTemporaryDir dir;
  const QString file = dir.filePath("killed.mkv");
  QProcess tool;
  tool.start(TESSIVO_CAPTURE, {"--video", "DV Source - Video", "--audio", "DV Source - Audio", "--format",
                               "ffv1 mkv (archive)", "--seconds", "60", file});
  ASSERT_TRUE(tool.waitForStarted());
  // Three seconds of pictures at least.
  for (int waited = 0; waited < 60000 && PictureLines(ReadText(DecodedManifestPathOf(file))).size() < 75; waited += 100)
    QThread::msleep(100);
  ::kill(static_cast<pid_t>(tool.processId()), SIGKILL);
  tool.waitForFinished(10000);

  const FfmpegRun decoded = Ffmpeg({"-i", file, "-map", "0:v:0", "-f", "framemd5", "-"});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.errors.toStdString();
  const QStringList pictures = PictureLines(QString::fromUtf8(decoded.out));
  const QStringList captured = PictureLines(ReadText(DecodedManifestPathOf(file)));
  ASSERT_GE(pictures.size(), 50);
  ASSERT_LE(pictures.size(), captured.size());
  EXPECT_EQ(pictures, captured.mid(0, pictures.size()));
  int frames = 0;
  for (const mkv::Frame& frame : mkv::Frames(file)) frames += frame.stream == 0;
  EXPECT_EQ(frames, pictures.size());
  EXPECT_TRUE(mkv::CueTimes(file).empty());  // no index was written

  const ToolRun verify = Capture({"--verify", file});
  EXPECT_EQ(verify.exitCode, 1) << verify.said.toStdString();
  EXPECT_TRUE(verify.said.contains("manque")) << verify.said.toStdString();
}

// The header's version, mended in place; the reader on headers and clusters
// that were never finished.
TEST(MatroskaReader, declares_the_version_its_elements_need_and_reads_what_a_cut_file_holds) {
  // EBML header: version 1, read version 1, max ID 4, max size 8, "matroska",
  // DocTypeVersion 2, DocTypeReadVersion 2.
  std::vector<std::uint8_t> header = {0x1A, 0x45, 0xDF, 0xA3, 0x9F, 0x42, 0x86, 0x81, 0x01, 0x42, 0xF7, 0x81,
                                      0x01, 0x42, 0xF2, 0x81, 0x04, 0x42, 0xF3, 0x81, 0x08, 0x42, 0x82, 0x84,
                                      'w',  'e',  'b',  'm',  0x42, 0x87, 0x81, 0x02, 0x42, 0x85, 0x81, 0x02};
  header[4] = static_cast<std::uint8_t>(0x80 | (header.size() - 5));
  EXPECT_EQ(mkv::DocTypeVersion(header.data(), header.size()), 2);
  ASSERT_TRUE(mkv::DeclareDocTypeVersion(header.data(), header.size(), 4));
  EXPECT_EQ(mkv::DocTypeVersion(header.data(), header.size()), 4);
  EXPECT_EQ(header[header.size() - 1], 0x02);  // the read version stays
  ASSERT_TRUE(mkv::DeclareDocTypeVersion(header.data(), header.size(), 3));
  EXPECT_EQ(mkv::DocTypeVersion(header.data(), header.size()), 4);  // never lowered
  // Cut inside the header, or not a header at all: nothing is written.
  EXPECT_FALSE(mkv::DeclareDocTypeVersion(header.data(), 20, 4));
  std::vector<std::uint8_t> riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
  EXPECT_FALSE(mkv::DeclareDocTypeVersion(riff.data(), riff.size(), 4));

  // A segment and a cluster of unknown size, the last block cut short.
  auto block = [](std::uint8_t track, std::int16_t time, std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> bytes = {0xA3, static_cast<std::uint8_t>(0x80 | (4 + data.size())),
                                       static_cast<std::uint8_t>(0x80 | track), static_cast<std::uint8_t>(time >> 8),
                                       static_cast<std::uint8_t>(time), 0x80};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
  };
  std::vector<std::uint8_t> file = header;
  const std::vector<std::uint8_t> segment = {0x18, 0x53, 0x80, 0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Tracks: 1 video, 2 audio.
  const std::vector<std::uint8_t> tracks = {0x16, 0x54, 0xAE, 0x6B, 0x90, 0xAE, 0x86, 0xD7, 0x81, 0x01, 0x83, 0x81,
                                            0x01, 0xAE, 0x86, 0xD7, 0x81, 0x02, 0x83, 0x81, 0x02};
  const std::vector<std::uint8_t> cluster = {0x1F, 0x43, 0xB6, 0x75, 0x01, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xE7, 0x82, 0x03, 0xE8};  // at 1000 ms
  for (const auto* part : {&segment, &tracks, &cluster}) file.insert(file.end(), part->begin(), part->end());
  for (const auto& b : {block(1, 0, {1, 2, 3}), block(2, 5, {4, 5}), block(1, 40, {6, 7, 8, 9})})
    file.insert(file.end(), b.begin(), b.end());
  const std::vector<std::uint8_t> cut = block(1, 80, {10, 11, 12, 13, 14});
  file.insert(file.end(), cut.begin(), cut.end() - 2);

  QTemporaryDir dir;
  const QString path = dir.filePath("cut.mkv");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
  out.close();
  const std::vector<mkv::Frame> frames = mkv::Frames(path);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].stream, 0);
  EXPECT_EQ(frames[0].timeMs, 1000);
  EXPECT_EQ(frames[0].size, 3u);
  EXPECT_EQ(file[frames[0].offset], 1);
  EXPECT_EQ(frames[1].stream, 1);
  EXPECT_EQ(frames[1].timeMs, 1005);
  EXPECT_EQ(frames[2].timeMs, 1040);
  EXPECT_EQ(file[frames[2].offset + 3], 9);
  EXPECT_TRUE(frames[2].key);
}
