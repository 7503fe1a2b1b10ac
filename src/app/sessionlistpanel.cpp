// The session list's controller: the files of the session, their menu, the
// free-space and processor gauges, and the companion scene program started
// on the listed files.
#include "app/sessionlistpanel.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

#include "app/desktop.h"
#include "app/foldernaming.h"
#include "control/cpuload.h"
#include "media/formats/dsfunctions.h"
#include "media/formats/manifestfile.h"
#include "settings/parametertable.h"
#include "texts.h"
#include "ui/listeframe.h"
#include "ui/sourcesframe.h"
#include "ui/textgauge.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

}  // namespace

TSessionListPanel::TSessionListPanel(QObject& owner, TListeFrame& list, TSourcesFrame& sources,
                                     const TParameters& parameters, const TDesktop& desktop, Links links)
    : list_(list), parameters_(parameters), desktop_(desktop), links_(std::move(links)),
      cpuMeter_(std::make_unique<TCpuMeter>()) {
  QObject::connect(list_.CPU, &QTimer::timeout, &owner, [this] { RefreshCpu(); });
  QObject::connect(list_.FreeSpace, &QTimer::timeout, &owner, [this] { RefreshFreeSpace(); });
  QObject::connect(list_.miInfos, &QAction::triggered, &owner, [this] { ShowInfos(); });
  QObject::connect(list_.miVerifier, &QAction::triggered, &owner, [this] { Verify(); });
  QObject::connect(list_.miDossierParent, &QAction::triggered, &owner, [this] { ShowParentFolder(); });
  QObject::connect(list_.miOuvrir, &QAction::triggered, &owner, [this] { Open(); });
  QObject::connect(list_.miScenolog, &QAction::triggered, &owner, [this] { StartCompanionOnCurrent(); });
  QObject::connect(&list_, &TListeFrame::itemDoubleClicked, &owner, [this](int row) {
    if (row >= 0 && row < int(list_.files().size())) desktop_.OpenDocument(list_.files()[row].fileName);
  });
  // The acScenolog and acOuvrirDossierVideos buttons of the sources panel.
  QObject::connect(sources.sbScenolog, &QToolButton::clicked, &owner, [this] { links_.run("acScenolog"); });
  QObject::connect(sources.sbVideo, &QToolButton::clicked, &owner, [this] { links_.run("acOuvrirDossierVideos"); });
}

TSessionListPanel::~TSessionListPanel() = default;

void TSessionListPanel::RefreshGauges() {
  RefreshCpu();
  RefreshFreeSpace();
}

void TSessionListPanel::RefreshCpu() { list_.tgCPU->SetValue(cpuMeter_->Sample()); }

void TSessionListPanel::RefreshFreeSpace() {
  const TFolderNaming* naming = links_.naming();
  if (!naming) return;
  list_.tgVideo->SetValue(DiskUsedMB(naming->DisqueVideo()));
  list_.tgImage->SetValue(DiskUsedMB(naming->DisqueImage()));
}

void TSessionListPanel::ShowInfos() {
  if (const TDataFichier* file = list_.current()) desktop_.ShowInformation(InfosText(*file));
}

// The whole file is read: the wait is shown.
void TSessionListPanel::Verify() {
  const TDataFichier* file = list_.current();
  if (!file) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TRecordingCheck check = VerifyRecording(file->fileName);
  QApplication::restoreOverrideCursor();
  desktop_.ShowInformation(check.text);
}

void TSessionListPanel::ShowParentFolder() {
  if (const TDataFichier* file = list_.current()) desktop_.RevealFile(file->fileName);
}

void TSessionListPanel::Open() {
  for (const TDataFichier* file : list_.selected()) desktop_.OpenDocument(file->fileName);
}

// Without a companion nothing is said here: the command says it.
void TSessionListPanel::StartCompanionOnCurrent() {
  const QString companion = parameters_.Scenolog ? parameters_.Scenolog->value : QString();
  const TDataFichier* file = list_.current();
  if (!file || companion.isEmpty() || !QFileInfo(companion).isFile()) return;
  desktop_.StartProgram(companion, {file->fileName});
}

void TSessionListPanel::StartCompanion() {
  const QString companion = parameters_.Scenolog ? parameters_.Scenolog->value : QString();
  if (companion.isEmpty() || !QFileInfo(companion).isFile()) {
    desktop_.ShowInformation(Text(texts::kScenologMissing));
    return;
  }
  const QStringList arguments = CompanionArguments(list_.files());
  if (arguments.isEmpty()) return;
  if (!desktop_.StartProgram(companion, arguments)) links_.problem(Text(texts::kScenologFailed));
}

void TSessionListPanel::OpenVideoFolder() {
  const std::vector<TDataFichier>& files = list_.files();
  if (!files.empty()) {
    desktop_.RevealFile(files.back().fileName);
    return;
  }
  if (parameters_.VideoDirectory) desktop_.OpenDocument(parameters_.VideoDirectory->value);
}
