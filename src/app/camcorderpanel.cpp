// The camcorder windows' controller: the windows bound to the sources' decks,
// the keyboard's target, the pilots, and the stop at exit.
#include "app/camcorderpanel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolButton>

#include "capture/capturesources.h"
#include "capture/devicesettings.h"
#include "control/deckcontrol.h"
#include "control/enginesession.h"
#include "media/filters/vx_scenedetect.h"
#include "platform/trace.h"
#include "settings/parametertable.h"
#include "ui/camform.h"
#include "ui/sourcesframe.h"

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace {

// How long the exit waits for a deck told to stop.
constexpr std::chrono::milliseconds kStopOnExitWait{1500};

std::shared_ptr<IDeckTransport> DeckOf(const TavFlux* source) {
  if (!source || !source->Active || !source->HasTransport || !source->Device) return nullptr;
  IDeviceSettings* settings = source->Device->settings();
  return settings ? settings->Transport() : nullptr;
}

// A deck that only moves to the other window keeps running.
void Unbind(TcamForm& window, bool deckLetGo) {
  TTransportBar& bar = window.nav->bar();
  if (!bar.hasTransport()) return;
  if (deckLetGo && window.cbStopQuittant->isChecked()) bar.Stop();
  bar.Bind(nullptr);
  window.hide();
}

}  // namespace

TCamcorderPanel::TCamcorderPanel(QWidget& owner, TEngineSession* preview, TSourcesFrame& sources, QSize windowSize)
    : session_(preview), sources_(sources) {
  for (int number = 1; number <= 2; ++number) {
    auto* window = new TcamForm(number, &owner);
    window->resize(windowSize);
    window->image1->hide();
    windows_[number - 1] = window;
  }
  MakeKeyboardTarget(windows_[0]);
  QObject::connect(sources_.sbVideoPilotVCR, &QToolButton::clicked, &owner, [this] { TogglePilot(true); });
  QObject::connect(sources_.sbAudioPilotVCR, &QToolButton::clicked, &owner, [this] { TogglePilot(false); });
}

void TCamcorderPanel::MakeKeyboardTarget(TcamForm* window) {
  if (!window || window == keyTarget_) return;
  if (keyTarget_) keyTarget_->image1->hide();
  window->image1->show();
  keyTarget_ = window;
}

// Window 1 follows the video source's tape, window 2 the audio source's,
// unless that is the same device: both sources then share window 1. A
// window whose tape went away is stopped when asked to, unbound and hidden;
// the keyboard then goes to the other window.
bool TCamcorderPanel::Listed(const std::shared_ptr<IDeckTransport>& deck) const {
  for (const QString& name : session_->VideoSourceNames()) {
    const TVideoSource* source = session_->VideoSource(name);
    IDeviceSettings* settings = source && source->Device ? source->Device->settings() : nullptr;
    if (settings && settings->Transport() == deck) return true;
  }
  return false;
}

void TCamcorderPanel::Bind() {
  if (!session_) return;
  TavFlux* video = session_->CurrentVideo();
  TavFlux* audio = session_->CurrentAudio();
  const bool shared = video && audio && video->Device == audio->Device;
  const std::shared_ptr<IDeckTransport> wanted[2] = {DeckOf(video), shared ? nullptr : DeckOf(audio)};
  TavFlux* followed[2] = {video, audio};
  for (int i = 0; i < 2; ++i) {
    TcamForm& window = *windows_[i];
    TTransportBar& bar = window.nav->bar();
    if (bar.deck() != wanted[i]) {
      // "Stop en quittant" is for a deck left, not for one pulled out,
      // which takes no command and may come back playing.
      Unbind(window, bar.deck() != wanted[0] && bar.deck() != wanted[1] && Listed(bar.deck()));
      if (wanted[i]) {
        bar.Bind(wanted[i]);
        window.setWindowTitle(followed[i]->Device->Name);
      }
    }
    if (wanted[i]) followed[i]->TransportWindow = i + 1;
  }
  if (shared && DeckOf(audio)) audio->TransportWindow = 1;
  TcamForm* other = keyTarget_ == windows_[0] ? windows_[1] : windows_[0];
  if (!keyTarget_->nav->bar().hasTransport() && other->nav->bar().hasTransport()) MakeKeyboardTarget(other);
}

