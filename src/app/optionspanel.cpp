// The options panel's controller: its controls loaded from the parameters
// and saved back, the reactions that keep the parameters current, the
// discovery of the MPEG-4 and MP3 encoders, the MP3 bitrate kept in a
// setting of its own, and the Windows Media profile list.
#include "app/optionspanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include "app/captureform.h"
#include "app/desktop.h"
#include "capture/wmvprofiles.h"
#include "control/encoders.h"
#include "media/formats/dsfunctions.h"
#include "platform/gstreamer.h"
#include "settings/parametertable.h"
#include "texts.h"
#include "ui/optionsframe.h"
#include "ui/settingsdialogs.h"

Q_LOGGING_CATEGORY(lcOptions, "tessivo.options")

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

constexpr char kBitrateKey[] = "Bitrate";

// The check boxes and the parameter each one keeps.
struct CheckRow {
  QCheckBox* TOptionsFrame::*box;
  TBooleanParameter* TParameters::*parameter;
};
constexpr CheckRow kChecks[] = {
    {&TOptionsFrame::cbConfirmerVideo, &TParameters::ConfirmerVideo},
    {&TOptionsFrame::cbConfirmerImage, &TParameters::ConfirmerImage},
    {&TOptionsFrame::cbMpeg2Ratio, &TParameters::Mpeg2RatioNormal},
    {&TOptionsFrame::cbScn, &TParameters::Scn},
    {&TOptionsFrame::cbDemiSiDivx, &TParameters::DVDemiSiDivX},
    {&TOptionsFrame::cbDeinterlace, &TParameters::InternalDeinterlacer},
    {&TOptionsFrame::cbFrequenceNative, &TParameters::FrequenceDVNative},
    {&TOptionsFrame::cbGarderFormatDV, &TParameters::GarderFormatDV},
    {&TOptionsFrame::cbDemiTaille, &TParameters::DemiTaille},
    {&TOptionsFrame::cbProfilParDefaut, &TParameters::ProfilParDefaut},
    {&TOptionsFrame::cbNotifier, &TParameters::Notifier},
    {&TOptionsFrame::cbActiverSuperposition, &TParameters::ActiverSuperposition},
    {&TOptionsFrame::cbMp3, &TParameters::WantMp3},
    {&TOptionsFrame::cbRelire, &TParameters::RelirePassages},
    {&TOptionsFrame::cbCouperScenes, &TParameters::CouperScenes},
    {&TOptionsFrame::cbNommerDate, &TParameters::NommerParDate},
};

}  // namespace

// --- Reactions --------------------------------------------------------------------------

