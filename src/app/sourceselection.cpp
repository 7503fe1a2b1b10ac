#include "app/sourceselection.h"

#include "capture/dvfilesource.h"
#include "control/displayrules.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPalette>
#include <QRegularExpression>
#include <QToolButton>

#include "control/enginesession.h"
#include "capture/capturesources.h"
#include "capture/crossbar.h"
#include "capture/devicesettings.h"
#include "capture/v4l2crossbar.h"
#include "media/filters/vx_scenedetect.h"
#include "control/pictureeffects.h"
#include "settings/conversions.h"
#include "texts.h"
#include "ui/sourcesframe.h"

Q_LOGGING_CATEGORY(lcSelection, "tessivo.selection")

namespace {

QString NoVideo() { return QString::fromUtf8(texts::kNoVideoStream); }
QString NoAudio() { return QString::fromUtf8(texts::kNoAudioStream); }

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

// Selects the entry of that text, when the list has it.
bool SelectText(QComboBox& list, const QString& text) {
  const int index = list.findText(text);
  if (index >= 0) list.setCurrentIndex(index);
  return index >= 0;
}

// The list updated in place: entries that are no longer wanted go (from the
// last to the first), the wanted ones missing are appended, and the closing
// entry comes last.
void UpdateInPlace(QComboBox& list, const QStringList& wanted, const QString& closing) {
  for (int i = list.count() - 1; i >= 0; --i)
    if (!wanted.contains(list.itemText(i))) list.removeItem(i);
  for (const QString& name : wanted)
    if (list.findText(name) < 0) list.addItem(name);
  list.addItem(closing);
}

int NativeFormats(const TCaptureDevice& device) { return device.NativeFormat1 << 8 | device.NativeFormat2; }

}  // namespace

// --- Source check list ------------------------------------------------------------

void TSourceCheckList::Load(const QString& excluded) {
  items_.clear();
  for (const QString& line : excluded.split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts)) items_[line] = false;
}

QString TSourceCheckList::Excluded() const {
  QString text;
  for (const auto& [name, ticked] : items_)
    if (!ticked) text += name + "\r\n";
  return text;
}

bool TSourceCheckList::Admit(const QString& driverName) {
  return items_.try_emplace(driverName, true).first->second;
}

// --- Selection ----------------------------------------------------------------------

TSourceSelection::TSourceSelection(TEngineSession& preview, TSourcesFrame& frame, const TParameters& parameters,
                                   TSelectionHooks hooks, QObject* parent)
    : QObject(parent), session_(preview), frame_(frame), parameters_(parameters), hooks_(std::move(hooks)) {
  // The user's choices only: the program's own changes of the lists are not
  // events.
  connect(frame_.cboxvideo, &QComboBox::activated, this, &TSourceSelection::cboxVideoChange);
  connect(frame_.cboxAudio, &QComboBox::activated, this, &TSourceSelection::cboxAudioChange);
  connect(frame_.cbFormatCapture, &QComboBox::activated, this, &TSourceSelection::cbFormatCaptureClick);
  connect(frame_.cbEntries, &QComboBox::activated, this, &TSourceSelection::SourcesFramecbEntriesChange);
  connect(frame_.sbVideoSettings, &QToolButton::clicked, this, &TSourceSelection::VideoPropBtnClick);
  connect(frame_.sbAudioSettings, &QToolButton::clicked, this, &TSourceSelection::AudiopropBtnClick);
  connect(frame_.sbFormatCapturesettings, &QToolButton::clicked, this,
          &TSourceSelection::SourcesFramesbFormatCapturesettingsClick);
  connect(frame_.ActualiserVideoSpeedBtn, &QToolButton::clicked, this, &TSourceSelection::ActualiserVideoBtnClick);
  connect(&session_, &TEngineSession::devicesChanged, this, &TSourceSelection::DevicesChanged);
  // The format is known for sure once the streams run: the labels follow it.
  connect(&session_, &TEngineSession::formatKnown, this, [this] {
    if (session_.CurrentVideo()) ShowVideoFormat();
    if (session_.CurrentAudio()) ShowAudioFormat();
    // A device whose stream turns out to be MPEG offers its native format.
    if (session_.CurrentVideo() && NativeFormats(*session_.CurrentVideo()->Device) != listedNative_)
      ActiverFormatCapture(parameters_.CaptureFormat->value);
  });
  connect(&session_, &TEngineSession::deviceLost, this, [this](const QString& source, bool endedCapture) {
    // With "Notifier" on the device changes are followed instead; but those
    // that came while capturing were let go, so a loss that ends a capture
    // is always followed.
    if (!deviceLostInstalled_ && !endedCapture) return;
    if (hooks_.tell) hooks_.tell(QString::fromUtf8(texts::kDeviceLost).arg(source));
    GraphDeviceLost();
  });
}

