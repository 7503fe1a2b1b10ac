// Capturing from the main window as a user does: "Capturer", "Couper",
// "Stop Capture", with the questions asked before writing, the files listed,
// the scene files, the presentation of each state, and what happens when a
// start fails or the source goes away.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStatusBar>
#include <QtEndian>
#include <QTest>

#include "capture/capturecontext.h"
#include "capture/systemdevices.h"
#include "app/foldernaming.h"
#include "capture/capturegraphs.h"
#include "capture/mediamodule.h"
#include "control/capturejournal.h"
#include "control/sessioncontrol.h"
#include "settings/conversions.h"
#include "media/filters/vx_wavedest.h"
#include "media/formats/fpsunit.h"
#include "support/aviwalk.h"
#include "support/failingdisk.h"
#include "support/dvscenes.h"
#include "support/independentreaders.h"
#include "support/readers.h"
#include "support/simulatedwindow.h"
#include "support/smalldisk.h"
#include "capture/simulated/simulatedtape.h"
#include "ui/damageline.h"
#include "media/formats/dvreport.h"
#include "ui/dossiersframe.h"
#include "ui/optionsframe.h"
#include "ui/programmerframe.h"
#include "ui/videowindow.h"

namespace {

class CaptureWindow : public SimulatedWindow {
 protected:
  void StartIn(const QStringList& more = {}) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The first of two same keys is the one read.
    QStringList parameters = more;
    parameters << "Video Directory=" + folder() + "/" << "Video Date=0" << "scn=1";
    Start(parameters);
  }
  QString folder() const { return installation_.folder().file("videos"); }
  QString file(const QString& name) const { return folder() + "/" + name; }
  TSessionControl& control() { return *form_->sessionControl(); }
  void Run(const char* command) {
    TCustomSuperAction* action = form_->al().FindByObjectName(QString::fromLatin1(command));
    ASSERT_NE(action, nullptr);
    action->trigger();
  }
  // Records for that long, looking at the window meanwhile.
  void Record(int milliseconds) { Pump(milliseconds); }
};

struct Format {
  const char* name;
  int code;
  Part::Kind kind;
};

class CaptureFormats : public CaptureWindow, public ::testing::WithParamInterface<Format> {};

TEST_P(CaptureFormats, capture_cut_and_stop_give_two_whole_files_listed_in_order) {
  StartIn({QStringLiteral("Capture Format=%1").arg(GetParam().code)});
  ASSERT_EQ(panel().cbFormatCapture->currentText(), GetParam().name);
  const QColor previewFrame = form_->frameColour();
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture) << form_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(form_->frameColour(), QColor(Qt::red));
  // As drawn: red around the picture, just outside it.
  const QWidget& picture = *form_->videoWindow();
  const QPoint outside = picture.mapTo(form_->videoArea(), QPoint(-4, picture.height() / 2));
  EXPECT_EQ(QColor(form_->videoArea()->grab().toImage().pixel(outside)), QColor(Qt::red));
  EXPECT_TRUE(form_->statusTexts()[1].startsWith("Vid: DV  - Aud: DV =>")) << form_->statusTexts()[1].toStdString();
  EXPECT_FALSE(panel().gbVideo->isEnabled());
  EXPECT_EQ(form_->al().FindByObjectName("saCapturerBascule")->text(), "Stop Capture");
  EXPECT_TRUE(form_->al().FindByObjectName("acCouper")->isEnabled());
  EXPECT_FALSE(form_->parameters().Notifier->value);  // device changes wait for the stop
  Record(3000);
  EXPECT_TRUE(form_->statusTexts()[2].startsWith("durée 0:00 :0")) << form_->statusTexts()[2].toStdString();
  EXPECT_TRUE(form_->statusTexts()[3].contains("frames perdues / ")) << form_->statusTexts()[3].toStdString();
  Run("acCouper");
  EXPECT_EQ(control().EtatSession, esCapture);
  ASSERT_EQ(control().files().size(), 1u);  // the first part, listed once finished
  Record(3000);
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_EQ(form_->frameColour(), previewFrame);
  EXPECT_EQ(form_->al().FindByObjectName("saCapturerBascule")->text(), "Capturer");
  EXPECT_TRUE(form_->statusTexts()[1].startsWith("Prévisualisation"));
  EXPECT_TRUE(form_->parameters().Notifier->value);
  EXPECT_TRUE(engine_.graph().Running());
  EXPECT_TRUE(questions_.isEmpty());

  // Two parts named by the counter, each whole, with its scene file.
  const std::vector<TDataFichier>& records = control().files();
  ASSERT_EQ(records.size(), 2u);
  std::uint64_t written = 0;
  for (int part = 0; part < 2; ++part) {
    SCOPED_TRACE(part);
    const QString name = file(QStringLiteral("Video_%1.avi").arg(part));
    EXPECT_EQ(records[part].fileName, name);
    EXPECT_EQ(records[part].videoSource, "DV Source - Video");
    EXPECT_EQ(records[part].audioSource, "DV Source - Audio");
    EXPECT_EQ(records[part].format, GetParam().name);
    const Part read = ReadPart(name, GetParam().kind);
    EXPECT_TRUE(read.readable);
    EXPECT_NEAR(double(read.frames), 75, 20);
    // Type 1 carries its sound inside the DV frames; the others beside them.
    if (GetParam().code != fcDvType1Native) {
      EXPECT_GT(read.soundSeconds, 2.0);
    }
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("Video_%1.scn").arg(part))));
    EXPECT_GE(records[part].framesCaptured, 0);
    written += read.frames;
    EXPECT_NEAR(double(read.frames), double(records[part].framesCaptured), 6);
  }
  EXPECT_NEAR(double(written), double(records[0].framesCaptured + records[1].framesCaptured), 8);
  // The next file takes the next number.
  EXPECT_EQ(panel().LabelVideo->text(), "Video_2.avi");
}

