// The camcorder's frames watched, before they are split into picture and
// sound, for the first frame of each new recording on the tape: the frame
// is held back until the capture has armed its cut at that frame's time, so
// that the cut falls exactly there however fast the frames come (a file
// read unpaced). Its time is the one its picture will have: where the frame
// before it ends once split.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/gstreamer.h"

// Posted by the video tee at each new recording: `first` the running time
// of its first frame, `second` its recording date in seconds since
// 1899-12-30, or -1 without one.
inline constexpr int kNotifySceneStart = 0x0405;

class TSceneCuts {
 public:
  // Watches the DV frames going into `interleaved` (the camcorder's whole
  // frames) and `pictures` (their pictures, split off); the notices come
  // from `pictures`.
  TSceneCuts(GstElement* interleaved, GstElement* pictures);
  ~TSceneCuts();
  TSceneCuts(const TSceneCuts&) = delete;
  TSceneCuts& operator=(const TSceneCuts&) = delete;

  // The cut asked for at `at` (the notice's time) is armed, or will not be
  // made: the frame held for it goes on. A frame held for a later one stays.
  void Release(GstClockTime at);
  // No more holding, and the frame held now goes on (a stop, a change of
  // source).
  void Stop();

  // How long a frame waits for its cut at most.
  static constexpr int kHoldMilliseconds = 5000;

 private:
  struct State;
  std::shared_ptr<State> state_;
  gst::PadProbe frames_, split_;
};
