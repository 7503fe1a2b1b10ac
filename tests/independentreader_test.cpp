// Every capture format read back by readers that are not the program's own:
// ffprobe counts the pictures the file stores and says where picture and
// sound end, mediainfo reads the headers. A recording is cut once, so the
// second part's start and the first part's end are read too.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>

#include "support/independentreaders.h"

namespace {

struct Format {
  const char* name;
  const char* video;
  const char* audio;  // none: the picture alone
  const char* file;
  double frameSeconds;
  bool dv;  // a DV stream in AVI: interlaced, bottom field first, 4:3
  bool encoded = false;  // MPEG-4 or Windows Media, with their sound encoded
};

std::ostream& operator<<(std::ostream& out, const Format& format) { return out << format.name << " " << format.video; }

const Format kFormats[] = {
    {"avi natif", "Webcam simulée", "Carte son simulée", "v.avi", 1 / 30.0, false},
    {"avi natif", "Carte d'acquisition simulée", "Carte son simulée", "v.avi", 0.04, false},
    {"dv type 1 natif", "DV Source - Video", "DV Source - Audio", "v.avi", 0.04, true},
    {"dv type 2 natif", "DV Source - Video", "DV Source - Audio", "v.avi", 0.04, true},
    {"dv type 2 (recomp)", "Webcam simulée", "Carte son simulée", "v.avi", 0.04, true},
    {"divx", "Webcam simulée", "Carte son simulée", "v.avi", 1 / 30.0, false, true},
    {"Wmv", "Webcam simulée", "Carte son simulée", "v.wmv", 0.04, false, true},
    {"flux mpeg2 natif", "Encodeur MPEG-2 simulé", nullptr, "v.mpg", 0.04, false},
    {"Image/Image", "DV Source - Video", nullptr, "v.avi", 0.04, true},
};

// ffmpeg's ASF reader leaves out the last picture of a file written by
// GStreamer's ASF writer (the bare writer gives the same): the system's own
// demultiplexer counts it.
int AsfPictures(const QString& file) {
  QProcess launch;
  launch.start("gst-launch-1.0", {"-v", "filesrc", "location=" + file, "!", "asfdemux", "name=d", "d.video_0", "!",
                                  "fakesink", "silent=false"});
  launch.waitForFinished(60000);
  return static_cast<int>(QString::fromUtf8(launch.readAllStandardOutput()).count("chain"));
}

class IndependentReader : public ::testing::TestWithParam<Format> {};

// Under the sanitizers the live sources run several times slower than the
// program does: picture and sound there are held to more frames, and a
// flash an encoder greys out may go unseen.
// The encoded formats' encoders fall behind on a machine that busy: the
// sanitizer build once gave +117 ms in divx and -46 ms in Wmv, where their
// first pictures were let go. There they are held to three times as many.
#ifdef TESSIVO_SANITIZED
constexpr double kLoadedFrames = 3;
constexpr double kEncodedLoadedFrames = 9;
constexpr bool kFlashesMayBeLost = true;
#else
constexpr double kLoadedFrames = 1;
constexpr double kEncodedLoadedFrames = 1;
constexpr bool kFlashesMayBeLost = false;
#endif

QString FfmpegFrameMd5(const QString& file) {
  return QString::fromUtf8(Decoded(file, {"-map", "0:v:0", "-c", "copy", "-f", "framemd5"}));
}

// The lines of stream 0, as they stand.
QStringList PictureLines(const QString& manifest) {
  QStringList lines;
  for (const QString& line : manifest.split('\n'))
    if (line.startsWith("0,")) lines << line.trimmed();
  return lines;
}

}  // namespace

