// The health report of a DV file, written beside it as FILE.dvrescue.xml and
// laid out as dvrescue's XML report (schema version 1.2), so that archive
// tools that read those reports read ours: groups of frames of one format,
// and a frame element for each frame with damage or a discontinuity.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "media/formats/dvhealth.h"

QString HealthReportPathOf(const QString& mediaFile);
// Writes the report of the file again from its frames (after a repair);
// false when the file cannot be read or the report written.
bool RebuildHealthReport(const QString& mediaFile, const QString& creatorVersion);
// The frames of the file with damage; -1 when it cannot be read as DV.
std::int64_t CountDamagedFrames(const QString& mediaFile);

class TDvHealthReport {
 public:
  // `format`: the container, "DV" or "AVI".
  TDvHealthReport(QString mediaRef, QString format, QString creatorVersion);

  // The next frame of the file, analysed.
  void Add(const std::uint8_t* frame, std::size_t length);

  std::int64_t frames() const { return frames_; }
  // Frames with a concealed video block or an audio block in error.
  std::int64_t damagedFrames() const { return damaged_; }
  struct Noted {
    std::int64_t n = 0;  // from 0 in the file
    dv::FrameHealth health;
    dv::Continuity continuity;
  };
  // The frames with damage or a discontinuity, in order.
  const std::vector<Noted>& noted() const { return noted_; }

  QByteArray Xml(std::int64_t mediaSize) const;
  // Written whole, or not at all (the old report stays); false on failure.
  bool Write(const QString& path, std::int64_t mediaSize) const;

 private:
  struct Group {
    QString size, videoRate, chroma, aspect;
    int audioRate = 0, channels = 0;
    std::int64_t first = 0, count = 0;
    double frameSeconds = 0.04;
    bool operator==(const Group& other) const {
      return size == other.size && videoRate == other.videoRate && chroma == other.chroma && aspect == other.aspect &&
             audioRate == other.audioRate && channels == other.channels;
    }
  };
  static Group GroupOf(const std::uint8_t* frame, std::size_t length);
  double PtsOf(std::int64_t n) const;

  QString ref_, format_, version_;
  std::int64_t frames_ = 0, damaged_ = 0;
  std::vector<Group> groups_;
  std::vector<Noted> noted_;
  dv::ContinuityTracker continuity_;
};
