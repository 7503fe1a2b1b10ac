// Where a cut puts each buffer it meets: into the part that ends, or at the
// start of the next one. The picture and the sound of both parts must meet
// at one time, and each part must start where its stream can be decoded.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include "capture/branchbuilder.h"
#include "capture/capturegraphs.h"
#include "settings/conversions.h"

using capture_detail::CutPoint;
using capture_detail::GoesIntoEndingPart;
using capture_detail::IsCutPoint;
using capture_detail::TCutBuffer;

namespace {

constexpr GstClockTime kMs = GST_MSECOND;
constexpr GstClockTime kCut = 10 * GST_SECOND;

TCutBuffer Timed(GstClockTime start, GstClockTime duration, CutPoint point = CutPoint::AnyBuffer, bool cutPoint = true) {
  TCutBuffer buffer{point, cutPoint};
  buffer.start = start;
  buffer.duration = duration;
  return buffer;
}

TCutBuffer Encoded(bool keyFrame) { return TCutBuffer{CutPoint::KeyFrame, keyFrame}; }

GstBuffer* BufferOf(std::initializer_list<guint8> bytes) {
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes.size(), nullptr);
  gst_buffer_fill(buffer, 0, std::data(bytes), bytes.size());
  return buffer;
}

}  // namespace

TEST(CutDecision, a_timed_buffer_goes_to_the_part_holding_more_of_it) {
  // Pictures of 40 ms around the cut.
  EXPECT_TRUE(GoesIntoEndingPart(Timed(kCut - 40 * kMs, 40 * kMs), kCut));
  EXPECT_TRUE(GoesIntoEndingPart(Timed(kCut - 25 * kMs, 40 * kMs), kCut));   // 25 ms before, 15 after
  EXPECT_FALSE(GoesIntoEndingPart(Timed(kCut - 20 * kMs, 40 * kMs), kCut));  // half and half: the next part
  EXPECT_FALSE(GoesIntoEndingPart(Timed(kCut, 40 * kMs), kCut));
  EXPECT_FALSE(GoesIntoEndingPart(Timed(kCut + 40 * kMs, 40 * kMs), kCut));
  // A buffer with no duration is a point in time.
  EXPECT_TRUE(GoesIntoEndingPart(Timed(kCut - 1, 0), kCut));
  EXPECT_FALSE(GoesIntoEndingPart(Timed(kCut, 0), kCut));
  // With no time, the first one that may start a part starts it.
  EXPECT_FALSE(GoesIntoEndingPart(Timed(GST_CLOCK_TIME_NONE, 0), kCut));
}

TEST(CutDecision, an_mpeg_stream_starts_its_part_only_at_a_sequence_header) {
  // After the cut's time, a picture that cannot start a part still goes
  // into the ending one, until one that can.
  EXPECT_TRUE(GoesIntoEndingPart(Timed(kCut + 40 * kMs, 40 * kMs, CutPoint::SequenceHeader, false), kCut));
  EXPECT_FALSE(GoesIntoEndingPart(Timed(kCut + 80 * kMs, 40 * kMs, CutPoint::SequenceHeader, true), kCut));
  // Before the cut's time it stays, sequence header or not.
  EXPECT_TRUE(GoesIntoEndingPart(Timed(kCut - 80 * kMs, 40 * kMs, CutPoint::SequenceHeader, true), kCut));

  gst_init(nullptr, nullptr);
  GstBuffer* pack = BufferOf({0, 0, 1, 0xBA, 0x44, 0, 0, 1, 0xB3, 0x2D});  // a pack with a sequence header
  GstBuffer* bare = BufferOf({0, 0, 1, 0xBA, 0x44, 0, 0, 1, 0x00, 0x2D});  // a pack with a picture only
  GstBuffer* elementary = BufferOf({0x12, 0, 0, 1, 0xB3, 0x2D});            // a sequence header, no pack
  EXPECT_TRUE(IsCutPoint(CutPoint::PackWithSequenceHeader, pack));
  EXPECT_FALSE(IsCutPoint(CutPoint::PackWithSequenceHeader, bare));
  EXPECT_FALSE(IsCutPoint(CutPoint::PackWithSequenceHeader, elementary));
  EXPECT_TRUE(IsCutPoint(CutPoint::SequenceHeader, elementary));
  EXPECT_FALSE(IsCutPoint(CutPoint::SequenceHeader, bare));
  EXPECT_TRUE(IsCutPoint(CutPoint::AnyBuffer, bare));
  // An encoded picture: a key frame unless marked a delta.
  EXPECT_TRUE(IsCutPoint(CutPoint::KeyFrame, bare));
  GST_BUFFER_FLAG_SET(bare, GST_BUFFER_FLAG_DELTA_UNIT);
  EXPECT_FALSE(IsCutPoint(CutPoint::KeyFrame, bare));
  for (GstBuffer* buffer : {pack, bare, elementary}) gst_buffer_unref(buffer);
}

