// Filters installed into the user's plug-in folder and removed from it: found
// by other GStreamer programs, loaded at once by the running one unless it
// has them already, and nothing harmed by what is no plug-in.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

#include "help/filterinstall.h"
#include "media/filters/tessivoelements.h"
#include "platform/gstreamer.h"
#include "support/pluginprocess.h"
#include "support/tempfolder.h"

namespace {

class FilterInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path()));
    gst::EnsureInitialised();
    // As the program does at start: its own elements come from no file.
    ASSERT_TRUE(RegisterTessivoPlugin());
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", previous_); }

  QString installed(const QString& file) const {
    return TFilterInstaller::UserPluginFolder() + '/' + QFileInfo(file).fileName();
  }
  QStringList folderEntries() const {
    return QDir(TFilterInstaller::UserPluginFolder()).entryList(QDir::Files | QDir::Hidden);
  }
  // Whether gst-inspect-1.0, run as any GStreamer program would run, with
  // the user's plug-in folder and nothing else added, finds the element.
  bool Found(const QString& element) const {
    QProcessEnvironment environment = PluginProcessEnvironment(home_.file("inspect-registry.bin"));
    environment.remove("GST_PLUGIN_PATH");
    environment.insert("XDG_DATA_HOME", home_.path());
    QProcess inspect;
    inspect.setProcessEnvironment(environment);
    inspect.start("gst-inspect-1.0", {element});
    EXPECT_TRUE(inspect.waitForFinished(60000));
    return inspect.exitStatus() == QProcess::NormalExit && inspect.exitCode() == 0;
  }

  TempFolder home_;
  QByteArray previous_;
  TPluginProbe probe_{TESSIVO_PLUGIN_CHECK};
  TFilterInstaller installer_{probe_};
};

}  // namespace

TEST_F(FilterInstall, an_installed_plugin_is_found_by_other_programs_and_removed_again) {
  ASSERT_FALSE(Found("vx_scenedetect")) << "found before it was installed";
  ASSERT_TRUE(installer_.Install(TESSIVO_PLUGIN_FILE));
  EXPECT_EQ(folderEntries(), QStringList{"libgsttessivo.so"}) << "the temporary copy is left behind";
  EXPECT_EQ(QFileInfo(installed(TESSIVO_PLUGIN_FILE)).size(), QFileInfo(TESSIVO_PLUGIN_FILE).size());
  EXPECT_TRUE(Found("vx_scenedetect"));

  // Dropped again from where it is installed, it stays whole.
  const QString copy = "gstreamer-1.0/plugins/libgsttessivo.so";
  const QByteArray before = home_.read(copy);
  EXPECT_TRUE(installer_.Install(installed(TESSIVO_PLUGIN_FILE)));
  EXPECT_EQ(home_.read(copy), before);

  // Removed by its name, wherever the dropped file stands.
  EXPECT_TRUE(installer_.Uninstall("/elsewhere/libgsttessivo.so"));
  EXPECT_TRUE(folderEntries().isEmpty());
  EXPECT_FALSE(Found("vx_scenedetect"));
  EXPECT_FALSE(installer_.Uninstall(TESSIVO_PLUGIN_FILE)) << "removed twice";
}

TEST_F(FilterInstall, a_new_plugin_reaches_the_running_program_but_its_own_elements_are_not_registered_twice) {
  ASSERT_FALSE(gst::FactoryExists("tessivotestelement"));
  ASSERT_TRUE(installer_.Install(TESSIVO_TEST_PLUGIN));
  EXPECT_TRUE(gst::FactoryExists("tessivotestelement"));

  ASSERT_TRUE(installer_.Install(TESSIVO_PLUGIN_FILE));
  EXPECT_TRUE(QFileInfo::exists(installed(TESSIVO_PLUGIN_FILE)));
  const gst::ObjectPtr<GstPlugin> ours(gst_registry_find_plugin(gst_registry_get(), "tessivo"));
  ASSERT_TRUE(ours);
  EXPECT_EQ(gst_plugin_get_filename(ours.get()), nullptr) << "the file's copy took the static plug-in's place";
}

TEST_F(FilterInstall, what_is_no_plugin_fails_and_leaves_nothing_behind) {
  home_.write("notes.txt", "pas un filtre");
  EXPECT_FALSE(installer_.Install(home_.file("notes.txt")));
  // The helper goes down with the library; the program does not.
  EXPECT_FALSE(installer_.Install(TESSIVO_ABORTING_LIBRARY));
  EXPECT_FALSE(installer_.Install(home_.file("absent.so")));
  EXPECT_TRUE(folderEntries().isEmpty());
  EXPECT_FALSE(installer_.Uninstall(home_.file("notes.txt")));
  EXPECT_FALSE(installer_.Uninstall(""));
}

TEST_F(FilterInstall, a_folder_that_cannot_be_written_fails_the_install) {
  // A place no one may create a folder in, root included.
  qputenv("XDG_DATA_HOME", "/proc/self/tessivo");
  EXPECT_FALSE(installer_.Install(TESSIVO_TEST_PLUGIN));
  // A read-only folder, where the permissions bind (not for root).
  qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path()));
  ASSERT_TRUE(QDir().mkpath(TFilterInstaller::UserPluginFolder()));
  QFile::setPermissions(TFilterInstaller::UserPluginFolder(), QFile::ReadOwner | QFile::ExeOwner);
  if (::access(QFile::encodeName(TFilterInstaller::UserPluginFolder()).constData(), W_OK) != 0) {
    EXPECT_FALSE(installer_.Install(TESSIVO_TEST_PLUGIN));
    EXPECT_TRUE(folderEntries().isEmpty());
  }
  QFile::setPermissions(TFilterInstaller::UserPluginFolder(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
