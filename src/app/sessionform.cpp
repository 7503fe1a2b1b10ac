// The main window's side of the capture session: its commands, the
// presentation of each state, the status bar and its timer.
#include <QComboBox>
#include <QSpinBox>
#include <QToolButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include "app/captureform.h"
#include "control/filenames.h"
#include "app/monitorcontrols.h"
#include "app/picturedisplay.h"
#include "app/schedulepanel.h"
#include "app/statusline.h"
#include "app/camcorderpanel.h"
#include "app/overlaypanel.h"
#include "app/optionspanel.h"
#include "app/helpframe.h"
#include "app/foldernaming.h"
#include "app/identity.h"
#include "control/enginesession.h"
#include "app/sourceselection.h"
#include "ui/programmerframe.h"
#include "capture/capturesources.h"
#include "control/capturejournal.h"
#include "control/sessioncontrol.h"
#include "media/formats/dsfunctions.h"
#include "platform/shellutils.h"
#include "settings/conversions.h"
#include "texts.h"
#include "ui/extraireframe.h"
#include "ui/optionsframe.h"
#include "ui/damageline.h"
#include "ui/listeframe.h"
#include "ui/plaque.h"
#include "ui/sourcesframe.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

constexpr int kStatusTimerMs = 300;
const QColor kPreviewFrame(0x20, 0x20, 0x20);

}  // namespace

