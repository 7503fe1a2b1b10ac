#include "app/statusline.h"

#include <QLabel>
#include <QStatusBar>

#include "texts.h"

namespace {
constexpr int kPanelCount = 4;
}

TStatusLine::TStatusLine(QStatusBar& bar) {
  for (int i = 0; i < kPanelCount; ++i) {
    auto* panel = new QLabel(&bar);
    panel->setObjectName(QStringLiteral("statusPanel%1").arg(i));
    // Each text centred; names are shown as they are, never as mark-up.
    panel->setAlignment(Qt::AlignCenter);
    panel->setTextFormat(Qt::PlainText);
    bar.addWidget(panel);
    panels_ << panel;
  }
  // The state's panel alone carries the mirror's mark in colour.
  panels_[1]->setTextFormat(Qt::RichText);
  tape_ = new QLabel(&bar);
  tape_->setObjectName(QStringLiteral("statusTape"));
  tape_->setAlignment(Qt::AlignCenter);
  tape_->setTextFormat(Qt::PlainText);
  bar.addWidget(tape_);
  tape_->hide();
}

void TStatusLine::SetTape(std::int64_t damaged) {
  if (tape_->isHidden() != (damaged < 0)) {
    tape_->setVisible(damaged >= 0);
    SetPanelWidth(panelWidth_);
  }
  if (damaged < 0) return;
  tape_->setText(QString::fromUtf8(texts::kStatusTape).arg(damaged));
  tape_->setStyleSheet(damaged > 0 ? "color: red" : "color: black");
}

void TStatusLine::SetInterval(const QString& text, bool on) {
  panels_[0]->setText(text);
  panels_[0]->setStyleSheet(on ? "color: red" : "color: black");
}

void TStatusLine::SetState(const QString& state, const QString& mirrorMark) {
  state_ = state;
  mirrorMark_ = mirrorMark;
  panels_[1]->setText(mirrorMark.isEmpty() ? state.toHtmlEscaped()
                                           : state.toHtmlEscaped() + "<span style='color:red'>&nbsp;" +
                                                 mirrorMark.toHtmlEscaped() + "</span>");
}

void TStatusLine::SetSources(const QString& text) { panels_[2]->setText(text); }
void TStatusLine::SetInfo(const QString& text) { panels_[3]->setText(text); }

void TStatusLine::SetPanelWidth(int width) {
  panelWidth_ = std::max(0, width);
  // The tape's panel, while it shows, takes a share and a half of the
  // four's width: its text is the longest.
  const bool tape = !tape_->isHidden();
  const int each = tape ? panelWidth_ * kPanelCount * 2 / (2 * kPanelCount + 3) : panelWidth_;
  for (QLabel* panel : panels_) panel->setFixedWidth(each);
  tape_->setFixedWidth(each * 3 / 2);
}

QStringList TStatusLine::texts() const {
  QStringList shown{panels_[0]->text(), state_ + mirrorMark_, panels_[2]->text(), panels_[3]->text()};
  if (!tape_->isHidden()) shown << tape_->text();
  return shown;
}

QString TStatusLine::Marks(bool mute, bool overlay, bool wide, bool verticalMirror) {
  QString marks;
  if (mute) marks += " mute";
  if (overlay) marks += " in";
  marks += wide ? " 16x9" : " 4x3";
  if (verticalMirror) marks += " v";
  return marks;
}
