// The preview's monitoring controls: the volume slider and its gauge, the
// mute, and the two freezes (of the preview, and of what reaches the
// recording), each with its command and its preference.
#pragma once

#include <QObject>
#include <functional>

class QLabel;
class QSlider;
class QWidget;
class TCustomSuperAction;
class TFrameShape;
class TEngineSession;
class Tplaque;
struct TParameters;

class TMonitorControls : public QObject {
 public:
  struct Links {
    // A command of the window by its name.
    std::function<TCustomSuperAction*(const char* name)> command;
    // The mute changed outside a capture: the status texts say it again.
    std::function<void()> muteShown;
  };
  // Lays the volume's label, slider and gauge out in the row. Without a
  // preview (no engine) only the controls change.
  TMonitorControls(QWidget& row, TParameters& parameters, TEngineSession* preview, TFrameShape& frame,
                   Tplaque& backdrop, Links links);

  QSlider* slider() const { return slider_; }
  QLabel* gauge() const { return gauge_; }

  // The volume, 0 to kVolumeMaximum, through the slider.
  void SetVolume(int volume);
  // Up or down by steps of the slider's page.
  void StepVolume(int steps);
  void SetMuted(bool muted);
  // The preference's volume (silent while muted) to the preview's output.
  void AppliquerVolume();

  void FreezePreview(bool frozen);
  void FreezeCapture(bool frozen);
  // The frame is cross-hatched while the capture is frozen.
  bool captureFrozenShown() const;

 private:
  void VolumeChanged(int value);

  TParameters& parameters_;
  TEngineSession* session_;
  TFrameShape& frame_;
  Tplaque& backdrop_;
  Links links_;
  QSlider* slider_;
  QLabel* gauge_;
};
