// The DV files the program writes against the ones a peer tool writes from
// the same stream: the DV frames of a recording are piped to dvgrab, which
// writes its own AVI of the same type. Both must hold the same frames and
// sound, mediainfo must read the same stream headers in both, and a
// MediaConch policy made from dvgrab's file must pass on ours.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/independentreaders.h"

namespace {

struct DvType {
  const char* format;
  const char* dvgrabFormat;
};

std::ostream& operator<<(std::ostream& out, const DvType& type) { return out << type.format; }

// dvgrab reads a raw DV stream on its standard input. Frames that come
// before its writer is ready are mangled, and it stops reading at the
// pipe's end before its writer has emptied its buffer: the stream starts a
// second after dvgrab, the pipe stays open a while after the last frame,
// and dvgrab's buffer holds them all.
QString DvgrabFrom(const QByteArray& rawDv, const DvType& type, const QString& prefix, QString& said) {
  QProcess dvgrab;
  dvgrab.setProcessChannelMode(QProcess::MergedChannels);
  dvgrab.start("dvgrab", {"-stdin", "-noavc", "-buffers", "1000", "-f", type.dvgrabFormat, prefix});
  if (!dvgrab.waitForStarted()) return {};
  dvgrab.waitForFinished(1000);
  dvgrab.write(rawDv);
  while (dvgrab.bytesToWrite() > 0 && dvgrab.waitForBytesWritten(10000)) {
  }
  dvgrab.waitForFinished(1500);
  dvgrab.closeWriteChannel();
  dvgrab.waitForFinished(60000);
  said = QString::fromUtf8(dvgrab.readAll());
  return prefix + "001.avi";
}

// One decoded picture's checksum per line, in order.
QStringList PictureSums(const QString& file) {
  QStringList sums;
  for (const QString& line : QString::fromUtf8(Decoded(file, {"-map", "0:v:0", "-f", "framemd5"})).split('\n'))
    if (line.startsWith("0,")) sums << line.section(',', 5).trimmed();
  return sums;
}

// The policy MediaConch makes from a file, less the rules on what differs
// between any two recordings or is dvgrab's own choice.
QString PolicyFrom(const QString& reference, const QString& path) {
  QString policy = RunReader("mediaconch", {"--CreatePolicy", reference});
  // The file's dates and the recording date dvgrab writes in its header;
  // the first frame's time code, which dvgrab reads from its header; the
  // sample count, as dvgrab may leave out frames at the start. Our writer
  // keeps the sound half a second ahead of the picture, where dvgrab puts
  // each frame's sound beside it: mediainfo calls ours not interleaved.
  static const QRegularExpression ownRules(
      R"re(\s*<rule [^>]*value="(File_Modified_Date|File_Modified_Date_Local|Recorded_Date|TimeCode_FirstFrame|SamplingCount|Interleaved|Interleave_Preload)"[^>]*>[^<]*</rule>)re");
  policy.remove(ownRules);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write(policy.toUtf8());
  return path;
}

class PeerTool : public ::testing::TestWithParam<DvType> {};

}  // namespace

TEST_P(PeerTool, dvgrab_writes_from_our_dv_stream_the_file_we_wrote) {
  const DvType& type = GetParam();
  QTemporaryDir dir;
  const QString ours = dir.filePath("ours.avi");
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(TESSIVO_CAPTURE, {"--video", "DV Source - Video", "--audio", "DV Source - Audio", "--format", type.format,
                               "--seconds", "4", ours});
  ASSERT_TRUE(tool.waitForFinished(120000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();

  const QByteArray rawDv = Decoded(ours, {"-map", "0:v:0", "-c", "copy", "-f", "dv"});
  ASSERT_EQ(rawDv.size() % 144000, 0);
  const int frames = static_cast<int>(rawDv.size() / 144000);
  ASSERT_GE(frames, 90);
  QString said;
  const QString theirs = DvgrabFrom(rawDv, type, dir.filePath("dvgrab-"), said);
  ASSERT_TRUE(QFile::exists(theirs)) << said.toStdString();

  // The same frames, byte for byte, and the same sound.
  const QStringList ourPictures = PictureSums(ours), theirPictures = PictureSums(theirs);
  EXPECT_EQ(ourPictures.size(), frames);
  EXPECT_EQ(theirPictures, ourPictures) << said.toStdString();
  EXPECT_TRUE(Decoded(theirs, {"-map", "0:v:0", "-c", "copy", "-f", "dv"}) == rawDv) << "the DV frames differ";
  const QByteArray ourSound = Decoded(ours, {"-map", "0:a:0", "-f", "s16le"});
  const QByteArray theirSound = Decoded(theirs, {"-map", "0:a:0", "-f", "s16le"});
  EXPECT_EQ(ourSound.size(), frames * 1920 * 4);
  EXPECT_TRUE(theirSound == ourSound) << "the sound differs: " << ourSound.size() << " bytes against "
                                      << theirSound.size();

  // The stream headers as mediainfo reads them.
  const QString video = "%Format%|%CodecID%|%Width%x%Height%|%PixelAspectRatio%|%DisplayAspectRatio%|%FrameRate%|"
                        "%Standard%|%ScanType%|%ScanOrder%|%ChromaSubsampling%|%BitRate%";
  EXPECT_EQ(RunReader("mediainfo", {"--Inform=Video;" + video, ours}),
            RunReader("mediainfo", {"--Inform=Video;" + video, theirs}));
  const QString audio = "%Format%|%CodecID%|%SamplingRate%|%Channels%|%BitDepth%|%BitRate%";
  EXPECT_EQ(RunReader("mediainfo", {"--Inform=Audio;" + audio, ours}),
            RunReader("mediainfo", {"--Inform=Audio;" + audio, theirs}));
  const QString general = "%Format%|%Format_Commercial_IfAny%|%Format_Settings%|%VideoCount%|%AudioCount%";
  EXPECT_EQ(RunReader("mediainfo", {"--Inform=General;" + general, ours}),
            RunReader("mediainfo", {"--Inform=General;" + general, theirs}));

  const QString policy = PolicyFrom(theirs, dir.filePath("dvgrab-policy.xml"));
  ASSERT_FALSE(policy.isEmpty());
  const QString verdict = RunReader("mediaconch", {"-p", policy, ours});
  EXPECT_TRUE(verdict.startsWith("pass!")) << verdict.toStdString();
  // The policy is not empty: the same check fails on a file of another kind.
  const QString webcam = dir.filePath("webcam.avi");
  tool.start(TESSIVO_CAPTURE, {"--video", "Webcam simulée", "--format", "avi natif", "--seconds", "1", webcam});
  ASSERT_TRUE(tool.waitForFinished(60000));
  EXPECT_TRUE(RunReader("mediaconch", {"-p", policy, webcam}).startsWith("fail!"));
}

INSTANTIATE_TEST_SUITE_P(BothTypes, PeerTool,
                         ::testing::Values(DvType{"dv type 1 natif", "dv1"}, DvType{"dv type 2 natif", "dv2"}));