INSTANTIATE_TEST_SUITE_P(Formats, CaptureFormats,
                         ::testing::Values(Format{"dv type 1 natif", fcDvType1Native, Part::Kind::DvAvi},
                                           Format{"dv type 2 (recomp)", fcDvType2Recompressed, Part::Kind::DvAvi}),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::to_string(info.param.code); });

// The encoded and sound-only formats from the same window: each part whole,
// in its own kind of file, the picture left out of the sound files.
struct EncodedFormat {
  const char* name;
  int code;
  const char* extension;
  Part::Kind kind;
};

class EncodedFormats : public CaptureWindow, public ::testing::WithParamInterface<EncodedFormat> {};

TEST_P(EncodedFormats, capture_cut_and_stop_give_two_whole_files) {
  const EncodedFormat& format = GetParam();
  StartIn({QStringLiteral("Capture Format=%1").arg(format.code)});
  ASSERT_EQ(panel().cbFormatCapture->currentText(), format.name);
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture) << form_->statusBar()->currentMessage().toStdString();
  Record(3000);
  Run("acCouper");
  EXPECT_EQ(control().EtatSession, esCapture);
  Record(3000);
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_TRUE(engine_.graph().Running());
  EXPECT_TRUE(questions_.isEmpty());

  const bool soundOnly = format.kind == Part::Kind::Wav || format.kind == Part::Kind::Mp3;
  const std::vector<TDataFichier>& records = control().files();
  ASSERT_EQ(records.size(), 2u);
  double total = 0;
  for (int part = 0; part < 2; ++part) {
    SCOPED_TRACE(part);
    const QString name = file(QStringLiteral("Video_%1.%2").arg(part).arg(format.extension));
    EXPECT_EQ(records[part].fileName, name);
    EXPECT_EQ(records[part].format, format.name);
    const Part read = ReadPart(name, format.kind);
    EXPECT_TRUE(read.readable) << Discover(name).toStdString();
    EXPECT_NEAR(read.seconds, 3.0, 1.0);
    EXPECT_NEAR(read.soundSeconds, read.seconds, 0.3);
    // A sound file has no scenes to list, even from the camcorder.
    EXPECT_EQ(QFile::exists(file(QStringLiteral("Video_%1.scn").arg(part))), !soundOnly);
    if (soundOnly) {
      EXPECT_EQ(read.frames, 0u);
    } else {
      EXPECT_NEAR(read.frames * read.frameSeconds, read.seconds, 0.3);
    }
    total += read.seconds;
  }
  // The cut loses nothing: the two parts last what was recorded.
  EXPECT_NEAR(total, 6.0, 1.2);
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodedFormats,
                         ::testing::Values(EncodedFormat{"Wmv", fcWmv, "wmv", Part::Kind::Asf},
                                           EncodedFormat{"divx", fcDivx, "avi", Part::Kind::Avi},
                                           EncodedFormat{"Wav", fcWav, "wav", Part::Kind::Wav},
                                           EncodedFormat{"mp3", fcMp3, "mp3", Part::Kind::Mp3},
                                           EncodedFormat{"ffv1 mkv (archive)", fcFfv1Archive, "mkv", Part::Kind::Matroska}),
                         [](const ::testing::TestParamInfo<EncodedFormat>& info) { return info.param.extension; });

// "Fichier DV..." at the end of the video list: the file chosen plays as a
// camcorder (paced, from its start again at its end), with its sound, and
// is captured; cut at each new recording, the next part starts with that
// recording's first frame and is named by its date.
TEST_F(CaptureWindow, a_dv_file_chosen_in_the_list_previews_and_is_captured_cut_at_its_scenes) {
  QTemporaryDir dir;
  const QString stream = MakeScenes(dir, {"2020-05-01T10:00:00Z", "2020-05-01T12:00:00Z"});
  ASSERT_FALSE(stream.isEmpty());
  const std::vector<std::string> input = Hashes(FramesOf(stream));
  adjust_ = [stream](FormEnvironment& environment) { environment.chooseDvFile = [stream] { return stream; }; };
  StartIn({QStringLiteral("Capture Format=%1").arg(fcDvType2Native), "Couper à chaque scène=1",
           "Nommer par date d'enregistrement=1"});
  ASSERT_EQ(Items(panel().cboxvideo).last(), "Fichier DV...");
  Pick(panel().cboxvideo, "Fichier DV...");
  EXPECT_EQ(panel().cboxvideo->currentText(), "Fichier DV - Video");
  EXPECT_EQ(panel().cboxAudio->currentText(), "Fichier DV - Audio");
  ASSERT_TRUE(engine_.graph().Running());
  // Its first recording plays: the capture starts there and runs past the
  // second one's start.
  Pump(300);
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture) << form_->statusBar()->currentMessage().toStdString();
  Record(2600);
  Run("saCapturerBascule");
  ASSERT_GE(control().files().size(), 2u);
  const QString second = control().files()[1].fileName;
  EXPECT_EQ(second, file("Video_2020.05.01_12-00-00.avi"));
  const std::vector<std::string> frames = Hashes(FramesOf(second));
  ASSERT_GE(frames.size(), 10u);
  // Exactly the second recording from its first frame on.
  EXPECT_EQ(std::vector<std::string>(frames.begin(), frames.begin() + 10),
            std::vector<std::string>(input.begin() + kSceneFrames, input.begin() + kSceneFrames + 10));
  const std::vector<std::string> first = Hashes(FramesOf(control().files()[0].fileName));
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), input[kSceneFrames - 1]);
}