TSourceSelection::~TSourceSelection() {
  // The crossbar reads the card of a device that goes with the preview.
  crossbar_.reset();
  cardCrossbar_.reset();
}

bool TSourceSelection::Admitted(const TCaptureDevice& device) {
  if (failed_.contains(device.DriverName)) return false;
  return checkList_.Admit(device.DriverName);
}

bool TSourceSelection::ChargerDrivers() {
  try {
    ++listing_;
    crossbar_.reset();
    cardCrossbar_.reset();
    settingsVideo_ = nullptr;
    settingsAudio_ = nullptr;
    ++enumerations_;
    if (!session_.ChargerDrivers([this](const TCaptureDevice& device) { return Admitted(device); })) return false;
    UpdateInPlace(*frame_.cboxvideo, session_.VideoSourceNames(), NoVideo());
    frame_.cboxvideo->addItem(QString::fromUtf8(texts::kSourceDvFile));
    UpdateInPlace(*frame_.cboxAudio, session_.AudioSourceNames(), NoAudio());
    return true;
  } catch (const std::exception& error) {
    qCWarning(lcSelection) << "ChargerDrivers:" << error.what();
    return false;
  }
}

void TSourceSelection::ClearSources() {
  ++listing_;
  crossbar_.reset();
  cardCrossbar_.reset();
  settingsVideo_ = nullptr;
  settingsAudio_ = nullptr;
  session_.ClearSources();
}

void TSourceSelection::Play() {
  if (!deferredStart_) session_.Play();
}

bool TSourceSelection::ActiverVideo(const QString& name) {
  const TVideoSource* current = session_.CurrentVideo();
  QComboBox& list = *frame_.cboxvideo;
  if (current && current->Name == name) return true;
  if (!current && name == NoVideo()) {
    SelectText(list, parameters_.SourceVideo->value);
    Call(hooks_.SourceVideoAbsente);
    return true;
  }
  const bool listed = SelectText(list, name);
  const QString target = listed ? name : list.itemText(0);
  TVideoSource* source = nullptr;
  if (target != NoVideo()) {
    source = session_.VideoSource(target);
    if (!source) source = session_.FirstVideoSource();
  }
  if (!source) {
    SelectText(list, NoVideo());
    if (session_.DeactivateVideo(true)) {
      parameters_.SourceVideo->value = NoVideo();
      Call(hooks_.SourceVideoAbsente);
    }
  } else {
    RouteChosenInput(*source);
    if (!session_.ActivateVideo(*source)) {
      const QString failed = source->Device->DriverName;
      failed_ << failed;
      if (hooks_.tell) hooks_.tell(QString::fromUtf8(texts::kSourceExcluded).arg(source->Name));
      ActualiserVideoBtnClick();
      return false;
    }
    ShowVideoFormat();
    Call(hooks_.SourceVideoPresente);
    parameters_.SourceVideo->value = source->Name;
  }
  SelectText(list, parameters_.SourceVideo->value);
  Call(hooks_.AfficherPreview);
  if (TVideoSource* shown = session_.CurrentVideo()) {
    // A camcorder announces its 16:9 state again.
    if (shown->SceneDetector) shown->SceneDetector->ForgetWide();
    Call(hooks_.layoutVideoArea);
    if (hooks_.enableFreezeCapture) hooks_.enableFreezeCapture(!session_.Format().compressed);
    if (parameters_.WhenIncrust && parameters_.DureeIncruster)
      session_.effects().SetTiming(parameters_.WhenIncrust->value, parameters_.DureeIncruster->value);
  }
  Play();
  return true;
}

void TSourceSelection::ShowVideoFormat() {
  const TStreamFormat format = session_.Format();
  if (format.dvHalfRes) {
    ShowPictureSize(true);
    return;
  }
  QString label = format.fourCC + " - " + QString::number(format.width) + "x" + QString::number(format.height);
  if (format.avgTimePerFrame != 0) label += " - " + QString::number(format.fps, 'f', 2) + " fps";
  frame_.LabVideo->setText(label);
}

void TSourceSelection::ShowPictureSize(bool half) {
  const TStreamFormat format = session_.Format();
  if (!half && session_.CurrentVideo()) {
    ShowVideoFormat();
    return;
  }
  const int divisor = half ? 2 : 1;
  QString label = QString::number(format.width / divisor) + "x" + QString::number(format.height / divisor);
  if (format.avgTimePerFrame != 0) label += " - " + QString::number(format.fps, 'f', 2) + " fps";
  frame_.LabVideo->setText(label);
}