void TCaptureForm::BuildSessionControl() {
  if (!environment_.engine) return;
  journal_ = std::make_unique<TCaptureJournal>(environment_.journalPath.isEmpty() ? TCaptureJournal::DefaultPath()
                                                                                  : environment_.journalPath);
  TSessionHooks hooks;
  hooks.nomVideo = [this] { return folderNaming_->NomVideo(); };
  hooks.nomVideoSuivant = [this] { return folderNaming_->NomVideoSuivant(); };
  hooks.cutAtScenes = [this] { return parameters_.CouperScenes && parameters_.CouperScenes->value; };
  hooks.datedName = [this](const QDateTime& recorded, const QStringList& taken) {
    if (!parameters_.NommerParDate || !parameters_.NommerParDate->value) return QString();
    const TNamePattern pattern = folderNaming_->VideoPattern();
    return DatedVideoFileName(pattern.folder, pattern.root, recorded,
                              parameters_.CaptureFormat ? parameters_.CaptureFormat->value : 0, taken);
  };
  hooks.captureFormat = [this] {
    return RecordableFormat(parameters_.CaptureFormat ? parameters_.CaptureFormat->value : 0).value_or(fcNone);
  };
  hooks.panelTexts = [this] {
    return QStringList{sourcesFrame_->cboxvideo->currentText(), sourcesFrame_->cboxAudio->currentText(),
                       sourcesFrame_->cbEntries->isVisible() ? sourcesFrame_->cbEntries->currentText() : QString(),
                       sourcesFrame_->cbFormatCapture->currentText()};
  };
  hooks.settings = [this] {
    // The preference is read at each start, as the others are.
    if (parameters_.EmpreintesImages && session_) session_->SetFrameManifests(parameters_.EmpreintesImages->value);
    TCaptureSettings settings;
    if (parameters_.GarderFormatDV) settings.keepDvFormat = parameters_.GarderFormatDV->value;
    if (parameters_.FrequenceDVNative) settings.nativeDvRate = parameters_.FrequenceDVNative->value;
    if (parameters_.FrequenceDV) settings.dvRate = parameters_.FrequenceDV->value;
    if (parameters_.StandardDV) settings.dvStandard = parameters_.StandardDV->value;
    if (parameters_.RatioDV) settings.ratioDv = parameters_.RatioDV->value;
    if (parameters_.RatioDivX) settings.ratioDivx = parameters_.RatioDivX->value;
    if (parameters_.DemiTaille) settings.demiTaille = parameters_.DemiTaille->value;
    if (parameters_.DVDemiSiDivX) settings.dvHalfForDivx = parameters_.DVDemiSiDivX->value;
    if (parameters_.WantMp3) settings.wantMp3 = parameters_.WantMp3->value;
    settings.mp3Kbps = options_->Mp3Kbps();
    if (const TCompressorEntry* compressor = options_->Compressor()) {
      settings.mpeg4Encoder = compressor->factory;
      settings.mpeg4FourCC = compressor->fourcc;
    }
    settings.wmvVersion = parameters_.VersionWmv ? parameters_.VersionWmv->value : 2;
    settings.wmvProfile = options_->SelectedWmvProfileRow();
    settings.ffv1Slices = options_->Ffv1Slices();
    return settings;
  };
  hooks.confirmVideo = [this] { return parameters_.ConfirmerVideo && parameters_.ConfirmerVideo->value; };
  // "Tous": the options' box too, which the save at exit writes back.
  hooks.clearConfirmVideo = [this] { options_->ClearConfirmation(false); };
  hooks.scn = [this] { return parameters_.Scn && parameters_.Scn->value; };
  hooks.notifierChoice = [this] { return notifierChoice_; };
  hooks.setNotifier = [this](bool on) {
    if (parameters_.Notifier) parameters_.Notifier->value = on;
    if (selection_) selection_->SetDeviceLostHandler(!on);
  };
  hooks.ask = [this](const QString& text, bool withAll) { return desktop_.Ask(text, withAll); };
  hooks.tell = [this](const QString& text) { ShowProblem(text); };
  hooks.appliquerVolume = [this] { monitor_->AppliquerVolume(); };
  hooks.modeImageImage = [this](bool on) {
    imageByImage_ = on;
    folderNaming_->SetImageByImage(on);
  };
  hooks.toTrash = [](const QString& file) { return shell::DeleteToRecycleBin(file); };
  hooks.framerate = [this] { return parameters_.Framerate ? parameters_.Framerate->value : 18.0; };
  // The capture files join the stills in the session list.
  hooks.listed = [this](const TDataFichier& file) { listeFrame_->Add(file); };
  hooks.relayFolder = [this] { return parameters_.DossierRelais ? parameters_.DossierRelais->value : QString(); };
  session_->AttachCaptures(journal_.get(), std::move(hooks));
  // The session takes the notices that are its own (a WAV file that is
  // nearly full goes on in the next one); the window the others.
  connect(session_.get(), &TEngineSession::notified, this, &TCaptureForm::HandleNotification);
  // A capture that ended by itself (a failure, a lost source, a change of
  // sources) shows the preview again.
  connect(session_.get(), &TEngineSession::captureEnded, this, [this] {
    if (!session_->capturing() && sessionControl()->EtatSession == esPreview) AfficherPreview();
  });
  connect(session_.get(), &TEngineSession::counts, this, &TCaptureForm::ShowCounts);
  // A device lost under a capture may come back within the wait: the
  // capture then goes on in the next part by itself.
  connect(session_.get(), &TEngineSession::captureLost, this,
          [this](const QString& video, const QString& audio, TFormatCapture format) {
            reconnection_.Lost({video, audio, format, schedule_->clock().Now()});
            QTimer::singleShot((TReconnection::kWaitSeconds + 1) * 1000, this, &TCaptureForm::TakeUpCapture);
          });
  if (selection_) connect(selection_.get(), &TSourceSelection::sourcesRebuilt, this, &TCaptureForm::TakeUpCapture);
  statusTimer_ = new QTimer(this);
  statusTimer_->setInterval(kStatusTimerMs);
  connect(statusTimer_, &QTimer::timeout, this, [this] { camcorders_->Refresh(); });
  statusTimer_->start();
  connect(sourcesFrame_->leFramerate, &QLineEdit::editingFinished, this, &TCaptureForm::leFramerateExit);
}