TEST_P(IndependentReader, stores_every_picture_it_counts_with_picture_and_sound_of_one_length) {
  const Format& format = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath(format.file);
  QStringList arguments{"--video", format.video, "--format", format.name, "--seconds", "5", "--cut-every", "2.5"};
  if (format.audio) arguments << "--audio" << format.audio;
  if (QString(format.name) == "Image/Image") arguments << "--interval" << "0.2";
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(TESSIVO_CAPTURE, arguments << file);
  ASSERT_TRUE(tool.waitForFinished(120000));
  const QString said = QString::fromUtf8(tool.readAll());
  ASSERT_EQ(tool.exitCode(), 0) << said.toStdString();
  const QRegularExpressionMatch written = QRegularExpression("images écrites : (\\d+)").match(said);
  ASSERT_TRUE(written.hasMatch()) << said.toStdString();

  const QFileInfo info(file);
  const QStringList parts{file, info.path() + "/" + info.completeBaseName() + "-2." + info.suffix()};
  int stored = 0;
  for (const QString& part : parts) {
    ASSERT_TRUE(QFileInfo::exists(part)) << part.toStdString();
    const int pictures = QString(format.name) == "Wmv" ? AsfPictures(part) : ProbedPictures(part);
    ASSERT_GT(pictures, 0) << part.toStdString();
    stored += pictures;
    // ffmpeg leaves out the last pictures of the last ASF packet.
    if (QString(format.name) == "Wmv") EXPECT_GE(ProbedPictures(part), pictures - 2) << part.toStdString();
    if (format.audio) {
      // Picture and sound of one length, within a frame: AVI lays both out
      // from the start, so any difference is a shift of one against the other.
      const double picture = QString(format.name) == "Wmv" || QString(format.name) == "flux mpeg2 natif"
                                 ? ProbedEnd(part, "v")
                                 : pictures * format.frameSeconds;
      const double sound = ProbedEnd(part, "a");
      // MP3 ends on a whole frame of its own (1152 samples), padded.
      const double mp3Frame = QString(format.name) == "divx" ? 1152 / 48000.0 : 0;
      EXPECT_NEAR(picture, sound, (format.encoded ? kEncodedLoadedFrames : kLoadedFrames) * format.frameSeconds + mp3Frame + 0.001)
          << part.toStdString();
    }
    if (format.audio) {
      // The clapperboard: each white picture has its click, within a frame
      // either way of the whole second the picture holds.
      const Clapperboard board = ReadClapperboard(part, format.frameSeconds);
      if (!kFlashesMayBeLost) ASSERT_GE(board.flashes.size(), 1u) << part.toStdString();
      for (const double flash : board.flashes) {
        if (flash + 2 * format.frameSeconds > pictures * format.frameSeconds) continue;  // its click may be past the end
        // A sound that started late (a loaded machine) is silence before its
        // first click: the pictures of that while have nothing to match.
        if (!board.clicks.empty() && flash < board.clicks.front() - 0.5) continue;
        const auto nearest = std::min_element(board.clicks.begin(), board.clicks.end(), [flash](double a, double b) {
          return std::abs(a - flash) < std::abs(b - flash);
        });
        ASSERT_NE(nearest, board.clicks.end()) << part.toStdString() << ": no click";
        const double offset = *nearest - flash;
        const double frames = format.encoded ? kEncodedLoadedFrames : kLoadedFrames;
        EXPECT_GE(offset, -frames * format.frameSeconds - 0.001) << part.toStdString() << " flash at " << flash;
        EXPECT_LT(offset, (frames + 1) * format.frameSeconds + 0.001) << part.toStdString() << " flash at " << flash;
        std::fprintf(stderr, "clapperboard %s %s: flash %.3f s, click %+.3f s\n", format.name,
                     qPrintable(QFileInfo(part).fileName()), flash, offset);
      }
    }
    if (part.endsWith(".avi")) {
      // The manifest written while recording holds ffmpeg's own lines for
      // the pictures the file stores.
      QFile manifest(part + ".framemd5");
      ASSERT_TRUE(manifest.open(QIODevice::ReadOnly)) << part.toStdString();
      EXPECT_EQ(PictureLines(QString::fromUtf8(manifest.readAll())), PictureLines(FfmpegFrameMd5(part)))
          << part.toStdString();
    }
    if (format.dv)
      EXPECT_EQ(MediaInfoVideo(part, "%ScanType%|%ScanOrder%|%DisplayAspectRatio%|%FrameRate%"),
                "Interlaced|BFF|1.333|25.000")
          << part.toStdString();
  }
  EXPECT_EQ(stored, written.captured(1).toInt()) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, IndependentReader, ::testing::ValuesIn(kFormats));

TEST(IndependentReaderHeaders, raw_pictures_keep_the_source_s_aspect_and_rate) {
  QTemporaryDir dir;
  const QString file = dir.filePath("webcam.avi");
  QProcess tool;
  tool.start(TESSIVO_CAPTURE, {"--video", "Webcam simulée", "--format", "avi natif", "--seconds", "1", file});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0);
  EXPECT_EQ(MediaInfoVideo(file, "%Width%x%Height%|%DisplayAspectRatio%|%FrameRate%"), "640x480|1.333|30.000");
}

TEST(IndependentReaderHeaders, verify_names_the_frame_whose_bytes_changed) {
  QTemporaryDir dir;
  const QString file = dir.filePath("dv.avi");
  QProcess tool;
  tool.start(TESSIVO_CAPTURE, {"--video", "DV Source - Video", "--audio", "DV Source - Audio", "--format",
                               "dv type 2 natif", "--seconds", "1.5", file});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0);
  const auto verify = [](const QString& path) {
    QProcess check;
    check.start(TESSIVO_CAPTURE, {"--verify", path});
    check.waitForFinished(60000);
    return std::pair{check.exitCode(), QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError())};
  };
  const auto [intactCode, intact] = verify(file);
  EXPECT_EQ(intactCode, 0) << intact.toStdString();
  EXPECT_TRUE(intact.startsWith("Intact : « " + file + " »")) << intact.toStdString();

  // One byte inside picture 10, found by walking the file's chunks.
  QFile avi(file);
  ASSERT_TRUE(avi.open(QIODevice::ReadWrite));
  const QByteArray bytes = avi.readAll();
  qsizetype at = bytes.indexOf("movi") + 4;
  int picture = -1;
  while (at + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(at, 4);
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    if (id.startsWith("00") && ++picture == 10) break;
    at += 8 + size + (size & 1);
  }
  ASSERT_EQ(picture, 10);
  avi.seek(at + 8 + 1000);
  const char flipped = static_cast<char>(~bytes[at + 8 + 1000]);
  avi.write(&flipped, 1);
  avi.close();
  const auto [changedCode, changed] = verify(file);
  EXPECT_EQ(changedCode, 1) << changed.toStdString();
  EXPECT_TRUE(changed.contains("l'image 10 (à 0,40 s) diffère")) << changed.toStdString();

  const auto [missingCode, missing] = verify(dir.filePath("absent.avi"));
  EXPECT_EQ(missingCode, 2);
  EXPECT_TRUE(missing.contains("Vérification impossible de « " + dir.filePath("absent.avi"))) << missing.toStdString();
}
