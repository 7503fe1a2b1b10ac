// The engine session on its own, without a window: the formats the sources
// offer, and the events its operations publish once they have returned.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <functional>

#include "capture/captureengine.h"
#include "capture/capturesources.h"
#include "capture/simulated/simulateddevices.h"
#include "control/enginesession.h"
#include "control/reconnection.h"
#include "control/sessioncontrol.h"
#include "support/aviwalk.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// What the session published, in order.
struct Heard {
  QStringList started, ended, full;
  int formats = 0, counts = 0;
  TCaptureCounts lastCounts;
};

class EngineSession : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<TCaptureEngine>();
    session_ = std::make_unique<TEngineSession>(*engine_, &machine_);
    ASSERT_TRUE(session_->ChargerDrivers());
    QObject::connect(session_.get(), &TEngineSession::captureStarted, [this](const QString& f) { heard_.started << f; });
    QObject::connect(session_.get(), &TEngineSession::captureEnded, [this](const QString& r) { heard_.ended << r; });
    QObject::connect(session_.get(), &TEngineSession::diskFull, [this](const QString& f) { heard_.full << f; });
    QObject::connect(session_.get(), &TEngineSession::formatKnown, [this] { ++heard_.formats; });
    QObject::connect(session_.get(), &TEngineSession::counts, [this](const TCaptureCounts& counts) {
      ++heard_.counts;
      heard_.lastCounts = counts;
    });
  }
  void TearDown() override {
    session_.reset();
    engine_.reset();
  }

  TVideoSource& Video(const QString& part) {
    for (const QString& name : session_->VideoSourceNames())
      if (name.contains(part)) return *session_->VideoSource(name);
    throw std::runtime_error("no such video source");
  }
  TAudioSource& Audio(const QString& part) {
    for (const QString& name : session_->AudioSourceNames())
      if (name.contains(part)) return *session_->AudioSource(name);
    throw std::runtime_error("no such audio source");
  }

  // Captures into numbered files of the folder, in `format`, answering yes.
  void AttachCaptures(TFormatCapture format) {
    TSessionHooks hooks;
    hooks.nomVideo = [this] { return dir_.filePath(QString("Video_%1.avi").arg(counter_)); };
    hooks.nomVideoSuivant = [this] { return dir_.filePath(QString("Video_%1.avi").arg(++counter_)); };
    hooks.captureFormat = [format] { return format; };
    hooks.panelTexts = [] { return QStringList{"", "", "", ""}; };
    hooks.settings = [] { return TCaptureSettings(); };
    hooks.confirmVideo = [] { return false; };
    hooks.clearConfirmVideo = [] {};
    hooks.scn = [] { return false; };
    hooks.notifierChoice = [] { return true; };
    hooks.setNotifier = [](bool) {};
    hooks.ask = [](const QString&, bool) { return TAnswer::Yes; };
    hooks.tell = [this](const QString& text) { told_ << text; };
    hooks.toTrash = [](const QString&) { return true; };
    hooks.framerate = [] { return 18.0; };
    hooks.listed = [](const TDataFichier&) {};
    session_->AttachCaptures(nullptr, std::move(hooks));
  }
  TSessionControl& captures() { return *session_->captures(); }

  QTemporaryDir dir_;
  TSimulatedDeviceProvider machine_{1};
  std::unique_ptr<TCaptureEngine> engine_;
  std::unique_ptr<TEngineSession> session_;
  Heard heard_;
  QStringList told_;
  int counter_ = 0;
};

}  // namespace

TEST_F(EngineSession, the_formats_offered_follow_the_current_sources) {
  EXPECT_TRUE(session_->FormatsOffered().empty());
  ASSERT_TRUE(session_->ActivateAudio(Audio("Carte son")));
  const std::vector<TFormatCapture> sound = session_->FormatsOffered();
  ASSERT_FALSE(sound.empty());
  EXPECT_EQ(sound.front(), fcWav);
  for (const TFormatCapture format : sound) EXPECT_TRUE(format == fcWav || format == fcMp3) << int(format);
  // A webcam's raw pictures come first, then the recompressed DV; time-lapse
  // is offered, and the sound's formats still are.
  ASSERT_TRUE(session_->ActivateVideo(Video("Webcam")));
  std::vector<TFormatCapture> webcam = session_->FormatsOffered();
  ASSERT_GE(webcam.size(), 5u);
  EXPECT_EQ(webcam[0], fcAviNative);
  EXPECT_EQ(webcam[1], fcDvType2Recompressed);
  EXPECT_NE(std::find(webcam.begin(), webcam.end(), fcImageByImage), webcam.end());
  EXPECT_NE(std::find(webcam.begin(), webcam.end(), fcWav), webcam.end());
  // A camcorder offers its own formats first, each once, all recordable.
  TVideoSource& camcorder = Video("DV");
  ASSERT_TRUE(session_->ActivateVideo(camcorder));
  const std::vector<TFormatCapture> dv = session_->FormatsOffered();
  ASSERT_TRUE(RecordableFormat(camcorder.Device->NativeFormat1));
  EXPECT_EQ(dv.front(), *RecordableFormat(camcorder.Device->NativeFormat1));
  for (const TFormatCapture format : dv) EXPECT_EQ(std::count(dv.begin(), dv.end(), format), 1) << int(format);
}

