// The help panel's report on the machine's media set-up, built from facts
// gathered by the main window, so that it can be checked without the
// machine: the lines with their colours and styles, and the copy of them
// that goes into a mail to the maker.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

enum class TReportColour { Black, Blue, Red, Olive };
enum class TReportStyle { Bold, Italic };

struct TReportLine {
  QString text;
  TReportColour colour = TReportColour::Black;
  TReportStyle style = TReportStyle::Bold;
  bool operator==(const TReportLine&) const = default;
};

struct TSystemFacts {
  QString systemName;        // the distribution and its kernel
  QString gstreamerVersion;  // "1.22.0"
  // Required elements missing, each with the package that installs it.
  std::vector<std::pair<QString, QString>> missingElements;
  bool windowsMedia = false;
  bool divx = false;
  QStringList divxEntries;  // as the options panel lists them
  bool mp3 = false;
  // The plug-in file that holds the MP3 encoder, when the registry knows
  // it, and the "Version du fichier" entry read from it.
  std::optional<QString> mp3File;
  QString mp3FileVersion;
  // The source check list in its order: name, ticked.
  std::vector<std::pair<QString, bool>> sources;
  struct Plugin {
    QString driverName, libraryPath;
    bool enabled = true;
  };
  std::vector<Plugin> plugins;
};

std::vector<TReportLine> BuildSystemReport(const TSystemFacts& facts);

// The report for a mail's body: a heading, then every line, each ending
// with CR LF. The mail address encodes it.
QString ReportMailCopy(const std::vector<TReportLine>& lines);
