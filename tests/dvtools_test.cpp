#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>

#include "support/tempfolder.h"

namespace {

struct ToolRun {
  int status = -1;
  QStringList lines;
  QString errors;
};

ToolRun Execute(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  process.start(program, arguments);
  if (!input.isNull()) {
    process.write(input);
    process.closeWriteChannel();
  }
  ToolRun run;
  if (!process.waitForFinished(120000)) return run;
  run.status = process.exitCode();
  run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace

TEST(DvTools, generated_frames_read_back_with_their_dates_and_scenes) {
  TempFolder folder;
  const QString dvFile = folder.file("cassette.dv");
  const ToolRun generated = Execute(TESSIVO_DVGEN, {"--frames", "80", "--start", "2031-12-31 23:59:58", "--jump",
                                                    "50:-3600", "--audio", "32000:12", "--wide", dvFile});
  ASSERT_EQ(generated.status, 0) << generated.errors.toStdString();
  EXPECT_EQ(QFileInfo(dvFile).size(), 80 * 144000);

  const ToolRun info = Execute(TESSIVO_DVINFO, {dvFile, "--scn", folder.file("cassette.scn")});
  ASSERT_EQ(info.status, 0) << info.errors.toStdString();
  ASSERT_EQ(info.lines.size(), 80 + 2);
  EXPECT_EQ(info.lines[0], "image 0 | 31/12/2031 23:59:58 | 00:00:00:00 | 16:9 | 625/50 | 32000 Hz 12 bits");
  // The date crosses midnight and the year at frame 50 (two seconds later).
  EXPECT_EQ(info.lines[49], "image 49 | 31/12/2031 23:59:59 | 00:00:01:24 | 16:9 | 625/50 | 32000 Hz 12 bits");
  // An hour back at frame 50: a new scene, reported once the frame is read.
  EXPECT_EQ(info.lines[50], "image 50 | 31/12/2031 23:00:00 | 00:00:02:00 | 16:9 | 625/50 | 32000 Hz 12 bits");
  EXPECT_EQ(info.lines[51], "scène 1 : images 1 à 50");
  EXPECT_EQ(info.lines.last(), "scène 2 : images 50 à 80");
  const qsizetype countOffset = 24 + 1 + folder.file("cassette.scn").toUtf8().size() + 8;
  EXPECT_EQ(folder.read("cassette.scn").mid(countOffset, 2), QByteArray("\x02\x00", 2));

  // Real frames: they still decode.
  const ToolRun decoded = Execute(
      "gst-launch-1.0", {"-q", "filesrc", "location=" + dvFile, "!", "dvdemux", "!", "avdec_dvvideo", "!", "fakesink"});
  EXPECT_EQ(decoded.status, 0) << decoded.errors.toStdString();
}

TEST(DvTools, tapes_without_dates_or_packs_and_ntsc) {
  TempFolder folder;
  ASSERT_EQ(Execute(TESSIVO_DVGEN, {"--frames", "3", "--ntsc", "--no-date", folder.file("ntsc.dv")}).status, 0);
  const ToolRun ntsc = Execute(TESSIVO_DVINFO, {folder.file("ntsc.dv")});
  ASSERT_EQ(ntsc.status, 0);
  EXPECT_EQ(ntsc.lines[2], "image 2 | - | 00:00:00:02 | 4:3 | 525/60 | -");
  EXPECT_EQ(ntsc.lines.last(), "scène 1 : images 1 à 3");

  ASSERT_EQ(Execute(TESSIVO_DVGEN, {"--frames", "2", "--ff-packs", folder.file("ff.dv")}).status, 0);
  const ToolRun blank = Execute(TESSIVO_DVINFO, {"-"}, folder.read("ff.dv"));
  ASSERT_EQ(blank.status, 0);
  EXPECT_EQ(blank.lines[0], "image 0 | - | - | 4:3 | 625/50 | -");
}

TEST(DvTools, bad_input_is_reported_with_a_non_zero_status) {
  TempFolder folder;
  folder.write("vide.dv", "");
  folder.write("texte.dv", QByteArray(5000, 'x'));
  const ToolRun empty = Execute(TESSIVO_DVINFO, {folder.file("vide.dv")});
  EXPECT_NE(empty.status, 0);
  EXPECT_TRUE(empty.errors.contains("est vide"));
  const ToolRun text = Execute(TESSIVO_DVINFO, {folder.file("texte.dv")});
  EXPECT_NE(text.status, 0);
  EXPECT_TRUE(text.errors.contains("n'est pas un flux DV"));
  EXPECT_NE(Execute(TESSIVO_DVINFO, {folder.file("absent.dv")}).status, 0);

  ASSERT_EQ(Execute(TESSIVO_DVGEN, {"--frames", "3", "--truncate", "1000", folder.file("coupe.dv")}).status, 0);
  EXPECT_EQ(QFileInfo(folder.file("coupe.dv")).size(), 2 * 144000 + 1000);
  const ToolRun cut = Execute(TESSIVO_DVINFO, {folder.file("coupe.dv")});
  EXPECT_NE(cut.status, 0);
  EXPECT_TRUE(cut.errors.contains("image 2 incomplète"));
  EXPECT_EQ(cut.lines.size(), 3 + 1);  // every frame, then the scene

  EXPECT_NE(Execute(TESSIVO_DVGEN, {"--frames", "0", folder.file("x.dv")}).status, 0);
  EXPECT_NE(Execute(TESSIVO_DVGEN, {"--audio", "22050", folder.file("x.dv")}).status, 0);
}

namespace {

// Sets the STA of `count` video blocks of the frame to 7 (an error code in
// the block), the way a camcorder marks a bad read.
void ConcealBlocks(QByteArray& stream, int frame, int count) {
  char* data = stream.data() + qsizetype(frame) * 144000;
  for (int at = 0; at < 144000 && count > 0; at += 80)
    if ((static_cast<unsigned char>(data[at]) >> 5) == 4) {
      data[at + 3] = static_cast<char>(0x70 | (data[at + 3] & 0x0F));
      --count;
    }
}

// The first audio block of the frame filled with the 16-bit error code.
void SoundError(QByteArray& stream, int frame) {
  char* data = stream.data() + qsizetype(frame) * 144000;
  for (int at = 0; at < 144000; at += 80)
    if ((static_cast<unsigned char>(data[at]) >> 5) == 3) {
      for (int i = 8; i < 80; ++i) data[at + i] = static_cast<char>(i % 2 ? 0x00 : 0x80);
      return;
    }
}

}  // namespace

// A stream made by ffmpeg and damaged here: STA 7 in 40 blocks of three
// frames, the error code in the sound of one, two frames cut out. --health
// names exactly those, as a raw stream, through a pipe and as an AVI, and
// its report holds them.
TEST(DvTools, health_names_the_damaged_frames_and_the_time_code_jump) {
  TempFolder folder;
  const QString made = folder.file("made.dv");
  const ToolRun ffmpeg = Execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-f",
                                            "lavfi", "-i", "sine=sample_rate=48000", "-t", "0.4", "-c:v",
                                            "dvvideo", "-c:a", "pcm_s16le", "-ac", "2", "-timecode", "00:00:10:00",
                                            "-f", "dv", made});
  ASSERT_EQ(ffmpeg.status, 0) << ffmpeg.errors.toStdString();
  QByteArray stream = folder.read("made.dv");
  ASSERT_EQ(stream.size(), 10 * 144000);
  for (int frame : {2, 3, 4}) ConcealBlocks(stream, frame, 40);
  SoundError(stream, 6);
  stream.remove(7 * 144000, 2 * 144000);  // frames 7 and 8
  const QString damaged = folder.file("damaged.dv");
  folder.write("damaged.dv", stream);

