// A private PulseAudio server for the tests that need a real one: its own
// runtime folder, a null sink "t_out" and a 1 kHz sine source "t_sine".
// The server's sine source gives one buffer to a GStreamer client and then
// nothing, so a line input that does deliver is made too: a 1 kHz tone
// played into the null sink "t_tone", whose sound the source "t_line"
// ("Ligne 1 kHz") gives as a sound card's input would.
// While it lives, this process and the programs it starts talk to it and to
// no other server; it is stopped when it goes.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

class SoundServer {
 public:
  SoundServer() {
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("pactl").isEmpty()) {
      why_ = "pulseaudio or pactl is not installed";
      return;
    }
    saved_ = {qgetenv("XDG_RUNTIME_DIR"), qgetenv("PULSE_SERVER")};
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    qputenv("PULSE_SERVER", ("unix:" + runtime_.path() + "/pulse/native").toUtf8());
    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    daemon.start("pulseaudio", {"-D", "--exit-idle-time=-1", "-n", "--load=module-native-protocol-unix",
                                "--load=module-null-sink sink_name=t_out",
                                "--load=module-sine-source source_name=t_sine frequency=1000"});
    daemon.waitForFinished(20000);
    const QByteArray said = daemon.readAll();
    started_ = daemon.exitStatus() == QProcess::NormalExit && daemon.exitCode() == 0;
    QElapsedTimer clock;
    clock.start();
    while (!(ready_ = Pactl({"info"})) && clock.elapsed() < 10000) QProcess().execute("sleep", {"0.1"});
    if (!ready_) {
      why_ = "the server did not start: " + QString::fromLocal8Bit(said);
      return;
    }
    ready_ = Pactl({"load-module", "module-null-sink", "sink_name=t_tone"}) &&
             Pactl({"load-module", "module-remap-source", "master=t_tone.monitor", "source_name=t_line",
                    "source_properties='device.description=\"Ligne 1 kHz\"'"});
    player_.start("gst-launch-1.0", {"-q", "audiotestsrc", "freq=1000", "volume=0.3", "is-live=true", "!",
                                     "pulsesink", "device=t_tone"});
    ready_ = ready_ && player_.waitForStarted();
    // The line gives the tone once the player's stream has reached the sink.
    QByteArray inputs;
    clock.restart();
    while (ready_ && !(Pactl({"list", "sink-inputs", "short"}, &inputs) && !inputs.trimmed().isEmpty()) &&
           clock.elapsed() < 10000)
      QProcess().execute("sleep", {"0.1"});
    QProcess().execute("sleep", {"0.5"});
    ready_ = ready_ && !inputs.trimmed().isEmpty();
    if (!ready_) why_ = "the line input could not be made";
  }
  ~SoundServer() {
    player_.kill();
    player_.waitForFinished(5000);
    if (started_) Pactl({"exit"});
    const auto restore = [](const char* name, const QByteArray& value) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    };
    restore("XDG_RUNTIME_DIR", saved_.first);
    restore("PULSE_SERVER", saved_.second);
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool ready() const { return ready_; }
  QString why() const { return why_; }

  // Runs pactl against the server; true when it succeeded.
  static bool Pactl(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess pactl;
    pactl.start("pactl", arguments);
    if (!pactl.waitForFinished(10000)) return false;
    if (output) *output = pactl.readAllStandardOutput();
    return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
  }

 private:
  QTemporaryDir runtime_;
  QProcess player_;
  std::pair<QByteArray, QByteArray> saved_;
  bool started_ = false;  // a daemon was left running, to be stopped
  bool ready_ = false;
  QString why_;
};