TOptionsPanel::TOptionsPanel(TOptionsFrame& options, QComboBox& formatList, TParameters& parameters,
                             const FormEnvironment& environment, const TDesktop& desktop, Links links)
    : options_(options), parameters_(parameters), environment_(environment), desktop_(desktop),
      links_(std::move(links)) {
  TOptionsFrame& o = options_;
  // The boxes whose parameter simply follows them ("Demi Taille" waits for
  // the save at exit: it applies from the next start).
  for (const CheckRow& row : kChecks) {
    if (row.box == &TOptionsFrame::cbDemiTaille) continue;
    QObject::connect(o.*row.box, &QCheckBox::toggled, &options_, [this, row](bool on) {
      if (TBooleanParameter* parameter = parameters_.*row.parameter) parameter->value = on;
    });
  }
  QObject::connect(o.cbNotifier, &QCheckBox::toggled, &options_, [this](bool on) { links_.notifierChanged(on); });
  QObject::connect(o.cbActiverSuperposition, &QCheckBox::toggled, &options_,
                   [this](bool allowed) { links_.effectsAllowed(allowed); });
  QObject::connect(o.cbProfilParDefaut, &QCheckBox::toggled, &options_, [this](bool on) { ProfilParDefautClick(on); });
  QObject::connect(o.cbMp3, &QCheckBox::toggled, &options_, [this] { ShowMp3Controls(); });
  QObject::connect(o.rgPrefMode, &QButtonGroup::idClicked, &options_, [this](int mode) {
    links_.saveModeChosen(mode);
  });
  QObject::connect(o.rgVersion, &QButtonGroup::idClicked, &options_, [this] { FillWmvProfiles(); });
  QObject::connect(o.cbProfils, &QComboBox::currentIndexChanged, &options_, [this](int position) {
    if (position < 0) return;
    if (parameters_.ProfilWmvFavori) parameters_.ProfilWmvFavori->value = options_.cbProfils->currentText();
    if (parameters_.ProfilWindowsMedia) parameters_.ProfilWindowsMedia->value = options_.cbProfils->currentText();
  });
  QObject::connect(o.cbDivx, &QComboBox::currentIndexChanged, &options_, [this](int index) {
    if (index < 0 || optionsLoading_) return;
    BindCompressor(index);
    if (parameters_.DivxFavori) parameters_.DivxFavori->value = options_.cbDivx->currentText();
  });
  QObject::connect(o.btProprietes, &QPushButton::clicked, &options_, [this] { EditEncoder(false); });
  QObject::connect(o.btVersion, &QPushButton::clicked, &options_, [this] { ShowCompressorVersion(); });
  QObject::connect(o.btAvance, &QPushButton::clicked, &options_, [this] { EditEncoder(true); });
  QObject::connect(o.cbBitrate, &QComboBox::currentTextChanged, &options_,
                   [this](const QString& text) { BitrateChanged(text); });
  QObject::connect(o.rgRatioDivx, &QButtonGroup::idClicked, &options_, [this](int index) {
    if (parameters_.RatioDivX) parameters_.RatioDivX->value = static_cast<std::uint8_t>(index);
  });
  QObject::connect(o.rgExtension, &QButtonGroup::idClicked, &options_, [this](int index) { links_.imageType(index); });
  QObject::connect(o.tbQualite, &QSlider::valueChanged, &options_,
          [this](int value) { options_.labQualite->setText(QString::number(value)); });
  QObject::connect(o.rgStandard, &QButtonGroup::idClicked, &options_, [this](int index) {
    if (parameters_.StandardDV) parameters_.StandardDV->value = static_cast<std::uint8_t>(index);
  });
  QObject::connect(o.rgFrequence, &QButtonGroup::idClicked, &options_, [this](int index) {
    if (parameters_.FrequenceDV) parameters_.FrequenceDV->value = static_cast<std::uint8_t>(index + 1);
  });
  QObject::connect(o.rgRatioDV, &QButtonGroup::idClicked, &options_, [this](int index) {
    if (parameters_.RatioDV) parameters_.RatioDV->value = static_cast<std::uint8_t>(index);
  });
  QObject::connect(o.leNoDatecode, &QLineEdit::textChanged, &options_, [this](const QString& text) {
    if (parameters_.NoDatecode) parameters_.NoDatecode->value = text;
  });
  QObject::connect(o.sbEssais, &QSpinBox::valueChanged, &options_, [this](int tries) {
    if (parameters_.EssaisRelecture) parameters_.EssaisRelecture->value = tries;
  });
  QObject::connect(o.cbTranches, &QComboBox::currentIndexChanged, &options_, [this] {
    if (parameters_.TranchesFfv1) parameters_.TranchesFfv1->value = Ffv1Slices();
  });
  // The profile pop-up menu of the capture format list.
  formatList.setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(&formatList, &QWidget::customContextMenuRequested, &options_, [this, &formatList](const QPoint& at) {
    QMenu* menu = WmvProfileMenu();
    if (!menu->isEmpty()) menu->popup(formatList.mapToGlobal(at));
  });
}

// "Tous" answered to an overwrite question: no more questions, now and
// after the save at exit, which writes the box back.
void TOptionsPanel::ClearConfirmation(bool stills) {
  TBooleanParameter* parameter = stills ? parameters_.ConfirmerImage : parameters_.ConfirmerVideo;
  if (parameter) parameter->value = false;
  (stills ? options_.cbConfirmerImage : options_.cbConfirmerVideo)->setChecked(false);
}

void TOptionsPanel::ProfilParDefautClick(bool on) {
  if (parameters_.ProfilParDefaut) parameters_.ProfilParDefaut->value = on;
  options_.gbProfilsDefaut->setVisible(on);
  options_.gbProfils->setVisible(!on);
}