// The archive's options tab: the slices chosen are those of the file.
TEST_F(CaptureWindow, an_archive_is_made_with_the_slices_chosen) {
  StartIn({QStringLiteral("Capture Format=%1").arg(fcFfv1Archive), "Tranches FFV1=9"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture) << form_->statusBar()->currentMessage().toStdString();
  Record(1500);
  Run("saCapturerBascule");
  ASSERT_EQ(control().files().size(), 1u);
  const QString name = control().files()[0].fileName;
  EXPECT_EQ(MediaInfoVideo(name, "%Format_Version%|%MaxSlicesCount%"), "Version 3.4|9");
  EXPECT_TRUE(RunReader("mediaconch", {name}).startsWith("pass! "));
}

// The MPEG-4 encoder of a running capture stays in its graph: its page of
// the options is shut meanwhile, and a compressor chosen all the same is
// bound at the stop.
TEST_F(CaptureWindow, the_compressor_cannot_be_swapped_under_a_divx_capture) {
  StartIn({QStringLiteral("Capture Format=%1").arg(fcDivx)});
  TOptionsFrame& options = *form_->optionsFrame();
  ASSERT_GE(options.cbDivx->count(), 2);
  EXPECT_TRUE(options.tsDivx->isEnabled());
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture) << form_->statusBar()->currentMessage().toStdString();
  EXPECT_FALSE(options.tsDivx->isEnabled());
  EXPECT_FALSE(options.tsWmv->isEnabled());
  GstElement* running = engine_.dm().divx.get();
  ASSERT_NE(running, nullptr);
  Record(1000);
  options.cbDivx->setCurrentIndex(options.cbDivx->currentIndex() == 0 ? 1 : 0);
  EXPECT_EQ(engine_.dm().divx.get(), running);
  EXPECT_NE(GST_OBJECT_PARENT(running), nullptr);  // still in the graph
  int dialogs = 0;
  dialog_ = [&dialogs](QDialog&) { return ++dialogs, int(QDialog::Rejected); };
  options.btProprietes->click();  // shut: nothing opens
  EXPECT_EQ(dialogs, 0);
  Record(1000);
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_TRUE(options.tsDivx->isEnabled());
  EXPECT_NE(engine_.dm().divx.get(), running);  // the choice, bound now
  ASSERT_EQ(control().files().size(), 1u);
  const Part read = ReadPart(control().files()[0].fileName, Part::Kind::Avi);
  EXPECT_TRUE(read.readable);
  EXPECT_NEAR(read.seconds, 2.0, 0.6);
}

// Muting the preview silences what is heard, never what is recorded.
TEST_F(CaptureWindow, a_muted_preview_records_its_sound_all_the_same) {
  StartIn({QStringLiteral("Capture Format=%1").arg(fcWav), "Mute On=1"});
  ASSERT_EQ(form_->al().FindByObjectName("taMute")->text(), "Remettre le son");
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(2000);
  Run("saCapturerBascule");
  QFile wav(file("Video_0.wav"));
  ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
  const QByteArray bytes = wav.readAll().mid(46);
  ASSERT_GT(bytes.size(), 48000 * 4);
  double energy = 0;
  const qsizetype samples = bytes.size() / 2;
  for (qsizetype i = 0; i < samples; ++i) {
    const double sample = qFromLittleEndian<qint16>(bytes.constData() + 2 * i) / 32768.0;
    energy += sample * sample;
  }
  EXPECT_GT(std::sqrt(energy / double(samples)), 0.01);  // the camcorder's tone, not silence
}

// A WAV file cannot pass 4 GiB: near its limit (made small here) the
// capture goes on in the next file by itself, nothing of the sound lost.
TEST_F(CaptureWindow, a_wav_file_near_its_size_limit_goes_on_in_the_next_one) {
  StartIn({QStringLiteral("Capture Format=%1").arg(fcWav)});
  constexpr std::uint64_t kFirstPartBytes = 48000 * 4 * 3 / 2;  // a second and a half
  engine_.dm().WaveDest().fileLimit = 46 + Tvx_WaveDest::kCutMargin + kFirstPartBytes;
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture) << form_->statusBar()->currentMessage().toStdString();
  Record(4500);
  EXPECT_EQ(control().files().size(), 1u);  // the first part, finished and listed
  Run("saCapturerBascule");
  ASSERT_EQ(control().files().size(), 2u);
  EXPECT_TRUE(questions_.isEmpty());
  const Part first = ReadPart(file("Video_0.wav"), Part::Kind::Wav);
  const Part second = ReadPart(file("Video_1.wav"), Part::Kind::Wav);
  EXPECT_TRUE(first.readable);
  EXPECT_TRUE(second.readable);
  EXPECT_LE(QFileInfo(file("Video_0.wav")).size(), qint64(46 + Tvx_WaveDest::kCutMargin + kFirstPartBytes));
  EXPECT_NEAR(first.soundSeconds, 1.7, 0.3);  // and what came while the cut was made
  EXPECT_NEAR(first.soundSeconds + second.soundSeconds, 4.5, 0.8);
}

