// tessivo-capture as a user runs it: arguments refused before anything is
// built, and a signal that ends the recording with its file finished.
#include <gtest/gtest.h>

#include <csignal>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QTemporaryDir>

#include "support/aviwalk.h"
#include "support/independentreaders.h"
#include "support/readers.h"
#include "support/smalldisk.h"

namespace {

struct ToolRun {
  int exitCode = -1;
  QString errors;
  QString output;
};

// The simulated camcorder's picture and sound.
const QStringList kCamcorder = {"--video", "DV Source - Video", "--audio", "DV Source - Audio"};

// Runs the tool to its end; `variable`, when given, is set to `value` for it
// (the simulated machine's damage, stalls and cables).
ToolRun Capture(const QStringList& arguments, int timeoutMs = 60000, const char* variable = nullptr,
                const QString& value = {}) {
  QProcess tool;
  if (variable) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    tool.setProcessEnvironment(environment);
  }
  tool.start(TESSIVO_CAPTURE, arguments);
  tool.waitForFinished(timeoutMs);
  return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError()),
          QString::fromUtf8(tool.readAllStandardOutput())};
}

// Starts a recording of the simulated camcorder and waits until the file
// holds that many bytes.
void StartRecording(QProcess& tool, const char* format, const QString& file, qint64 bytes) {
  tool.start(TESSIVO_CAPTURE, {"--video", "DV Source - Video", "--audio", "DV Source - Audio", "--format", format,
                               "--seconds", "60", file});
  ASSERT_TRUE(tool.waitForStarted());
  QElapsedTimer clock;
  clock.start();
  while (QFileInfo(file).size() < bytes && clock.elapsed() < 60000) tool.waitForFinished(100);
}

}  // namespace

TEST(CaptureTool, bad_arguments_are_refused_with_the_argument_named_and_nothing_written) {
  QTemporaryDir dir;
  const QString file = dir.filePath("x.avi");
  const QStringList source = {"--video", "DV Source - Video"};
  const struct {
    QStringList arguments;
    const char* message;
  } cases[] = {
      {{"--seconds", "abc", file}, "--seconds : « abc » n'est pas une durée en secondes"},
      {{"--seconds", "0", file}, "--seconds : « 0 »"},
      {{"--cut-every", "0.5", file}, "--cut-every : il faut au moins une seconde entre deux coupures"},
      {{"--interval", "-1", file}, "--interval : « -1 »"},
      {{"--format", "dv type 9", file}, "--format : format inconnu « dv type 9 »."},
      {{"--format", "défaut", file}, "--format : format inconnu « défaut »."},
      {{dir.filePath("absent/x.avi")}, "fichier : le dossier"},
      {{"--spill", dir.filePath("absent"), file}, "--spill : le dossier"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Capture(source + c.arguments);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << c.message;
  }
}

TEST(CaptureTool, a_signal_ends_the_recording_of_every_format_with_its_file_finished) {
  QTemporaryDir dir;
  const QStringList camcorder = {"--video", "DV Source - Video", "--audio", "DV Source - Audio"};
  const struct {
    const char* format;
    QStringList sources;
    const char* file;
    qint64 bytes;  // written before the signal
    Part::Kind kind;
  } cases[] = {
      {"dv type 1 natif", camcorder, "type1.avi", 2'000'000, Part::Kind::DvAvi},
      {"dv type 2 natif", camcorder, "type2.avi", 2'000'000, Part::Kind::DvAvi},
      {"dv type 2 (recomp)", camcorder, "recomp.avi", 2'000'000, Part::Kind::DvAvi},
      {"avi natif",
       {"--video", "Webcam simulée", "--audio", "Carte son simulée"},
       "natif.avi",
       4'000'000,
       Part::Kind::Avi},
      {"flux mpeg2 natif", {"--video", "Encodeur MPEG-2 simulé"}, "natif.mpg", 100'000, Part::Kind::Mpeg},
      {"Image/Image", {"--video", "DV Source - Video", "--interval", "0.2"}, "lapse.avi", 600'000, Part::Kind::DvAvi},
  };
  for (const auto& c : cases) {
    const QString file = dir.filePath(c.file);
    QProcess tool;
    tool.start(TESSIVO_CAPTURE, c.sources + QStringList{"--format", c.format, "--seconds", "60", file});
    ASSERT_TRUE(tool.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(file).size() < c.bytes && clock.elapsed() < 60000) tool.waitForFinished(100);
    ::kill(static_cast<pid_t>(tool.processId()), SIGTERM);
    ASSERT_TRUE(tool.waitForFinished(30000)) << c.format;
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit) << c.format;
    const QString said = QString::fromUtf8(tool.readAllStandardError());
    EXPECT_EQ(tool.exitCode(), 0) << c.format << said.toStdString();
    EXPECT_TRUE(said.contains("Signal 15 reçu")) << c.format << said.toStdString();
    const QString output = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpressionMatch written = QRegularExpression(R"(images écrites : (\d+))").match(output);
    ASSERT_TRUE(written.hasMatch()) << output.toStdString();
    const Part part = ReadPart(file, c.kind);
    EXPECT_TRUE(part.readable) << c.format;
    EXPECT_GE(part.frames, 3u) << c.format;
    if (c.kind != Part::Kind::Mpeg) {
      EXPECT_TRUE(ReadAvi(file, false).hasLegacyIndex) << c.format;  // finished: the index is written
      EXPECT_NEAR(static_cast<double>(part.frames), written.captured(1).toDouble(), 1.0) << c.format;
    }
    EXPECT_NEAR(part.seconds, part.longerStream(), part.tolerance()) << c.format;
  }
}

TEST(CaptureTool, a_file_cut_short_by_a_kill_is_repaired_to_its_last_whole_frame) {
  QTemporaryDir dir;
  for (const char* format : {"dv type 1 natif", "dv type 2 natif"}) {
    const QString file = dir.filePath(QString("kill-%1.avi").arg(format[8]));
    QProcess tool;
    StartRecording(tool, format, file, 6 * 25 * 144000);  // six seconds of frames
    tool.kill();
    tool.waitForFinished(10000);
    QFile manifest(file + ".framemd5");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly)) << format;
    EXPECT_GE(manifest.readAll().count("\n0, "), 100) << format << ": the manifest lost its lines with the kill";
    manifest.close();
    const ToolRun repair = Capture({"--repair", file});
    EXPECT_EQ(repair.exitCode, 0) << format << repair.errors.toStdString();
    EXPECT_TRUE(repair.output.startsWith(QString("Réparé : « %1 », ").arg(file))) << repair.output.toStdString();
    const AviContents avi = ReadAvi(file, false);
    EXPECT_TRUE(avi.valid) << format;
    EXPECT_TRUE(avi.hasLegacyIndex) << format;
    EXPECT_GE(avi.video.size(), 125u) << format;  // at least five seconds back
    EXPECT_EQ(avi.totalFrames, avi.video.size()) << format;
    // Every frame kept decodes.
    QProcess decode;
    decode.start("gst-launch-1.0", {"-q", "filesrc", "location=" + file, "!", "decodebin", "!", "fakesink"});
    ASSERT_TRUE(decode.waitForFinished(120000));
    EXPECT_EQ(decode.exitCode(), 0) << format << decode.readAllStandardError().toStdString();
    // The manifest kept its lines through the kill, and the repair made it
    // again for the frames kept: the file checks intact.
    const ToolRun verify = Capture({"--verify", file});
    EXPECT_EQ(verify.exitCode, 0) << format << verify.output.toStdString() << verify.errors.toStdString();
    EXPECT_TRUE(verify.output.startsWith(QString("Intact : « %1 »").arg(file))) << verify.output.toStdString();
    // The tape's report, written while the file grew, is finished by the
    // repair: it counts the frames kept.
    QFile report(file + ".dvrescue.xml");
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << format;
    EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(QString("<frames count=\"%1\"").arg(avi.video.size())))
        << format;
  }
  // What is not an AVI file is left alone.
  const QString text = dir.filePath("texte.avi");
  QFile note(text);
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("ceci n'est pas une vidéo");
  note.close();
  const ToolRun refused = Capture({"--repair", text});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.errors.contains("Réparation impossible de")) << refused.errors.toStdString();
  QFile check(text);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), QByteArray("ceci n'est pas une vidéo"));
}

