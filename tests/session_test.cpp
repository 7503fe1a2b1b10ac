#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "capture/capturecontext.h"
#include "capture/capturegraphs.h"
#include "capture/captureengine.h"
#include "capture/preview.h"
#include "capture/simulated/simulateddevices.h"
#include "capture/videorenderer.h"
#include "control/capturejournal.h"
#include "control/capturesession.h"
#include "support/aviwalk.h"
#include "support/smalldisk.h"
#include "media/filters/branchguard.h"
#include "media/formats/dvcodes.h"

namespace {

// An engine previewing the simulated camcorder, and a session on it.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    devices_.Refresh(TSimulatedDeviceProvider(1).Devices(), [](TDeviceKind k) { return k == dkDV || k == dkVideo; });
    videoSources_ = VideoSourcesOf(devices_);
    audioSources_ = AudioSourcesOf(devices_);
    engine_ = std::make_unique<TCaptureEngine>();
    session_ = std::make_unique<TCaptureSession>(*engine_);
  }
  void TearDown() override {
    session_.reset();
    engine_.reset();
  }
  void Preview(const QString& name) {
    for (auto& source : videoSources_)
      if (source->Name == name) {
        ASSERT_TRUE(ActivateVideoSource(*engine_, *source));
      }
    ASSERT_TRUE(Play(*engine_));
  }
  static void Wait(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  QString File(const char* name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
  TCaptureDeviceList devices_;
  std::vector<std::unique_ptr<TVideoSource>> videoSources_;
  std::vector<std::unique_ptr<TAudioSource>> audioSources_;
  std::unique_ptr<TCaptureEngine> engine_;
  std::unique_ptr<TCaptureSession> session_;
};

}  // namespace

