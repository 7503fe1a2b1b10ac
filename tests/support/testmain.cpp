// Runs the tests inside a Qt application whose home, configuration and data
// folders are private and empty, so no test reads or writes the user's own.
// The engine's tests get a QGuiApplication, the windows' a QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
  qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
  qputenv("XDG_STATE_HOME", (home.path() + "/.local/state").toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef TESSIVO_TEST_WIDGETS
  QApplication application(argc, argv);
#else
  // No widget may be made here: the engine runs without them.
  QGuiApplication application(argc, argv);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