TSessionControl* TCaptureForm::sessionControl() const { return session_ ? session_->captures() : nullptr; }

// The capture a lost device ended, taken up in the next part once its
// sources are back; or, the wait over, the user told it stays stopped.
void TCaptureForm::TakeUpCapture() {
  if (!session_ || !reconnection_.waiting() || session_->capturing()) return;
  if (const auto lost = reconnection_.Expired(schedule_->clock().Now())) {
    ShowProblem(Text(texts::kCaptureNotResumed).arg(lost->video.isEmpty() ? lost->audio : lost->video));
    return;
  }
  const auto back = reconnection_.Back(session_->VideoSourceNames(), session_->AudioSourceNames(), schedule_->clock().Now());
  if (!back || sessionControl()->EtatSession != esPreview) return;
  if (!back->video.isEmpty() && !selection_->ActiverVideo(back->video)) return;
  if (!back->audio.isEmpty() && !selection_->ActiverAudio(back->audio)) return;
  selection_->ActiverFormatCapture(back->format);
  const QString file = folderNaming_->NomVideo();
  if (!session_->PreparerCapture()) return;
  AfficherCapture();
  ShowProblem(Text(texts::kCaptureResumed).arg(back->video.isEmpty() ? back->audio : back->video, file));
}

// "Relire les passages abîmés": the tape read again once the capture has
// stopped, the status bar following the tries; nothing else starts
// meanwhile.
void TCaptureForm::RelireApresCapture() {
  if (!session_ || !parameters_.RelirePassages || !parameters_.RelirePassages->value) return;
  const int tries = parameters_.EssaisRelecture ? std::clamp(parameters_.EssaisRelecture->value, 1, 10) : 3;
  TCustomSuperAction* capture = al_.FindByObjectName("saCapturerBascule");
  if (capture) capture->setEnabled(false);
  const auto outcome = session_->RelirePassages(tries, [this, tries](int tried, int left) {
    status_->SetInfo(Text(texts::kRereadProgress).arg(tried).arg(tries).arg(left));
  });
  if (capture) capture->setEnabled(true);
  if (!outcome) return;
  for (const TDataFichier& record : outcome->records) listeFrame_->Update(record);
  ShowProblem(Text(texts::kRereadDone).arg(outcome->mended).arg(outcome->remaining));
}

// --- Commands -------------------------------------------------------------------------

void TCaptureForm::saCapturerBasculeExecute(QObject*) {
  if (!sessionControl()) return;
  switch (sessionControl()->EtatSession) {
    case esPreview:
      if (session_->PreparerCapture()) AfficherCapture();
      break;
    case esProgramme:
      // Started now, with its end kept.
      if (session_->PreparerCapture()) {
        AfficherCaptureProgrammee();
        schedule_->ProgrammerFin();
        AfficherCaptureProgrammee();
      } else {
        AfficherPreview();
        schedule_->AnnulerAlarme();
      }
      break;
    case esCapture:
    case esCaptureProgrammee: {
      const bool scheduled = sessionControl()->EtatSession == esCaptureProgrammee;
      // A source lost under the capture: the graph goes down with it.
      if (const TOutcome stopped = session_->ArreterCapture();
          !stopped && stopped.failure().reason == TCaptureFailure::Reason::DeviceLost)
        sessionControl()->AbandonnerCapture();
      AfficherPreview();
      if (scheduled) schedule_->AnnulerAlarme();
      RelireApresCapture();
      break;
    }
  }
}

void TCaptureForm::acCouperExecute(QObject*) {
  if (!session_ || !session_->capturing()) return;
  // A cut that went wrong may still go on in the next part.
  (void)session_->Couper();
  if (!sessionControl()->capturing()) AfficherPreview();
}

// --- Presentation ---------------------------------------------------------------------

