#include "help/pluginprobe.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/gstreamer.h"

namespace {

constexpr char kHelperName[] = "tessivo-plugin-check";

struct Field {
  const char* key;
  QString TPluginFacts::*member;
};
constexpr Field kFields[] = {
    {"name", &TPluginFacts::name},       {"description", &TPluginFacts::description},
    {"version", &TPluginFacts::version}, {"license", &TPluginFacts::license},
    {"source", &TPluginFacts::source},   {"package", &TPluginFacts::package},
    {"origin", &TPluginFacts::origin},
};
constexpr char kElementKey[] = "element";

QString Text(const gchar* text) { return text ? QString::fromUtf8(text) : QString(); }

// A value on one line: line breaks in metadata would start a false key.
QByteArray OneLine(const QString& value) {
  QString line = value;
  line.replace('\r', ' ').replace('\n', ' ');
  return line.toUtf8();
}

}  // namespace

TPluginFacts PluginFactsOf(GstPlugin* plugin) {
  TPluginFacts facts;
  facts.name = Text(gst_plugin_get_name(plugin));
  facts.description = Text(gst_plugin_get_description(plugin));
  facts.version = Text(gst_plugin_get_version(plugin));
  facts.license = Text(gst_plugin_get_license(plugin));
  facts.source = Text(gst_plugin_get_source(plugin));
  facts.package = Text(gst_plugin_get_package(plugin));
  facts.origin = Text(gst_plugin_get_origin(plugin));
  for (const auto& feature : gst::AdoptList<GstPluginFeature>(
           gst_registry_get_feature_list_by_plugin(gst_registry_get(), gst_plugin_get_name(plugin))))
    if (GST_IS_ELEMENT_FACTORY(feature.get())) facts.elements << Text(gst_plugin_feature_get_name(feature.get()));
  return facts;
}

QByteArray FormatPluginReport(const TPluginFacts& facts) {
  QByteArray report;
  for (const Field& field : kFields) report += QByteArray(field.key) + '=' + OneLine(facts.*field.member) + '\n';
  for (const QString& element : facts.elements) report += QByteArray(kElementKey) + '=' + OneLine(element) + '\n';
  return report;
}

std::optional<TPluginFacts> ParsePluginReport(const QByteArray& report) {
  TPluginFacts facts;
  for (const QByteArray& line : report.split('\n')) {
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0) continue;
    const QByteArray key = line.left(equals);
    const QString value = QString::fromUtf8(line.mid(equals + 1));
    if (key == kElementKey) {
      facts.elements << value;
      continue;
    }
    for (const Field& field : kFields)
      if (key == field.key) facts.*field.member = value;
  }
  if (facts.name.isEmpty()) return std::nullopt;
  return facts;
}

std::optional<TPluginFacts> RegisteredPluginFacts(const QString& path) {
  gst::EnsureInitialised();
  for (const auto& plugin : gst::AdoptList<GstPlugin>(gst_registry_get_plugin_list(gst_registry_get())))
    if (const gchar* file = gst_plugin_get_filename(plugin.get()); file && QString::fromUtf8(file) == path)
      return PluginFactsOf(plugin.get());
  return std::nullopt;
}

QString PluginFileOfElement(const char* factoryName) {
  gst::EnsureInitialised();
  const gst::FactoryPtr factory(gst_element_factory_find(factoryName));
  if (!factory) return {};
  const gchar* pluginName = gst_plugin_feature_get_plugin_name(GST_PLUGIN_FEATURE(factory.get()));
  if (!pluginName) return {};
  const gst::ObjectPtr<GstPlugin> plugin(gst_registry_find_plugin(gst_registry_get(), pluginName));
  return plugin ? Text(gst_plugin_get_filename(plugin.get())) : QString();
}

bool AlreadyRegistered(const TPluginFacts& facts) {
  gst::EnsureInitialised();
  if (gst::ObjectPtr<GstPlugin>(gst_registry_find_plugin(gst_registry_get(), facts.name.toUtf8().constData())))
    return true;
  for (const QString& element : facts.elements)
    if (gst::FactoryExists(element.toUtf8().constData())) return true;
  return false;
}

QString TPluginProbe::DefaultHelperPath() {
  const QString beside = QCoreApplication::applicationDirPath() + '/' + kHelperName;
  if (QFileInfo(beside).isExecutable()) return beside;
  const QString onPath = QStandardPaths::findExecutable(kHelperName);
  return onPath.isEmpty() ? beside : onPath;
}

std::optional<TPluginFacts> TPluginProbe::Check(const QString& path, QString* why) const {
  const auto fail = [why](const QString& reason) -> std::optional<TPluginFacts> {
    if (why) *why = reason;
    return std::nullopt;
  };
  QProcess helper;
  helper.setProcessChannelMode(QProcess::SeparateChannels);
  helper.start(helperPath_, {path});
  if (!helper.waitForStarted()) return fail(QStringLiteral("the helper %1 did not start").arg(helperPath_));
  if (!helper.waitForFinished(static_cast<int>(timeout.count()))) {
    helper.kill();
    helper.waitForFinished();
    return fail(QStringLiteral("the helper took more than %1 ms").arg(timeout.count()));
  }
  const QString errors = QString::fromUtf8(helper.readAllStandardError()).trimmed();
  if (helper.exitStatus() != QProcess::NormalExit)
    return fail(QStringLiteral("the library brought the helper down (%1)").arg(errors));
  if (helper.exitCode() != 0) return fail(errors.isEmpty() ? QStringLiteral("not a plug-in") : errors);
  std::optional<TPluginFacts> facts = ParsePluginReport(helper.readAllStandardOutput());
  if (!facts) return fail(QStringLiteral("the helper gave no plug-in name"));
  return facts;
}

std::optional<TPluginFacts> TPluginProbe::Facts(const QString& path) const {
  if (std::optional<TPluginFacts> known = RegisteredPluginFacts(path)) return known;
  return Check(path);
}
