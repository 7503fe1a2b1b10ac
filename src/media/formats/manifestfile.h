// A recording's frame manifest on disk: `FILE.framemd5` beside `FILE`,
// checked against the file or made again from it.
#pragma once

#include <QString>
#include <optional>

#include "media/formats/framemd5.h"

QString ManifestPathOf(const QString& file);
// The manifest of the pictures as they went into a lossless encoder
// (FILE.decoded.framemd5): what a decoder must give back.
QString DecodedManifestPathOf(const QString& file);

// The packets the AVI file stores, hashed, numbered in each stream as its
// manifest numbers them (a sound chunk of raw samples lasts its samples).
std::vector<framemd5::Packet> AviManifestPackets(const QString& file, const std::vector<framemd5::StreamInfo>& streams);

// The frames the Matroska file stores, hashed, at their times in
// milliseconds (the file's own time base).
std::vector<framemd5::Packet> MatroskaManifestPackets(const QString& file);

struct TManifestCheck {
  bool read = false;  // false: the manifest or the file could not be read
  QString error;      // why, in French
  framemd5::Difference difference;
  std::size_t packets = 0;  // in the manifest
};
TManifestCheck CheckAgainstManifest(const QString& file);

// Writes the manifest again from the file as it now is (after a repair),
// keeping the old manifest's description of the streams when there is one.
bool RebuildManifest(const QString& file);
