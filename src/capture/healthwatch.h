// The tape health of one part of a DV recording, followed while the file is
// written: every DV frame that reaches the writer is analysed, and the
// report (FILE.dvrescue.xml) is written beside the file as it grows and
// whole when the part is finished.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gstreamer.h"

class THealthWatch {
 public:
  explicit THealthWatch(const QString& mediaFile);
  ~THealthWatch();
  THealthWatch(const THealthWatch&) = delete;
  THealthWatch& operator=(const THealthWatch&) = delete;

  // Analyses the DV frames through the writer's picture input; the probe
  // belongs to whoever keeps it.
  gst::PadProbe Watch(GstPad* input);
  // Writes the whole report; false when it could not be written.
  bool Finish();
  std::int64_t frames() const;
  // Frames with a concealed video block or an audio block in error.
  std::int64_t damagedFrames() const;
  // Their numbers in the part, from 0, in order.
  std::vector<std::int64_t> damagedFrameNumbers() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class TCaptureEngine;

// The current video source's DV frames as they come, given to `take` on the
// streaming thread; an empty probe when there is no video source.
gst::PadProbe TapDvFrames(const TCaptureEngine& engine, std::function<void(const std::uint8_t*, std::size_t)> take);
