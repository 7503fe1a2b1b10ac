#include "app/overlaypanel.h"

#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "actions/superaction.h"
#include "control/displayrules.h"
#include "control/layout.h"
#include "media/filters/dateformat.h"
#include "settings/parametertable.h"
#include "texts.h"
#include "ui/incrusterframe.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

constexpr int kXsliderMaximum = 970;
constexpr int kYsliderMaximum = 930;

}  // namespace

TOverlayPanel::TOverlayPanel(QWidget& videoArea, TIncrusterFrame& frame, TParameters& parameters,
                             TPictureEffects effects, Links links)
    : videoArea_(videoArea), frame_(frame), parameters_(parameters), effects_(effects), links_(std::move(links)) {
  QObject* context = &videoArea_;
  QObject::connect(&frame_, &TIncrusterFrame::changed, context, [this] { Send(); });
  QObject::connect(&frame_, &TIncrusterFrame::timingChanged, context, [this] { TimingChanged(); });
  QObject::connect(&frame_, &TIncrusterFrame::shown, context, [this] {
    if (TCustomSuperAction* overlay = links_.command("taIncruster"); overlay && !overlay->IsChecked()) overlay->Execute();
  });
  QObject::connect(&frame_, &TIncrusterFrame::hideRequested, context, [this] {
    if (TCustomSuperAction* overlay = links_.command("taIncruster"); overlay && overlay->IsChecked()) overlay->Execute();
  });
  QObject::connect(&frame_, &TIncrusterFrame::subtitleChosen, context, [this] {
    const QSignalBlocker quiet(xslider_);
    xslider_->setValue(500);
    TincrustRec record = frame_.record();
    record.xPos = 500;
    frame_.Load(record);
  });
  QObject::connect(&frame_, &TIncrusterFrame::decalageClicked, context, [this] { ToggleDecalage(); });

  xslider_ = new QSlider(Qt::Horizontal, &videoArea_);
  xslider_->setObjectName("Xslider");
  xslider_->setRange(0, kXsliderMaximum);
  xslider_->setValue(900);
  yslider_ = new QSlider(Qt::Vertical, &videoArea_);
  yslider_->setObjectName("Yslider");
  yslider_->setRange(0, kYsliderMaximum);
  yslider_->setValue(100);
  for (QSlider* slider : {xslider_, yslider_}) {
    slider->setAutoFillBackground(true);
    slider->hide();
  }
  QObject::connect(xslider_, &QSlider::valueChanged, context, [this](int value) { XChanged(value); });
  QObject::connect(yslider_, &QSlider::valueChanged, context, [this](int value) { YChanged(value); });
  corner_ = new QToolButton(&videoArea_);
  corner_->setObjectName("Shape1");
  corner_->setToolTip(Text(texts::kSlidersCornerHint));
  corner_->setAutoRaise(true);
  corner_->setFixedSize(kOverlaySliderThickness, kOverlaySliderThickness);
  QObject::connect(corner_, &QToolButton::clicked, context, [this] {
    if (TCustomSuperAction* sliders = links_.command("acSliders"); sliders && sliders->isEnabled()) sliders->Execute();
  });
}

void TOverlayPanel::Place(TWindowedLayout& layout) {
  if (layout.video.isEmpty()) {
    const QRect area = videoArea_.rect();
    const int t = kOverlaySliderThickness;
    layout.xSlider = QRect(0, area.height() - t, area.width() - t, t);
    layout.ySlider = QRect(area.width() - t, 0, t, area.height() - t);
    layout.corner = QPoint(area.width() - t, area.height() - t);
  }
  xslider_->setGeometry(layout.xSlider);
  yslider_->setGeometry(layout.ySlider);
  corner_->move(layout.corner);
  for (QWidget* part : {static_cast<QWidget*>(xslider_), static_cast<QWidget*>(yslider_),
                        static_cast<QWidget*>(corner_)})
    part->raise();
}

// The panel's record kept in the parameters and, once the sources are
// there, in the picture.
void TOverlayPanel::Send() {
  if (parameters_.IncrustRec) parameters_.IncrustRec->value = frame_.record();
  if (links_.sourcesActivated()) effects_.SetText(frame_.record());
}

void TOverlayPanel::TimingChanged() {
  if (parameters_.WhenIncrust) parameters_.WhenIncrust->value = static_cast<std::uint8_t>(frame_.when());
  if (parameters_.DureeIncruster) parameters_.DureeIncruster->value = frame_.duree();
  if (links_.sourcesActivated() && parameters_.WhenIncrust)
    effects_.SetTiming(parameters_.WhenIncrust->value, frame_.duree());
}

