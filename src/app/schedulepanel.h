// The schedule's controller: the panel's start and end fields, the clock
// and its two alarms. The window decides what a start or an end does to
// the session; the panel arms, moves and cancels them.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>

#include "control/schedule.h"

class TDesktop;
class TFolderNaming;
class TProgrammerFrame;
class TStatusLine;
struct TParameters;

class TSchedulePanel : public QObject {
 public:
  // What the window's session is doing, as the schedule sees it.
  enum class TState { Preview, Scheduled, Capturing, ScheduledCapture };
  struct Links {
    std::function<TState()> state;
    // The alarms' work: the start of a scheduled capture, and its end.
    std::function<void()> start;
    std::function<void()> end;
    // A start already passed, taken now at the user's word.
    std::function<void()> startNow;
  };
  TSchedulePanel(TProgrammerFrame& panel, TParameters& parameters, TFolderNaming& naming, const TDesktop& desktop,
                 TStatusLine& status, std::function<QDateTime()> now, Links links, QObject* parent = nullptr);

  TScheduleClock& clock() { return clock_; }
  // The panel comes in front: a schedule not under way is offered from the
  // next minute, for half an hour.
  void Offer();
  // Arms the start after the checks of the video's file and of the dates;
  // false, said to the user, when nothing was armed. A start already passed
  // starts now if the user agrees (through the `start` link).
  bool Programmer();
  // Arms the end of the capture under way; false when its date is past.
  bool ProgrammerFin();
  void AnnulerAlarme() { clock_.Cancel(); }
  // The end of the last schedule is past: a start that comes late is let go.
  bool EndPassed() const { return scheduledEnd_.isValid() && clock_.Now() >= scheduledEnd_; }
  // "HH:mm:ss" of the armed alarm.
  QString AlarmText() const { return TScheduleClock::TimeText(clock_.at()); }

 private:
  void StartFieldsChanged();
  void EndFieldsChanged();

  TProgrammerFrame& panel_;
  TParameters& parameters_;
  TFolderNaming& naming_;
  const TDesktop& desktop_;
  TStatusLine& status_;
  Links links_;
  TScheduleClock clock_;
  QTimer tick_;
  QDateTime scheduledEnd_;
};
