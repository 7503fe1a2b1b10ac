// What a GStreamer plug-in file says of itself: its metadata and the
// elements it registers. A file the running registry does not know is
// loaded by a helper process (tessivo-plugin-check), never by the program:
// a broken library that aborts or crashes while loading takes only the
// helper down.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

struct TPluginFacts {
  QString name, description, version, license, source, package, origin;
  QStringList elements;
};

// The facts of a plug-in of the running registry.
TPluginFacts PluginFactsOf(struct _GstPlugin* plugin);

// The helper's report on its standard output, one "key=value" a line, and
// back. Answers nothing when the text holds no plug-in name.
QByteArray FormatPluginReport(const TPluginFacts& facts);
std::optional<TPluginFacts> ParsePluginReport(const QByteArray& report);

// The plug-in of the running registry loaded from exactly that file.
std::optional<TPluginFacts> RegisteredPluginFacts(const QString& path);
// The file of the plug-in that provides the element; empty when none does
// or when the plug-in was registered from no file.
QString PluginFileOfElement(const char* factoryName);
// A plug-in of that name, or an element of one of those names, is already
// in the running registry.
bool AlreadyRegistered(const TPluginFacts& facts);

class TPluginProbe {
 public:
  // The helper beside the program, else on the PATH.
  static QString DefaultHelperPath();

  explicit TPluginProbe(QString helperPath = DefaultHelperPath()) : helperPath_(std::move(helperPath)) {}

  // Loads the file in the helper; nothing when it is no plug-in, failed to
  // load or took longer than the timeout. `why` then says what happened.
  std::optional<TPluginFacts> Check(const QString& path, QString* why = nullptr) const;
  // The registry's facts when it knows the file, else the helper's.
  std::optional<TPluginFacts> Facts(const QString& path) const;

  const QString& helperPath() const { return helperPath_; }
  std::chrono::milliseconds timeout{20000};

 private:
  QString helperPath_;
};
