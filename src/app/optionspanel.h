// The options panel's controller: its controls and the parameters they
// keep, the MPEG-4 and MP3 encoders found on the machine and bound to the
// engine, the MP3 bitrate, and the Windows Media profiles.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "media/formats/compressorentry.h"
#include "settings/orbelinpreferences.h"

class QComboBox;
class QMenu;
class QSettings;
class TDesktop;
class TOptionsFrame;
struct FormEnvironment;
struct TParameters;

class TOptionsPanel {
 public:
  struct Links {
    // A capture runs: the encoders stay as they are.
    std::function<bool()> capturing;
    // "Notifier", "Autoriser les effets sur la vidéo", the image type and
    // the save mode as the user changes them.
    std::function<void(bool on)> notifierChanged;
    std::function<void(bool allowed)> effectsAllowed;
    std::function<void(int index)> imageType;
    std::function<void(int mode)> saveModeChosen;
  };
  // `formatList`: the capture format list, whose pop-up menu offers the
  // Windows Media profiles.
  TOptionsPanel(TOptionsFrame& options, QComboBox& formatList, TParameters& parameters,
                const FormEnvironment& environment, const TDesktop& desktop, Links links);
  TOptionsPanel(const TOptionsPanel&) = delete;
  TOptionsPanel& operator=(const TOptionsPanel&) = delete;

  // The controls from the parameters, and back.
  void Load(TSavePreferences mode);
  void Save();
  // The encoders found, the favourite ones chosen and bound.
  void Populate();
  void SetWindowsMediaAvailable(bool available) { windowsMediaAvailable_ = available; }
  void FillWmvProfiles();
  void SelectFavouriteWmvProfile();
  // "Tous" answered to an overwrite question: no more questions, now and
  // after the save at exit, which writes the box back.
  void ClearConfirmation(bool stills);
  // The encoders' pages enabled outside a capture.
  void EnableOutsideCapture(bool enabled);

  // What a capture takes: the Windows Media profile (its row in the
  // version's table, -1 none) and the MP3 bitrate in kbit/s.
  int SelectedWmvProfileRow() const;
  int Mp3Kbps() const;
  // The slices of each picture of a lossless archive.
  int Ffv1Slices() const;
  // The MPEG-4 compressor chosen in the list; none when there is none.
  const TCompressorEntry* Compressor() const;
  // The profile pop-up menu's choice.
  void SelectWmvProfile(int position);
  QMenu* WmvProfileMenu();

  // What the machine offers, for the system report.
  bool windowsMediaAvailable() const { return windowsMediaAvailable_; }
  bool divxAvailable() const { return divxAvailable_; }
  bool mp3Available() const { return mp3Available_; }
  const std::vector<TCompressorEntry>& compressors() const { return compressors_; }

 private:
  void ProfilParDefautClick(bool on);
  void ShowMp3Controls();
  void BindCompressor(int index);
  std::unique_ptr<QSettings> Mp3Settings() const;
  void BitrateChanged(const QString& text);
  void EditEncoder(bool mp3);
  void ShowCompressorVersion();

  TOptionsFrame& options_;
  TParameters& parameters_;
  const FormEnvironment& environment_;
  const TDesktop& desktop_;
  Links links_;
  QMenu* wmvMenu_ = nullptr;
  std::vector<TCompressorEntry> compressors_;  // as the DivX list shows them
  bool optionsLoading_ = false;
  int pendingCompressor_ = -1;  // chosen during a capture, bound at its end
  bool divxAvailable_ = false;
  bool mp3Available_ = false;
  bool windowsMediaAvailable_ = false;
};