void TCaptureForm::SetFrameColour(const QColor& colour) {
  shape2_->SetColour(colour);
  // The backdrop's square is black while the preview is shown.
  plaque_->square()->SetColour(colour == kPreviewFrame ? QColor(Qt::black) : colour);
  QPalette palette = videoArea_->palette();
  palette.setColor(QPalette::Window, colour);
  for (QWidget* slider : {static_cast<QWidget*>(overlay_->xslider()), static_cast<QWidget*>(overlay_->yslider())})
    if (slider) slider->setPalette(palette);
}

QColor TCaptureForm::frameColour() const { return shape2_->colour(); }

void TCaptureForm::AfficherPreview() {
  if (sessionControl()) sessionControl()->EtatSession = esPreview;
  // The camcorder decoded whole again after a half-size recording.
  if (std::exchange(halfSizeShown_, false) && selection_) selection_->ShowPictureSize(false);
  ShowCapturing(false, kPreviewFrame);
  status_->SetTape(-1);
  damageLine_->hide();
  if (TCustomSuperAction* capture = al_.FindByObjectName("saCapturerBascule")) capture->SetChecked(false);
  EnableCapture();
  camcorders_->Show();
  MajStatusTextes();
}

// What capturing changes: the frame, the capture command's caption and hint,
// "Couper", the source lists and the schedule's start.
void TCaptureForm::ShowCapturing(bool capturing, const QColor& frame) {
  SetFrameColour(frame);
  ShowScheduleState(false);
  programmerFrame_->gbDebut->setVisible(!capturing);
  programmerFrame_->NowBtn->setVisible(!capturing);
  if (TCustomSuperAction* capture = al_.FindByObjectName("saCapturerBascule")) {
    capture->setText(Text(capturing ? texts::kCommandStopCapture : texts::kCommandCapture));
    capture->setToolTip(Text(capturing ? texts::kCommandStopCaptureHint : texts::kCommandCaptureHint));
  }
  if (TCustomSuperAction* cut = al_.FindByObjectName("acCouper")) cut->setEnabled(capturing);
  if (TCustomSuperAction* lock = al_.FindByObjectName("taLock")) lock->setEnabled(!capturing);
  for (QWidget* group : {static_cast<QWidget*>(sourcesFrame_->gbVideo), static_cast<QWidget*>(sourcesFrame_->gbAudio),
                         static_cast<QWidget*>(sourcesFrame_->gbFormatCapture),
                         static_cast<QWidget*>(sourcesFrame_->ActualiserVideoSpeedBtn),
                         static_cast<QWidget*>(helpFrame_->clSources)})
    group->setEnabled(!capturing);
  options_->EnableOutsideCapture(!capturing);
}

// The sources summary: "Vid: DV  - Aud: DV =>natif"; the format decides
// which sources take part. Empty without a source.
QString TCaptureForm::SourcesSummary(bool videoCounts, bool audioCounts) const {
  QString summary;
  if (!session_) return summary;
  if (session_->CurrentVideo() && videoCounts)
    summary = "Vid: " + sourcesFrame_->cboxvideo->currentText().left(3).toUpper();
  if (session_->CurrentAudio() && audioCounts)
    summary += (summary.isEmpty() ? "" : " - ") + QStringLiteral("Aud: ") + sourcesFrame_->cboxAudio->currentText().left(3);
  const int format = parameters_.CaptureFormat ? parameters_.CaptureFormat->value : 0;
  if (!summary.isEmpty()) summary += "=>" + FormatCaptureShortName(static_cast<std::uint8_t>(format));
  return summary;
}

// "Capturer" can be pressed when there is something to capture.
void TCaptureForm::EnableCapture() {
  TCustomSuperAction* capture = al_.FindByObjectName("saCapturerBascule");
  if (!capture || (sessionControl() && sessionControl()->EtatSession != esPreview)) return;
  capture->setEnabled(session_ && (session_->CurrentVideo() || session_->CurrentAudio()));
}