// --spill: a full disk sends the rest of the recording to the second
// folder, each part finished, and the tool says where it went.
TEST(CaptureTool, a_full_disk_spills_into_the_folder_given) {
  SmallDisk first(20), second(60);
  if (!first.mounted() || !second.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const ToolRun run = Capture({"--video", "DV Source - Video", "--audio", "DV Source - Audio", "--seconds", "7",
                               "--spill", second.path(), first.File("bande.avi")});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  EXPECT_TRUE(run.errors.contains("Disque plein : la capture continue dans « " + second.path() + " »"))
      << run.errors.toStdString();
  EXPECT_TRUE(run.output.contains("fichiers : 2")) << run.output.toStdString();
  std::uint64_t frames = 0;
  for (const QString& part : {first.File("bande.avi"), second.File("bande-2.avi")}) {
    const int pictures = ProbedPictures(part);  // as ffprobe reads it
    EXPECT_GT(pictures, 50) << part.toStdString();
    frames += static_cast<std::uint64_t>(std::max(pictures, 0));
  }
  EXPECT_TRUE(run.output.contains(QStringLiteral("images écrites : %1\n").arg(frames))) << run.output.toStdString();
}

// A camcorder pulled out and put back: within 30 s the recording goes on in
// the next part; after them it stays stopped. Both are said.
TEST(CaptureTool, a_camcorder_put_back_within_the_wait_goes_on_in_the_next_part) {
  struct Case {
    const char* unplug;
    const char* seconds;
    int exitCode;
    int parts;
  } cases[] = {{"1500/2000", "6", 0, 2}, {"1500", "40", 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unplug);
    QTemporaryDir dir;
    const ToolRun run = Capture(kCamcorder + QStringList{"--seconds", c.seconds, dir.filePath("bande.avi")}, 90000,
                                "TESSIVO_SIMULATED_CAMCORDER_UNPLUG", c.unplug);
    const QString& errors = run.errors;
    const QString& output = run.output;
    EXPECT_EQ(run.exitCode, c.exitCode) << errors.toStdString();
    EXPECT_TRUE(errors.contains("La source ne répond plus : « " + dir.filePath("bande.avi") + " » est terminé"))
        << errors.toStdString();
    if (c.parts == 2)
      EXPECT_TRUE(errors.contains("La source « DV Source - Video » est revenue : la capture continue dans « " +
                                  dir.filePath("bande-2.avi") + " »."))
          << errors.toStdString();
    else
      EXPECT_TRUE(errors.contains("La source « DV Source - Video » n'est pas revenue : la capture reste arrêtée."))
          << errors.toStdString();
    EXPECT_TRUE(output.contains(QString("fichiers : %1").arg(c.parts))) << output.toStdString();
    std::uint64_t frames = 0;
    for (int part = 1; part <= c.parts; ++part) {
      const QString name = dir.filePath(part == 1 ? "bande.avi" : QString("bande-%1.avi").arg(part));
      // As ffprobe reads it; a loaded machine starts late, so the first
      // part may hold less than the second before the unplugging.
      const int pictures = ProbedPictures(name);
      EXPECT_GT(pictures, 5) << name.toStdString();
      frames += static_cast<std::uint64_t>(std::max(pictures, 0));
    }
    EXPECT_TRUE(output.contains(QStringLiteral("images écrites : %1\n").arg(frames))) << output.toStdString();
  }
}

// A capture from a damaged tape: the report beside the file lists the
// damaged frames by their time codes, all within the passage, and the count
// the tool gives is the one an independent pass over the file finds.
TEST(CaptureTool, a_damaged_passage_is_found_while_capturing_and_reported_beside_the_file) {
  QTemporaryDir dir;
  const QString file = dir.filePath("bande.avi");
  const ToolRun run = Capture(kCamcorder + QStringList{"--seconds", "4", file}, 60000, "TESSIVO_SIMULATED_DAMAGE", "50-74");
  const QString& output = run.output;
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const QRegularExpressionMatch damaged = QRegularExpression("images abîmées : (\\d+)").match(output);
  ASSERT_TRUE(damaged.hasMatch()) << output.toStdString();
  const int count = damaged.captured(1).toInt();
  // Each reading of the passage's 25 frames is damaged one time in two.
  EXPECT_GE(count, 4);
  EXPECT_LE(count, 21);

  QFile report(file + ".dvrescue.xml");
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&report);
  int frames = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("frame")) continue;
    const QString code = xml.attributes().value("tc").toString();
    EXPECT_TRUE(code.startsWith("00:00:02:")) << code.toStdString();
    ++frames;
  }
  EXPECT_FALSE(xml.hasError());
  EXPECT_EQ(frames, count);
  // The same count from the file alone.
  QProcess health;
  health.start(TESSIVO_DVINFO, {"--health", file});
  ASSERT_TRUE(health.waitForFinished(60000));
  const QStringList lines = QString::fromUtf8(health.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), QString("images abîmées : %1 sur %2").arg(count).arg(ProbedPictures(file)));
}

