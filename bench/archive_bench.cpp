// The lossless archive's encoder on the same 750 PAL pictures (a test
// picture, then noise as the worst case, DV-coded and decoded once to raw
// 4:2:0 as the archive gets the camcorder's): GStreamer's FFV1 encoder as the
// program sets it (version 3, 24 slices with their CRCs, every frame a key
// frame, the range coder, threads chosen by the encoder), and ffmpeg's own
// FFV1 encoder with the settings archives use. Prints for each the frames
// per second and the processor time a frame takes (all threads), and what
// share of the two cores 25 frames a second would take.
//
// The program's whole graph (the camcorder decoded for the preview and for
// the archive, scene detection, the overlay) is measured against the same
// elements by capture_bench's "ffv1 mkv (archive)" row.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/gstreamer.h"

namespace {

constexpr int kFrames = 750;

double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Launch(const QString& description) {
  const auto pipeline = gst::ElementPtr::Sink(gst_parse_launch(description.toUtf8().constData(), nullptr));
  if (!pipeline) return false;
  gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
  const gst::BusPtr bus(gst_element_get_bus(pipeline.get()));
  const gst::MessagePtr message(gst_bus_timed_pop_filtered(
      bus.get(), 300 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
  const bool ended = message && GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS;
  gst_element_set_state(pipeline.get(), GST_STATE_NULL);
  return ended;
}

struct Figures {
  double fps = -1, cpuMs = 0;
};

void Print(const char* what, const Figures& figures) {
  std::printf("%s: %.0f frames/s, %.1f ms of processor a frame, %.0f %% of the two cores at 25 frames/s\n", what,
              figures.fps, figures.cpuMs, figures.cpuMs * 25 / 1000 / 2 * 100);
}

}  // namespace

int main() {
  gst::EnsureInitialised();
  QTemporaryDir dir;
  const QString raw = dir.filePath("frames.yuv");
  for (const char* pattern : {"smpte", "snow"}) {
    if (!Launch(QStringLiteral("videotestsrc num-buffers=%1 pattern=%2 ! "
                               "video/x-raw,format=I420,width=720,height=576,framerate=25/1 ! avenc_dvvideo ! "
                               "avdec_dvvideo ! video/x-raw,format=I420 ! filesink location=%3")
                    .arg(kFrames)
                    .arg(pattern, raw))) {
      std::printf("the pictures could not be made\n");
      return 1;
    }
    Figures gstreamer, ffmpeg;
    for (int run = 0; run < 3; ++run) {
      QElapsedTimer clock;
      clock.start();
      double cpu = ProcessorSeconds(RUSAGE_SELF);
      if (!Launch(QStringLiteral("filesrc location=%1 ! rawvideoparse format=i420 width=720 height=576 framerate=25/1 ! "
                                 "avenc_ffv1 slices=24 gop-size=1 slicecrc=true threads=auto coder=range_def ! "
                                 "matroskamux ! filesink location=%2")
                      .arg(raw, dir.filePath("gst.mkv"))))
        return 1;
      const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
      if (kFrames / seconds > gstreamer.fps)
        gstreamer = {kFrames / seconds, (ProcessorSeconds(RUSAGE_SELF) - cpu) * 1000 / kFrames};

      clock.restart();
      cpu = ProcessorSeconds(RUSAGE_CHILDREN);
      QProcess encoder;
      encoder.start("ffmpeg", {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "720x576", "-r", "25",
                               "-i", raw, "-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "24", "-slicecrc", "1",
                               "-coder", "1", "-context", "0", dir.filePath("ffmpeg.mkv")});
      if (!encoder.waitForFinished(300000) || encoder.exitCode() != 0) {
        std::printf("ffmpeg could not encode: %s\n", encoder.readAllStandardError().constData());
        return 1;
      }
      const double took = static_cast<double>(clock.nsecsElapsed()) / 1e9;
      if (kFrames / took > ffmpeg.fps)
        ffmpeg = {kFrames / took, (ProcessorSeconds(RUSAGE_CHILDREN) - cpu) * 1000 / kFrames};
    }
    std::printf("%s pictures:\n", pattern);
    Print("  avenc_ffv1 as the archive sets it, into Matroska", gstreamer);
    Print("  ffmpeg's FFV1 (level 3, 24 slices, CRC, range coder), into Matroska", ffmpeg);
    std::printf("  sizes: GStreamer %.1f MB, ffmpeg %.1f MB for %d frames\n",
                QFileInfo(dir.filePath("gst.mkv")).size() / 1e6, QFileInfo(dir.filePath("ffmpeg.mkv")).size() / 1e6,
                kFrames);
  }
  return 0;
}
