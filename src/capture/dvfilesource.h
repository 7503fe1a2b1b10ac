// A DV file or pipe as a camcorder: raw DV, or the pictures of a type-1 or
// type-2 DV AVI, given to the graph frame by frame, through the same scene
// detector, demultiplexer and writers as a camcorder's frames.
#pragma once

#include <QString>
#include <memory>

#include "capture/capturesources.h"

struct TDvFileOptions {
  // At the stream's own rate, as a camcorder plays (the window), or as fast
  // as the graph takes them (the tool, by default), none left out either way.
  bool paced = false;
  // From the start again at the end (a file only), else the end of the
  // stream there.
  bool loop = false;
};

// What the file's first frame says, read when the device is made.
struct TDvFileInfo {
  bool ok = false;
  QString error;          // why it cannot be read, in French
  bool pal = true;        // 625 lines, 25 frames a second
  double firstDate = 0;   // its first frame's recording date (days since 1899-12-30)
  bool hasDate = false;
};

// The device ("Fichier DV": "Fichier DV - Video" and "Fichier DV - Audio")
// for `path` ("-": standard input, which can be read once only). Its first
// frame is read at once, for `info`.
TDeviceMoniker DvFileMoniker(const QString& path, TDvFileOptions options, TDvFileInfo* info = nullptr);

inline constexpr char kDvFileDeviceName[] = "Fichier DV";