void TCaptureForm::AfficherCapture() {
  if (sessionControl()) sessionControl()->EtatSession = esCapture;
  ShowCapturing(true, Qt::red);
  if (selection_ && session_->Format().dvHalfRes) {
    selection_->ShowPictureSize(true);
    halfSizeShown_ = true;
  }
  // A capture frozen beforehand starts frozen.
  if (const TCustomSuperAction* freeze = al_.FindByObjectName("taFreezeCapture"); freeze && freeze->IsChecked())
    session_->FreezeCapture(true);
  const int format = parameters_.CaptureFormat ? parameters_.CaptureFormat->value : 0;
  status_->SetState(SourcesSummary(format != fcWav && format != fcMp3, format != fcImageByImage));
}

void TCaptureForm::MajStatusTextes() {
  const bool jpeg = parameters_.ExtensionDesImages && parameters_.ExtensionDesImages->value != 0;
  const bool intervalOn = extraireFrame_->RxSwitch1->isChecked();
  status_->SetInterval(QString(jpeg ? "JPG - " : "BMP - ") +
                           (intervalOn ? Text(texts::kStatusInterval)
                                             .arg(extraireFrame_->RxSpinEdit7->value())
                                             .arg(extraireFrame_->cbUnites->currentText())
                                       : Text(texts::kStatusIntervalOff)),
                       intervalOn);
  status_->SetState(Text(texts::kStatusPreview) + TStatusLine::Marks(parameters_.MuteOn && parameters_.MuteOn->value,
                                                                     overlay_->active(),
                                                                     parameters_.WideScreen && parameters_.WideScreen->value,
                                                                     display_->verticalMirror()),
                    display_->horizontalMirror() ? " h" : "");
  if (session_)
    if (const QString sources = SourcesSummary(true, true); !sources.isEmpty()) status_->SetSources(sources);
  if (folderNaming_ && !folderNaming_->NomVideo().isEmpty()) {
    const QString drive = TFolderNaming::DriveOf(folderNaming_->NomVideo());
    // The mount point as it is: Linux paths are case-sensitive.
    status_->SetInfo(Text(texts::kStatusFreeSpace).arg(DiskFreeMB(drive)).arg(drive));
  }
}

QStringList TCaptureForm::statusTexts() const { return status_->texts(); }

void TCaptureForm::ShowCounts(const TCaptureCounts& counts) {
  status_->SetSources(TSessionControl::DurationText(counts.seconds));
  status_->SetTape(counts.damaged);
  // The part's damage as a time line along the bottom of the video area.
  damageLine_->setVisible(counts.damaged >= 0);
  if (counts.damaged >= 0) {
    const QRect area = videoArea_->rect();
    damageLine_->setGeometry(area.left() + 6, area.bottom() - 8, area.width() - 12, 5);
    damageLine_->raise();
    damageLine_->SetFrames(counts.partFrames, counts.partDamage);
  }
  const int format = parameters_.CaptureFormat ? parameters_.CaptureFormat->value : 0;
  if (format == fcWav)
    status_->SetInfo(Text(texts::kStatusAudioWav));
  else if (format == fcMp3)
    status_->SetInfo(Text(texts::kStatusAudioMp3));
  else if (counts.counted)
    status_->SetInfo(Text(texts::kStatusLostFrames).arg(counts.dropped).arg(counts.dropped + counts.seen));
  else
    status_->SetInfo({});
}

// "Images/seconde": a decimal number, 0 < value <= 1000.
void TCaptureForm::leFramerateExit() {
  if (!parameters_.Framerate) return;
  const std::optional<double> value = shell::ParseReal(sourcesFrame_->leFramerate->text());
  if (value && *value > 0 && *value <= 1000) {
    parameters_.Framerate->value = *value;
    return;
  }
  ShowProblem(Text(texts::kFramerateInvalid));
  sourcesFrame_->leFramerate->setText(Text(texts::kFramerateDefault));
  parameters_.Framerate->value = 18.0;
}
