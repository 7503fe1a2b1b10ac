// DV streams made by ffmpeg with a recording date per segment, and the DV
// frames of a stream or of a DV AVI read back with their dates.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "media/formats/dvcodes.h"
#include "media/formats/dvframesource.h"
#include "media/formats/framemd5.h"

inline constexpr int kSceneFrames = 50;

// A DV stream of one segment per recording date ("2020-05-01T10:00:00Z"),
// each two seconds (50 frames) of ffmpeg's test picture with a tone, joined.
inline QString MakeScenes(const QTemporaryDir& dir, const QStringList& dates) {
  const QString joined = dir.filePath("scenes.dv");
  QFile out(joined);
  if (!out.open(QIODevice::WriteOnly)) return {};
  for (int i = 0; i < dates.size(); ++i) {
    const QString segment = dir.filePath(QStringLiteral("segment%1.dv").arg(i));
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                            i % 2 ? "testsrc2=size=720x576:rate=25" : "testsrc=size=720x576:rate=25", "-f", "lavfi", "-i",
                            QStringLiteral("sine=frequency=%1:sample_rate=48000").arg(440 + 110 * i), "-t", "4",
                            "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-c:a",
                            "pcm_s16le", "-ac", "2", "-metadata", "creation_time=" + dates[i], "-f", "dv", segment});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    // ffmpeg's DV writer leaves out the last frames it has no sound for:
    // the first frames of a longer stream are taken.
    QFile part(segment);
    if (!part.open(QIODevice::ReadOnly)) return {};
    const QByteArray frames = part.read(qint64{kSceneFrames} * static_cast<qint64>(dv::kFrameBytes625));
    if (frames.size() != qint64{kSceneFrames} * static_cast<qint64>(dv::kFrameBytes625)) return {};
    out.write(frames);
  }
  return joined;
}

struct DvFrame {
  std::string hash;
  QString date;  // "yyyy.MM.dd_HH-mm-ss", empty without one
};

// The DV frames of a raw stream or of a DV AVI, in order, with their dates.
inline std::vector<DvFrame> FramesOf(const QString& path) {
  std::vector<DvFrame> frames;
  TDvFrameSource source(path);
  std::vector<std::uint8_t> frame;
  while (source.ok() && source.Next(frame)) {
    DvFrame read{framemd5::Md5Hex(frame.data(), frame.size()), {}};
    for (int sequence = 0; sequence < dv::kScannedSequences; ++sequence) {
      const dv::DateTime date = dv::ReadRecordingDateTime(frame.data(), frame.size(), sequence);
      if (!date.present()) continue;
      read.date = QString::asprintf("%04d.%02d.%02d_%02d-%02d-%02d", date.year, date.month, date.day, date.hour,
                                    date.minute, date.second);
      break;
    }
    frames.push_back(read);
  }
  return frames;
}

inline std::vector<std::string> Hashes(const std::vector<DvFrame>& frames) {
  std::vector<std::string> hashes;
  for (const DvFrame& frame : frames) hashes.push_back(frame.hash);
  return hashes;
}