// --reread: a flaky passage (clean one reading in two) is mended whole,
// frame by frame in place; a torn one stays, and is reported as remaining.
// The file then reads as the tool says, and checks against its manifest.
TEST(CaptureTool, the_damaged_passages_are_read_again_and_mended_in_place) {
  QTemporaryDir dir;
  const QString file = dir.filePath("bande.avi");
  const ToolRun run = Capture(kCamcorder + QStringList{"--seconds", "5", "--reread", "10", file}, 120000,
                              "TESSIVO_SIMULATED_DAMAGE", "50-74,80-84!");
  const QString& output = run.output;
  ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
  const auto number = [&](const char* label) {
    const QRegularExpressionMatch match = QRegularExpression(QString("%1 : (\\d+)").arg(label)).match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  };
  const int damaged = number("images abîmées"), mended = number("images réparées"), left = number("images encore abîmées");
  ASSERT_GT(damaged, 5) << output.toStdString();
  EXPECT_EQ(left, 5) << output.toStdString();  // the torn passage, frames 80 to 84
  EXPECT_EQ(mended + left, damaged);
  // An independent pass finds exactly the torn frames, by their time codes.
  QProcess health;
  health.start(TESSIVO_DVINFO, {"--health", file});
  ASSERT_TRUE(health.waitForFinished(60000));
  const QStringList lines = QString::fromUtf8(health.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(lines[i].contains(QString("| 00:00:03:%1 |").arg(5 + i, 2, 10, QChar('0'))));
  EXPECT_EQ(lines.last(), QString("images abîmées : 5 sur %1").arg(ProbedPictures(file)));
  QFile report(file + ".dvrescue.xml");
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(report.readAll()).count("<frame "), 5);
  const ToolRun verify = Capture({"--verify", file});
  EXPECT_EQ(verify.exitCode, 0) << verify.output.toStdString();
}