// A subscriber never runs inside the operation: it may call the session
// again without finding it half changed.
TEST_F(EngineSession, a_capture_publishes_its_start_counts_and_end_after_each_operation) {
  ASSERT_TRUE(session_->ActivateVideo(Video("DV")));
  ASSERT_TRUE(session_->Play());
  EXPECT_TRUE(WaitFor([&] { return heard_.formats > 0; }));
  AttachCaptures(fcDvType2Native);
  ASSERT_TRUE(session_->PreparerCapture().ok());
  captures().EtatSession = esCapture;
  EXPECT_TRUE(heard_.started.isEmpty());
  ASSERT_TRUE(WaitFor([&] { return !heard_.started.isEmpty(); }));
  EXPECT_EQ(heard_.started, QStringList{dir_.filePath("Video_0.avi")});
  ASSERT_TRUE(WaitFor([&] { return heard_.counts >= 3 && heard_.lastCounts.seen > 10; }));
  EXPECT_TRUE(heard_.lastCounts.counted);
  EXPECT_EQ(heard_.lastCounts.dropped, 0);

  // Another sound source under the capture: the file is finished first, and
  // the state is the preview as soon as the call returns.
  ASSERT_TRUE(session_->ActivateAudio(Audio("Carte son")));
  EXPECT_EQ(captures().EtatSession, esPreview);
  EXPECT_TRUE(heard_.ended.isEmpty());
  ASSERT_TRUE(WaitFor([&] { return !heard_.ended.isEmpty(); }));
  EXPECT_EQ(heard_.ended, QStringList{QString()});  // stopped, nothing went wrong
  const AviContents avi = ReadAvi(dir_.filePath("Video_0.avi"), false);
  EXPECT_TRUE(avi.valid);
  EXPECT_GT(avi.video.size(), 10u);
  // No more counts once it ended.
  const int counted = heard_.counts;
  WaitFor([] { return false; }, 700);
  EXPECT_EQ(heard_.counts, counted);
}

TEST_F(EngineSession, a_full_disk_is_published_with_its_file_and_the_reason) {
  const QStorageInfo disk(dir_.path());
  // The reserve set just under what is free: the disk is "full" after a few
  // megabytes.
  engine_->diskReserveBytes = std::uint64_t(disk.bytesAvailable()) - 3ull * 1024 * 1024;
  ASSERT_TRUE(session_->ActivateVideo(Video("DV")));
  ASSERT_TRUE(session_->Play());
  AttachCaptures(fcDvType2Native);
  ASSERT_TRUE(session_->PreparerCapture().ok());
  captures().EtatSession = esCapture;
  ASSERT_TRUE(WaitFor([&] { return !heard_.ended.isEmpty(); }, 30000));
  const QString file = dir_.filePath("Video_0.avi");
  EXPECT_EQ(heard_.full, QStringList{file});
  EXPECT_EQ(heard_.ended,
            QStringList{QString("Disque plein : « %1 » est terminé et la capture s'arrête.").arg(file)});
  EXPECT_EQ(captures().EtatSession, esPreview);
  EXPECT_TRUE(ReadAvi(file, false).hasLegacyIndex);  // finished
}

TEST(Reconnection, takes_the_capture_up_once_its_sources_are_back_within_the_wait) {
  const QDateTime lost = QDateTime::currentDateTime();
  TReconnection reconnection;
  EXPECT_FALSE(reconnection.Back({"DV"}, {"DV son"}, lost));
  reconnection.Lost({"DV", "DV son", fcDvType2Native, lost});
  // Not both back yet.
  EXPECT_FALSE(reconnection.Back({"Webcam"}, {"DV son"}, lost.addSecs(5)));
  EXPECT_FALSE(reconnection.Back({"DV"}, {"Carte son"}, lost.addSecs(5)));
  EXPECT_FALSE(reconnection.Expired(lost.addSecs(30)));
  const auto back = reconnection.Back({"Webcam", "DV"}, {"DV son"}, lost.addSecs(30));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->format, fcDvType2Native);
  EXPECT_FALSE(reconnection.waiting());  // once
  EXPECT_FALSE(reconnection.Back({"DV"}, {"DV son"}, lost.addSecs(31)));

  // Too late, or a clock set back: nothing is taken up, and the end of the
  // wait is said once.
  reconnection.Lost({"DV", "", fcDvType2Native, lost});
  EXPECT_FALSE(reconnection.Back({"DV"}, {}, lost.addSecs(31)));
  EXPECT_FALSE(reconnection.Back({"DV"}, {}, lost.addSecs(-1)));
  const auto expired = reconnection.Expired(lost.addSecs(31));
  ASSERT_TRUE(expired);
  EXPECT_EQ(expired->video, "DV");
  EXPECT_FALSE(reconnection.Expired(lost.addSecs(32)));
}
