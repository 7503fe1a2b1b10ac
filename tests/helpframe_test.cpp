// The help panel in the main window on the simulated machine: its help text
// and links, the report on the machine, the sources left out of the lists,
// and plug-in files dropped on its zones.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

#include "app/monitorcontrols.h"
#include "app/aproposframe.h"
#include "app/erreurframe.h"
#include "app/helpframe.h"
#include "app/raccourcisform.h"
#include <QSlider>
#include "control/sessioncontrol.h"
#include "help/filterinstall.h"
#include "platform/gstreamer.h"
#include "support/pluginprocess.h"
#include "support/simulatedwindow.h"
#include "support/tempfolder.h"

namespace {

class HelpPanel : public SimulatedWindow {
 protected:
  void SetUp() override {
    adjust_ = [this](FormEnvironment& environment) {
      environment.pluginCheckHelper = TESSIVO_PLUGIN_CHECK;
      environment.inform = [this](const QString& text) { informed_ << text; };
    };
  }
  THelpFrame& help() { return *form_->helpFrame(); }
  void ShowHelp() {
    form_->findChild<QAction*>("acHelp")->trigger();
    ASSERT_TRUE(help().isVisible());
  }
  // The point of the help text's viewport over the middle of that text.
  QPoint PointOver(const QString& text) {
    QTextCursor found = help().LinkEdit1->document()->find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    QTextCursor middle(help().LinkEdit1->document());
    middle.setPosition(found.selectionStart() + text.size() / 2);
    return help().LinkEdit1->cursorRect(middle).center();
  }
  // Files dropped from the file manager, as one drop.
  static void Drop(QWidget* zone, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files) urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
  }
  QColor ColourOfReportLine(const QString& text) {
    for (QTextBlock block = help().reSystem->document()->begin(); block.isValid(); block = block.next())
      if (block.text() == text) return block.begin().fragment().charFormat().foreground().color();
    return {};
  }

  QStringList informed_;
};

}  // namespace

TEST_F(HelpPanel, the_help_text_links_to_the_shortcuts_and_to_its_own_pages) {
  Start();
  ShowHelp();
  TLinkEdit& text = *help().LinkEdit1;
  EXPECT_TRUE(text.toPlainText().startsWith("Aide sur Tessivo\n\nPour une explication")) << text.toPlainText().toStdString();
  EXPECT_TRUE(text.toPlainText().contains("glisser le fichier so sur la zone \"Installer\""));
  EXPECT_EQ(text.OnCustomLinkHint("F11"), "Cliquez pour afficher la liste des raccourcis");
  EXPECT_EQ(text.OnCustomLinkHint("Sources"), "Cliquez pour ouvrir l'onglet \"Sources\"");
  EXPECT_EQ(text.OnCustomLinkHint("Filtres"), "Cliquez pour ouvrir l'onglet \"Filtres\"");
  EXPECT_EQ(text.OnCustomLinkHint("sources"), "") << "names are compared exactly";
  EXPECT_EQ(text.OnUrlHint("https://tessivo.example.org/aide/"),
            "Cliquez pour ouvrir le site https://tessivo.example.org/aide/\r\ndans votre navigateur par défaut");

  // "cliquez ici" shows the shortcut window; shown already, it is only raised.
  QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, PointOver("cliquez ici"));
  EXPECT_TRUE(form_->raccourcisForm()->isVisible());
  QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, PointOver("cliquez ici"));
  EXPECT_TRUE(form_->raccourcisForm()->isVisible()) << "the toggle hid it";
  EXPECT_TRUE(form_->findChild<QAction*>("taraccourcis")->isChecked());

  QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, PointOver("l'onglet Filtres"));
  EXPECT_EQ(help().PageControl->currentIndex(), THelpFrame::tsFiltres);
  QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, PointOver("Sources\""));
  EXPECT_EQ(help().PageControl->currentIndex(), THelpFrame::tsSources);
  QList<QByteArray> opened;
  help().openAddress = [&](const QByteArray& address) { opened << address; };
  QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, PointOver("mon site web"));
  EXPECT_EQ(opened, QList<QByteArray>{"https://tessivo.example.org/aide/"});
  // The panel's command opens it on its first page.
  ShowHelp();
  EXPECT_EQ(help().PageControl->currentIndex(), THelpFrame::tsAide);
}