void TSourceSelection::ShowAudioFormat() {
  const TStreamFormat format = session_.Format();
  frame_.LabAudio->setText(
      QString::fromUtf8(texts::kAudioFormatLabel).arg(format.audioRate).arg(format.audioBits).arg(format.audioChannels));
}

bool TSourceSelection::ActiverAudio(const QString& name) {
  QComboBox& list = *frame_.cboxAudio;
  const TAudioSource* current = session_.CurrentAudio();
  // The source already active: nothing to do, not even a restart.
  if (current && current->Name == name && list.findText(name) >= 0) {
    SelectText(list, name);
    return true;
  }
  // The sound changes between files, never under one (a script's
  // "source_audio" during a capture).
  if (session_.capturing()) (void)session_.ArreterCapture();
  session_.Stop();
  QString target;
  bool process = true, activated = true;
  if (list.findText(name) < 0) {
    list.setCurrentIndex(0);
    target = list.itemText(0);
  } else {
    SelectText(list, name);
    target = name;
    if (current && current->Name == name) {
      process = false;
    } else if (!current && name == NoAudio()) {
      Call(hooks_.SourceAudioAbsente);
      process = false;
    }
  }
  if (process && target != NoAudio()) {
    TAudioSource* source = session_.AudioSource(target);
    if (!source) source = session_.FirstAudioSource();
    if (!source || session_.ActivateAudio(*source)) {
      ShowAudioFormat();
      Call(hooks_.SourceAudioPresente);
      FillEntries();
      frame_.gbFormatCapture->setVisible(session_.CurrentVideo() || session_.CurrentAudio());
      Call(hooks_.MajStatusTextes);
    } else {
      activated = false;
      failed_ << source->Device->DriverName;
      if (hooks_.tell) hooks_.tell(QString::fromUtf8(texts::kSourceExcluded).arg(source->Name));
      ActualiserVideoBtnClick();
    }
  } else if (process) {
    session_.DeactivateAudio(true);
    frame_.cbEntries->hide();
    Call(hooks_.SourceAudioAbsente);
  }
  Play();
  return activated;
}

// The sound card's inputs, the enabled one selected.
void TSourceSelection::FillEntries() {
  QComboBox& entries = *frame_.cbEntries;
  entries.clear();
  const TAudioSource* current = session_.CurrentAudio();
  ISoundPorts* ports = current && current->Device->Kind == dkAudio && current->Device->settings()
                           ? current->Device->settings()->SoundPorts()
                           : nullptr;
  if (!ports || ports->Ports().empty()) {
    entries.hide();
    return;
  }
  for (const std::string& port : ports->Ports()) entries.addItem(QString::fromStdString(port).left(128));
  if (const std::string active = ports->ActivePort(); !active.empty() && parameters_.SoundCardEntry)
    parameters_.SoundCardEntry->value = QString::fromStdString(active);
  entries.show();
  if (!parameters_.SoundCardEntry || !SelectText(entries, parameters_.SoundCardEntry->value))
    entries.setCurrentIndex(0);
}

void TSourceSelection::ActiverFormatCapture(int wantedCode) {
  QStringList names;
  listedNative_ = session_.CurrentVideo() ? NativeFormats(*session_.CurrentVideo()->Device) : 0;
  for (const TFormatCapture format : session_.FormatsOffered()) names << FormatCaptureName(format);
  QComboBox& list = *frame_.cbFormatCapture;
  list.clear();
  list.addItems(names);
  if (!names.isEmpty()) {
    if (!SelectText(list, FormatCaptureName(static_cast<std::uint8_t>(wantedCode)))) list.setCurrentIndex(0);
    frame_.gbFormatCapture->show();
  } else {
    frame_.gbFormatCapture->hide();
  }
  const int code = list.currentIndex() >= 0 ? FormatCaptureFromName(list.currentText()) : 0;
  if (parameters_.CaptureFormat) parameters_.CaptureFormat->value = static_cast<std::uint8_t>(code);
  if (hooks_.formatChanged) hooks_.formatChanged(code);
  frame_.leFramerate->setVisible(code == fcImageByImage);
  // The source that takes no part in the format is greyed.
  const auto grey = [](QComboBox& box, bool greyed) {
    QPalette palette = box.palette();
    const QColor colour = QApplication::palette().color(greyed ? QPalette::Dark : QPalette::ButtonText);
    palette.setColor(QPalette::ButtonText, colour);
    palette.setColor(QPalette::Text, colour);
    box.setPalette(palette);
  };
  grey(*frame_.cboxAudio, code == fcImageByImage);
  grey(*frame_.cboxvideo, code == fcWav || code == fcMp3);
  Call(hooks_.AfficherPreview);
}

int TSourceSelection::ShownFormatCode() const { return FormatCaptureFromName(frame_.cbFormatCapture->currentText()); }

