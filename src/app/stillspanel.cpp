#include "app/stillspanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "actions/superaction.h"
#include "app/foldernaming.h"
#include "media/filters/filtercontract.h"
#include "media/formats/dsfunctions.h"
#include "platform/graph.h"
#include "settings/parametertable.h"
#include "ui/extraireframe.h"
#include "ui/optionsframe.h"

namespace {

constexpr int kLastCountdownBeep = 4;  // seconds before the grab that beep
constexpr int kPreviewRefreshMs = 100;

}  // namespace

TStillsPanel::TStillsPanel(TExtraireFrame& panel, TOptionsFrame& options, TParameters& parameters,
                           TFolderNaming& naming, TPictureEffects effects, TGrabHooks hooks, Links links)
    : panel_(panel), options_(options), parameters_(parameters), naming_(naming), effects_(effects),
      links_(std::move(links)) {
  QObject::connect(panel_.RxSwitch1, &QToolButton::clicked, &panel_, [this] { IntervalSwitched(); });
  QObject::connect(panel_.cbBeeps, &QCheckBox::clicked, &panel_, [this](bool on) {
    if (parameters_.Beeps) parameters_.Beeps->value = on;
  });
  QObject::connect(&panel_, &TExtraireFrame::destlabelClicked, &panel_, [this] {
    if (TCustomSuperAction* folders = links_.command("acDossiersFrame")) folders->Execute();
  });
  hooks.showStill = [this](const QImage& still) { ShowStill(still); };
  // The still is drawn by a timer of the panel's own, which goes with it.
  drawTimer_.setSingleShot(true);
  QObject::connect(&drawTimer_, &QTimer::timeout, [this] { DrawStill(); });
  grabber_ = effects_.MakeGrabber(std::move(hooks));
}

TStillsPanel::~TStillsPanel() = default;

void TStillsPanel::Grab() {
  if (!grabber_) return;
  if (!links_.inFront())
    if (TCustomSuperAction* page = links_.command("acExtraireFrame")) page->Execute();
  effects_.RequestGrab();
  panel_.Bevel3->hide();
}

void TStillsPanel::ToggleInterval() {
  if (!panel_.RxSwitch1->isEnabled()) return;
  panel_.RxSwitch1->setChecked(!panel_.RxSwitch1->isChecked());
  IntervalSwitched();
}

void TStillsPanel::PictureGone() {
  if (!panel_.RxSwitch1->isChecked()) return;
  panel_.RxSwitch1->setChecked(false);
  IntervalSwitched();
}

void TStillsPanel::IntervalSwitched() {
  panel_.chronoLab->hide();
  const bool on = panel_.RxSwitch1->isChecked();
  if (grabber_) {
    if (on) {
      effects_.StartIntervalGrab(TStillGrabber::IntervalUnits(panel_.cbUnites->currentIndex(),
                                                              panel_.RxSpinEdit7->value(), effects_.frameRate()));
      panel_.chronoLab->clear();
      panel_.chronoLab->show();
    } else {
      effects_.StopIntervalGrab();
    }
  }
  panel_.RxSpinEdit7->setEnabled(!on);
  panel_.cbUnites->setEnabled(!on);
  links_.statusChanged();
}

void TStillsPanel::SetImageType(int index) {
  naming_.SetImageExtension(index);
  if (parameters_.ExtensionDesImages) parameters_.ExtensionDesImages->value = index;
  TOptionsFrame::Select(options_.rgExtension, index);
  options_.gbQualite->setVisible(index == 1);
  links_.statusChanged();
}

// The preview follows the stills at most ten times a second: at full speed
// the interval timer saves 25 a second, and drawing each would take the
// time the saving needs.
void TStillsPanel::ShowStill(const QImage& still) {
  const QRect bounds = TStillGrabber::PreviewBounds(still.size());
  panel_.Image->setGeometry(bounds);
  panel_.Bevel3->setGeometry(bounds.adjusted(-1, -1, 1, 1));
  panel_.Bevel3->show();
  const bool first = shown_.isNull();
  shown_ = still;
  if (drawTimer_.isActive()) return;
  drawTimer_.start(first ? 0 : kPreviewRefreshMs);
}

void TStillsPanel::DrawStill() {
  const QSize size = panel_.Image->size();
  panel_.Image->setPixmap(QPixmap::fromImage(shown_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  panel_.Image->raise();
}

void TStillsPanel::Beep(int which) const {
  if (links_.beep) {
    links_.beep(which);
    return;
  }
  which == 0 ? PlayBeep0() : PlayBeep1();
}

bool TStillsPanel::Notify(const graph::GraphEvent& event) {
  switch (event.notification) {
    case kNotifyGrabbedFrame:
      if (grabber_) grabber_->FrameReady(static_cast<int>(event.second));
      return true;
    case kNotifyIntervalCountdown:
      panel_.chronoLab->setText(QString::number(event.first));
      if (parameters_.Beeps && parameters_.Beeps->value && event.first >= 0 && event.first <= kLastCountdownBeep)
        Beep(event.first == 0 ? 0 : 1);
      return true;
    default:
      return false;
  }
}