TEST_F(HelpPanel, its_read_only_texts_leave_the_commands_their_keys) {
  Start();
  ShowHelp();
  // The help text has the keyboard, as after a click on it.
  QApplication::setActiveWindow(form_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  help().LinkEdit1->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), help().LinkEdit1);
  // The key a typing field keeps for itself: here the volume's.
  const int volume = form_->monitor().slider()->value();
  QTest::keyClick(help().LinkEdit1, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_GT(form_->monitor().slider()->value(), volume);
}

TEST_F(HelpPanel, the_report_describes_the_machine_and_goes_into_the_mails) {
  Start();
  const QString report = help().reSystem->toPlainText();
  EXPECT_TRUE(report.contains("GStreamer version " + gst::VersionText() + ".")) << report.toStdString();
  EXPECT_TRUE(report.contains("\nFiltres:\n")) << report.toStdString();
  EXPECT_EQ(ColourOfReportLine("Sources:"), QColor(0, 0, 255));
  // Sources by their drivers' names, as the check list holds them.
  EXPECT_TRUE(report.contains("\nWebcam simulée +\n")) << report.toStdString();
  EXPECT_TRUE(report.endsWith("Webcam simulée +\n")) << "no plug-in, no section of them";
  EXPECT_TRUE(help().mailCopy().startsWith("Informations sur le système:\r\n"));

  QList<QByteArray> opened;
  form_->erreurFrame()->openAddress = [&](const QByteArray& address) { opened << address; };
  form_->erreurFrame()->AfficherErreur("a&b?c#d%e+f é", false);
  form_->erreurFrame()->LinkEdit1->OnMailClick("contact@tessivo.example.org");
  form_->erreurFrame()->FermerErreurBtnClick();
  ASSERT_EQ(opened.size(), 1);
  const QString body = QUrl::fromPercentEncoding(opened[0].mid(opened[0].indexOf("&body=") + 6));
  EXPECT_EQ(body, "L'erreur suivante s'est produite:\r\na&b?c#d%e+f é\r\n\r\n" + help().mailCopy());
}

TEST_F(HelpPanel, an_unticked_source_leaves_the_lists_at_once_and_after_a_restart) {
  Start();
  const QString current = currentVideo();
  QString other;
  for (const auto& [name, ticked] : selection().checkList().items())
    if (ticked && name != current && Items(panel().cboxvideo).contains(name)) other = name;
  ASSERT_FALSE(other.isEmpty()) << "no second video source";
  const QList<QListWidgetItem*> items = help().clSources->findItems(other, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  items[0]->setCheckState(Qt::Unchecked);  // as a click on its box
  EXPECT_TRUE(WaitFor([&] { return !Items(panel().cboxvideo).contains(other); }));
  EXPECT_EQ(currentVideo(), current);
  EXPECT_EQ(ColourOfReportLine(other + " -"), QColor(255, 0, 0));

  form_->close();
  Restart();
  EXPECT_FALSE(Items(panel().cboxvideo).contains(other));
  const QList<QListWidgetItem*> kept = help().clSources->findItems(other, Qt::MatchExactly);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0]->checkState(), Qt::Unchecked);
  kept[0]->setCheckState(Qt::Checked);
  EXPECT_TRUE(WaitFor([&] { return Items(panel().cboxvideo).contains(other); }));
}

TEST_F(HelpPanel, the_source_list_waits_while_a_recording_runs) {
  TempFolder videos;
  Start({"Video Directory=" + videos.path() + "/", "Capture Format=2"});
  ASSERT_TRUE(help().clSources->isEnabled());
  form_->al().FindByObjectName("saCapturerBascule")->trigger();
  ASSERT_TRUE(form_->sessionControl()->capturing());
  // Listing the sources again would take the recording's source away.
  EXPECT_FALSE(help().clSources->isEnabled());
  form_->al().FindByObjectName("saCapturerBascule")->trigger();
  EXPECT_FALSE(form_->sessionControl()->capturing());
  EXPECT_TRUE(help().clSources->isEnabled());
}

