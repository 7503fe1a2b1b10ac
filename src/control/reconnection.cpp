#include "control/reconnection.h"

#include <utility>

bool TReconnection::Within(const QDateTime& now) const {
  return lost_ && now >= lost_->at && lost_->at.secsTo(now) <= kWaitSeconds;
}

std::optional<TReconnection::TLost> TReconnection::Back(const QStringList& videoSources,
                                                        const QStringList& audioSources, const QDateTime& now) {
  if (!lost_ || !Within(now)) return std::nullopt;
  if (!lost_->video.isEmpty() && !videoSources.contains(lost_->video)) return std::nullopt;
  if (!lost_->audio.isEmpty() && !audioSources.contains(lost_->audio)) return std::nullopt;
  return std::exchange(lost_, std::nullopt);
}

std::optional<TReconnection::TLost> TReconnection::Expired(const QDateTime& now) {
  if (!lost_ || Within(now)) return std::nullopt;
  return std::exchange(lost_, std::nullopt);
}
