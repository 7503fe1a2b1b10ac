// The desktop as the main window and its panels reach it: questions and
// messages, a program started, a file shown in the file manager or opened
// in its application. Each is the environment's when it gives one (tests,
// the headless runs), else the desktop's own.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct FormEnvironment;
enum class TAnswer;

class TDesktop {
 public:
  TDesktop(QWidget& window, const FormEnvironment& environment) : window_(window), environment_(environment) {}

  // A question answered yes, no or (offered with withAll) yes to all.
  TAnswer Ask(const QString& text, bool withAll) const;
  // A failure the user must read before going on.
  void Inform(const QString& text) const;
  // A message for information.
  void ShowInformation(const QString& text) const;
  // No shell: every character of every argument reaches the program as it
  // is. False, and logged, when it does not start.
  bool StartProgram(const QString& program, const QStringList& arguments) const;
  void RevealFile(const QString& path) const;
  bool OpenDocument(const QString& path) const;

 private:
  QWidget& window_;
  const FormEnvironment& environment_;
};
