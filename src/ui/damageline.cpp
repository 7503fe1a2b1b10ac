#include "ui/damageline.h"

#include <QPainter>
#include <algorithm>

TDamageLine::TDamageLine(QWidget* parent) : QWidget(parent) {
  setObjectName("damageLine");
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDamageLine::SetFrames(std::int64_t frames, std::vector<std::int64_t> damaged) {
  if (frames == frames_ && damaged == damaged_) return;
  frames_ = frames;
  damaged_ = std::move(damaged);
  update();
}

int TDamageLine::XOf(std::int64_t n) const {
  if (frames_ <= 0 || width() <= 1) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(n * (width() - 1) / std::max<std::int64_t>(frames_ - 1, 1), 0,
                                                   width() - 1));
}

void TDamageLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x40, 0x40, 0x40));
  painter.setPen(QColor(Qt::red));
  for (const std::int64_t n : damaged_) {
    const int x = XOf(n);
    painter.drawLine(x, 0, x, height() - 1);
  }
}
