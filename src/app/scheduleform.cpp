// The main window's side of the schedule: the panel, "Prog" / "Stop Prog",
// the clock's two alarms and the fields that move them.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "app/captureform.h"
#include "app/picturedisplay.h"
#include "app/schedulepanel.h"
#include "app/statusline.h"
#include "app/identity.h"
#include "control/enginesession.h"
#include "control/schedule.h"
#include "control/sessioncontrol.h"
#include "settings/conversions.h"
#include "texts.h"
#include "ui/programmerframe.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace

void TCaptureForm::BuildSchedule() {
  TSchedulePanel::Links links;
  links.state = [this] {
    switch (sessionControl() ? sessionControl()->EtatSession : esPreview) {
      case esProgramme: return TSchedulePanel::TState::Scheduled;
      case esCapture: return TSchedulePanel::TState::Capturing;
      case esCaptureProgrammee: return TSchedulePanel::TState::ScheduledCapture;
      default: return TSchedulePanel::TState::Preview;
    }
  };
  links.start = [this] { lancerEnregistrement(); };
  links.end = [this] { stopperEnregistrement(); };
  links.startNow = [this] {
    sessionControl()->EtatSession = esProgramme;
    lancerEnregistrement();
  };
  schedule_ = std::make_unique<TSchedulePanel>(*programmerFrame_, parameters_, *folderNaming_, desktop_, *status_,
                                               environment_.now, std::move(links));
  if (TCustomSuperAction* prog = al_.FindByObjectName("acProgrammerBascule"))
    programmerFrame_->ProgBtn->setDefaultAction(prog);
}

TScheduleClock* TCaptureForm::scheduleClock() const { return &schedule_->clock(); }

void TCaptureForm::lancerEnregistrement() {
  if (!sessionControl() || sessionControl()->EtatSession != esProgramme) return;
  // Its end already passed (the machine slept through it): nothing starts.
  if (schedule_->EndPassed()) {
    schedule_->AnnulerAlarme();
    AfficherPreview();
    return;
  }
  if (session_->PreparerCapture() && schedule_->ProgrammerFin()) {
    AfficherCaptureProgrammee();
  } else {
    schedule_->AnnulerAlarme();
    if (sessionControl()->capturing() || sessionControl()->session().recording()) (void)session_->ArreterCapture();
    AfficherPreview();
  }
}

void TCaptureForm::stopperEnregistrement() {
  if (!sessionControl() || sessionControl()->EtatSession != esCaptureProgrammee) return;
  schedule_->AnnulerAlarme();
  (void)session_->ArreterCapture();
  AfficherPreview();
  RelireApresCapture();
}

void TCaptureForm::acProgrammerBasculeExecute(QObject*) {
  if (!sessionControl()) return;
  switch (sessionControl()->EtatSession) {
    case esPreview:
      if (schedule_->Programmer()) AfficherProgramme();
      break;
    case esCapture:
      if (schedule_->ProgrammerFin()) AfficherCaptureProgrammee();
      break;
    case esProgramme:
      schedule_->AnnulerAlarme();
      AfficherPreview();
      break;
    case esCaptureProgrammee:
      schedule_->AnnulerAlarme();
      AfficherCapture();
      break;
  }
}

void TCaptureForm::ShowScheduleState(bool scheduled) {
  if (TCustomSuperAction* prog = al_.FindByObjectName("acProgrammerBascule")) {
    prog->setText(Text(scheduled ? texts::kCommandStopProg : texts::kCommandProg));
    prog->setToolTip(Text(scheduled ? texts::kCommandStopProgHint : texts::kCommandProgHint));
  }
}

void TCaptureForm::AfficherProgramme() {
  sessionControl()->EtatSession = esProgramme;
  SetFrameColour(Qt::yellow);
  ShowScheduleState(true);
  if (TCustomSuperAction* cut = al_.FindByObjectName("acCouper")) cut->setEnabled(false);
  const TCustomSuperAction* overlay = al_.FindByObjectName("taIncruster");
  status_->SetState(Text(texts::kStatusScheduled) + TStatusLine::Marks(parameters_.MuteOn && parameters_.MuteOn->value,
                                                                       overlay && overlay->IsChecked(),
                                                                       parameters_.WideScreen && parameters_.WideScreen->value,
                                                                       display_->verticalMirror()),
                    display_->horizontalMirror() ? " h" : "");
  status_->SetInfo(Text(texts::kStatusStartsAt).arg(schedule_->AlarmText()));
}

void TCaptureForm::AfficherCaptureProgrammee() {
  AfficherCapture();
  sessionControl()->EtatSession = esCaptureProgrammee;
  SetFrameColour(Qt::magenta);
  ShowScheduleState(true);
  status_->SetState(Text(texts::kStatusCaptureUntil).arg(schedule_->AlarmText()));
}