// The MP3 controls offered with the encoder (and, for the DivX capture's
// sound, with a compressor); the note otherwise.
void TOptionsPanel::ShowMp3Controls() {
  TOptionsFrame& o = options_;
  const bool both = mp3Available_ && divxAvailable_;
  o.cbMp3->setVisible(both);
  o.cbBitrate->setVisible(both);
  o.btAvance->setVisible(both);
  o.gbMp3->setVisible(mp3Available_ && o.cbMp3->isChecked());
  o.labMp3Note->setVisible(!mp3Available_);
}

// --- Loading and saving -------------------------------------------------------------

void TOptionsPanel::Load(TSavePreferences mode) {
  TOptionsFrame& o = options_;
  optionsLoading_ = true;
  for (const CheckRow& row : kChecks)
    if (const TBooleanParameter* parameter = parameters_.*row.parameter) {
      const QSignalBlocker quiet(o.*row.box);
      (o.*row.box)->setChecked(parameter->value);
    }
  if (parameters_.QualiteJpeg) {
    o.tbQualite->setValue(std::clamp<int>(parameters_.QualiteJpeg->value, 1, 100));
    o.labQualite->setText(QString::number(o.tbQualite->value()));
  }
  const int extension = parameters_.ExtensionDesImages ? std::clamp<int>(parameters_.ExtensionDesImages->value, 0, 1) : 0;
  TOptionsFrame::Select(o.rgExtension, extension);
  o.gbQualite->setVisible(extension == 1);
  if (parameters_.NoDatecode) {
    const QSignalBlocker quiet(o.leNoDatecode);
    o.leNoDatecode->setText(parameters_.NoDatecode->value);
  }
  if (parameters_.EssaisRelecture) {
    const QSignalBlocker quiet(o.sbEssais);
    o.sbEssais->setValue(std::clamp<int>(parameters_.EssaisRelecture->value, 1, 10));
  }
  if (parameters_.TranchesFfv1) {
    // A count FFV1 cannot lay out is shown, and recorded, as the nearest one
    // it can.
    const QSignalBlocker quiet(o.cbTranches);
    const QList<int>& counts = TOptionsFrame::SliceCounts();
    const int wanted = parameters_.TranchesFfv1->value;
    const auto nearest = std::min_element(counts.begin(), counts.end(),
                                          [wanted](int a, int b) { return std::abs(a - wanted) < std::abs(b - wanted); });
    o.cbTranches->setCurrentIndex(static_cast<int>(nearest - counts.begin()));
  }
  const auto radio = [](QButtonGroup* group, int value) { TOptionsFrame::Select(group, value); };
  if (parameters_.StandardDV) radio(o.rgStandard, parameters_.StandardDV->value);
  // "FrequenceDV" counts from 1; anything else is 44.1 kHz.
  if (parameters_.FrequenceDV) {
    const int frequency = parameters_.FrequenceDV->value;
    radio(o.rgFrequence, frequency >= 1 && frequency <= 3 ? frequency - 1 : 1);
  }
  if (parameters_.RatioDV) radio(o.rgRatioDV, parameters_.RatioDV->value);
  if (parameters_.RatioDivX) radio(o.rgRatioDivx, parameters_.RatioDivX->value);
  if (parameters_.ProfileWmv) radio(o.rgProfilDefaut, parameters_.ProfileWmv->value);
  if (parameters_.VersionWmv) radio(o.rgVersion, std::clamp<int>(parameters_.VersionWmv->value, 0, 2));
  ProfilParDefautClick(o.cbProfilParDefaut->isChecked());
  links_.effectsAllowed(o.cbActiverSuperposition->isChecked());
  optionsLoading_ = false;
  TOptionsFrame::Select(o.rgPrefMode, static_cast<int>(mode));
}

void TOptionsPanel::Save() {
  TOptionsFrame& o = options_;
  for (const CheckRow& row : kChecks)
    if (TBooleanParameter* parameter = parameters_.*row.parameter) parameter->value = (o.*row.box)->isChecked();
  const auto position = [](const QButtonGroup* group, int fallback) {
    const int selected = TOptionsFrame::Selected(group);
    return static_cast<std::uint8_t>(selected < 0 ? fallback : selected);
  };
  if (parameters_.QualiteJpeg) parameters_.QualiteJpeg->value = o.tbQualite->value();
  if (parameters_.StandardDV) parameters_.StandardDV->value = position(o.rgStandard, 0);
  if (parameters_.FrequenceDV) parameters_.FrequenceDV->value = position(o.rgFrequence, 1) + 1;
  if (parameters_.RatioDV) parameters_.RatioDV->value = position(o.rgRatioDV, 0);
  if (parameters_.RatioDivX) parameters_.RatioDivX->value = position(o.rgRatioDivx, 0);
  if (parameters_.ProfileWmv) parameters_.ProfileWmv->value = position(o.rgProfilDefaut, 1);
  if (parameters_.VersionWmv) parameters_.VersionWmv->value = position(o.rgVersion, 2);
  if (parameters_.NoDatecode) parameters_.NoDatecode->value = o.leNoDatecode->text();
  if (parameters_.EssaisRelecture) parameters_.EssaisRelecture->value = o.sbEssais->value();
  if (parameters_.TranchesFfv1) parameters_.TranchesFfv1->value = Ffv1Slices();
}

