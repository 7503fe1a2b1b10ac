// The program against a real sound server (a private PulseAudio daemon with
// a null sink and a 1 kHz sine source): its devices listed, a recording from
// it, the preview's sound played into it, and the main window started,
// switched and recorded from while the server announces its devices.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <cmath>

#include "capture/captureengine.h"
#include "capture/devicesettings.h"
#include "capture/preview.h"
#include "capture/systemdevices.h"
#include "support/readers.h"
#include "support/rungraph.h"
#include "support/simulatedwindow.h"
#include "support/soundserver.h"
#include "support/tempfolder.h"

namespace {

// One server for the whole program: it must be there before any engine
// chooses its sound output.
SoundServer* server = nullptr;

class SoundServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { server = new SoundServer; }
  void TearDown() override {
    delete server;
    server = nullptr;
  }
};
const auto* const registered = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment);

// Without the server installed the tests are skipped; installed, it must start.
#define REQUIRE_SERVER()                                                                    \
  if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) GTEST_SKIP() << "no pulseaudio"; \
  ASSERT_TRUE(server && server->ready()) << (server ? server->why() : QString("no server")).toStdString()

// What the null sink plays, as its monitor records it: the loudness (RMS,
// 0 to 1) of the last stretch of that length.
class SinkListener {
 public:
  SinkListener() {
    pipeline_ = gst::ElementPtr::Sink(gst_parse_launch(
        "pulsesrc device=t_out.monitor ! audio/x-raw,format=S16LE,rate=48000,channels=1 ! fakesink name=out sync=false",
        nullptr));
    const gst::ElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline_.get()), "out"));
    const graph::PadPtr input(gst_element_get_static_pad(sink.get(), "sink"));
    probe_ = gst::PadProbe(input.get(), GST_PAD_PROBE_TYPE_BUFFER, [state = state_](GstPad*, GstPadProbeInfo* info) {
      GstMapInfo map;
      GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
      if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
      const auto* samples = reinterpret_cast<const std::int16_t*>(map.data);
      double squares = 0;
      for (std::size_t i = 0; i < map.size / 2; ++i) squares += double(samples[i]) * samples[i];
      gst_buffer_unmap(buffer, &map);
      const std::lock_guard lock(state->mutex);
      state->squares += squares;
      state->samples += map.size / 2;
      return GST_PAD_PROBE_OK;
    });
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
  }
  ~SinkListener() { gst_element_set_state(pipeline_.get(), GST_STATE_NULL); }

  // The monitor's first samples come some time after the listener starts:
  // seconds, on a loaded machine under the sanitizers.
  bool Hearing(int timeoutMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMilliseconds) {
      Pump(50);
      const std::lock_guard lock(state_->mutex);
      if (state_->samples > 0) return true;
    }
    return false;
  }

  double Loudness(int milliseconds) {
    {
      const std::lock_guard lock(state_->mutex);
      state_->squares = 0;
      state_->samples = 0;
    }
    Pump(milliseconds);
    const std::lock_guard lock(state_->mutex);
    return state_->samples ? std::sqrt(state_->squares / state_->samples) / 32768.0 : -1;
  }

 private:
  struct State {
    std::mutex mutex;
    double squares = 0;
    std::size_t samples = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  gst::ElementPtr pipeline_;
  gst::PadProbe probe_;
};

// The tone of a sound file, from the zero crossings of its first channel
// as ffmpeg decodes it, from its first sound on (the server's input starts
// with a moment of silence); the seconds it holds.
std::pair<double, double> ToneOfFile(const QString& file) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-i", file, "-ac", "1", "-ar", "48000", "-f", "s16le", "-"});
  ffmpeg.waitForFinished(60000);
  const QByteArray pcm = ffmpeg.readAllStandardOutput();
  const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.constData());
  const qsizetype count = pcm.size() / 2;
  qsizetype first = 0;
  while (first < count && std::abs(samples[first]) < 64) ++first;
  long crossings = 0;
  for (qsizetype i = first + 1; i < count; ++i)
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  const double sounding = (count - first) / 48000.0;
  return {sounding > 0 ? crossings / 2.0 / sounding : 0, count / 48000.0};
}

}  // namespace

TEST(SoundServer, its_sources_are_listed_and_its_ports_answered) {
  REQUIRE_SERVER();
  TDeviceEnumerator enumerator;
  const std::optional<std::vector<TDeviceMoniker>> devices = enumerator.Devices();
  ASSERT_TRUE(devices);
  const TDeviceMoniker* sine = nullptr;
  QStringList names;
  for (const TDeviceMoniker& device : *devices) {
    names << device.friendlyName;
    if (device.identity == "t_sine") sine = &device;
  }
  ASSERT_NE(sine, nullptr) << names.join(", ").toStdString();
  EXPECT_EQ(sine->friendlyName, "Sine source at 1000 Hz");
  EXPECT_EQ(ClassifyDevice(sine->caps.get()), dkAudio);
  // The sine source has no ports: the server says so, quickly, and the
  // source offers no port list rather than an empty one.
  ASSERT_TRUE(sine->settings);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(sine->settings->SoundPorts(), nullptr);
  EXPECT_LT(clock.elapsed(), 2000);
  // A sink's monitor is no input: it is left out.
  EXPECT_FALSE(names.contains("Monitor of Null Output")) << names.join(", ").toStdString();
  EXPECT_TRUE(names.contains("Ligne 1 kHz")) << names.join(", ").toStdString();
}

