// The status bar's four texts: the stills' interval, the session's state
// (with the horizontal mirror's mark in red after it), the sources or the
// capture's duration, and the free space, the lost frames or the schedule;
// and during a DV capture a fifth, the frames found damaged on the tape.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLabel;
class QStatusBar;

class TStatusLine {
 public:
  // Adds its four panels to the bar.
  explicit TStatusLine(QStatusBar& bar);

  // The interval's text, in red while the interval timer runs.
  void SetInterval(const QString& text, bool on);
  void SetState(const QString& state, const QString& mirrorMark = {});
  void SetSources(const QString& text);
  void SetInfo(const QString& text);
  // The tape's damage: `damaged` frames, red once there is one; below 0 the
  // panel goes.
  void SetTape(std::int64_t damaged);
  void SetPanelWidth(int width);
  // The texts as shown, the mirror's mark after the state; the tape's last
  // while it shows.
  QStringList texts() const;

  // What the preview does to the picture and the sound, after the state:
  // " mute", " in" (the overlay), " 16x9" or " 4x3", " v".
  static QString Marks(bool mute, bool overlay, bool wide, bool verticalMirror);

 private:
  QList<QLabel*> panels_;
  QLabel* tape_ = nullptr;
  int panelWidth_ = 0;  // each of the four's, as the layout gives it
  QString state_, mirrorMark_;
};
