// The frame manifest of one part of a recording, written beside its file
// (FILE.framemd5) while the file is written: every packet that goes into the
// writer is hashed as the writer stores it, the pictures as stream 0 and the
// sound as stream 1.
#pragma once

#include <QString>
#include <memory>

#include "platform/gstreamer.h"

class TFrameManifest {
 public:
  explicit TFrameManifest(const QString& mediaFile);
  ~TFrameManifest();
  TFrameManifest(const TFrameManifest&) = delete;
  TFrameManifest& operator=(const TFrameManifest&) = delete;

  // Hashes what goes through the writer's input as `stream`; the probe
  // belongs to whoever keeps it.
  gst::PadProbe Watch(GstPad* input, int stream);
  // Writes what is pending and closes the manifest; false when it could not
  // be written (the recording itself goes on).
  bool Finish();

 private:
  struct State;
  std::shared_ptr<State> state_;
};