TEST_F(CaptureWindow, the_questions_before_writing_and_the_all_answer) {
  StartIn({"Capture Format=1"});
  QFile existing(file("Video_0.avi"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("ancien");
  existing.close();
  // No: nothing starts.
  ask_ = [](const QString&, bool) { return TAnswer::No; };
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0], "Le fichier " + file("Video_0.avi") +
                               " existe déjà. Voulez-vous l'écraser?\r\nSi vous cliquez sur \"Tous\", alors plus "
                               "aucune confirmation ne sera demandée");
  // All: no more questions, not even for a missing folder.
  ask_ = [](const QString&, bool) { return TAnswer::All; };
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esCapture);
  EXPECT_FALSE(form_->parameters().ConfirmerVideo->value);
  // Pressed again at once: the second press stops.
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_NE(QFileInfo(file("Video_0.avi")).size(), 6);  // the old file went to the trash
  form_->dossiersFrame()->VideoDirEdit->setText(folder() + "/nouveau/dossier/");
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esCapture);
  Run("saCapturerBascule");
  EXPECT_EQ(questions_.size(), 2);
  EXPECT_TRUE(QFile::exists(folder() + "/nouveau/dossier/Video_1.avi"));
  // "Tous" lasts: the options' box is unticked and the next start asks nothing.
  EXPECT_FALSE(form_->optionsFrame()->cbConfirmerVideo->isChecked());
  form_->close();
  Restart();
  EXPECT_FALSE(form_->parameters().ConfirmerVideo->value);
  EXPECT_FALSE(form_->optionsFrame()->cbConfirmerVideo->isChecked());
}

TEST_F(CaptureWindow, a_missing_folder_is_created_only_when_the_user_says_so) {
  StartIn({"Capture Format=1", "Video Directory=" + installation_.folder().file("absent/sous") + "/"});
  ask_ = [](const QString&, bool) { return TAnswer::No; };
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0], "Le dossier " + installation_.folder().file("absent/sous") +
                               " n'existe pas.\r\nVoulez-vous le créer?");
  EXPECT_FALSE(QDir(installation_.folder().file("absent")).exists());
  ask_ = nullptr;  // yes
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esCapture);
  Run("saCapturerBascule");
  EXPECT_TRUE(QFile::exists(installation_.folder().file("absent/sous/Video_0.avi")));
}

TEST_F(CaptureWindow, a_start_that_fails_says_why_and_leaves_the_preview_running) {
  StartIn({"Capture Format=2"});
  const int previewElements = engine_.graph().ElementCount();
  // A name too long for the file system: the file sink cannot open it.
  form_->dossiersFrame()->VideoRacineEdit->setText(QString(300, 'a'));
  emit form_->dossiersFrame()->VideoRacineEdit->editingFinished();
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_TRUE(form_->statusBar()->currentMessage().startsWith("La capture ne démarre pas"))
      << form_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(engine_.graph().ElementCount(), previewElements);
  EXPECT_TRUE(engine_.graph().Running());
  EXPECT_TRUE(form_->parameters().Notifier->value);
  EXPECT_EQ(form_->al().FindByObjectName("saCapturerBascule")->text(), "Capturer");
  // A valid name next time works.
  form_->dossiersFrame()->VideoRacineEdit->setText("Video");
  emit form_->dossiersFrame()->VideoRacineEdit->editingFinished();
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esCapture);
  Record(1000);
  Run("saCapturerBascule");
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_TRUE(ReadPart(control().files()[0].fileName, Part::Kind::DvAvi).readable);
}

