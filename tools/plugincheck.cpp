// tessivo-plugin-check FILE
// Loads FILE as a GStreamer plug-in in a process of its own and prints its
// metadata and elements, one "key=value" a line; exits 1 when it is no
// plug-in. A library that aborts or crashes while it loads takes this
// process down, not the program that asked.
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>

#include "help/pluginprobe.h"
#include "platform/gstreamer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessivo-plugin-check FILE\n");
    return 2;
  }
  // The check reads the registry as it is and never rewrites it: the file
  // being checked stays out of the user's registry cache.
  setenv("GST_REGISTRY_UPDATE", "no", 1);
  gst_init(nullptr, nullptr);
  gst::ErrorOut error;
  const gst::ObjectPtr<GstPlugin> plugin(gst_plugin_load_file(argv[1], error.out()));
  if (!plugin) {
    std::fprintf(stderr, "%s\n", error ? error.message().c_str() : "not a plug-in");
    std::fflush(stderr);
    // The loaded code may have left threads or destructors behind: no
    // clean-up runs after it.
    std::_Exit(1);
  }
  const QByteArray report = FormatPluginReport(PluginFactsOf(plugin.get()));
  std::fwrite(report.constData(), 1, static_cast<std::size_t>(report.size()), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}
