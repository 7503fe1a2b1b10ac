// The frame manifests of one part of a recording, written beside its file
// while the file is written.
// - FILE.framemd5: every packet that goes into the writer, hashed as the
//   writer stores it, the pictures as stream 0 and the sound as stream 1.
//   An AVI file keeps no times: its packets are numbered in each stream. A
//   Matroska file's are at the times it stores, in milliseconds.
// - FILE.decoded.framemd5 (a lossless recording): each picture as it went
//   into the encoder, its planes without padding, as a decoder of the file
//   gives it back.
#pragma once

#include <QString>
#include <gst/video/video.h>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <string>

#include "media/formats/framemd5.h"
#include "platform/gstreamer.h"

// The pictures going into a lossless encoder, hashed, waiting for the
// writer's input to take them in order (the encoder gives one frame for each
// picture, in order).
class TEncoderInputs : public std::enable_shared_from_this<TEncoderInputs> {
 public:
  // Hashes every picture reaching the encoder's input (the inputs are
  // owned by a shared pointer, which the probe keeps).
  gst::PadProbe Watch(GstPad* encoderInput);

 private:
  friend class TFrameManifest;
  struct Entry {
    framemd5::StreamInfo stream;
    std::int64_t size = 0;
    std::string hash;
  };
  std::mutex mutex_;
  std::deque<Entry> waiting_;
};

class TFrameManifest {
 public:
  enum class Times { Counted, Stored };
  explicit TFrameManifest(const QString& manifestPath, Times times = Times::Counted);
  ~TFrameManifest();
  TFrameManifest(const TFrameManifest&) = delete;
  TFrameManifest& operator=(const TFrameManifest&) = delete;

  // Hashes what goes through the writer's input as `stream`; the probe
  // belongs to whoever keeps it.
  gst::PadProbe Watch(GstPad* input, int stream);
  // One line for each frame going through the writer's picture input: the
  // picture it was made from, taken from the encoder's inputs.
  gst::PadProbe WatchDecoded(GstPad* writerInput, std::shared_ptr<TEncoderInputs> inputs);
  // Writes what is pending and closes the manifest; false when it could not
  // be written (the recording itself goes on).
  bool Finish();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The pictures a decoder gives back from a lossless recording's first
// picture stream, hashed as its decoded manifest hashes them; none when the
// file cannot be decoded to its end.
std::optional<std::vector<framemd5::Packet>> DecodedPictures(const QString& file);

// The hash of a raw picture's planes without their padding, and their size,
// as ffmpeg's framemd5 hashes a decoded picture.
std::pair<std::string, std::int64_t> HashPicturePlanes(const GstVideoFrame* frame);
