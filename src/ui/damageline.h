// A thin time line of the part being written from a tape: a red tick where
// each damaged frame lies, so that the damage reads at a glance.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

class TDamageLine : public QWidget {
  Q_OBJECT
 public:
  explicit TDamageLine(QWidget* parent = nullptr);
  // The part's frames so far and the numbers of its damaged ones.
  void SetFrames(std::int64_t frames, std::vector<std::int64_t> damaged);
  std::int64_t frames() const { return frames_; }
  const std::vector<std::int64_t>& damaged() const { return damaged_; }
  // Where frame n lies on the line, in pixels from its left.
  int XOf(std::int64_t n) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int64_t frames_ = 0;
  std::vector<std::int64_t> damaged_;
};
