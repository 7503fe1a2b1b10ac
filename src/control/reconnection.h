// A capture ended by a lost device waits a while for the device to come
// back (a loose cable, a camcorder's power blip): listed again within the
// wait, the capture goes on in the next part; otherwise it stays stopped.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "settings/conversions.h"

class TReconnection {
 public:
  static constexpr int kWaitSeconds = 30;

  struct TLost {
    QString video, audio;  // the sources of the capture, empty for none
    TFormatCapture format = fcNone;
    QDateTime at;
  };

  // The capture of those sources ended when one of them was lost.
  void Lost(TLost lost) { lost_ = std::move(lost); }
  // Its sources are listed again within the wait: the capture to take up,
  // once. None while they are missing, or once the wait ran out.
  std::optional<TLost> Back(const QStringList& videoSources, const QStringList& audioSources, const QDateTime& now);
  // The wait ran out with the sources still missing: what was lost, once.
  std::optional<TLost> Expired(const QDateTime& now);
  bool waiting() const { return lost_.has_value(); }
  void Forget() { lost_.reset(); }

 private:
  bool Within(const QDateTime& now) const;
  std::optional<TLost> lost_;
};