// --- Panel events ----------------------------------------------------------------------

void TSourceSelection::cboxVideoChange() {
  const QString text = frame_.cboxvideo->currentText();
  if (text == QString::fromUtf8(texts::kSourceDvFile)) {
    ChooseDvFile();
    return;
  }
  if ((session_.CurrentVideo() && session_.CurrentVideo()->Name == text) ||
      (!session_.CurrentVideo() && text == NoVideo()))
    return;
  ActiverVideo(text);
  parameters_.WantVideoSource->value = text;
  int code = parameters_.CaptureFormat->value;
  if (parameters_.PreviewLocked->value && session_.CurrentVideo() && (code == fcWav || code == fcMp3)) code = 0;
  ActiverFormatCapture(code);
  Call(hooks_.ApplyPreviewLock);
}

void TSourceSelection::cboxAudioChange() {
  const QString text = frame_.cboxAudio->currentText();
  ActiverAudio(text);
  parameters_.WantAudioSource->value = text;
  int code = parameters_.CaptureFormat->value;
  if (parameters_.PreviewLocked->value && session_.CurrentAudio() && code == fcImageByImage)
    code = 0;
  ActiverFormatCapture(code);
  Call(hooks_.ApplyPreviewLock);
}

void TSourceSelection::cbFormatCaptureClick() {
  const QString text = frame_.cbFormatCapture->currentText();
  const int code = FormatCaptureFromName(text);
  if (code == parameters_.CaptureFormat->value) return;
  ActiverFormatCapture(code);
  parameters_.WantFormatCapture->value = text;
  Call(hooks_.ApplyPreviewLock);
}

void TSourceSelection::SourcesFramecbEntriesChange() {
  const QString text = frame_.cbEntries->currentText();
  parameters_.SoundCardEntry->value = text;
  const TAudioSource* current = session_.CurrentAudio();
  if (!current || !current->Device->settings()) return;
  if (ISoundPorts* ports = current->Device->settings()->SoundPorts(); ports && !ports->SetActivePort(text.toStdString()))
    if (hooks_.tell) hooks_.tell(QString::fromUtf8(texts::kSettingsRefused).arg(text));
}

void TSourceSelection::SourcesFramesbFormatCapturesettingsClick() {
  const int page = OptionsPageForFormat(FormatCaptureFromName(frame_.cbFormatCapture->currentText()));
  if (hooks_.showOptionsPage) hooks_.showOptionsPage(page);
}

void TSourceSelection::ReselectShown() {
  const QString video = frame_.cboxvideo->currentText();
  const QString audio = frame_.cboxAudio->currentText();
  const QString format = frame_.cbFormatCapture->currentText();
  if (!ChargerDrivers()) return;
  deferredStart_ = true;
  ActiverVideo(video);
  ActiverAudio(audio);
  ActiverFormatCapture(FormatCaptureFromName(format));
  deferredStart_ = false;
  session_.Play();
}

void TSourceSelection::ChooseDvFile() {
  const TVideoSource* before = session_.CurrentVideo();
  const auto keepShown = [this, before] { SelectText(*frame_.cboxvideo, before ? before->Name : NoVideo()); };
  const QString path = hooks_.chooseDvFile ? hooks_.chooseDvFile() : QString();
  if (path.isEmpty()) return keepShown();
  QString error;
  if (!session_.SetDvFile(path, &error)) {
    if (hooks_.tell) hooks_.tell(QString::fromUtf8(texts::kDvFileUnreadable).arg(error));
    return keepShown();
  }
  const QString device = QString::fromUtf8(kDvFileDeviceName);
  const QString format = frame_.cbFormatCapture->currentText();
  if (!ChargerDrivers()) return;
  deferredStart_ = true;
  ActiverVideo(device + " - Video");
  ActiverAudio(device + " - Audio");
  ActiverFormatCapture(FormatCaptureFromName(format));
  deferredStart_ = false;
  parameters_.WantVideoSource->value = device + " - Video";
  parameters_.WantAudioSource->value = device + " - Audio";
  session_.Play();
  Call(hooks_.ApplyPreviewLock);
}

void TSourceSelection::ActualiserVideoBtnClick() {
  ReselectShown();
  Call(hooks_.rebuildSystemReport);
  emit sourcesRebuilt();
}

void TSourceSelection::DevicesChanged() {
  if (startingUp_ && startingUp_()) return;
  if (!parameters_.Notifier || !parameters_.Notifier->value) return;
  if (session_.capturing()) return;
  ReselectShown();
  emit sourcesRebuilt();
}

void TSourceSelection::GraphDeviceLost() {
  if (session_.capturing()) (void)session_.ArreterCapture();
  ReselectShown();
  emit sourcesRebuilt();
}
