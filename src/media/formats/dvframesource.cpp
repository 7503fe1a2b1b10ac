#include "media/formats/dvframesource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "media/formats/dvcodes.h"
#include "media/formats/riff.h"

namespace {

bool IsDvSize(std::uint32_t size) { return size == dv::kFrameBytes625 || size == dv::kFrameBytes525; }

// A stream's picture chunk: two digits, then "dc" or "db".
bool IsPictureChunk(const std::uint8_t* id) {
  return id[0] >= '0' && id[0] <= '9' && id[1] >= '0' && id[1] <= '9' && id[2] == 'd' && (id[3] == 'c' || id[3] == 'b');
}

// A DIF header block: section type 0, and the system byte's reserved bits.
bool LooksLikeDv(const std::uint8_t* data) { return (data[0] & 0xE0) == 0 && (data[3] & 0x7F) == 0x3F; }

}  // namespace

TDvFrameSource::TDvFrameSource(const QString& path) {
  if (path == "-") {
    input_ = stdin;
  } else {
    input_ = std::fopen(path.toLocal8Bit().constData(), "rb");
    ownsInput_ = input_ != nullptr;
  }
  if (!input_) {
    error_ = QStringLiteral("impossible d'ouvrir %1 : %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  pending_.resize(12);
  pending_.resize(Read(pending_.data(), pending_.size()));
  if (pending_.empty()) {
    error_ = QStringLiteral("%1 est vide").arg(path);
    return;
  }
  if (pending_.size() == 12 && std::memcmp(pending_.data(), "RIFF", 4) == 0 &&
      std::memcmp(pending_.data() + 8, "AVI ", 4) == 0) {
    kind_ = Kind::Avi;
    pending_.clear();
    return;
  }
  if (pending_.size() < 4 || !LooksLikeDv(pending_.data())) {
    error_ = QStringLiteral("%1 n'est ni un flux DV brut ni un AVI DV").arg(path);
    return;
  }
  frameBytes_ = pending_[dv::kDsfByte] == dv::kDsf625 ? dv::kFrameBytes625 : dv::kFrameBytes525;
}

TDvFrameSource::~TDvFrameSource() {
  if (ownsInput_) std::fclose(input_);
}

std::size_t TDvFrameSource::Read(std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = std::fread(data + done, 1, size - done, input_);
    if (got == 0) break;
    done += got;
  }
  read_ += static_cast<std::int64_t>(done);
  return done;
}

bool TDvFrameSource::Skip(std::int64_t bytes) {
  std::uint8_t buffer[65536];
  while (bytes > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(bytes, sizeof buffer));
    if (Read(buffer, chunk) != chunk) return false;
    bytes -= static_cast<std::int64_t>(chunk);
  }
  return true;
}

bool TDvFrameSource::Next(std::vector<std::uint8_t>& frame) {
  if (!ok()) return false;
  if (kind_ == Kind::Avi) return NextAviFrame(frame);
  frame.resize(frameBytes_);
  const std::size_t kept = pending_.size();
  framePosition_ = read_ - static_cast<std::int64_t>(kept);
  std::memcpy(frame.data(), pending_.data(), kept);
  pending_.clear();
  const std::size_t got = kept + Read(frame.data() + kept, frameBytes_ - kept);
  frame.resize(got);
  return got > 0;
}

// Lists are entered, whatever they are: the pictures are in "movi" (and in
// the "AVIX" extensions of a large file), and nothing else has their name
// and size.
bool TDvFrameSource::NextAviFrame(std::vector<std::uint8_t>& frame) {
  for (;;) {
    std::uint8_t header[8];
    if (Read(header, sizeof header) != sizeof header) return false;
    const std::uint32_t size = riff::Read32(header + 4);
    if (std::memcmp(header, "RIFF", 4) == 0 || std::memcmp(header, "LIST", 4) == 0) {
      std::uint8_t form[4];
      if (Read(form, sizeof form) != sizeof form) return false;
      continue;
    }
    const std::int64_t padded = static_cast<std::int64_t>(size) + (size & 1);
    if (IsPictureChunk(header) && IsDvSize(size)) {
      frame.resize(size);
      framePosition_ = read_;
      if (Read(frame.data(), size) != size) return false;
      if ((size & 1) && !Skip(1)) return true;
      return true;
    }
    if (!Skip(padded)) return false;
  }
}
