// The session list's controller: the files of the session and their menu
// (information, check against the manifest, folder, open, the companion
// scene program), the free-space and processor gauges, and the sources
// panel's buttons that reach the list's commands.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QObject;
class TCpuMeter;
class TDesktop;
class TFolderNaming;
class TListeFrame;
class TSourcesFrame;
struct TParameters;

class TSessionListPanel {
 public:
  struct Links {
    // Runs a command of the window by its name.
    std::function<void(const char* command)> run;
    // A failure for the status bar.
    std::function<void(const QString& text)> problem;
    // The folders' naming, once there is one.
    std::function<const TFolderNaming*()> naming;
  };
  TSessionListPanel(QObject& owner, TListeFrame& list, TSourcesFrame& sources, const TParameters& parameters,
                    const TDesktop& desktop, Links links);
  ~TSessionListPanel();
  TSessionListPanel(const TSessionListPanel&) = delete;
  TSessionListPanel& operator=(const TSessionListPanel&) = delete;

  // The gauges read again: processor, then free space.
  void RefreshGauges();
  // "acScenolog": the companion scene program on the session's DV files.
  void StartCompanion();
  // "acOuvrirDossierVideos": the last file shown in its folder, else the
  // video folder opened.
  void OpenVideoFolder();

 private:
  void RefreshCpu();
  void RefreshFreeSpace();
  void ShowInfos();
  void Verify();
  void ShowParentFolder();
  void Open();
  void StartCompanionOnCurrent();

  TListeFrame& list_;
  const TParameters& parameters_;
  const TDesktop& desktop_;
  Links links_;
  std::unique_ptr<TCpuMeter> cpuMeter_;
};