void TOverlayPanel::Load() {
  if (!parameters_.IncrustRec) return;
  const TincrustRec& record = parameters_.IncrustRec->value;
  frame_.Load(record);
  const QSignalBlocker quietX(xslider_), quietY(yslider_);
  xslider_->setValue(record.xPos);
  yslider_->setValue(kYsliderMaximum - record.yPos);
}

void TOverlayPanel::SendStored() {
  if (parameters_.IncrustRec) effects_.SetText(parameters_.IncrustRec->value);
}

void TOverlayPanel::SendStoredTiming() {
  if (!parameters_.WhenIncrust || !parameters_.DureeIncruster) return;
  frame_.LoadTiming(parameters_.WhenIncrust->value, parameters_.DureeIncruster->value);
  effects_.SetTiming(parameters_.WhenIncrust->value, parameters_.DureeIncruster->value);
}

void TOverlayPanel::Apply() {
  active_ = parameters_.WantIncrust && parameters_.WantIncrust->value && links_.processingAvailable();
  if (active_) effects_.SetText(frame_.record());
  effects_.ShowText(active_);
  links_.statusChanged();
}

void TOverlayPanel::SetWanted(bool wanted) {
  if (parameters_.WantIncrust) parameters_.WantIncrust->value = wanted;
  if (TCustomSuperAction* overlay = links_.command("taIncruster")) overlay->SetChecked(wanted);
  Apply();
}

void TOverlayPanel::XChanged(int value) {
  TincrustRec record = frame_.record();
  if (record.alignement == alSubtitle) record.alignement = alCenter;
  record.xPos = value;
  frame_.Load(record);
  Send();
}

void TOverlayPanel::YChanged(int value) {
  TincrustRec record = frame_.record();
  record.yPos = kYsliderMaximum - value;
  frame_.Load(record);
  Send();
}

void TOverlayPanel::ToggleSliders(TWindowedLayout& layout) {
  const bool show = xslider_->isHidden();
  xslider_->setVisible(show);
  yslider_->setVisible(show);
  Place(layout);
  if (TCustomSuperAction* sliders = links_.command("acSliders"))
    sliders->setText(Text(show ? texts::kSlidersHide : texts::kSlidersShow));
  if (TCustomSuperAction* overlay = links_.command("taIncruster"); show && overlay && !overlay->IsChecked())
    overlay->Execute();
}

void TOverlayPanel::ShowControls(bool videoPresent) {
  if (!videoPresent) {
    xslider_->hide();
    yslider_->hide();
  }
  corner_->setVisible(videoPresent);
  for (const char* name : {"acSliders", "tafullscreen"})
    if (TCustomSuperAction* action = links_.command(name)) action->setEnabled(videoPresent);
  // The picture's effects only where the format lets it be processed.
  const bool processed = videoPresent && links_.processingAvailable();
  for (const char* name : {"taIncruster", "acVertFlip", "acHorzFlip"})
    if (TCustomSuperAction* action = links_.command(name)) action->setEnabled(processed);
}

// --- The time shift ---------------------------------------------------------------------

// The editor opens on the frame's recording date, or the clock's time; it
// needs a date to start from.
void TOverlayPanel::ToggleDecalage() {
  if (frame_.decalageOpen()) {
    frame_.CloseDecalage();
    return;
  }
  double ancienne = frame_.ancienneDate();
  const std::uint8_t what = frame_.record().whatIncrust;
  if (what == wiDatecode) {
    const double date = effects_.CurrentRecordingDate();
    if (date <= 0) {
      frame_.CloseDecalage();
      return;
    }
    ancienne = TIncrusterFrame::WholeSeconds(date);
  } else if (what == wiReel) {
    const QDateTime now = links_.now ? links_.now() : QDateTime::currentDateTime();
    ancienne = TIncrusterFrame::WholeSeconds(DaysOf(now));
  }
  frame_.OpenDecalage(ancienne);
}

void TOverlayPanel::PrepareDecalage(TCustomSuperAction& action) { action.SetChecked(frame_.decalageOpen()); }

// It has no caption until it has run once.
void TOverlayPanel::DecalageCommand() {
  ToggleDecalage();
  if (auto* toggle = qobject_cast<TtoggleAction*>(links_.command("taDecalage"))) {
    toggle->FalseCaption = Text(texts::kDecalageShow);
    toggle->TrueCaption = Text(texts::kDecalageHide);
    toggle->SetChecked(frame_.decalageOpen());
  }
}

// The overlay and the mirrors are offered only while the picture may be
// changed.
void TOverlayPanel::SetEffectsAllowed(bool allowed) {
  if (parameters_.ActiverSuperposition) parameters_.ActiverSuperposition->value = allowed;
  effects_.SetAllowed(allowed);
  for (const char* name : {"taIncruster", "acVertFlip", "acHorzFlip"})
    if (TCustomSuperAction* action = links_.command(name)) action->setVisible(allowed);
}
