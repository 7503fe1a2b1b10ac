#include "app/helpframe.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTabBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QUrl>

#include "app/sourceselection.h"
#include "help/filterinstall.h"
#include "texts.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }
// A line break written CR LF, as the texts keep them, shown as one.
QString Shown(const char* text) { return Text(text).remove('\r'); }

constexpr QSize kPanelSize(275, 400);
constexpr int kLongestDroppedName = 65530;
constexpr int kSourceItemHeight = 14;

QColor Colour(TReportColour colour) {
  switch (colour) {
    case TReportColour::Blue:
      return QColor(0, 0, 255);
    case TReportColour::Red:
      return QColor(255, 0, 0);
    case TReportColour::Olive:
      return QColor(128, 128, 0);
    case TReportColour::Black:
      break;
  }
  return QColor(0, 0, 0);
}

QFont ArialPoints(int points) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(points);
  return font;
}

bool HasFiles(const QMimeData* data) {
  if (!data || !data->hasUrls()) return false;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return true;
  return false;
}

}  // namespace

// --- Drop zone --------------------------------------------------------------------------

TDropZone::TDropZone(QWidget* parent) : QLabel(parent) {
  setAcceptDrops(true);
  setAlignment(Qt::AlignCenter);
  setAutoFillBackground(true);
  QFont bold(QStringLiteral("Arial"));
  bold.setPixelSize(21);
  bold.setBold(true);
  setFont(bold);
}

void TDropZone::dragEnterEvent(QDragEnterEvent* event) {
  if (HasFiles(event->mimeData())) event->acceptProposedAction();
}

void TDropZone::dragMoveEvent(QDragMoveEvent* event) {
  if (HasFiles(event->mimeData())) event->acceptProposedAction();
}

void TDropZone::dropEvent(QDropEvent* event) {
  if (!HasFiles(event->mimeData())) return;
  // The drop is let go before the files are handled: each may ask a question.
  const QList<QUrl> urls = event->mimeData()->urls();
  event->acceptProposedAction();
  for (const QUrl& url : urls) {
    const QString path = url.toLocalFile();
    if (!url.isLocalFile() || path.size() > kLongestDroppedName) continue;
    if (OnDroppedFile) OnDroppedFile(path);
  }
}

// --- Panel --------------------------------------------------------------------------------

THelpFrame::THelpFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("HelpFrame");
  setFixedSize(kPanelSize);
  // The panel's texts are small, so that the four tabs and the notes fit.
  setFont(ArialPoints(8));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  PageControl->setGeometry(16, 24, 246, 361);
  PageControl->tabBar()->setExpanding(false);

  auto* aide = new QWidget;
  LinkEdit1 = new TLinkEdit(aide);
  LinkEdit1->setGeometry(5, 16, 225, 293);
  LinkEdit1->setFrameShape(QFrame::NoFrame);
  LinkEdit1->UrlColor = QColor(0, 0, 128);
  LinkEdit1->LinkColor = QColor(0, 128, 0);
  LinkEdit1->MailColor = QColor(0, 0, 0);
  QPalette white = LinkEdit1->palette();
  white.setColor(QPalette::Base, Qt::white);
  LinkEdit1->setPalette(white);
  PageControl->addTab(aide, Text(texts::kHelpTabAide));

  auto* system = new QWidget;
  reSystem = new QTextEdit(system);
  reSystem->setObjectName("reSystem");
  reSystem->setGeometry(0, 8, 222, 313);
  reSystem->setReadOnly(true);
  reSystem->setFrameShape(QFrame::NoFrame);
  reSystem->setFont(ArialPoints(8));
  QPalette face = reSystem->palette();
  face.setColor(QPalette::Base, palette().color(QPalette::Button));
  reSystem->setPalette(face);
  PageControl->addTab(system, Text(texts::kHelpTabSystem));

  auto* sources = new QWidget;
  Memo1 = new QLabel(QString("\n") + Text(texts::kHelpSourcesNote1) + '\n' + Text(texts::kHelpSourcesNote2), sources);
  Memo1->setGeometry(0, 8, 241, 73);
  Memo1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Memo1->setWordWrap(true);
  clSources = new QListWidget(sources);
  clSources->setObjectName("clSources");
  clSources->setGeometry(0, 96, 225, 209);
  clSources->setSortingEnabled(true);
  clSources->setUniformItemSizes(true);
  PageControl->addTab(sources, Text(texts::kHelpTabSources));
  connect(clSources, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (filling_ || !sourceTicked) return;
    // Handed on after the click: the refresh it starts fills the list
    // again, and the item must outlive its own signal.
    QMetaObject::invokeMethod(
        this, [this, name = item->text(), ticked = item->checkState() == Qt::Checked] { sourceTicked(name, ticked); },
        Qt::QueuedConnection);
  });

  auto* filters = new QWidget;
  // A note, and under it the zone it speaks of.
  const auto zone = [filters](int top, const char* note, QLabel*& label, const char* name, const char* text,
                              const char* hint, const QColor& colour) {
    label = new QLabel(Shown(note), filters);
    label->setGeometry(16, top, 200, 47);
    label->setWordWrap(true);
    auto* dropZone = new TDropZone(filters);
    dropZone->setObjectName(name);
    dropZone->setGeometry(16, top + 56, 200, 72);
    dropZone->setText(QString("\n") + Text(text));
    dropZone->setToolTip(Shown(hint));
    QPalette zonePalette = dropZone->palette();
    zonePalette.setColor(QPalette::Window, colour);
    zonePalette.setColor(QPalette::WindowText, Qt::white);
    dropZone->setPalette(zonePalette);
    return dropZone;
  };
  MemoIns = zone(8, texts::kHelpInstallLabel, Label1, "MemoIns", texts::kHelpInstallZone, texts::kHelpInstallHint,
                 QColor(0, 128, 0));
  MemoDes = zone(152, texts::kHelpRemoveLabel, Label3, "MemoDes", texts::kHelpRemoveZone, texts::kHelpRemoveHint,
                 QColor(128, 0, 0));
  PageControl->addTab(filters, Text(texts::kHelpTabFilters));

  openAddress = [](const QByteArray& address) { QDesktopServices::openUrl(QUrl::fromEncoded(address)); };
  confirm = [this](const QString& text) {
    return QMessageBox::question(this, QApplication::applicationDisplayName(), text) == QMessageBox::Yes;
  };
  inform = [this](const QString& text) { QMessageBox::information(this, QApplication::applicationDisplayName(), text); };
  hide();
}

