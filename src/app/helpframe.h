// The help panel: a help text with links, the report on the machine's media
// set-up, the check list of the capture sources offered, and two zones where
// a plug-in file is dropped to install or remove its filters.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/linkedit.h"
#include "help/systemreport.h"

class TFilterInstaller;
class TSourceCheckList;

// A zone that takes files dragged from the file manager, one event each, in
// the order the drop lists them.
class TDropZone : public QLabel {
  Q_OBJECT

 public:
  explicit TDropZone(QWidget* parent = nullptr);
  std::function<void(const QString& path)> OnDroppedFile;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class THelpFrame : public QWidget {
  Q_OBJECT

 public:
  enum Page { tsAide, tsSystem, tsSources, tsFiltres };

  explicit THelpFrame(QWidget* parent = nullptr);

  // Run once when the main window is first shown: the drop zones' handlers
  // and the help text.
  void Initialise(const QString& productName, const QString& helpAddress);

  // The report shown, and its copy for a mail.
  void ShowReport(const std::vector<TReportLine>& lines);
  const QString& mailCopy() const { return mailCopy_; }
  // The check list shown as the list holds it; a tick changed by the user
  // goes to `sourceTicked`.
  void ShowSources(const TSourceCheckList& list);

  void InstallerFiltre(const QString& path);
  void DesinstallerFiltre(const QString& path);
  void LinkEdit1CustomLinkClick(const QString& name);
  QString LinkEdit1CustomLinkHint(const QString& name) const;

  QTabWidget* PageControl;
  TLinkEdit* LinkEdit1;
  QTextEdit* reSystem;
  QLabel* Memo1;
  QListWidget* clSources;
  QLabel* Label1;
  QLabel* Label3;
  TDropZone* MemoIns;
  TDropZone* MemoDes;

  // What the panel calls on the program; each may be left empty.
  // The shortcut window: shown, raised, or the toggle that shows it run.
  std::function<bool()> shortcutsShown;
  std::function<void()> raiseShortcuts;
  std::function<void()> toggleShortcuts;
  std::function<void(const QByteArray& address)> openAddress;
  // A question with Yes and No; a message.
  std::function<bool(const QString& text)> confirm;
  std::function<void(const QString& text)> inform;
  // A source ticked or unticked by the user.
  std::function<void(const QString& driverName, bool ticked)> sourceTicked;
  const TFilterInstaller* installer = nullptr;

 private:
  void RunFilterOperation(const char* question, const QString& path, bool install);

  QString mailCopy_;
  bool filling_ = false;  // the list is being filled: its changes are not the user's
};