TEST_F(HelpPanel, each_dropped_file_is_asked_for_and_a_no_skips_only_its_own) {
  TempFolder home;
  const QByteArray previous = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
  Start();
  const QString folder = TFilterInstaller::UserPluginFolder();
  const auto question = [](const char* verb, const QString& file) {
    return QString("Voulez-vous vraiment %1 le fichier %2?").arg(verb, file);
  };
  ask_ = [](const QString& text, bool) { return text.contains("libgsttessivotest.so") ? TAnswer::No : TAnswer::Yes; };
  Drop(help().MemoIns, {TESSIVO_TEST_PLUGIN, TESSIVO_PLUGIN_FILE});
  EXPECT_EQ(questions_, (QStringList{question("installer", TESSIVO_TEST_PLUGIN), question("installer", TESSIVO_PLUGIN_FILE)}));
  EXPECT_EQ(informed_, QStringList{"Opération réussie"});
  EXPECT_FALSE(QFileInfo::exists(folder + "/libgsttessivotest.so"));
  // Any GStreamer program now finds the filters, with no path of its own.
  QProcessEnvironment environment = PluginProcessEnvironment(home.file("registry.bin"));
  environment.remove("GST_PLUGIN_PATH");
  environment.insert("XDG_DATA_HOME", home.path());
  QProcess inspect;
  inspect.setProcessEnvironment(environment);
  inspect.start("gst-inspect-1.0", {"vx_scenedetect"});
  ASSERT_TRUE(inspect.waitForFinished(60000));
  EXPECT_EQ(inspect.exitCode(), 0);

  // A new plug-in's elements are there at once.
  ask_ = nullptr;
  Drop(help().MemoIns, {TESSIVO_TEST_PLUGIN});
  EXPECT_EQ(informed_.last(), "Opération réussie");
  EXPECT_TRUE(gst::FactoryExists("tessivotestelement"));

  home.write("notes.txt", "pas un filtre");
  informed_.clear();
  Drop(help().MemoIns, {home.file("notes.txt"), TESSIVO_ABORTING_LIBRARY});
  EXPECT_EQ(informed_, (QStringList{"Echec de l'opération", "Echec de l'opération"}));
  Drop(help().MemoDes, {TESSIVO_TEST_PLUGIN, TESSIVO_PLUGIN_FILE, home.file("notes.txt")});
  EXPECT_EQ(questions_.last(), question("désinstaller", home.file("notes.txt")));
  EXPECT_EQ(informed_.mid(2), (QStringList{"Opération réussie", "Opération réussie", "Echec de l'opération"}));
  EXPECT_TRUE(QDir(folder).isEmpty());
  EXPECT_TRUE(form_->isVisible());
  qputenv("XDG_DATA_HOME", previous);
}

TEST_F(HelpPanel, the_report_names_the_capture_plugins_and_their_files) {
  Start({QString("Plugins Dir=%1/").arg(TESSIVO_PLUGIN_DIR)});
  const QString report = help().reSystem->toPlainText();
  EXPECT_EQ(ColourOfReportLine("Plug-ins:"), QColor(0, 0, 255)) << report.toStdString();
  EXPECT_TRUE(report.contains(QRegularExpression("\\n\\S.* in sample\\.pvx\\n"))) << report.toStdString();
}

// What a user sees of the four pages and of the about and error panels:
// kept as pictures when TESSIVO_SCREENSHOTS names a folder.
TEST_F(HelpPanel, the_pages_and_panels_as_shown) {
  Start();
  ShowHelp();
  const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
  const char* names[] = {"help-aide", "help-systeme", "help-sources", "help-filtres"};
  for (int page = THelpFrame::tsAide; page <= THelpFrame::tsFiltres; ++page) {
    help().PageControl->setCurrentIndex(page);
    const QImage shown = help().grab().toImage();
    EXPECT_FALSE(shown.isNull());
    if (!folder.isEmpty()) form_->grab().save(folder + '/' + names[page] + ".png");
  }
  form_->findChild<QAction*>("acApropos")->trigger();
  if (!folder.isEmpty()) form_->grab().save(folder + "/about.png");
  form_->erreurFrame()->AfficherErreur("impossible de charger les sources vidéo.", false);
  EXPECT_TRUE(form_->erreurFrame()->isVisible());
  if (!folder.isEmpty()) form_->grab().save(folder + "/error.png");
  form_->erreurFrame()->FermerErreurBtnClick();
}