// Each pilot button is there for a deck; its window shows as the user left
// it. A camera that is not a deck has its window hidden.
void TCamcorderPanel::ShowPilot(TavFlux* source, int number) {
  QToolButton* pilot = number == 1 ? sources_.sbVideoPilotVCR : sources_.sbAudioPilotVCR;
  const bool transport = source && source->HasTransport && source->TransportWindow;
  const bool offered = transport && source->IsVcr;
  pilot->setVisible(offered);
  if (!transport) return;
  TcamForm* window = this->window(source->TransportWindow);
  window->setVisible(offered && window->rememberedVisible);
}

void TCamcorderPanel::Show() {
  if (!session_) return;
  Bind();
  ShowPilot(session_->CurrentVideo(), 1);
  ShowPilot(session_->CurrentAudio(), 2);
  for (TcamForm* window : windows_)
    if (!window->nav->bar().hasTransport()) window->hide();
}

// The status timer's turn: the video source's window, then the audio
// source's when it has one of its own.
void TCamcorderPanel::Refresh() {
  if (!session_) return;
  Bind();
  const TavFlux* video = session_->CurrentVideo();
  const TavFlux* audio = session_->CurrentAudio();
  const auto refresh = [this](const TavFlux* source) {
    if (!source || !source->HasTransport || !source->TransportWindow) return;
    const Tvx_SceneDetect* detector = source->SceneDetector;
    const double date = detector && detector->currentHasDate() ? detector->currentRecordingDate() : 0.0;
    window(source->TransportWindow)->Refresh(date);
  };
  refresh(video);
  if (audio && (!video || audio->TransportWindow != video->TransportWindow)) refresh(audio);
}

// At exit: the decks whose window asks for it are stopped, each waited for
// a moment at most.
void TCamcorderPanel::Close() {
  for (TcamForm* window : windows_) {
    if (!window) continue;
    TTransportBar& bar = window->nav->bar();
    if (bar.hasTransport() && window->cbStopQuittant->isChecked() && !bar.StopAndWait(kStopOnExitWait))
      qCWarning(lcStartup) << "camcorder" << window->number() << "did not confirm its stop";
    bar.Bind(nullptr);
    window->hide();
  }
}

// "Stop en quittant" and whether the window is wanted, from the parameters
// of window 1 (the video source's) or 2 (the audio source's).
void TCamcorderPanel::Load(int number, const TParameters& parameters) {
  TcamForm* window = this->window(number);
  const bool first = number == 1;
  if (const TBooleanParameter* stop = first ? parameters.StopperCameraDV1EnQuittant : parameters.StopperCameraDV2EnQuittant)
    window->cbStopQuittant->setChecked(stop->value);
  if (const TBooleanParameter* show = first ? parameters.ShowVideoPilotDV : parameters.ShowAudioPilotDV)
    window->rememberedVisible = show->value;
  trace::TraceLine(QStringLiteral("cam%1 passed").arg(number));
}

void TCamcorderPanel::Save(TParameters& parameters) const {
  for (TcamForm* window : windows_) {
    const bool first = window->number() == 1;
    if (TBooleanParameter* stop = first ? parameters.StopperCameraDV1EnQuittant : parameters.StopperCameraDV2EnQuittant)
      stop->value = window->cbStopQuittant->isChecked();
    if (TBooleanParameter* show = first ? parameters.ShowVideoPilotDV : parameters.ShowAudioPilotDV)
      show->value = window->rememberedVisible;
  }
}

// --- Commands ---------------------------------------------------------------------------

TTransportBar& TCamcorderPanel::keyboardDeck() const { return keyTarget_->nav->bar(); }

void TCamcorderPanel::ToggleKeyboardTarget() {
  TcamForm* other = keyTarget_ == windows_[0] ? windows_[1] : windows_[0];
  if (other->isVisible()) MakeKeyboardTarget(other);
}

// The pilot's window shown or hidden, as the user wants it from now on;
// only for a deck.
void TCamcorderPanel::TogglePilotOf(const TavFlux* source) {
  if (!source || !source->HasTransport || !source->IsVcr || !source->TransportWindow) return;
  TcamForm* window = this->window(source->TransportWindow);
  window->rememberedVisible = !window->isVisible();
  window->setVisible(window->rememberedVisible);
}

void TCamcorderPanel::TogglePilot(bool video) {
  if (!session_) return;
  if (video) TogglePilotOf(session_->CurrentVideo());
  else TogglePilotOf(session_->CurrentAudio());
}
