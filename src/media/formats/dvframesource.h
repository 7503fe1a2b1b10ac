// The DV frames of a file or a pipe, one after the other: a raw DV stream,
// or the picture chunks of a type-1 or type-2 DV AVI. Read front to back
// only, so that standard input works as well as a file.
#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>
#include <vector>

class TDvFrameSource {
 public:
  enum class Kind { Raw, Avi };

  // `path`: a file, or "-" for standard input.
  explicit TDvFrameSource(const QString& path);
  ~TDvFrameSource();
  TDvFrameSource(const TDvFrameSource&) = delete;
  TDvFrameSource& operator=(const TDvFrameSource&) = delete;

  // Opened, and its start is DV or an AVI; otherwise `error` says why, in
  // French.
  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }
  Kind kind() const { return kind_; }

  // The next frame; false at the end. A raw stream's last frame may be
  // shorter than its system's size (`frame` then holds what there is).
  bool Next(std::vector<std::uint8_t>& frame);
  // Bytes read so far.
  std::int64_t bytesRead() const { return read_; }
  // Where the last frame given starts in the input, in bytes.
  std::int64_t framePosition() const { return framePosition_; }

 private:
  std::size_t Read(std::uint8_t* data, std::size_t size);
  bool Skip(std::int64_t bytes);
  bool NextAviFrame(std::vector<std::uint8_t>& frame);

  std::FILE* input_ = nullptr;
  bool ownsInput_ = false;
  Kind kind_ = Kind::Raw;
  QString error_;
  std::vector<std::uint8_t> pending_;  // read while looking at the start
  std::int64_t read_ = 0;
  std::int64_t framePosition_ = 0;
  std::size_t frameBytes_ = 0;  // raw streams
};
