#include "app/monitorcontrols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <algorithm>

#include "actions/superaction.h"
#include "control/displayrules.h"
#include "control/enginesession.h"
#include "settings/parametertable.h"
#include "texts.h"
#include "ui/plaque.h"

TMonitorControls::TMonitorControls(QWidget& row, TParameters& parameters, TEngineSession* preview,
                                   TFrameShape& frame, Tplaque& backdrop, Links links)
    : QObject(&row), parameters_(parameters), session_(preview), frame_(frame), backdrop_(backdrop),
      links_(std::move(links)) {
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QString::fromUtf8(texts::kVolumeLabel), &row);
  label->setObjectName("volumeLabel");
  slider_ = new QSlider(Qt::Horizontal, &row);
  slider_->setObjectName("tb");
  slider_->setRange(0, kVolumeMaximum);
  slider_->setSingleStep(100);
  slider_->setPageStep(kVolumeStep);
  slider_->setFixedWidth(160);
  slider_->setFocusPolicy(Qt::NoFocus);
  gauge_ = new QLabel(&row);
  gauge_->setObjectName("volumeGauge");
  gauge_->setMinimumWidth(40);
  layout->addWidget(label);
  layout->addWidget(slider_);
  layout->addWidget(gauge_);
  connect(slider_, &QSlider::valueChanged, this, &TMonitorControls::VolumeChanged);
}

void TMonitorControls::VolumeChanged(int value) {
  if (parameters_.Volume) parameters_.Volume->value = value;
  gauge_->setText(QString::asprintf("%d %%", value / 100));
  AppliquerVolume();
}

void TMonitorControls::SetVolume(int volume) {
  volume = std::clamp(volume, 0, kVolumeMaximum);
  if (slider_->value() == volume)
    VolumeChanged(volume);
  else
    slider_->setValue(volume);
}

void TMonitorControls::StepVolume(int steps) {
  SetVolume(::StepVolume(parameters_.Volume ? parameters_.Volume->value : 0, steps));
}

void TMonitorControls::SetMuted(bool muted) {
  if (parameters_.MuteOn) parameters_.MuteOn->value = muted;
  links_.command("taMute")->SetChecked(muted);
  AppliquerVolume();
  links_.muteShown();
}

void TMonitorControls::AppliquerVolume() {
  if (!session_ || !parameters_.Volume) return;
  const bool mute = parameters_.MuteOn && parameters_.MuteOn->value;
  session_->SetVolume(mute ? 0 : parameters_.Volume->value);
}

void TMonitorControls::FreezePreview(bool frozen) {
  if (session_) session_->FreezePreview(frozen);
  if (parameters_.FreezePreview) parameters_.FreezePreview->value = frozen;
  links_.command("taFreezepreview")->SetChecked(frozen);
}

// Cross-hatched while frozen, solid in the state's colour otherwise.
void TMonitorControls::FreezeCapture(bool frozen) {
  if (session_) session_->FreezeCapture(frozen);
  if (parameters_.FreezeCapture) parameters_.FreezeCapture->value = frozen;
  links_.command("taFreezeCapture")->SetChecked(frozen);
  frame_.SetHatched(frozen);
  backdrop_.square()->SetHatched(frozen);
  backdrop_.SetFrozen(frozen);
}

bool TMonitorControls::captureFrozenShown() const { return frame_.hatched(); }
