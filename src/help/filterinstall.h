// Filters are GStreamer plug-in files. Installing one checks it in the
// helper process, puts it in the user's plug-in folder (where every
// GStreamer program finds it at its next start) and loads it into the
// running program; removing one takes its file out of that folder.
#pragma once

#include <QString>

#include "help/pluginprobe.h"

class TFilterInstaller {
 public:
  explicit TFilterInstaller(const TPluginProbe& probe) : probe_(probe) {}

  // $XDG_DATA_HOME/gstreamer-1.0/plugins, where GStreamer looks for the
  // user's own plug-ins.
  static QString UserPluginFolder();

  // Each answers whether it succeeded; the reason of a failure is logged.
  bool Install(const QString& file) const;
  bool Uninstall(const QString& file) const;

 private:
  const TPluginProbe& probe_;
};
