#include "help/systemreport.h"

#include <QFileInfo>

#include "texts.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// Appends lines in the style in force, which stays until it is changed.
class ReportWriter {
 public:
  void Style(TReportStyle style) { style_ = style; }
  void Line(const QString& text, TReportColour colour = TReportColour::Black) {
    lines_.push_back({text, colour, style_});
  }
  void Empty() { Line({}); }
  std::vector<TReportLine> Take() { return std::move(lines_); }

 private:
  TReportStyle style_ = TReportStyle::Bold;
  std::vector<TReportLine> lines_;
};

constexpr char kDetailIndent[] = "   ";
constexpr char kFileIndent[] = "    ";

}  // namespace

std::vector<TReportLine> BuildSystemReport(const TSystemFacts& facts) {
  ReportWriter report;
  report.Style(TReportStyle::Bold);
  report.Line(facts.systemName + ". ");
  report.Line(Text(texts::kReportGStreamer).arg(facts.gstreamerVersion));
  for (const auto& [element, package] : facts.missingElements)
    report.Line(Text(texts::kReportMissingElement).arg(element, package), TReportColour::Red);
  report.Empty();
  report.Style(TReportStyle::Italic);
  report.Line(Text(texts::kReportFilters), TReportColour::Blue);
  if (facts.windowsMedia)
    report.Line(Text(texts::kReportWmvFound));
  else
    report.Line(Text(texts::kReportWmvMissing), TReportColour::Red);
  if (facts.divx) {
    report.Line(Text(texts::kReportDivxFound));
    for (const QString& entry : facts.divxEntries) report.Line(kDetailIndent + entry, TReportColour::Olive);
  } else {
    report.Line(Text(texts::kReportDivxMissing), TReportColour::Red);
  }
  if (facts.mp3) {
    report.Line(Text(texts::kReportMp3Found));
    if (facts.mp3File) {
      report.Line(kFileIndent + *facts.mp3File, TReportColour::Olive);
      report.Line(kFileIndent + facts.mp3FileVersion, TReportColour::Olive);
    }
  } else {
    report.Line(Text(texts::kReportMp3Missing), TReportColour::Red);
  }
  report.Empty();
  report.Line(Text(texts::kReportSources), TReportColour::Blue);
  for (const auto& [name, ticked] : facts.sources)
    report.Line(name + (ticked ? " +" : " -"), ticked ? TReportColour::Black : TReportColour::Red);
  report.Empty();
  if (!facts.plugins.empty()) {
    report.Line(Text(texts::kReportPlugins), TReportColour::Blue);
    for (const TSystemFacts::Plugin& plugin : facts.plugins)
      report.Line(plugin.driverName + Text(texts::kReportPluginIn) + QFileInfo(plugin.libraryPath).fileName(),
                  plugin.enabled ? TReportColour::Black : TReportColour::Red);
  }
  return report.Take();
}

QString ReportMailCopy(const std::vector<TReportLine>& lines) {
  QString copy = Text(texts::kReportMailHeading) + "\r\n";
  for (const TReportLine& line : lines) copy += line.text + "\r\n";
  return copy;
}
