#include "app/desktop.h"

#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "app/captureform.h"
#include "app/identity.h"
#include "control/sessioncontrol.h"
#include "platform/shellutils.h"
#include "texts.h"

Q_LOGGING_CATEGORY(lcDesktop, "tessivo.list")

TAnswer TDesktop::Ask(const QString& text, bool withAll) const {
  if (environment_.ask) return environment_.ask(text, withAll);
  QMessageBox box(QMessageBox::Warning, identity::kProductName, text, QMessageBox::Yes | QMessageBox::No, &window_);
  QPushButton* all = withAll ? box.addButton(QString::fromUtf8(texts::kAnswerAll), QMessageBox::AcceptRole) : nullptr;
  const int answer = box.exec();
  if (all && box.clickedButton() == all) return TAnswer::All;
  return answer == QMessageBox::Yes ? TAnswer::Yes : TAnswer::No;
}

void TDesktop::Inform(const QString& text) const {
  if (environment_.ask) {
    environment_.ask(text, false);
    return;
  }
  QMessageBox::critical(&window_, identity::kProductName, text);
}

void TDesktop::ShowInformation(const QString& text) const {
  if (environment_.inform) {
    environment_.inform(text);
    return;
  }
  QMessageBox::information(&window_, identity::kProductName, text);
}

bool TDesktop::StartProgram(const QString& program, const QStringList& arguments) const {
  const bool started = environment_.startProgram ? environment_.startProgram(program, arguments)
                                                 : QProcess::startDetached(program, arguments);
  if (!started) qCWarning(lcDesktop) << "could not start" << program;
  return started;
}

void TDesktop::RevealFile(const QString& path) const {
  if (environment_.revealFile)
    environment_.revealFile(path);
  else
    shell::RevealInExplorer(path);
}

bool TDesktop::OpenDocument(const QString& path) const {
  return environment_.openDocument ? environment_.openDocument(path) : shell::OpenDocument(path);
}
