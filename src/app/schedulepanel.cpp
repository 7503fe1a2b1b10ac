#include "app/schedulepanel.h"

#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "app/desktop.h"
#include "app/foldernaming.h"
#include "app/statusline.h"
#include "control/sessioncontrol.h"
#include "settings/parametertable.h"
#include "texts.h"
#include "ui/programmerframe.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

constexpr int kClockTickMs = 450;

}  // namespace

TSchedulePanel::TSchedulePanel(TProgrammerFrame& panel, TParameters& parameters, TFolderNaming& naming,
                               const TDesktop& desktop, TStatusLine& status, std::function<QDateTime()> now,
                               Links links, QObject* parent)
    : QObject(parent),
      panel_(panel),
      parameters_(parameters),
      naming_(naming),
      desktop_(desktop),
      status_(status),
      links_(std::move(links)),
      clock_(now ? std::move(now) : [] { return QDateTime::currentDateTime(); }) {
  clock_.onStart = [this] { links_.start(); };
  clock_.onEnd = [this] { links_.end(); };
  tick_.setInterval(kClockTickMs);
  connect(&tick_, &QTimer::timeout, this, [this] {
    panel_.RxClock2->setText(clock_.Now().time().toString("HH:mm:ss"));
    clock_.Tick();
  });
  tick_.start();
  // The fields move an armed alarm: the start ones while scheduled, the end
  // ones while a scheduled capture runs. Dates count as much as times.
  for (QSpinBox* spin : {panel.RxSpinEdit1, panel.RxSpinEdit2, panel.RxSpinEdit3})
    connect(spin, &QSpinBox::valueChanged, this, &TSchedulePanel::StartFieldsChanged);
  connect(panel.DateEdit1, &QDateEdit::dateChanged, this, &TSchedulePanel::StartFieldsChanged);
  for (QSpinBox* spin : {panel.RxSpinEdit4, panel.RxSpinEdit5, panel.RxSpinEdit6})
    connect(spin, &QSpinBox::valueChanged, this, &TSchedulePanel::EndFieldsChanged);
  connect(panel.DateEdit2, &QDateEdit::dateChanged, this, &TSchedulePanel::EndFieldsChanged);
  connect(panel.NowBtn, &QPushButton::clicked, this, [this] { panel_.SetEnd(panel_.Start()); });
}

void TSchedulePanel::StartFieldsChanged() {
  if (links_.state() != TState::Scheduled) return;
  clock_.Move(panel_.Start());
  status_.SetInfo(Text(texts::kStatusStartsAt).arg(AlarmText()));
}

void TSchedulePanel::EndFieldsChanged() {
  scheduledEnd_ = panel_.End();
  if (links_.state() != TState::ScheduledCapture) return;
  clock_.Move(scheduledEnd_);
  status_.SetState(Text(texts::kStatusCaptureUntil).arg(AlarmText()));
}

void TSchedulePanel::Offer() {
  const TState state = links_.state();
  if (state == TState::Scheduled || state == TState::ScheduledCapture) return;
  QDateTime start = clock_.Now().addSecs(60);
  start.setTime(QTime(start.time().hour(), start.time().minute(), 0));
  panel_.SetStart(start);
  panel_.SetEnd(start.addSecs(30 * 60));
}

bool TSchedulePanel::Programmer() {
  const QString name = naming_.NomVideo();
  const bool confirm = parameters_.ConfirmerVideo && parameters_.ConfirmerVideo->value;
  if (confirm && QFileInfo::exists(name) && desktop_.Ask(Text(texts::kScheduleOverwrite).arg(name), false) != TAnswer::Yes)
    return false;
  const QString folder = QFileInfo(name).path();
  if (confirm && !QDir(folder).exists() &&
      desktop_.Ask(Text(texts::kCaptureCreateFolder).arg(folder), false) != TAnswer::Yes)
    return false;
  QDir().mkpath(folder);
  const QDateTime start = panel_.Start(), end = panel_.End();
  scheduledEnd_ = end;
  switch (TScheduleCheck::Of(start, end, clock_.Now())) {
    case TScheduleCheck::Verdict::EndPassed:
      desktop_.Inform(Text(texts::kScheduleEndPassed));
      return false;
    case TScheduleCheck::Verdict::EndNotAfterStart:
      desktop_.Inform(Text(texts::kScheduleEndBeforeStart));
      return false;
    case TScheduleCheck::Verdict::StartPassed:
      if (desktop_.Ask(Text(texts::kScheduleStartPassed), false) == TAnswer::Yes) links_.startNow();
      return false;
    case TScheduleCheck::Verdict::Arm:
      clock_.Arm(start, TAlarmTarget::Start);
      return true;
  }
  return false;
}

bool TSchedulePanel::ProgrammerFin() {
  // An end date before today: the capture goes on without an end.
  if (clock_.Now().date() > panel_.DateEdit2->date()) return false;
  scheduledEnd_ = panel_.End();
  clock_.Arm(scheduledEnd_, TAlarmTarget::End);
  return true;
}
