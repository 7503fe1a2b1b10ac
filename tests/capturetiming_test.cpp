// The times of a recording's streams: the frozen stretches the capture's
// freeze leaves out, and each part's clock, which lays a stream out from the
// part's start less those stretches.
#include <gtest/gtest.h>

#include <memory>

#include "capture/capturegraphs.h"

namespace {

constexpr GstClockTime kSecond = GST_SECOND;

// Feeds the freezes one buffer every 40 ms from `from` to `to`.
void Feed(TFreezes& freezes, GstClockTime from, GstClockTime to, int* dropped = nullptr) {
  for (GstClockTime t = from; t < to; t += 40 * GST_MSECOND)
    if (freezes.Entering(t) && dropped) ++*dropped;
}

}  // namespace

TEST(Freezes, a_stretch_runs_from_the_first_buffer_dropped_to_the_first_let_in_again) {
  TFreezes freezes;
  Feed(freezes, 0, 2 * kSecond);
  EXPECT_TRUE(freezes.stretches.empty());
  freezes.frozen = true;
  int dropped = 0;
  Feed(freezes, 2 * kSecond, 3 * kSecond, &dropped);
  EXPECT_EQ(dropped, 25);
  ASSERT_EQ(freezes.stretches.size(), 1u);
  EXPECT_EQ(freezes.stretches[0].first, 2 * kSecond);
  EXPECT_FALSE(GST_CLOCK_TIME_IS_VALID(freezes.stretches[0].second));  // still frozen
  // Meanwhile a stretch counts up to the time asked about.
  EXPECT_EQ(freezes.FrozenBetween(0, 2500 * GST_MSECOND), 500 * GST_MSECOND);
  freezes.frozen = false;
  Feed(freezes, 3 * kSecond, 4 * kSecond);
  ASSERT_EQ(freezes.stretches.size(), 1u);
  EXPECT_EQ(freezes.stretches[0].second, 3 * kSecond);
  // A second freeze is a second stretch.
  freezes.frozen = true;
  Feed(freezes, 4 * kSecond, 4500 * GST_MSECOND);
  freezes.frozen = false;
  Feed(freezes, 4500 * GST_MSECOND, 5 * kSecond);
  ASSERT_EQ(freezes.stretches.size(), 2u);
  EXPECT_EQ(freezes.FrozenBetween(0, 5 * kSecond), 1500 * GST_MSECOND);
  // Only the stretches begun from the time given count.
  EXPECT_EQ(freezes.FrozenBetween(3500 * GST_MSECOND, 5 * kSecond), 500 * GST_MSECOND);
  // An untimed buffer follows the switch but marks no stretch.
  freezes.frozen = true;
  EXPECT_TRUE(freezes.Entering(GST_CLOCK_TIME_NONE));
  EXPECT_EQ(freezes.stretches.size(), 2u);
}

TEST(Freezes, a_buffer_after_a_stretch_is_known_to_skip_it) {
  TFreezes freezes;
  freezes.frozen = true;
  Feed(freezes, 2 * kSecond, 3 * kSecond);
  freezes.frozen = false;
  Feed(freezes, 3 * kSecond, 4 * kSecond);
  EXPECT_TRUE(freezes.Skips(1960 * GST_MSECOND, 3 * kSecond));   // the first after the stretch
  EXPECT_TRUE(freezes.Skips(2500 * GST_MSECOND, 3040 * GST_MSECOND));  // one in flight
  EXPECT_FALSE(freezes.Skips(3 * kSecond, 3040 * GST_MSECOND));  // after it
  EXPECT_FALSE(freezes.Skips(kSecond, 1040 * GST_MSECOND));  // before it
  EXPECT_FALSE(freezes.Skips(GST_CLOCK_TIME_NONE, 3 * kSecond));
}

TEST(PartClock, a_part_starts_at_its_first_buffer_or_its_cut_and_leaves_the_freezes_out) {
  auto freezes = std::make_shared<TFreezes>();
  TPartClock first(freezes);
  EXPECT_EQ(first.InPart(10 * kSecond), 0u);  // the first buffer starts the part
  EXPECT_EQ(first.InPart(11 * kSecond), kSecond);
  freezes->frozen = true;
  Feed(*freezes, 12 * kSecond, 14 * kSecond);
  freezes->frozen = false;
  Feed(*freezes, 14 * kSecond, 15 * kSecond);
  // Two seconds frozen: what follows comes two seconds earlier in the file.
  EXPECT_EQ(first.InPart(15 * kSecond), 3 * kSecond);
  // Never before the part's start (a buffer late from before the cut).
  EXPECT_EQ(first.InPart(9 * kSecond), 0u);

  // The next part starts at its cut; the earlier freeze is not its own.
  TPartClock second(freezes);
  second.start = 16 * kSecond;
  EXPECT_EQ(second.InPart(16 * kSecond), 0u);
  EXPECT_EQ(second.InPart(17500 * GST_MSECOND), 1500 * GST_MSECOND);
}
