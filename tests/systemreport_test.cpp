// The system report built from facts, its mail copy, and the version
// information read from plug-in files and from what is not one.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "help/systemreport.h"
#include "help/versioninfo.h"
#include "platform/gstreamer.h"
#include "platform/project.h"
#include "support/tempfolder.h"

namespace {

using C = TReportColour;
using S = TReportStyle;

TSystemFacts FullMachine() {
  TSystemFacts facts;
  facts.systemName = "Debian GNU/Linux 12 (bookworm) - noyau 6.1.0";
  facts.gstreamerVersion = "1.22.0";
  facts.windowsMedia = true;
  facts.divx = true;
  facts.divxEntries = {"avenc_mpeg4 (DX50)", "xvidenc (XVID)"};
  facts.mp3 = true;
  facts.mp3File = "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstlame.so";
  facts.mp3FileVersion = "Version du fichier = 1.22.0";
  facts.sources = {{"DV Source", true}, {"Webcam simulée", false}};
  facts.plugins = {{"Capture PVX", "/opt/pvx/sample.pvx", true}, {"Ancienne", "/opt/pvx/old.pvx", false}};
  return facts;
}

std::vector<TReportLine> Tail(const std::vector<TReportLine>& lines, std::size_t from) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

}  // namespace

TEST(SystemReport, a_full_machine_gives_every_section_in_order_with_its_colours) {
  const std::vector<TReportLine> expected = {
      {"Debian GNU/Linux 12 (bookworm) - noyau 6.1.0. ", C::Black, S::Bold},
      {"GStreamer version 1.22.0.", C::Black, S::Bold},
      {"", C::Black, S::Bold},
      {"Filtres:", C::Blue, S::Italic},
      {"Windows Media Found.", C::Black, S::Italic},
      {"DivX encoders Found:", C::Black, S::Italic},
      {"   avenc_mpeg4 (DX50)", C::Olive, S::Italic},
      {"   xvidenc (XVID)", C::Olive, S::Italic},
      {"Mp3 encoder Found:", C::Black, S::Italic},
      {"    /usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstlame.so", C::Olive, S::Italic},
      {"    Version du fichier = 1.22.0", C::Olive, S::Italic},
      {"", C::Black, S::Italic},
      {"Sources:", C::Blue, S::Italic},
      {"DV Source +", C::Black, S::Italic},
      {"Webcam simulée -", C::Red, S::Italic},
      {"", C::Black, S::Italic},
      {"Plug-ins:", C::Blue, S::Italic},
      {"Capture PVX in sample.pvx", C::Black, S::Italic},
      {"Ancienne in old.pvx", C::Red, S::Italic},
  };
  EXPECT_EQ(BuildSystemReport(FullMachine()), expected);
}

TEST(SystemReport, a_bare_machine_says_what_is_missing_and_ends_after_the_sources) {
  TSystemFacts facts = FullMachine();
  facts.missingElements = {{"avdec_dvvideo", "gstreamer1.0-libav"}};
  facts.windowsMedia = false;
  facts.divx = false;
  facts.divxEntries.clear();
  facts.mp3 = false;
  facts.plugins.clear();
  const std::vector<TReportLine> lines = BuildSystemReport(facts);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], (TReportLine{"Élément GStreamer absent : avdec_dvvideo (paquet gstreamer1.0-libav).", C::Red,
                                   S::Bold}));
  const std::vector<TReportLine> expected = {
      {"", C::Black, S::Bold},
      {"Filtres:", C::Blue, S::Italic},
      {"Windows Media not Found.", C::Red, S::Italic},
      {"DivX encoder not Found.", C::Red, S::Italic},
      {"Mp3 encoder not Found.", C::Red, S::Italic},
      {"", C::Black, S::Italic},
      {"Sources:", C::Blue, S::Italic},
      {"DV Source +", C::Black, S::Italic},
      {"Webcam simulée -", C::Red, S::Italic},
      {"", C::Black, S::Italic},
  };
  EXPECT_EQ(Tail(lines, 3), expected);
}

TEST(SystemReport, an_mp3_encoder_in_no_known_file_has_its_heading_alone_and_an_empty_version_four_blanks) {
  TSystemFacts facts = FullMachine();
  facts.mp3File.reset();
  std::vector<TReportLine> lines = BuildSystemReport(facts);
  auto heading = std::find_if(lines.begin(), lines.end(), [](const TReportLine& l) { return l.text.startsWith("Mp3"); });
  ASSERT_NE(heading, lines.end());
  EXPECT_EQ((heading + 1)->text, "");
  facts = FullMachine();
  facts.mp3FileVersion.clear();
  lines = BuildSystemReport(facts);
  heading = std::find_if(lines.begin(), lines.end(), [](const TReportLine& l) { return l.text.startsWith("Mp3"); });
  EXPECT_EQ((heading + 2)->text, "    ");
}