TEST_F(Session, failures_come_back_with_a_reason_in_french) {
  const TOutcome none = session_->Start(fcDvType2Native, File("x.avi"), {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.failure().reason, TCaptureFailure::Reason::NoVideoSource);
  EXPECT_EQ(none.failure().Text(), "Aucune source vidéo n'est active.");
  EXPECT_EQ(session_->Stop().failure().Text(), "Aucune capture n'est en cours.");

  // The MPEG encoder's program stream goes into no AVI writer: nothing is
  // left of the branch and the preview runs again.
  Preview("Encodeur MPEG-2 simulé");
  const int preview = engine_->graph().ElementCount();
  const TOutcome refused = session_->Start(fcAviNative, File("refus.avi"), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.failure().Text(), "Impossible de préparer la capture au format « avi natif ».");
  EXPECT_EQ(engine_->graph().ElementCount(), preview);
  EXPECT_TRUE(engine_->graph().Running());
  EXPECT_FALSE(session_->recording());
}

TEST_F(Session, a_change_asked_for_while_another_is_under_way_is_refused) {
  Preview("DV Source - Video");
  {
    const TCaptureEngine::Change change(*engine_);  // a graph change that pumps events
    const TOutcome refused = session_->Start(fcDvType2Native, File("x.avi"), {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().reason, TCaptureFailure::Reason::Busy);
    EXPECT_FALSE(session_->recording());
  }
  EXPECT_TRUE(session_->Start(fcDvType2Native, File("x.avi"), {}).ok());
  EXPECT_TRUE(session_->Stop().ok());
}

TEST_F(Session, start_cut_stop_writes_every_frame_into_the_parts) {
  TCaptureJournal journal(File("journal"));
  session_ = std::make_unique<TCaptureSession>(*engine_, &journal);
  Preview("DV Source - Video");
  ASSERT_TRUE(session_->Start(fcDvType2Native, File("part.avi"), {}).ok());
  EXPECT_EQ(journal.Unfinished(), QStringList{File("part.avi")});  // listed while it is written
  Wait(1000);
  ASSERT_TRUE(session_->Cut(File("part-2.avi")).ok());
  EXPECT_EQ(journal.Unfinished(), QStringList{File("part-2.avi")});
  Wait(1000);
  ASSERT_TRUE(session_->Stop().ok());
  EXPECT_TRUE(journal.Unfinished().isEmpty());
  EXPECT_TRUE(engine_->graph().Running());  // back to the preview
  EXPECT_EQ(session_->files(), (QStringList{File("part.avi"), File("part-2.avi")}));
  std::uint64_t frames = 0;
  for (const QString& file : session_->files()) {
    const AviContents avi = ReadAvi(file, false);
    EXPECT_TRUE(avi.valid) << file.toStdString();
    EXPECT_GT(avi.video.size(), 10u);
    frames += avi.video.size();
  }
  EXPECT_EQ(frames, session_->framesWritten());
}


TEST_F(Session, a_disk_that_fills_up_stops_the_recording_with_its_file_finished_and_the_preview_running) {
  for (const bool reserve : {true, false}) {
    SmallDisk disk(12);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    // Without a reserve the disk really runs out: the writer fails.
    engine_->diskReserveBytes = reserve ? 4ull * 1024 * 1024 : 0;
    if (!engine_->context.CurrentVideoSource) Preview("DV Source - Video");
    const QString file = disk.File("plein.avi");
    ASSERT_TRUE(session_->Start(fcDvType2Native, file, {}).ok());
    std::optional<TCaptureFailure> failure;
    engine_->graph().onEvent = [&](const graph::GraphEvent& event) {
      if (auto reported = session_->HandleEvent(event)) failure = reported;
    };
    QElapsedTimer clock;
    clock.start();
    while (!failure && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    engine_->graph().onEvent = nullptr;
    ASSERT_TRUE(failure) << reserve;
    EXPECT_FALSE(session_->recording());
    if (reserve) {
      EXPECT_EQ(failure->reason, TCaptureFailure::Reason::DiskFull);
      EXPECT_EQ(failure->Text(), QString("Disque plein : « %1 » est terminé et la capture s'arrête.").arg(file));
      const AviContents avi = ReadAvi(file, false);
      EXPECT_TRUE(avi.valid);
      EXPECT_TRUE(avi.hasLegacyIndex);  // finished: its index found room
      EXPECT_EQ(avi.totalFrames, avi.video.size());
      EXPECT_GT(avi.video.size(), 10u);
    } else {
      EXPECT_EQ(failure->reason, TCaptureFailure::Reason::WriteFailed);
      EXPECT_TRUE(failure->Text().startsWith(QString("Écriture impossible dans « %1 »").arg(file)))
          << failure->Text().toStdString();
    }
    // The preview goes on (a loaded machine may take a moment to restart it).
    const std::uint64_t before = engine_->renderer().framesReceived();
    QElapsedTimer restart;
    restart.start();
    while (engine_->renderer().framesReceived() <= before + 5 && restart.elapsed() < 3000) Wait(50);
    EXPECT_GT(engine_->renderer().framesReceived(), before + 5) << reserve;
  }
}

TEST_F(Session, a_source_lost_while_recording_ends_with_its_file_finished) {
  Preview("DV Source - Video");
  const QString file = File("perdu.avi");
  ASSERT_TRUE(session_->Start(fcDvType2Native, file, {}).ok());
  Wait(1000);
  // The camcorder's source fails as an unplugged device does.
  const gst::ElementPtr source = engine_->graph().FindByName(engine_->graph().currentSource);
  ASSERT_TRUE(source);
  std::optional<TCaptureFailure> failure;
  engine_->graph().onEvent = [&](const graph::GraphEvent& event) {
    if (auto reported = session_->HandleEvent(event)) failure = reported;
  };
  const gst::ErrorPtr error(g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, "device gone"));
  gst_element_post_message(source.get(), gst_message_new_error(GST_OBJECT(source.get()), error.get(), nullptr));
  QElapsedTimer clock;
  clock.start();
  while (!failure && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  engine_->graph().onEvent = nullptr;
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->reason, TCaptureFailure::Reason::DeviceLost);
  EXPECT_EQ(failure->Text(),
            QString("La source ne répond plus : « %1 » est terminé et la capture s'arrête.").arg(file));
  const AviContents avi = ReadAvi(file, false);
  EXPECT_TRUE(avi.hasLegacyIndex);
  EXPECT_GT(avi.video.size(), 10u);
}

TEST_F(Session, a_writer_that_fails_to_close_its_file_is_not_called_finished) {
  Preview("DV Source - Video");
  const QString file = File("ferme.avi");
  ASSERT_TRUE(session_->Start(fcDvType2Native, file, {}).ok());
  Wait(500);
  // The writer reports a failure at the end, as a close on a broken disk does.
  GstElement* writer = CurrentCaptureBranch(*engine_)->sink.get();
  const gst::ErrorPtr error(g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_CLOSE, "close failed"));
  gst_element_post_message(writer, gst_message_new_error(GST_OBJECT(writer), error.get(), nullptr));
  const TOutcome stopped = session_->Stop();
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.failure().reason, TCaptureFailure::Reason::NotFinished);
  EXPECT_EQ(stopped.failure().Text(), QString("Le fichier « %1 » n'a pas pu être terminé : close failed.").arg(file));
  EXPECT_TRUE(engine_->graph().Running());  // the preview goes on
}

namespace {

int FrameNumber(const QByteArray& frame) {
  const dv::TimeCode code = dv::ReadTimeCode(reinterpret_cast<const std::uint8_t*>(frame.constData()),
                                             static_cast<std::size_t>(frame.size()), 0);
  return ((code.hours * 60 + code.minutes) * 60 + code.seconds) * 25 + code.frames;
}

}  // namespace

