// The damaged passages read again, once a capture from a camcorder with a
// transport has stopped: the tape is wound back to each passage and played
// again, up to a number of tries, and each damaged frame that comes back
// clean replaces the damaged one in its file. A DV frame has a fixed size,
// so it is replaced in place; the file's health report and frame manifest
// are made again to match.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class IDeckTransport;
class TCaptureEngine;

class TTapeReread {
 public:
  struct TResult {
    int damaged = 0;    // found in the files before
    int mended = 0;     // replaced by a clean reading
    int remaining = 0;  // still damaged
  };

  TTapeReread(TCaptureEngine& engine, std::shared_ptr<IDeckTransport> deck);
  // Reads the damaged frames of the files again, `tries` times at most;
  // `progress` is told each try and the frames still damaged.
  TResult Run(const QStringList& files, int tries, const std::function<void(int tried, int left)>& progress = {});
  // How long the deck may take to reach a passage, and the longest a try
  // plays past its end.
  void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }

 private:
  struct TTarget {
    QString file;
    std::int64_t position = 0;  // of the frame in the file
    bool mended = false;
  };
  // By time code (frames from 0:00:00:00).
  using TTargets = std::multimap<std::int64_t, TTarget>;
  static TTargets FindDamage(const QStringList& files);
  bool WindTo(std::int64_t frame);
  std::int64_t DeckFrame();
  int Left(const TTargets& targets) const;

  TCaptureEngine& engine_;
  std::shared_ptr<IDeckTransport> deck_;
  std::chrono::milliseconds patience_{20000};
};
