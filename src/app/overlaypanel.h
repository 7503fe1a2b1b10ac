// The overlay's controller: its panel, the on/off command, the position
// sliders over the video, the time-shift editor's opening, and the picture
// told of every change.
#pragma once

#include <QDateTime>
#include <functional>

#include "control/pictureeffects.h"

class QSlider;
class QToolButton;
class QWidget;
class TCustomSuperAction;
class TIncrusterFrame;
struct TParameters;
struct TWindowedLayout;

class TOverlayPanel {
 public:
  struct Links {
    // A command of the window by its name; none when it has none.
    std::function<TCustomSuperAction*(const char* name)> command;
    // The status texts say again what is on.
    std::function<void()> statusChanged;
    // The sources were activated once: the picture takes the panel's text.
    std::function<bool()> sourcesActivated;
    // The picture can be changed (a video source, not locked raw).
    std::function<bool()> processingAvailable;
    std::function<QDateTime()> now;
  };
  // The sliders and their corner button go over the video area.
  TOverlayPanel(QWidget& videoArea, TIncrusterFrame& frame, TParameters& parameters, TPictureEffects effects,
                Links links);
  TOverlayPanel(const TOverlayPanel&) = delete;
  TOverlayPanel& operator=(const TOverlayPanel&) = delete;

  QSlider* xslider() const { return xslider_; }
  QSlider* yslider() const { return yslider_; }
  // The text is drawn: wanted, and the picture is processed.
  bool active() const { return active_; }

  // Along the picture's bottom and right edges, the corner square where
  // they meet; before the picture is placed, along the video area's (which
  // the layout then keeps).
  void Place(TWindowedLayout& layout);
  // The panel and the sliders from the stored record; nothing is sent.
  void Load();
  // The stored record, then its timing, to the picture (start-up).
  void SendStored();
  void SendStoredTiming();
  // Drawn or not, as wanted and as the picture allows.
  void Apply();
  // "taIncruster".
  void SetWanted(bool wanted);
  // "acSliders": the sliders shown or hidden, placed by the layout.
  void ToggleSliders(TWindowedLayout& layout);
  // No picture, no overlay to place or switch.
  void ShowControls(bool videoPresent);
  // "taDecalage": its state follows the editor, then it opens or closes it.
  void PrepareDecalage(TCustomSuperAction& action);
  void DecalageCommand();
  // "Autoriser les effets sur la vidéo".
  void SetEffectsAllowed(bool allowed);

 private:
  void ToggleDecalage();
  void Send();
  void TimingChanged();
  void XChanged(int value);
  void YChanged(int value);

  QWidget& videoArea_;
  TIncrusterFrame& frame_;
  TParameters& parameters_;
  TPictureEffects effects_;
  Links links_;
  QSlider* xslider_ = nullptr;
  QSlider* yslider_ = nullptr;
  QToolButton* corner_ = nullptr;
  bool active_ = false;
};
