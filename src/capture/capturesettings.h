// The preferences a recording follows, carried as a value from whoever
// keeps them (the window's options, a tool's arguments) to the builders.
#pragma once

#include <string>

// The preferences the builders follow.
struct TCaptureSettings {
  bool keepDvFormat = false;  // "Garder Format DV"
  bool nativeDvRate = true;   // "Frequence DV native"
  int dvRate = 3;             // "FrequenceDV": 1 32 kHz, 2 44.1 kHz, 3 48 kHz
  int dvStandard = 0;         // "Standard DV": 0 PAL, other NTSC
  int ratioDv = 0;            // "RatioDV"
  // MPEG-4 captures.
  int ratioDivx = 0;          // "Ratio DivX": the resizer's aspect mode
  bool demiTaille = true;     // "Demi Taille"
  bool dvHalfForDivx = true;  // "DV demi si DivX"
  bool wantMp3 = true;        // "Want Mp3"
  int mp3Kbps = 128;          // the MP3 encoder's constant bitrate
  // The MPEG-4 compressor chosen: its factory and the FourCC its AVI gets.
  // Empty: the encoder the engine holds already (its settings edited).
  std::string mpeg4Encoder;
  std::string mpeg4FourCC;
  // Windows Media: the version (0 "4", 1 "7", 2 "8") and the row of its
  // profile table; -1 when none is chosen.
  int wmvVersion = 2;
  int wmvProfile = 0;
  // "ffv1 mkv (archive)": the slices of each picture (four at least, for
  // FFV1 version 3).
  int ffv1Slices = 24;
};
