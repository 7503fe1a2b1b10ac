// The encoders the options choose, bound into the engine's slots, and what
// the options show of them. The window reaches an encoder only through
// these.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "capture/formatchoices.h"
#include "capture/propertymodel.h"
#include "media/formats/compressorentry.h"

class TCaptureEngine;
class TCaptureDevice;

// The engine has its media module: its encoders can be bound and set.
bool HasMediaModule(const TCaptureEngine& engine);
// The MP3 encoder (lamemp3enc) in its slot when the slot is empty, for its
// settings to be edited; a capture sets its bitrate. False when it cannot
// be made.
bool LoadMp3Encoder(TCaptureEngine& engine);
// A new encoder of the compressor in the MPEG-4 slot, the old one out of
// the graph; false (the slot empty) when it cannot be made.
bool BindMpeg4Compressor(TCaptureEngine& engine, const TCompressorEntry& compressor);

// The element whose own settings the property editor shows; an empty handle
// when there is no such element.
TElementProperties EncoderSettings(TCaptureEngine& engine, bool mp3);
TElementProperties SourceFilterSettings(TCaptureDevice* device);

// "version": the compressor's factory and its plug-in, as GStreamer knows
// them; empty for a factory it does not know.
QString CompressorVersion(const std::string& factory);

// The formats a video device offers now (its standard may have changed
// them), else those it was listed with; and which of them is its chosen
// one (-1 for none).
std::vector<TFormatChoice> OfferedFormats(TCaptureDevice* device);
int ChosenFormat(TCaptureDevice* device, const std::vector<TFormatChoice>& choices);
// Chooses choice `index` of the device's formats, or none when out of range.
void ChooseFormat(TCaptureDevice* device, const std::vector<TFormatChoice>& choices, int index);