// The first disk fills up: the recording goes on in the spill folder with
// no frame lost, and stops when that one is full too.
TEST_F(Session, a_full_disk_spills_into_the_second_folder_without_losing_a_frame) {
  SmallDisk first(20), second(14);
  if (!first.mounted() || !second.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  engine_->diskReserveBytes = 4ull * 1024 * 1024;
  Preview("DV Source - Video");
  session_->SetSpillFolder(second.path());
  ASSERT_TRUE(session_->Start(fcDvType2Native, first.File("bande.avi"), {}).ok());
  std::optional<TCaptureFailure> failure;
  int spills = 0;
  engine_->graph().onEvent = [&](const graph::GraphEvent& event) {
    if (session_->SpillDue(event)) {
      ++spills;
      const TOutcome cut = session_->Cut(session_->InSpillFolder("bande-2.avi"));
      if (!cut) failure = cut.failure();
      return;
    }
    if (auto reported = session_->HandleEvent(event)) failure = reported;
  };
  QElapsedTimer clock;
  clock.start();
  while (!failure && clock.elapsed() < 40000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  engine_->graph().onEvent = nullptr;
  ASSERT_TRUE(failure);
  // The second folder filled in its turn: that stops the recording.
  EXPECT_EQ(failure->reason, TCaptureFailure::Reason::DiskFull);
  EXPECT_EQ(failure->subject, second.File("bande-2.avi"));
  EXPECT_EQ(spills, 1);
  ASSERT_EQ(session_->files(), (QStringList{first.File("bande.avi"), second.File("bande-2.avi")}));
  const AviContents before = ReadAvi(session_->files()[0]), after = ReadAvi(session_->files()[1]);
  for (const AviContents* part : {&before, &after}) {
    EXPECT_TRUE(part->valid);
    EXPECT_TRUE(part->hasLegacyIndex);  // finished
    EXPECT_GT(part->video.size(), 50u);
  }
  EXPECT_EQ(before.video.size() + after.video.size(), session_->framesWritten());
  // The camcorder's time codes follow on across the change of folder.
  EXPECT_EQ(FrameNumber(after.video.front()), FrameNumber(before.video.back()) + 1);
  for (const AviContents* part : {&before, &after})
    for (std::size_t i = 1; i < part->video.size(); ++i)
      ASSERT_EQ(FrameNumber(part->video[i]), FrameNumber(part->video[i - 1]) + 1) << i;
}

// Where no file system can be mounted, the guard's notice is posted as the
// guard posts it: the same cut into the spill folder, and a late notice
// about the first folder, from the other guard, changes nothing.
TEST_F(Session, a_full_disk_notice_spills_once_and_a_late_one_for_the_old_folder_is_ignored) {
  QTemporaryDir spill;
  Preview("DV Source - Video");
  session_->SetSpillFolder(spill.path());
  ASSERT_TRUE(session_->Start(fcDvType2Native, File("bande.avi"), {}).ok());
  std::optional<TCaptureFailure> failure;
  int spills = 0;
  engine_->graph().onEvent = [&](const graph::GraphEvent& event) {
    if (session_->SpillDue(event)) {
      ++spills;
      if (const TOutcome cut = session_->Cut(session_->InSpillFolder("bande-2.avi")); !cut) failure = cut.failure();
      return;
    }
    if (auto reported = session_->HandleEvent(event)) failure = reported;
  };
  GstElement* guard = nullptr;
  for (const gst::ElementPtr& element : CurrentCaptureBranch(*engine_)->elements)
    if (GstElementFactory* factory = gst_element_get_factory(element.get());
        factory && QString(GST_OBJECT_NAME(factory)) == kBranchGuardElement)
      guard = element.get();
  ASSERT_NE(guard, nullptr);
  const auto notice = [guard](const QString& folder) {
    GstStructure* body = gst_structure_new(kDiskFullMessage, "detail", G_TYPE_STRING, folder.toUtf8().constData(), nullptr);
    gst_element_post_message(guard, gst_message_new_element(GST_OBJECT(guard), body));
  };
  Wait(1500);
  notice(dir_.path());
  Wait(300);
  notice(dir_.path());  // the other guard, late
  Wait(1500);
  engine_->graph().onEvent = nullptr;
  EXPECT_FALSE(failure) << failure->Text().toStdString();
  EXPECT_EQ(spills, 1);
  EXPECT_TRUE(session_->spilled());
  // The guards watch the spill folder now.
  gchar* watched = nullptr;
  g_object_get(guard, "watch-folder", &watched, nullptr);
  EXPECT_EQ(QString::fromUtf8(watched), QFileInfo(spill.path()).absoluteFilePath());
  g_free(watched);
  ASSERT_TRUE(session_->Stop().ok());
  ASSERT_EQ(session_->files(), (QStringList{File("bande.avi"), QDir(spill.path()).filePath("bande-2.avi")}));
  const AviContents before = ReadAvi(session_->files()[0]), after = ReadAvi(session_->files()[1]);
  EXPECT_TRUE(before.hasLegacyIndex);
  EXPECT_TRUE(after.hasLegacyIndex);
  EXPECT_EQ(before.video.size() + after.video.size(), session_->framesWritten());
  EXPECT_EQ(FrameNumber(after.video.front()), FrameNumber(before.video.back()) + 1);
}
