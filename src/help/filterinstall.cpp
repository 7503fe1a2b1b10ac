#include "help/filterinstall.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cstdio>

#include "platform/gstreamer.h"

Q_LOGGING_CATEGORY(lcFilters, "tessivo.filters")

namespace {

// The copy is written under a name GStreamer never takes for a plug-in
// (it ends in ".part", not ".so") and renamed only once it is whole.
QString PartName(const QDir& folder, const QString& name) {
  return folder.filePath(QStringLiteral(".%1.%2.part").arg(name).arg(QCoreApplication::applicationPid()));
}

bool CopyWhole(const QString& from, const QString& to) {
  QFile source(from);
  QFile target(to);
  if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  while (!source.atEnd()) {
    const QByteArray block = source.read(1 << 20);
    if (block.isEmpty() && source.error() != QFileDevice::NoError) return false;
    if (target.write(block) != block.size()) return false;
  }
  return target.flush() && target.error() == QFileDevice::NoError;
}

}  // namespace

QString TFilterInstaller::UserPluginFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/gstreamer-1.0/plugins";
}

bool TFilterInstaller::Install(const QString& file) const {
  QString why;
  const std::optional<TPluginFacts> facts = probe_.Check(file, &why);
  if (!facts) {
    qCWarning(lcFilters) << file << "is not installed:" << why;
    return false;
  }
  const QDir folder(UserPluginFolder());
  if (!QDir().mkpath(folder.path())) {
    qCWarning(lcFilters) << "the plug-in folder" << folder.path() << "cannot be made";
    return false;
  }
  const QString installed = folder.filePath(QFileInfo(file).fileName());
  // The installed file dropped again stays as it is.
  if (QFileInfo(installed).canonicalFilePath() != QFileInfo(file).canonicalFilePath()) {
    const QString part = PartName(folder, QFileInfo(file).fileName());
    const bool copied = CopyWhole(file, part);
    if (!copied || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(installed).constData()) != 0) {
      QFile::remove(part);
      qCWarning(lcFilters) << file << "cannot be copied into" << folder.path();
      return false;
    }
  }
  // The program's own elements are registered already; a second
  // registration of the same names would be refused or shadow them.
  if (AlreadyRegistered(*facts)) {
    qCInfo(lcFilters) << "the plug-in" << facts->name << "or one of its elements is registered already:"
                      << installed << "is used from the next start";
    return true;
  }
  gst::ErrorOut error;
  // The registry keeps its own reference to a plug-in it loaded.
  if (const gst::ObjectPtr<GstPlugin> loaded(gst_plugin_load_file(QFile::encodeName(installed).constData(), error.out()));
      loaded) {
    qCInfo(lcFilters) << "the plug-in" << facts->name << "is loaded from" << installed;
  } else {
    // Installed for the next start all the same.
    qCWarning(lcFilters) << installed << "did not load into the running program:" << error.message().c_str();
  }
  return true;
}

bool TFilterInstaller::Uninstall(const QString& file) const {
  const QString installed = QDir(UserPluginFolder()).filePath(QFileInfo(file).fileName());
  if (QFileInfo(file).fileName().isEmpty() || !QFileInfo(installed).isFile()) {
    qCWarning(lcFilters) << QFileInfo(file).fileName() << "is not in the plug-in folder" << UserPluginFolder();
    return false;
  }
  if (!QFile::remove(installed)) {
    qCWarning(lcFilters) << installed << "cannot be removed";
    return false;
  }
  qCInfo(lcFilters) << installed << "is removed; its elements stay in the running program until the next start";
  return true;
}
