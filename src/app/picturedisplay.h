// The preview's picture on the window: its shape (the aspect chosen, the
// stream's own), its place (in the window's frame, or full screen on the
// backdrop), its mirrors, and the lock of the preview to the capture
// format. It owns what the picture's state is; the window asks it.
#pragma once

#include <QPointer>
#include <functional>

#include "control/displayrules.h"
#include "control/pictureeffects.h"

class QWidget;
class TCustomSuperAction;
class TFrameShape;
class TOptionsFrame;
class TOverlayPanel;
class TEngineSession;
class TSourceSelection;
class TVideoWindow;
class Tplaque;
struct TParameters;

class TPictureDisplay {
 public:
  struct Widgets {
    QWidget& window;          // the main window: its screen, its activation
    QWidget& panel;           // the picture's place in the window
    TVideoWindow* picture;    // none without an engine
    TFrameShape& frame;       // the coloured frame around the picture
    Tplaque& backdrop;        // full screen
    TOptionsFrame& options;   // its aspect groups follow the picture
  };
  struct Links {
    std::function<TCustomSuperAction*(const char* name)> command;
    std::function<TSourceSelection*()> selection;
    std::function<TOverlayPanel&()> overlay;
    // The picture turned wide or narrow, or its mirrors changed: the status
    // texts may say it.
    std::function<void()> wideChanged;
    std::function<void()> mirrorsChanged;
  };
  TPictureDisplay(Widgets widgets, TParameters& parameters, TEngineSession* preview, TPictureEffects effects,
                  Links links);

  bool HasVideo() const;
  bool fullScreen() const;
  // "tafullscreen": the picture on the backdrop, or back in the window.
  void SetFullScreen(bool on);
  // "AspectRatio": 0 normal, 1 4:3, 2 16:9, 3 native.
  void SetAspectRatio(int choice);
  // Fits the picture and its frame to the aspect and the place.
  void LayOutVideo();
  // The DV packs say the picture is 16:9 (or not).
  void SetStreamWide(bool wide) { streamIsWide_ = wide; }
  bool streamIsWide() const { return streamIsWide_; }
  TWindowedLayout& windowedLayout() { return windowedLayout_; }

  // Effects are offered on the picture: a source, and the lock allows them.
  bool VideoProcessingAvailable() const;
  // The wanted mirrors, as far as effects are offered.
  void ApplyMirrors();
  void ToggleMirror(bool vertical);
  bool verticalMirror() const { return mirrorV_; }
  bool horizontalMirror() const { return mirrorH_; }
  // "taLock": the preview follows the capture format's rules.
  void SetPreviewLocked(bool locked);
  void ApplyPreviewLock();

 private:
  Widgets widgets_;
  TParameters& parameters_;
  TEngineSession* session_;
  TPictureEffects effects_;
  Links links_;
  QPointer<TVideoWindow> picture_;  // the window deletes it before the engine goes
  TWindowedLayout windowedLayout_;
  bool streamIsWide_ = false;     // the DV picture is 16:9, as its packs say
  bool videoProcessing_ = false;  // what the lock allows
  bool lockApplied_ = false;
  bool mirrorV_ = false;
  bool mirrorH_ = false;
};