void THelpFrame::Initialise(const QString& productName, const QString& helpAddress) {
  MemoIns->OnDroppedFile = [this](const QString& path) { InstallerFiltre(path); };
  MemoDes->OnDroppedFile = [this](const QString& path) { DesinstallerFiltre(path); };
  LinkEdit1->OnCustomLinkClick = [this](const QString& name) { LinkEdit1CustomLinkClick(name); };
  LinkEdit1->OnCustomLinkHint = [this](const QString& name) { return LinkEdit1CustomLinkHint(name); };
  LinkEdit1->OnUrlClick = [this](const QString& address) {
    if (openAddress) openAddress(address.toUtf8());
  };
  LinkEdit1->OnUrlHint = [](const QString& address) { return Text(texts::kHelpUrlHint).arg(address); };
  const QStringList paragraphs = {
      Text(texts::kHelpParagraph1).arg(productName, helpAddress),
      Text(texts::kHelpParagraph2),
      Text(texts::kHelpParagraph3).arg(productName),
      Text(texts::kHelpParagraph4),
  };
  LinkEdit1->SetRichText("<size 14><b><color maroon>" + Text(texts::kHelpTitle).arg(productName) +
                         "</color></b></size><br><br><i>" + paragraphs.join("<br><br>") + "</i>");
}

void THelpFrame::LinkEdit1CustomLinkClick(const QString& name) {
  if (name == "F11") {
    if (shortcutsShown && shortcutsShown()) {
      if (raiseShortcuts) raiseShortcuts();
    } else if (toggleShortcuts) {
      toggleShortcuts();
    }
  } else if (name == "Sources") {
    PageControl->setCurrentIndex(tsSources);
  } else if (name == "Filtres") {
    PageControl->setCurrentIndex(tsFiltres);
  }
}

QString THelpFrame::LinkEdit1CustomLinkHint(const QString& name) const {
  if (name == "F11") return Text(texts::kHelpShortcutsHint);
  if (name == "Sources") return Text(texts::kHelpSourcesHint);
  if (name == "Filtres") return Text(texts::kHelpFiltersHint);
  return {};
}

void THelpFrame::ShowReport(const std::vector<TReportLine>& lines) {
  reSystem->clear();
  QTextCursor cursor(reSystem->document());
  bool first = true;
  for (const TReportLine& line : lines) {
    QTextCharFormat format;
    format.setFont(ArialPoints(8));
    format.setFontWeight(line.style == TReportStyle::Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(line.style == TReportStyle::Italic);
    format.setForeground(Colour(line.colour));
    if (!first) cursor.insertBlock(QTextBlockFormat(), format);
    cursor.setCharFormat(format);
    cursor.insertText(line.text, format);
    first = false;
  }
  mailCopy_ = ReportMailCopy(lines);
}

void THelpFrame::ShowSources(const TSourceCheckList& list) {
  filling_ = true;
  clSources->clear();
  for (const auto& [name, ticked] : list.items()) {
    auto* item = new QListWidgetItem(name, clSources);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    item->setSizeHint(QSize(0, kSourceItemHeight));
  }
  filling_ = false;
}

void THelpFrame::RunFilterOperation(const char* question, const QString& path, bool install) {
  if (!confirm || !confirm(Text(question).arg(path))) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool done = installer && (install ? installer->Install(path) : installer->Uninstall(path));
  QApplication::restoreOverrideCursor();
  if (inform) inform(Text(done ? texts::kOperationDone : texts::kOperationFailed));
}

void THelpFrame::InstallerFiltre(const QString& path) { RunFilterOperation(texts::kInstallQuestion, path, true); }

void THelpFrame::DesinstallerFiltre(const QString& path) { RunFilterOperation(texts::kRemoveQuestion, path, false); }