TEST(SystemReport, the_mail_copy_holds_the_heading_and_every_line_with_its_break) {
  const std::vector<TReportLine> lines = BuildSystemReport(FullMachine());
  const QString copy = ReportMailCopy(lines);
  const QStringList parts = copy.split("\r\n");
  ASSERT_EQ(parts.size(), static_cast<qsizetype>(lines.size()) + 2);  // the heading, and nothing after the last break
  EXPECT_EQ(parts.first(), "Informations sur le système:");
  EXPECT_EQ(parts[1], lines[0].text);
  EXPECT_EQ(parts.last(), "");
}

TEST(SystemReport, every_required_element_names_the_package_that_installs_it) {
  for (const QString& element : gst::RequiredElements())
    EXPECT_FALSE(gst::PackageOfElement(element).isEmpty()) << element.toStdString();
}

TEST(VersionInfo, a_plugin_file_gives_its_metadata_and_what_is_none_says_so) {
  const TPluginProbe probe(TESSIVO_PLUGIN_CHECK);
  const PluginFactsReader read = [&probe](const QString& path) { return probe.Facts(path); };

  const TVersionInfoRec ours = LireInfoVersion(TESSIVO_PLUGIN_FILE, read);
  EXPECT_EQ(ours.Status, "Ok");
  EXPECT_EQ(ours.Langage, "");
  EXPECT_EQ(ours.Entries[0], QString("Nom de la société = ") + project::kAddress);
  EXPECT_EQ(ours.Entries[1], "Description du fichier = Tessivo's own filters");
  EXPECT_EQ(ours.Entries[kFileVersionEntry], "Version du fichier = 6.1.3");
  EXPECT_EQ(ours.Entries[3], "Nom interne = tessivo");
  EXPECT_EQ(ours.Entries[4], "Copyright = Proprietary");
  EXPECT_EQ(ours.Entries[7], "Nom du produit = tessivo");
  for (int empty : {5, 6, 8, 9}) EXPECT_EQ(ours.Entries[empty], "") << empty;

  // A plug-in the running registry knows is read from it.
  const QString convert = PluginFileOfElement("audioconvert");
  ASSERT_FALSE(convert.isEmpty());
  ASSERT_TRUE(RegisteredPluginFacts(convert).has_value());
  EXPECT_EQ(LireInfoVersion(convert, read).Entries[kFileVersionEntry],
            "Version du fichier = " + gst::VersionText().section('.', 0, 2));

  TempFolder folder;
  folder.write("notes.txt", "pas une bibliothèque\n");
  const TVersionInfoRec text = LireInfoVersion(folder.file("notes.txt"), read);
  EXPECT_EQ(text.Status, "Pas d'information de version");
  EXPECT_EQ(text.Entries[kFileVersionEntry], "");
  const TVersionInfoRec missing = LireInfoVersion(folder.file("absent.so"), read);
  EXPECT_EQ(missing.Status, "ROMPU");
  for (const QString& entry : missing.Entries) EXPECT_EQ(entry, "");
  EXPECT_EQ(LireInfoVersion(folder.path(), read).Status, "Pas d'information de version");
}

TEST(VersionInfo, long_values_are_cut_to_a_hundred_characters_and_the_report_survives_the_helper) {
  TempFolder folder;
  folder.write("long.so", "x");
  TPluginFacts facts;
  facts.name = "long";
  facts.description = QString(300, QChar(u'é'));
  facts.version = "1.0\nname=evil";
  // What the helper prints is read back the same, a line break in a value
  // included.
  const std::optional<TPluginFacts> read = ParsePluginReport(FormatPluginReport(facts));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->name, "long");
  EXPECT_EQ(read->version, "1.0 name=evil");
  const TVersionInfoRec info = LireInfoVersion(folder.file("long.so"), [&](const QString&) { return read; });
  EXPECT_EQ(info.Entries[1].size(), 100);
  EXPECT_TRUE(info.Entries[1].startsWith("Description du fichier = éé"));
  EXPECT_FALSE(ParsePluginReport("description=no name\n").has_value());
}
