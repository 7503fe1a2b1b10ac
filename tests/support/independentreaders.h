// What readers that are not the program's own make of a file: ffprobe's
// count of the pictures stored and the end of the sound, mediainfo's reading
// of the headers.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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
