#include "media/formats/manifestfile.h"

#include <QFile>
#include <QSaveFile>
#include <map>

#include "media/formats/avirepair.h"
#include "media/formats/matroska.h"

QString ManifestPathOf(const QString& file) { return file + ".framemd5"; }

QString DecodedManifestPathOf(const QString& file) { return file + ".decoded.framemd5"; }

std::vector<framemd5::Packet> AviManifestPackets(const QString& file,
                                                 const std::vector<framemd5::StreamInfo>& streams) {
  std::vector<framemd5::Packet> packets;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return packets;
  std::map<int, std::int64_t> next;  // each stream's next dts
  for (const TAviDataChunk& chunk : AviDataChunks(file)) {
    if (!in.seek(chunk.data)) break;
    const QByteArray data = in.read(chunk.size);
    if (data.size() != static_cast<qsizetype>(chunk.size)) break;
    framemd5::Packet packet;
    packet.stream = chunk.stream;
    packet.size = data.size();
    packet.hash = framemd5::Md5Hex(data.constData(), static_cast<std::size_t>(data.size()));
    packet.duration = 1;
    if (chunk.stream < static_cast<int>(streams.size()) && streams[chunk.stream].codecId == "pcm_s16le" &&
        streams[chunk.stream].channels > 0)
      packet.duration = data.size() / (2 * streams[chunk.stream].channels);
    packet.dts = packet.pts = next[chunk.stream];
    next[chunk.stream] += packet.duration;
    packets.push_back(std::move(packet));
  }
  return packets;
}

std::vector<framemd5::Packet> MatroskaManifestPackets(const QString& file) {
  std::vector<framemd5::Packet> packets;
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return packets;
  for (const mkv::Frame& frame : mkv::Frames(file)) {
    if (frame.stream < 0 || !in.seek(static_cast<qint64>(frame.offset))) continue;
    const QByteArray data = in.read(static_cast<qint64>(frame.size));
    if (data.size() != static_cast<qsizetype>(frame.size)) break;
    framemd5::Packet packet;
    packet.stream = frame.stream;
    packet.size = data.size();
    packet.hash = framemd5::Md5Hex(data.constData(), static_cast<std::size_t>(data.size()));
    packet.dts = packet.pts = frame.timeMs;
    packets.push_back(std::move(packet));
  }
  return packets;
}

namespace {

bool IsMatroska(const QString& file) { return file.endsWith(QStringLiteral(".mkv"), Qt::CaseInsensitive); }

std::vector<framemd5::Packet> ManifestPackets(const QString& file, const std::vector<framemd5::StreamInfo>& streams) {
  return IsMatroska(file) ? MatroskaManifestPackets(file) : AviManifestPackets(file, streams);
}

std::optional<framemd5::Manifest> ReadManifest(const QString& file) {
  QFile in(ManifestPathOf(file));
  if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray text = in.readAll();
  return framemd5::Parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

}  // namespace

TManifestCheck CheckAgainstManifest(const QString& file) {
  TManifestCheck check;
  const std::optional<framemd5::Manifest> manifest = ReadManifest(file);
  if (!manifest) {
    check.error = QStringLiteral("pas d'empreintes lisibles dans « %1 »").arg(ManifestPathOf(file));
    return check;
  }
  if (!QFile::exists(file)) {
    check.error = QStringLiteral("le fichier « %1 » n'existe pas").arg(file);
    return check;
  }
  check.read = true;
  check.packets = manifest->packets.size();
  check.difference = framemd5::Compare(*manifest, ManifestPackets(file, manifest->streams));
  return check;
}

bool RebuildManifest(const QString& file) {
  std::vector<framemd5::StreamInfo> streams;
  if (const std::optional<framemd5::Manifest> old = ReadManifest(file)) streams = old->streams;
  const std::vector<framemd5::Packet> packets = ManifestPackets(file, streams);
  if (packets.empty()) return false;
  int count = 0;
  for (const framemd5::Packet& packet : packets) count = std::max(count, packet.stream + 1);
  streams.resize(static_cast<std::size_t>(count));
  for (framemd5::StreamInfo& stream : streams)
    if (stream.mediaType.empty()) stream.mediaType = "video";
  QSaveFile out(ManifestPathOf(file));
  if (!out.open(QIODevice::WriteOnly)) return false;
  std::string text = framemd5::Header(streams);
  for (const framemd5::Packet& packet : packets) text += framemd5::Line(packet);
  out.write(text.data(), static_cast<qint64>(text.size()));
  return out.commit();
}
