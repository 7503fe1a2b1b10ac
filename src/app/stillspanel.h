// The stills' controller: the grab, the interval timer's switch, countdown
// and beeps, the image type, and the last still shown on the panel.
#pragma once

#include <QImage>
#include <QTimer>
#include <functional>
#include <memory>

#include "control/pictureeffects.h"
#include "control/stillgrab.h"

class TCustomSuperAction;
class TExtraireFrame;
class TFolderNaming;
class TOptionsFrame;
struct TParameters;
namespace graph {
struct GraphEvent;
}

class TStillsPanel {
 public:
  struct Links {
    // A command of the window by its name; none when it has none.
    std::function<TCustomSuperAction*(const char* name)> command;
    // The status texts say again what is on.
    std::function<void()> statusChanged;
    // The stills panel is the side panel in front.
    std::function<bool()> inFront;
    // The interval timer's beeps, 0 at the grab and 1 before it; empty:
    // the sound output.
    std::function<void(int beep)> beep;
  };
  // Without a picture to grab from (no engine), only the panel's own
  // controls work. The hooks say where and how stills are saved; the
  // panel shows them.
  TStillsPanel(TExtraireFrame& panel, TOptionsFrame& options, TParameters& parameters, TFolderNaming& naming,
               TPictureEffects effects, TGrabHooks hooks, Links links);
  ~TStillsPanel();
  TStillsPanel(const TStillsPanel&) = delete;
  TStillsPanel& operator=(const TStillsPanel&) = delete;

  TStillGrabber* grabber() const { return grabber_.get(); }
  // "saGrab": the next frame, with the stills panel in front.
  void Grab();
  // "saIntervallo": the interval timer on or off, as its switch.
  void ToggleInterval();
  // No picture, no stills: the interval timer stops with its source.
  void PictureGone();
  // "rgExtension": 0 BMP, 1 JPEG.
  void SetImageType(int index);
  // A filter's notice for the stills (a frame grabbed, the countdown);
  // false for any other.
  bool Notify(const graph::GraphEvent& event);

 private:
  void IntervalSwitched();
  void ShowStill(const QImage& still);
  void DrawStill();
  void Beep(int which) const;

  TExtraireFrame& panel_;
  TOptionsFrame& options_;
  TParameters& parameters_;
  TFolderNaming& naming_;
  TPictureEffects effects_;
  Links links_;
  std::unique_ptr<TStillGrabber> grabber_;
  QImage shown_;  // the last still, waiting to be drawn
  QTimer drawTimer_;
};