TEST(CutDecision, an_encoded_stream_starts_its_part_at_the_key_frame_asked_for) {
  // Without the frames' own times: delta frames go on, and so does any
  // key frame of the encoder's own until it says the one asked for comes.
  EXPECT_TRUE(GoesIntoEndingPart(Encoded(false), kCut));
  EXPECT_TRUE(GoesIntoEndingPart(Encoded(true), kCut));
  TCutBuffer announced = Encoded(true);
  announced.keyAnnounced = true;
  EXPECT_FALSE(GoesIntoEndingPart(announced, kCut));
  TCutBuffer delta = Encoded(false);
  delta.keyAnnounced = true;
  EXPECT_TRUE(GoesIntoEndingPart(delta, kCut));

  // With the frames' times given back: a key frame more than half a frame
  // before the cut stays; the one at the cut starts the next part, said or not.
  TCutBuffer early = Encoded(true);
  early.timesGiven = true;
  early.givenTime = kCut - 40 * kMs;
  EXPECT_TRUE(GoesIntoEndingPart(early, kCut));
  TCutBuffer atCut = early;
  atCut.givenTime = kCut - 10 * kMs;  // within half a frame of it
  EXPECT_FALSE(GoesIntoEndingPart(atCut, kCut));
  TCutBuffer unknown = early;
  unknown.givenTime = GST_CLOCK_TIME_NONE;
  EXPECT_FALSE(GoesIntoEndingPart(unknown, kCut));
}

// Every format the options offer records through the table, under the name
// the options give it; none and the default have no recording of their own.
// The encoded pictures start each part at a key frame, and the time-lapse
// tells its gate when a part is complete.
TEST(CutDecision, every_capture_format_has_its_builder_and_cut_rule_under_its_own_name) {
  EXPECT_EQ(FormatBuilderOf(fcNone), nullptr);
  EXPECT_EQ(FormatBuilderOf(fcDefault), nullptr);
  // Kept codes that record nothing never reach a builder.
  for (const int unknown : {-1, int(fcNone), int(fcDefault), fcFfv1Archive + 1, 0x81, 255}) EXPECT_FALSE(RecordableFormat(unknown)) << unknown;
  for (int code = fcDvType1Native; code <= fcFfv1Archive; ++code) {
    if (code == fcDefault) continue;
    SCOPED_TRACE(code);
    const TFormatBuilder* entry = FormatBuilderOf(*RecordableFormat(code));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(QString::fromUtf8(entry->name), FormatCaptureName(static_cast<std::uint8_t>(code)));
    EXPECT_NE(entry->build, nullptr);
  }
  for (const TFormatCapture encoded : {fcWmv, fcDivx, fcMpeg1Native, fcMpeg2Native})
    EXPECT_EQ(FormatBuilderOf(encoded)->cut, TCutRule::KeyFrame);
  EXPECT_EQ(FormatBuilderOf(fcImageByImage)->cut, TCutRule::TimeLapse);
  EXPECT_EQ(FormatBuilderOf(fcDvType1Native)->cut, TCutRule::Device);
}