TEST_F(CaptureWindow, the_camcorder_unplugged_while_capturing_leaves_a_finished_file) {
  StartIn({"Capture Format=2"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  // A device change during the capture is not followed.
  const int enumerations = selection().enumerations();
  emit form_->session()->enumerator().devicesChanged();
  EXPECT_EQ(selection().enumerations(), enumerations);
  Record(2000);
  machine_->Unplug("simulated:camcorder:1");
  ASSERT_TRUE(WaitFor([&] { return control().EtatSession == esPreview; }));
  ASSERT_TRUE(WaitFor([&] { return currentVideo() == "Webcam simulée"; }));
  EXPECT_TRUE(form_->parameters().Notifier->value);
  EXPECT_FALSE(selection().deviceLostHandler());
  ASSERT_EQ(control().files().size(), 1u);
  const Part read = ReadPart(control().files()[0].fileName, Part::Kind::DvAvi);
  EXPECT_TRUE(read.readable);
  EXPECT_GE(read.frames, 20u);
  EXPECT_FALSE(Items(panel().cboxvideo).contains("DV Source - Video"));
}

// A cable pulled out and put back: within the wait the capture goes on by
// itself in the next part; after it, the capture stays stopped. Each time
// the user is told.
TEST_F(CaptureWindow, a_camcorder_back_within_the_wait_takes_the_capture_up_again) {
  StartIn({"Capture Format=2"});
  Run("saCapturerBascule");
  Record(1500);
  machine_->Unplug("simulated:camcorder:1");
  ASSERT_TRUE(WaitFor([&] { return control().EtatSession == esPreview; }));
  ASSERT_TRUE(WaitFor([&] { return currentVideo() == "Webcam simulée"; }));
  ASSERT_EQ(control().files().size(), 1u);
  machine_->Replug("simulated:camcorder:1");
  ASSERT_TRUE(WaitFor([&] { return control().EtatSession == esCapture; }, 10000));
  EXPECT_EQ(currentVideo(), "DV Source - Video");
  EXPECT_EQ(panel().cbFormatCapture->currentText(), "dv type 2 natif");
  EXPECT_EQ(form_->statusBar()->currentMessage(),
            "La source « DV Source - Video » est revenue : la capture continue dans « " + file("Video_1.avi") + " ».");
  EXPECT_EQ(form_->al().FindByObjectName("saCapturerBascule")->text(), "Stop Capture");
  Record(1500);
  Run("saCapturerBascule");
  ASSERT_EQ(control().files().size(), 2u);
  for (int part = 0; part < 2; ++part) {
    EXPECT_EQ(control().files()[part].fileName, file(QString("Video_%1.avi").arg(part)));
    EXPECT_GE(ProbedPictures(control().files()[part].fileName), 25) << part;
  }
}

TEST_F(CaptureWindow, a_camcorder_back_after_the_wait_leaves_the_capture_stopped) {
  StartIn({"Capture Format=2"});
  Run("saCapturerBascule");
  Record(1000);
  machine_->Unplug("simulated:camcorder:1");
  ASSERT_TRUE(WaitFor([&] { return control().EtatSession == esPreview; }));
  ASSERT_TRUE(WaitFor([&] { return currentVideo() == "Webcam simulée"; }));
  now_ = QDateTime::currentDateTime().addSecs(31);
  machine_->Replug("simulated:camcorder:1");
  ASSERT_TRUE(WaitFor([&] { return Items(panel().cboxvideo).contains("DV Source - Video"); }));
  ASSERT_TRUE(WaitFor([&] {
    return form_->statusBar()->currentMessage() ==
           "La source « DV Source - Video » n'est pas revenue : la capture reste arrêtée.";
  })) << form_->statusBar()->currentMessage().toStdString();
  Pump(500);
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_EQ(control().files().size(), 1u);
}

// The device change of a cable pulled may come before the graph's loss:
// let go while capturing, it must not leave the window on a dead source.
TEST_F(CaptureWindow, a_loss_whose_device_change_came_first_still_brings_the_sources_back) {
  StartIn({"Capture Format=2"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(1000);
  const auto onChange = std::exchange(machine_->onChange, nullptr);
  machine_->Unplug("simulated:camcorder:1");
  emit form_->session()->enumerator().devicesChanged();  // let go: capturing
  machine_->onChange = onChange;
  ASSERT_TRUE(WaitFor([&] { return control().EtatSession == esPreview; }));
  EXPECT_TRUE(WaitFor([&] { return currentVideo() == "Webcam simulée"; }));
  EXPECT_TRUE(WaitFor([&] { return engine_.graph().Running(); }));
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_TRUE(ReadPart(control().files()[0].fileName, Part::Kind::DvAvi).readable);
}

// Another sound source asked for during a capture (a script's
// "source_audio"): the file is finished first, as for the picture.
TEST_F(CaptureWindow, a_sound_source_chosen_while_capturing_finishes_the_file_first) {
  StartIn({"Capture Format=1"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(1500);
  EXPECT_TRUE(selection().ActiverAudio("Carte son simulée"));
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_EQ(form_->session()->CurrentAudioName(), "Carte son simulée");
  EXPECT_TRUE(WaitFor([&] { return engine_.graph().Running(); }));
  ASSERT_EQ(control().files().size(), 1u);
  const Part read = ReadPart(control().files()[0].fileName, Part::Kind::DvAvi);
  EXPECT_TRUE(read.readable);
  EXPECT_GE(read.frames, 20u);
  // The window follows the session's event.
  EXPECT_TRUE(WaitFor([&] { return form_->al().FindByObjectName("saCapturerBascule")->text() == "Capturer"; }));
}

// A cut whose next file cannot be opened: the part written is finished and
// listed, and the name that got nothing is the next one again.
TEST_F(CaptureWindow, a_failed_cut_takes_no_name_and_leaves_nothing_to_repair) {
  StartIn({"Capture Format=2"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(1500);
  ASSERT_TRUE(QDir().mkpath(file("Video_1.avi")));  // the next file's name is taken by a folder
  Run("acCouper");
  EXPECT_TRUE(WaitFor([&] { return control().EtatSession == esPreview; }));
  EXPECT_TRUE(form_->statusBar()->currentMessage().contains("Video_1.avi"))
      << form_->statusBar()->currentMessage().toStdString();
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_EQ(control().files()[0].fileName, file("Video_0.avi"));
  EXPECT_TRUE(ReadPart(file("Video_0.avi"), Part::Kind::DvAvi).readable);
  EXPECT_EQ(panel().LabelVideo->text(), "Video_1.avi");
  EXPECT_EQ(TCaptureJournal(installation_.folder().file("journal")).Unfinished(), QStringList());
  // The folder gone, the next capture writes that name.
  ASSERT_TRUE(QDir(file("Video_1.avi")).removeRecursively());
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(500);
  Run("saCapturerBascule");
  EXPECT_EQ(control().files().back().fileName, file("Video_1.avi"));
}

// A cut whose part before is not finished in time still records in the next
// part: the window goes on showing the capture, and the stop ends it.
TEST_F(CaptureWindow, a_cut_that_leaves_its_part_unfinished_goes_on_capturing) {
  StartIn({"Capture Format=2"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(1500);
  control().session().SetCutTimeout(std::chrono::milliseconds(0));
  Run("acCouper");
  ASSERT_TRUE(control().session().recording());
  EXPECT_EQ(control().EtatSession, esCapture);
  EXPECT_TRUE(control().capturing());
  EXPECT_EQ(form_->frameColour(), QColor(Qt::red));
  ASSERT_EQ(control().session().files().size(), 2);
  Record(1000);
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_FALSE(control().session().recording());
  // What could not be finished waits in the journal, for repair at the next start.
  const QStringList unfinished = TCaptureJournal(installation_.folder().file("journal")).Unfinished();
  EXPECT_TRUE(unfinished.contains(file("Video_0.avi"))) << unfinished.join(", ").toStdString();
  if (!ReadPart(file("Video_1.avi"), Part::Kind::DvAvi).readable) {
    EXPECT_TRUE(unfinished.contains(file("Video_1.avi"))) << unfinished.join(", ").toStdString();
  }
}

TEST_F(CaptureWindow, a_time_lapse_file_gets_its_rate_or_goes_when_empty) {
  StartIn({"Capture Format=8", "Framerate=12.5"});
  ASSERT_EQ(panel().cbFormatCapture->currentText(), "Image/Image");
  // Three stills grabbed: three frames, played at 12.5 a second.
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  EXPECT_EQ(form_->dossiersFrame()->LabelImage->text(), "Capture Image/Image dans Vidéo");
  for (int still = 0; still < 3; ++still) {
    control().ImageGrabbed();
    Pump(300);
  }
  EXPECT_EQ(control().CompteImages(), 3);
  Run("saCapturerBascule");
  const AviContents avi = ReadAvi(file("Video_0.avi"), false);
  EXPECT_TRUE(avi.valid);
  EXPECT_EQ(avi.video.size(), 3u);
  // The video stream header's scale and rate: 80 ms a frame.
  const AviWalkResult header = FindVideoStreamHeader(file("Video_0.avi"));
  ASSERT_TRUE(header.scaleOffset);
  QFile written(file("Video_0.avi"));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly) && written.seek(*header.scaleOffset));
  const QByteArray fields = written.read(8);
  EXPECT_EQ(qFromLittleEndian<quint32>(fields.constData()), 80000u);
  EXPECT_EQ(qFromLittleEndian<quint32>(fields.constData() + 4), 1000000u);
  EXPECT_NE(form_->dossiersFrame()->LabelImage->text(), "Capture Image/Image dans Vidéo");
  // None grabbed: no file is left.
  Run("saCapturerBascule");
  Pump(500);
  Run("saCapturerBascule");
  EXPECT_FALSE(QFile::exists(file("Video_1.avi")));
  EXPECT_EQ(control().files().size(), 2u);
}

TEST_F(CaptureWindow, frames_lost_before_a_cut_bring_the_scene_file_question) {
  StartIn({"Capture Format=2"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(500);
  // Twelve frames lost inside the device, before they leave it.
  const gst::PadObjectPtr ghost(gst_element_get_static_pad(engine_.context.VideoSourceFilter.get(), "src"));
  ASSERT_TRUE(ghost && GST_IS_GHOST_PAD(ghost.get()));
  const gst::PadObjectPtr output(gst_ghost_pad_get_target(GST_GHOST_PAD(ghost.get())));
  ASSERT_TRUE(output);
  auto toDrop = std::make_shared<std::atomic<int>>(12);
  gst::PadProbe loss(output.get(), GST_PAD_PROBE_TYPE_BUFFER, [toDrop](GstPad*, GstPadProbeInfo*) {
    return toDrop->fetch_sub(1) > 0 ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
  });
  ASSERT_TRUE(WaitFor([&] { return toDrop->load() < 0; }));
  Record(300);
  loss.Remove();
  ask_ = [](const QString&, bool) { return TAnswer::Yes; };
  Run("acCouper");
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0], QString("12 frames ont été perdues pendant la capture.\r\nLe fichier .scn créé en temps réel "
                                   "n'est probablement pas correct.\r\nIl est recommandé de le détruire et d'en "
                                   "recréer un avec Scenolog\r\n\r\nVoulez-vous détruire le fichier %1?")
                               .arg(file("Video_0.scn")));
  // Yes: that scene file goes; the next part has its own, and the capture
  // goes on.
  EXPECT_FALSE(QFile::exists(file("Video_0.scn")));
  EXPECT_TRUE(QFile::exists(file("Video_1.scn")));
  EXPECT_EQ(control().EtatSession, esCapture);
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_EQ(control().files()[0].framesDropped, 12);
  Record(500);
  Run("saCapturerBascule");
  // The second part lost nothing: no question.
  EXPECT_EQ(questions_.size(), 1);
  EXPECT_EQ(control().files()[1].framesDropped, 0);
}

// "Dossier de relais": a full disk cuts into the relay folder, the capture
// goes on, and the status bar and the session list say so.
TEST_F(CaptureWindow, a_full_disk_goes_on_in_the_relay_folder_and_says_so) {
  SmallDisk videos(20), relay(60);
  if (!videos.mounted() || !relay.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  engine_.diskReserveBytes = 4ull * 1024 * 1024;
  StartIn({"Capture Format=2", "Video Directory=" + videos.path() + "/", "Dossier de relais=" + relay.path() + "/"});
  EXPECT_EQ(form_->findChild<TDossiersFrame*>()->RelayDirEdit->text(), relay.path() + "/");
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  const QString said = "Disque plein : la capture continue dans « " + relay.path() + "/ »";
  ASSERT_TRUE(WaitFor([&] { return form_->statusBar()->currentMessage() == said; }, 20000))
      << form_->statusBar()->currentMessage().toStdString();
  EXPECT_EQ(control().EtatSession, esCapture);
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_EQ(control().files()[0].fileName, videos.File("Video_0.avi"));
  EXPECT_EQ(control().files()[0].note, said);
  EXPECT_TRUE(InfosText(control().files()[0]).contains(said));
  Record(1500);
  Run("saCapturerBascule");
  EXPECT_EQ(control().EtatSession, esPreview);
  ASSERT_EQ(control().files().size(), 2u);
  EXPECT_EQ(control().files()[1].fileName, relay.File("Video_1.avi"));
  EXPECT_TRUE(control().files()[1].note.isEmpty());
  std::uint64_t frames = 0;
  for (const TDataFichier& record : control().files()) {
    const Part read = ReadPart(record.fileName, Part::Kind::DvAvi);
    EXPECT_TRUE(read.readable) << record.fileName.toStdString();
    frames += read.frames;
  }
  EXPECT_EQ(frames, control().session().framesWritten());
}

// A webcam that stalls: each picture filled in is a lost frame, in the
// status bar while capturing and in the part's record.
TEST_F(CaptureWindow, a_stalling_webcam_counts_each_filled_picture_as_lost) {
  struct Stalling {
    Stalling() { qputenv("TESSIVO_SIMULATED_WEBCAM_STALL", "500/2000"); }
    ~Stalling() { qunsetenv("TESSIVO_SIMULATED_WEBCAM_STALL"); }
  } stalling;
  StartIn();
  ASSERT_TRUE(selection().ActiverVideo("Webcam simulée"));
  ASSERT_TRUE(selection().ActiverAudio("Carte son simulée"));
  selection().ActiverFormatCapture(fcAviNative);
  ASSERT_EQ(panel().cbFormatCapture->currentText(), "avi natif");
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  const QRegularExpression counted("^(\\d+) frames perdues / \\d+$");
  // At least one stall of 15 pictures within 3 s.
  ASSERT_TRUE(WaitFor(
      [&] {
        const QRegularExpressionMatch match = counted.match(form_->statusTexts()[3]);
        return match.hasMatch() && match.captured(1).toInt() >= 13;
      },
      6000))
      << form_->statusTexts()[3].toStdString();
  Run("saCapturerBascule");
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_GE(control().files()[0].framesDropped, 13);
  // The file kept its rate: as many pictures as the sound's length holds.
  const QString file = control().files()[0].fileName;
  EXPECT_NEAR(ProbedPictures(file) / 30.0, ProbedEnd(file, "a"), 1 / 30.0 + 0.001);
}

// A worn tape: the status bar counts its damaged frames while capturing,
// the part's "Infos" gives the count, and the report lies beside the file.
TEST_F(CaptureWindow, a_worn_tape_is_counted_in_the_status_bar_and_the_parts_infos) {
  struct Worn {
    Worn() { qputenv("TESSIVO_SIMULATED_DAMAGE", "0-1000000"); }
    ~Worn() { qunsetenv("TESSIVO_SIMULATED_DAMAGE"); }
  } worn;
  StartIn({"Capture Format=2"});
  EXPECT_EQ(form_->statusTexts().size(), 4);  // no tape panel in the preview
  Run("saCapturerBascule");
  const QRegularExpression tape("^Bande : (\\d+) images abîmées$");
  ASSERT_TRUE(WaitFor([&] {
    const QStringList texts = form_->statusTexts();
    const QRegularExpressionMatch match = tape.match(texts.value(4));
    return match.hasMatch() && match.captured(1).toInt() >= 5;
  })) << form_->statusTexts().join(" | ").toStdString();
  // The time line under the picture: a red tick at each damaged frame.
  TDamageLine& line = *form_->damageLine();
  ASSERT_TRUE(WaitFor([&] { return line.isVisible() && line.damaged().size() >= 5; }));
  for (const std::int64_t n : line.damaged()) EXPECT_LT(n, line.frames());
  const QImage drawn = line.grab().toImage();
  const int x = line.XOf(line.damaged().front());
  EXPECT_EQ(QColor(drawn.pixel(x, drawn.height() / 2)), QColor(Qt::red));
  Run("saCapturerBascule");
  EXPECT_FALSE(line.isVisible());
  EXPECT_EQ(form_->statusTexts().size(), 4);
  ASSERT_EQ(control().files().size(), 1u);
  const TDataFichier& record = control().files()[0];
  EXPECT_GE(record.damagedFrames, 5);
  EXPECT_TRUE(InfosText(record).contains(QString("Images abîmées sur la bande: %1").arg(record.damagedFrames)));
  QFile report(record.fileName + ".dvrescue.xml");
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(report.readAll()).count("<frame "), record.damagedFrames);
}

// "Relire les passages abîmés": once the capture stops, the camcorder winds
// back to the damaged passage and reads it again; the part is mended in
// place and its record says so.
TEST_F(CaptureWindow, the_damaged_passage_is_read_again_after_the_capture) {
  // A worn tape throughout: whatever the capture takes of it is damaged one
  // reading in two, however long the window takes to start.
  struct Worn {
    Worn() { qputenv("TESSIVO_SIMULATED_DAMAGE", "0-1000000"); }
    ~Worn() { qunsetenv("TESSIVO_SIMULATED_DAMAGE"); }
  } worn;
  StartIn({"Capture Format=2", "Relire les passages abîmés=1", "Essais de relecture=10"});
  Run("saCapturerBascule");
  Record(1200);
  Run("saCapturerBascule");  // stops, then reads again
  ASSERT_EQ(control().files().size(), 1u);
  const TDataFichier& record = control().files()[0];
  const QRegularExpressionMatch done =
      QRegularExpression("^Relecture de la bande : (\\d+) images réparées, (\\d+) encore abîmées.$")
          .match(form_->statusBar()->currentMessage());
  ASSERT_TRUE(done.hasMatch()) << form_->statusBar()->currentMessage().toStdString();
  EXPECT_GT(done.captured(1).toInt(), 0);
  EXPECT_EQ(record.damagedFrames, done.captured(2).toInt());
  EXPECT_LE(record.damagedFrames, 1);  // ten tries, a chance in two each
  EXPECT_TRUE(InfosText(record).contains(form_->statusBar()->currentMessage()));
  EXPECT_EQ(CountDamagedFrames(record.fileName), record.damagedFrames);
  EXPECT_TRUE(form_->al().FindByObjectName("saCapturerBascule")->isEnabled());
}

TEST_F(CaptureWindow, a_full_disk_ends_the_capture_as_a_stop_does) {
  StartIn({"Capture Format=2"});
  EXPECT_TRUE(form_->statusTexts()[3].endsWith(" mo libres sur " + TFolderNaming::DriveOf(folder())))
      << form_->statusTexts()[3].toStdString();
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  const FailingDisk disk(CurrentCaptureBranch(engine_)->sink.get(), 3'000'000);
  ASSERT_TRUE(WaitFor([&] { return control().EtatSession == esPreview; }, 15000));
  EXPECT_TRUE(form_->statusBar()->currentMessage().startsWith("Écriture impossible dans « " + file("Video_0.avi")))
      << form_->statusBar()->currentMessage().toStdString();
  // The window follows the session's event.
  EXPECT_TRUE(WaitFor([&] { return form_->frameColour() == QColor(0x20, 0x20, 0x20); }));
  EXPECT_EQ(form_->al().FindByObjectName("saCapturerBascule")->text(), "Capturer");
  EXPECT_TRUE(form_->parameters().Notifier->value);
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_EQ(panel().LabelVideo->text(), "Video_1.avi");
  EXPECT_TRUE(engine_.graph().Running());
}

TEST_F(CaptureWindow, nothing_to_capture_without_a_source) {
  StartIn();
  EXPECT_TRUE(form_->al().FindByObjectName("saCapturerBascule")->isEnabled());
  Pick(panel().cboxvideo, "aucun flux vidéo");
  EXPECT_TRUE(form_->al().FindByObjectName("saCapturerBascule")->isEnabled());  // the sound is left
  EXPECT_FALSE(panel().sbVideoSettings->isVisible());
  Pick(panel().cboxAudio, "aucun flux audio");
  EXPECT_FALSE(form_->al().FindByObjectName("saCapturerBascule")->isEnabled());
  EXPECT_FALSE(panel().sbAudioSettings->isVisible());
  Pick(panel().cboxvideo, "DV Source - Video");
  EXPECT_TRUE(form_->al().FindByObjectName("saCapturerBascule")->isEnabled());
  EXPECT_TRUE(panel().sbVideoSettings->isVisible());
}

TEST_F(CaptureWindow, the_frame_rate_field_takes_only_a_sensible_rate) {
  Start();
  QLineEdit* field = panel().leFramerate;
  field->setText("25,5");
  emit field->editingFinished();
  EXPECT_DOUBLE_EQ(form_->parameters().Framerate->value, 25.5);
  for (const char* wrong : {"0", "1001", "vingt", "-3"}) {
    SCOPED_TRACE(wrong);
    field->setText(wrong);
    emit field->editingFinished();
    EXPECT_EQ(field->text(), "18,0");
    EXPECT_DOUBLE_EQ(form_->parameters().Framerate->value, 18.0);
    EXPECT_EQ(form_->statusBar()->currentMessage(),
              "La valeur de \"images/seconde\" n'est pas correcte\r\nEntrez une valeur décimale - avec virgule comme "
              "séparateur");
  }
  field->setText("1000");
  emit field->editingFinished();
  EXPECT_DOUBLE_EQ(form_->parameters().Framerate->value, 1000.0);
}

TEST_F(CaptureWindow, closing_while_capturing_finishes_the_file_first) {
  StartIn({"Capture Format=1"});
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(1000);
  const QString name = file("Video_0.avi");
  form_->close();
  form_.reset();
  const Part read = ReadPart(name, Part::Kind::DvAvi);
  EXPECT_TRUE(read.readable);
  EXPECT_GE(read.frames, 10u);
}

TEST_F(CaptureWindow, the_keyboard_drives_it_even_from_a_text_field) {
  StartIn({"Capture Format=2"});
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  QLineEdit* field = panel().leFramerate;
  field->show();
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Space, Qt::ControlModifier);
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(500);
  QTest::keyClick(field, Qt::Key_F7);
  EXPECT_EQ(control().files().size(), 1u);
  form_->programmerFrame()->SetEnd(QDateTime::currentDateTime().addSecs(3600));
  QTest::keyClick(field, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(control().EtatSession, esCaptureProgrammee);
  QTest::keyClick(field, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(control().EtatSession, esPreview);
  EXPECT_EQ(control().files().size(), 2u);
}

TEST(CaptureDuration, counts_the_total_hours) {
  EXPECT_EQ(TSessionControl::DurationText(0), "durée 0:00 :00");
  EXPECT_EQ(TSessionControl::DurationText(3 * 60 + 7), "durée 0:03 :07");
  EXPECT_EQ(TSessionControl::DurationText(25 * 3600), "durée 25:00 :00");
}

}  // namespace

TEST_F(CaptureWindow, a_sound_only_recording_counts_no_frames_beside_a_previewed_picture) {
  // The camcorder's picture is previewed, but only its sound is recorded.
  StartIn({QStringLiteral("Capture Format=%1").arg(fcWav)});
  ASSERT_EQ(panel().cbFormatCapture->currentText(), "Wav");
  Run("saCapturerBascule");
  ASSERT_EQ(control().EtatSession, esCapture);
  Record(1200);
  EXPECT_FALSE(control().DroppedFrames());
  Run("saCapturerBascule");
  ASSERT_EQ(control().files().size(), 1u);
  EXPECT_LT(control().files()[0].framesDropped, 0);
  EXPECT_LT(control().files()[0].framesCaptured, 0);
}
// "Stop en quittant" stops a deck the window leaves, not one pulled out:
// a loose cable put back finds the tape still playing.
TEST_F(CaptureWindow, a_camcorder_pulled_out_is_sent_no_stop_and_plays_when_put_back) {
  StartIn({"Capture Format=2"});
  Record(500);
  machine_->Unplug("simulated:camcorder:1");
  ASSERT_TRUE(WaitFor([&] { return currentVideo() == "Webcam simulée"; }));
  machine_->Replug("simulated:camcorder:1");
  ASSERT_TRUE(WaitFor([&] { return Items(panel().cboxvideo).contains("DV Source - Video"); }));
  EXPECT_EQ(machine_->Tape(1)->mode(), transport::kModePlay);
  ASSERT_TRUE(selection().ActiverVideo("DV Source - Video"));
  const auto seen = engine_.renderer().framesReceived();
  EXPECT_TRUE(WaitFor([&] { return engine_.renderer().framesReceived() >= seen + 10; }));
  // Left for another source, the deck is stopped as asked.
  ASSERT_TRUE(selection().ActiverVideo("Webcam simulée"));
  EXPECT_TRUE(WaitFor([&] { return machine_->Tape(1)->mode() == transport::kModeStop; }));
}
