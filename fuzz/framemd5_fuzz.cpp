// Arbitrary text as a frame manifest: reading ends, every packet read is
// well formed, and writing what was read reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "media/formats/framemd5.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<framemd5::Manifest> manifest = framemd5::Parse(text);
  if (!manifest) return 0;
  std::string again = framemd5::Header(manifest->streams);
  for (const framemd5::Packet& packet : manifest->packets) {
    if (packet.hash.size() != 32 || packet.stream < 0) std::abort();
    again += framemd5::Line(packet);
  }
  const std::optional<framemd5::Manifest> reread = framemd5::Parse(again);
  if (!reread || reread->packets.size() != manifest->packets.size()) std::abort();
  for (std::size_t i = 0; i < reread->packets.size(); ++i)
    if (reread->packets[i].hash != manifest->packets[i].hash || reread->packets[i].dts != manifest->packets[i].dts ||
        reread->packets[i].size != manifest->packets[i].size)
      std::abort();
  // Comparing with itself finds nothing.
  if (!framemd5::Compare(*manifest, manifest->packets).intact) std::abort();
  return 0;
}