// --- Discovery ------------------------------------------------------------------------

void TOptionsPanel::Populate() {
  TOptionsFrame& o = options_;
  optionsLoading_ = true;
  compressors_.clear();
  std::vector<TCompressorEntry> installed =
      environment_.listCompressors ? environment_.listCompressors() : std::vector<TCompressorEntry>{};
  if (!environment_.listCompressors) ListMpeg4Compressors(installed);
  QStringList names;
  for (const TCompressorEntry& entry : installed) names << entry.name;
  const TCompressorChoice choice = FilterCompressorNames(names);
  for (const QString& kept : choice.kept)
    for (const TCompressorEntry& entry : installed)
      if (entry.name == kept) {
        compressors_.push_back(entry);
        break;
      }
  divxAvailable_ = !compressors_.empty();
  {
    const QSignalBlocker quiet(o.cbDivx);
    o.cbDivx->clear();
    o.cbDivx->addItems(choice.kept);
  }
  if (divxAvailable_) {
    const int favourite = parameters_.DivxFavori ? o.cbDivx->findText(parameters_.DivxFavori->value) : -1;
    const int index = favourite >= 0 ? favourite : choice.defaultIndex;
    const QSignalBlocker quiet(o.cbDivx);
    o.cbDivx->setCurrentIndex(index);
    BindCompressor(index);
  }
  o.PageControl->setTabVisible(o.PageControl->indexOf(o.tsDivx), divxAvailable_);

  mp3Available_ = environment_.mp3Available ? environment_.mp3Available() : gst::FactoryExists("lamemp3enc");
  if (mp3Available_ && environment_.engine) LoadMp3Encoder(*environment_.engine);
  ShowMp3Controls();
  if (mp3Available_) {
    const std::unique_ptr<QSettings> settings = Mp3Settings();
    bool whole = false;
    const int bitrate = settings->value(kBitrateKey).toInt(&whole);
    // A stored rate the list does not offer leaves the list as it is.
    if (whole && o.cbBitrate->findText(QString::number(bitrate)) >= 0) {
      const QSignalBlocker quiet(o.cbBitrate);
      o.cbBitrate->setCurrentText(QString::number(bitrate));
    }
  }
  optionsLoading_ = false;
}

// The DivX slot holds a new encoder of the compressor chosen.
void TOptionsPanel::BindCompressor(int index) {
  if (index < 0 || index >= int(compressors_.size()) || !environment_.engine || !HasMediaModule(*environment_.engine)) return;
  if (links_.capturing()) {
    pendingCompressor_ = index;  // the capture's encoder stays in its graph
    return;
  }
  if (!BindMpeg4Compressor(*environment_.engine, compressors_[index]))
    qCWarning(lcOptions) << "the compressor" << compressors_[index].name << "cannot be made";
}

