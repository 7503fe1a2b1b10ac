// What the window changes in the picture of an engine: the burnt-in text,
// its timing and whether it shows, whether effects are allowed at all, and
// the mirrors; and the recording date of the frame the camcorder shows.
// Without an engine (or before its media module) each does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "settings/incrustrec.h"

class TCaptureEngine;
class TStillGrabber;
class Tvx_Superposer;
struct TGrabHooks;

class TPictureEffects {
 public:
  explicit TPictureEffects(TCaptureEngine* engine) : engine_(engine) {}

  bool available() const { return Overlay() != nullptr; }
  void SetText(const TincrustRec& record) const;
  // "when": 0 always, 1 once, 2 at each scene, 3 at each new day; shown
  // for that many seconds.
  void SetTiming(int when, int seconds) const;
  void ShowText(bool shown) const;
  // "Autoriser les effets sur la vidéo".
  void SetAllowed(bool allowed) const;
  void SetMirrors(bool vertical, bool horizontal) const;
  // Days since 1899-12-30 of the current video source's frame; 0 when the
  // source has no scene detector or the frame no date.
  double CurrentRecordingDate() const;

  // Stills: one frame grabbed, or one every interval (in 100 µs units);
  // the grabber that saves them, as its hooks say; the source's frame rate
  // (0 when unknown).
  void RequestGrab() const;
  void StartIntervalGrab(std::int64_t interval) const;
  void StopIntervalGrab() const;
  std::unique_ptr<TStillGrabber> MakeGrabber(TGrabHooks hooks) const;
  double frameRate() const;

 private:
  Tvx_Superposer* Overlay() const;

  TCaptureEngine* engine_;
};
