// The camcorder windows as one controller: which source's deck each window
// follows, which one takes the keyboard's camera commands, their refresh
// from the status timer, their pilot buttons, their preferences, and the
// stop sent to the decks at exit.
#pragma once

#include <QSize>
#include <array>
#include <memory>

class IDeckTransport;
class QWidget;
class TavFlux;
class TcamForm;
class TEngineSession;
class TSourcesFrame;
class TTransportBar;
struct TParameters;

class TCamcorderPanel {
 public:
  // Two windows under the owner, the first taking the keyboard; the pilot
  // buttons of the sources panel show and hide them.
  TCamcorderPanel(QWidget& owner, TEngineSession* preview, TSourcesFrame& sources, QSize windowSize);
  TCamcorderPanel(const TCamcorderPanel&) = delete;
  TCamcorderPanel& operator=(const TCamcorderPanel&) = delete;

  // Window 1 or 2, and the one the keyboard's camera commands go to.
  TcamForm* window(int number) const { return windows_[number == 2 ? 1 : 0]; }
  TcamForm* keyboardTarget() const { return keyTarget_; }

  // The windows bound to the current sources' decks, with their pilots.
  void Show();
  // The status timer's turn.
  void Refresh();
  // At exit: the decks that ask for it stopped, the windows unbound.
  void Close();
  // "Stop en quittant" and whether window 1 (the video source's) or 2 (the
  // audio source's) is wanted.
  void Load(int number, const TParameters& parameters);
  void Save(TParameters& parameters) const;

  // The deck the keyboard's camera commands go to: the target window's.
  TTransportBar& keyboardDeck() const;
  // The keyboard goes to the other window when it shows.
  void ToggleKeyboardTarget();
  // The video (or audio) source's pilot window shown or hidden, as the user
  // wants it from now on.
  void TogglePilot(bool video);

 private:
  void MakeKeyboardTarget(TcamForm* window);
  void Bind();
  // The deck belongs to a device still listed.
  bool Listed(const std::shared_ptr<IDeckTransport>& deck) const;
  void ShowPilot(TavFlux* source, int number);
  void TogglePilotOf(const TavFlux* source);

  TEngineSession* session_;  // none without an engine
  TSourcesFrame& sources_;
  std::array<TcamForm*, 2> windows_{};
  TcamForm* keyTarget_ = nullptr;
};
