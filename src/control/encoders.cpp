#include "control/encoders.h"

#include <gst/gst.h>

#include "capture/capturecontext.h"
#include "capture/captureengine.h"
#include "capture/capturesources.h"
#include "capture/mediamodule.h"
#include "platform/gstreamer.h"

bool LoadMp3Encoder(TCaptureEngine& engine) {
  if (!engine.context.dm) return false;
  TFilterSlot& mp3 = engine.dm().mp3;
  if (!mp3.empty()) return true;
  if (!mp3.Load("lamemp3enc")) return false;
  gst_util_set_object_arg(G_OBJECT(mp3.get()), "target", "bitrate");
  return true;
}

bool HasMediaModule(const TCaptureEngine& engine) { return static_cast<bool>(engine.context.dm); }

bool BindMpeg4Compressor(TCaptureEngine& engine, const TCompressorEntry& compressor) {
  if (!engine.context.dm) return false;
  Tdm& dm = engine.dm();
  dm.fg.RemoveFilter(dm.divx.get());
  dm.divxFourCC = compressor.fourcc;
  return dm.divx.Load(compressor.factory);
}

TElementProperties EncoderSettings(TCaptureEngine& engine, bool mp3) {
  if (!engine.context.dm) return {};
  GstElement* encoder = mp3 ? engine.dm().mp3.get() : engine.dm().divx.get();
  if (!encoder) return {};
  return {QString::fromUtf8(GST_OBJECT_NAME(encoder)), G_OBJECT(encoder)};
}

TElementProperties SourceFilterSettings(TCaptureDevice* device) {
  GstElement* element = device ? device->SourceFilter() : nullptr;
  if (!element) return {};
  return {QString::fromUtf8(GST_OBJECT_NAME(element)), G_OBJECT(element)};
}

QString CompressorVersion(const std::string& factoryName) {
  const gst::FactoryPtr factory(gst_element_factory_find(factoryName.c_str()));
  if (!factory) return {};
  const gst::GObjectPtr<GstPlugin> plugin(gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory.get())));
  const auto text = [](const char* value) { return QString::fromUtf8(value ? value : ""); };
  QString about = text(gst_element_factory_get_metadata(factory.get(), GST_ELEMENT_METADATA_LONGNAME)) + " (" +
                  QString::fromStdString(factoryName) + ")";
  if (plugin.get())
    about += "\n" + text(gst_plugin_get_name(plugin.get())) + " " + text(gst_plugin_get_version(plugin.get())) + "\n" +
             text(gst_plugin_get_license(plugin.get())) + " - " + text(gst_plugin_get_origin(plugin.get()));
  return about;
}

std::vector<TFormatChoice> OfferedFormats(TCaptureDevice* device) {
  if (!device || device->Kind != dkVideo) return {};
  if (GstElement* source = device->SourceFilter())
    if (const gst::PadObjectPtr output{gst_element_get_static_pad(source, "src")}) {
      const gst::CapsPtr offered(gst_pad_query_caps(output.get(), nullptr));
      if (std::vector<TFormatChoice> choices = FormatChoicesOf(offered.get()); !choices.empty()) return choices;
    }
  return FormatChoicesOf(device->caps());
}

int ChosenFormat(TCaptureDevice* device, const std::vector<TFormatChoice>& choices) {
  if (!device || !device->chosenFormat) return -1;
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (gst_caps_is_equal(CapsOfChoice(choices[i]).get(), device->chosenFormat.get())) return int(i);
  return -1;
}

void ChooseFormat(TCaptureDevice* device, const std::vector<TFormatChoice>& choices, int index) {
  if (!device) return;
  device->chosenFormat = index < 0 || index >= int(choices.size()) ? gst::CapsPtr() : CapsOfChoice(choices[index]);
}