TEST(SoundServer, a_wav_capture_of_the_line_input_holds_its_1_kHz_tone) {
  REQUIRE_SERVER();
  TempFolder folder;
  const QString file = folder.file("sine.wav");
  QProcess tool;
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(TESSIVO_CAPTURE, {"--audio", "Ligne 1 kHz", "--format", "Wav", "--seconds", "3", file});
  ASSERT_TRUE(tool.waitForFinished(60000));
  const QString said = QString::fromUtf8(tool.readAll());
  ASSERT_EQ(tool.exitCode(), 0) << said.toStdString();
  // Sound alone loses no frame: there are none.
  EXPECT_TRUE(said.contains("images perdues : 0")) << said.toStdString();
  const auto [hertz, seconds] = ToneOfFile(file);
  // The server of a virtual machine gives less sound than the clock.
  EXPECT_GT(seconds, 1.0);
  EXPECT_LT(seconds, 3.5);
  EXPECT_NEAR(hertz, 1000, 20) << seconds << " s";
}

TEST(SoundServer, the_preview_plays_into_the_sink_at_its_volume_and_is_silent_when_muted) {
  REQUIRE_SERVER();
  TCaptureEngine engine;
  ASSERT_TRUE(engine.previewHasSound) << "the preview did not take the server's output";
  TSimulatedDeviceProvider machine(0);
  TCaptureDeviceList audio;
  ASSERT_TRUE(audio.Refresh(machine.Devices(), [](TDeviceKind k) { return k == dkAudio; }));
  auto sources = AudioSourcesOf(audio);
  ASSERT_FALSE(sources.empty());
  ASSERT_TRUE(ActivateAudioSource(engine, *sources.front()));
  std::string error;
  ASSERT_TRUE(Play(engine, &error)) << error;
  SinkListener listener;
  SetMonitorVolume(engine, 10000);
  ASSERT_TRUE(listener.Hearing(15000)) << "the sink's monitor gave no sound";
  const double full = listener.Loudness(1500);
  // Muted: the volume element marks its silence as a gap, which the sink
  // must take without crashing. Each change waits for the sound already in
  // the server's buffers to go through.
  SetMonitorVolume(engine, 0);
  Pump(1000);
  const double muted = listener.Loudness(1000);
  SetMonitorVolume(engine, 5000);
  Pump(1000);
  const double half = listener.Loudness(1000);
  EXPECT_GT(full, 0.05);
  EXPECT_LT(muted, 0.001);
  EXPECT_GT(half, muted);
  EXPECT_LT(half, full);
  DeactivateAudioSource(engine, *sources.front(), true);
}

// The main window with the server's sound output, under the sanitizers in CI.
class WindowWithSound : public SimulatedWindow {
 protected:
  void SetUp() override { REQUIRE_SERVER(); }
  void Run(const char* command) {
    TCustomSuperAction* action = form_->al().FindByObjectName(QString::fromLatin1(command));
    ASSERT_NE(action, nullptr);
    action->trigger();
  }
};

TEST_F(WindowWithSound, starts_closes_switches_and_captures_without_a_crash) {
  ASSERT_TRUE(engine_.previewHasSound);
  const QString folder = installation_.folder().file("videos");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QStringList parameters{"Video Directory=" + folder + "/", "Video Date=0", "Volume=8000"};
  // Starts while the server announces new devices, each closed again.
  for (int start = 0; start < 20; ++start) {
    QProcess announce;
    announce.start("pactl", {"load-module", "module-sine-source",
                             QStringLiteral("source_name=t_extra%1 frequency=%2").arg(start).arg(500 + start)});
    Start(parameters);
    ASSERT_TRUE(WaitFor([this] { return engine_.renderer().framesReceived() > 0; })) << "start " << start;
    announce.waitForFinished(10000);
    form_->close();
    form_.reset();
  }
  // Sources switched as the user picks them, muting now and then.
  Start(parameters);
  const QStringList sounds{"Ligne 1 kHz", "Sine source at 1000 Hz", "Carte son simulée"};
  for (int pick = 0; pick < 50; ++pick) {
    Pick(panel().cboxAudio, sounds[pick % 3]);
    if (pick % 5 == 0) Run("taMute");
    Pump(40);
  }
  ASSERT_TRUE(WaitFor([this] { return !engine_.changing(); }));
  // Recordings started and stopped with the sound playing.
  Pick(panel().cbFormatCapture, "dv type 2 natif");
  for (int capture = 0; capture < 50; ++capture) {
    Run("saCapturerBascule");
    Pump(60);
    Run("saCapturerBascule");
    ASSERT_TRUE(WaitFor([this] { return form_->sessionControl()->EtatSession == esPreview; })) << capture;
  }
  EXPECT_EQ(form_->sessionControl()->files().size(), 50u);
  EXPECT_TRUE(WaitFor([this] { return engine_.renderer().framesReceived() > 0; }));
}