std::unique_ptr<QSettings> TOptionsPanel::Mp3Settings() const {
  if (!environment_.mp3SettingsFile.isEmpty())
    return std::make_unique<QSettings>(environment_.mp3SettingsFile, QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Orbelin", "Tessivo MP3");
}

void TOptionsPanel::BitrateChanged(const QString& text) {
  if (optionsLoading_) return;
  bool whole = false;
  const int bitrate = text.toInt(&whole);
  if (!whole) {
    options_.cbBitrate->setCurrentText(Text(texts::kOptBitrateDefault));
    return;
  }
  const std::unique_ptr<QSettings> settings = Mp3Settings();
  settings->setValue(kBitrateKey, bitrate);
  settings->sync();
  if (settings->status() != QSettings::NoError) qCWarning(lcOptions) << "the MP3 bitrate could not be kept";
}

// "Propriétés" and "Avancé": the encoder's own settings.
void TOptionsPanel::EditEncoder(bool mp3) {
  if (!environment_.engine) return;
  if (links_.capturing()) return;  // not under a running capture
  TElementProperties encoder = EncoderSettings(*environment_.engine, mp3);
  if (!encoder) return;
  const QString name = encoder.name();
  TPropertyEditor dialog(name, std::move(encoder), options_.window());
  if (environment_.runDialog)
    environment_.runDialog(dialog);
  else
    dialog.exec();
}

// "version": the factory and its plug-in, as GStreamer knows them.
void TOptionsPanel::ShowCompressorVersion() {
  const int index = options_.cbDivx->currentIndex();
  if (index < 0 || index >= int(compressors_.size())) return;
  if (const QString about = CompressorVersion(compressors_[index].factory); !about.isEmpty()) desktop_.ShowInformation(about);
}

// --- Windows Media profiles ---------------------------------------------------------

void TOptionsPanel::FillWmvProfiles() {
  TOptionsFrame& o = options_;
  const QSignalBlocker quiet(o.cbProfils);
  o.cbProfils->clear();
  if (!windowsMediaAvailable_) return;
  const int version = std::max(0, TOptionsFrame::Selected(o.rgVersion));
  if (parameters_.VersionWmv) parameters_.VersionWmv->value = version;
  for (const TWmvProfile& profile : WmvProfiles(version)) o.cbProfils->addItem(profile.name);
  o.cbProfils->setCurrentIndex(0);
}

void TOptionsPanel::SelectFavouriteWmvProfile() {
  TOptionsFrame& o = options_;
  const int favourite = parameters_.ProfilWmvFavori ? o.cbProfils->findText(parameters_.ProfilWmvFavori->value) : -1;
  const QSignalBlocker quiet(o.cbProfils);
  o.cbProfils->setCurrentIndex(favourite >= 0 ? favourite : (o.cbProfils->count() ? 0 : -1));
}

int TOptionsPanel::SelectedWmvProfileRow() const {
  if (!windowsMediaAvailable_) return -1;
  const TOptionsFrame& o = options_;
  return SelectedWmvProfile(std::max(0, TOptionsFrame::Selected(o.rgVersion)), o.cbProfilParDefaut->isChecked(),
                            std::max(0, TOptionsFrame::Selected(o.rgProfilDefaut)), o.cbProfils->currentIndex());
}

int TOptionsPanel::Mp3Kbps() const {
  bool whole = false;
  const int kbps = options_.cbBitrate->currentText().toInt(&whole);
  return whole && kbps > 0 ? kbps : 128;
}

int TOptionsPanel::Ffv1Slices() const {
  const QVariant count = options_.cbTranches->currentData();
  return count.isValid() ? count.toInt() : 24;
}

const TCompressorEntry* TOptionsPanel::Compressor() const {
  const int index = options_.cbDivx->currentIndex();
  return index >= 0 && index < int(compressors_.size()) ? &compressors_[index] : nullptr;
}

void TOptionsPanel::SelectWmvProfile(int position) {
  if (position >= 0 && position < options_.cbProfils->count()) options_.cbProfils->setCurrentIndex(position);
}

QMenu* TOptionsPanel::WmvProfileMenu() {
  if (!wmvMenu_) wmvMenu_ = new QMenu(&options_);
  wmvMenu_->clear();
  for (int position = 0; position < options_.cbProfils->count(); ++position) {
    QAction* item = wmvMenu_->addAction(options_.cbProfils->itemText(position));
    item->setCheckable(true);
    item->setChecked(position == options_.cbProfils->currentIndex());
    QObject::connect(item, &QAction::triggered, &options_, [this, position] { SelectWmvProfile(position); });
  }
  return wmvMenu_;
}

// The encoders' pages follow the capture: their encoders run in it. A
// compressor chosen meanwhile (a script) is bound once it ends.
void TOptionsPanel::EnableOutsideCapture(bool enabled) {
  options_.tsDivx->setEnabled(enabled);
  options_.tsWmv->setEnabled(enabled);
  if (enabled && pendingCompressor_ >= 0) BindCompressor(std::exchange(pendingCompressor_, -1));
}
