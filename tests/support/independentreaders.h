// What readers that are not the program's own make of a file: ffprobe's
// count of the pictures stored and the end of the sound, mediainfo's reading
// of the headers.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <vector>

inline QString RunReader(const QString& program, const QStringList& arguments) {
  QProcess reader;
  reader.start(program, arguments);
  reader.waitForFinished(120000);
  return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

// The video packets ffprobe reads from the file; -1 when it reads none.
inline int ProbedPictures(const QString& file) {
  bool ok = false;
  const int count = RunReader("ffprobe", {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                                          "stream=nb_read_packets", "-of", "csv=p=0", file})
                        .section(',', 0, 0)
                        .toInt(&ok);
  return ok ? count : -1;
}

// Where the stream of that kind ("v" or "a") ends: its last packet's time
// plus its duration, in seconds; -1 when it has none.
inline double ProbedEnd(const QString& file, const char* kind) {
  const QStringList lines = RunReader("ffprobe", {"-v", "error", "-select_streams", QString(kind) + ":0",
                                                  "-show_entries", "packet=pts_time,duration_time", "-of", "csv=p=0",
                                                  file})
                                .split('\n', Qt::SkipEmptyParts);
  double end = -1;
  for (const QString& line : lines) {
    const QStringList fields = line.split(',');
    if (fields.size() >= 2) end = std::max(end, fields[0].toDouble() + fields[1].toDouble());
  }
  return end;
}

// mediainfo's fields of the video stream, e.g. "%ScanType%|%ScanOrder%".
inline QString MediaInfoVideo(const QString& file, const QString& fields) {
  return RunReader("mediainfo", {"--Inform=Video;" + fields, file});
}

// The simulated devices' clapperboard as ffmpeg decodes the file: the times
// of the white pictures (by their place in the stream) and of the clicks in
// the sound (where they start), in seconds.
struct Clapperboard {
  std::vector<double> flashes, clicks;
};

inline QByteArray Decoded(const QString& file, const QStringList& output) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-i", file} + output + QStringList{"-"});
  ffmpeg.waitForFinished(120000);
  return ffmpeg.readAllStandardOutput();
}

inline Clapperboard ReadClapperboard(const QString& file, double frameSeconds) {
  Clapperboard board;
  constexpr int kThumb = 16 * 16;
  const QByteArray pictures =
      Decoded(file, {"-map", "0:v:0", "-vf", "scale=16:16,format=gray", "-f", "rawvideo"});
  for (qsizetype frame = 0; (frame + 1) * kThumb <= pictures.size(); ++frame) {
    int sum = 0;
    for (int i = 0; i < kThumb; ++i) sum += static_cast<unsigned char>(pictures[frame * kThumb + i]);
    // White, or nearly: an encoder at a low rate brings a flash in greyer.
    if (sum / kThumb > 160) board.flashes.push_back(frame * frameSeconds);
  }
  // The sound where its packets' times put it, as a player plays it (a
  // Windows Media file's sound may start after its picture).
  const QByteArray sound = Decoded(
      file, {"-map", "0:a:0", "-af", "aresample=async=1:first_pts=0", "-ac", "1", "-ar", "48000", "-f", "s16le"});
  const auto* samples = reinterpret_cast<const std::int16_t*>(sound.constData());
  qsizetype last = -48000;
  for (qsizetype i = 0; i < sound.size() / 2; ++i) {
    if (std::abs(samples[i]) < 12000) continue;
    if (i - last > 4800) board.clicks.push_back(i / 48000.0);
    last = i;
  }
  return board;
}