  const QStringList expected = {
      "image 2 | 00:00:10:02 | vidéo : 40 blocs masqués | son : 0 blocs en erreur",
      "image 3 | 00:00:10:03 | vidéo : 40 blocs masqués | son : 0 blocs en erreur",
      "image 4 | 00:00:10:04 | vidéo : 40 blocs masqués | son : 0 blocs en erreur",
      "image 6 | 00:00:10:06 | vidéo : 0 blocs masqués | son : 1 blocs en erreur",
      "image 7 | 00:00:10:09 | code temporel discontinu",
      "images abîmées : 4 sur 8",
  };
  const QString report = folder.file("damaged.xml");
  const ToolRun raw = Execute(TESSIVO_DVINFO, {"--health", damaged, "--report", report});
  ASSERT_EQ(raw.status, 0) << raw.errors.toStdString();
  EXPECT_EQ(raw.lines, expected);
  const ToolRun piped = Execute(TESSIVO_DVINFO, {"--health", "-"}, stream);
  EXPECT_EQ(piped.lines, expected);
  const QString avi = folder.file("damaged.avi");
  const ToolRun wrapped = Execute("ffmpeg", {"-v", "error", "-f", "dv", "-i", damaged, "-c", "copy", "-f", "avi", avi});
  ASSERT_EQ(wrapped.status, 0) << wrapped.errors.toStdString();
  EXPECT_EQ(Execute(TESSIVO_DVINFO, {"--health", avi}).lines, expected);

  // The report: one frame element each, the damage counted as the schema
  // lays it out.
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QStringList frames;
  QString staOfTwo, audOfSix, jumpOfSeven;
  QString current;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (xml.name() == QLatin1String("frame")) {
      current = a.value("n").toString();
      frames << current;
      if (current == "7") jumpOfSeven = a.value("tc_nc").toString();
    } else if (xml.name() == QLatin1String("sta") && current == "2" && a.hasAttribute("n_even")) {
      staOfTwo = a.value("t").toString() + "/" + a.value("n").toString();
    } else if (xml.name() == QLatin1String("aud") && current == "6" && a.hasAttribute("n_even")) {
      audOfSix = a.value("t").toString() + "/" + a.value("n").toString();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(frames, (QStringList{"2", "3", "4", "6", "7"}));
  EXPECT_EQ(staOfTwo, "7/40");
  EXPECT_EQ(audOfSix, "1/1");
  EXPECT_EQ(jumpOfSeven, "1");
}
