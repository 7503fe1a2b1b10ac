#include "help/versioninfo.h"

#include <QFileInfo>

#include "texts.h"

namespace {

QString Entry(int index, const QString& value) {
  if (value.isEmpty()) return {};
  return (QString::fromUtf8(texts::kVersionLabels[index]) + " = " + value).left(kVersionTextLimit);
}

}  // namespace

TVersionInfoRec LireInfoVersion(const QString& path, const PluginFactsReader& readPlugin) {
  TVersionInfoRec info;
  const QFileInfo file(path);
  if (path.isEmpty() || !file.exists()) {
    info.Status = QString::fromUtf8(texts::kVersionBroken);
    return info;
  }
  const std::optional<TPluginFacts> plugin = file.isFile() && readPlugin ? readPlugin(path) : std::nullopt;
  if (!plugin) {
    info.Status = QString::fromUtf8(texts::kVersionNone);
    return info;
  }
  info.Status = QString::fromUtf8(texts::kVersionOk);
  info.Entries[0] = Entry(0, plugin->origin);
  info.Entries[1] = Entry(1, plugin->description);
  info.Entries[kFileVersionEntry] = Entry(kFileVersionEntry, plugin->version);
  info.Entries[3] = Entry(3, plugin->name);
  info.Entries[4] = Entry(4, plugin->license);
  info.Entries[7] = Entry(7, plugin->package);
  return info;
}
