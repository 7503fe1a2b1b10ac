// The frame manifest's text: ffmpeg's framemd5 layout written and read
// back, and where a file's packets first part from it.
#include <gtest/gtest.h>

#include "media/formats/framemd5.h"

namespace {

framemd5::Packet Picture(std::int64_t n, const char* hash, std::int64_t size = 144000) {
  return {0, n, n, 1, size, hash};
}

}  // namespace

TEST(FrameMd5, writes_the_header_and_lines_as_ffmpeg_does_and_reads_them_back) {
  framemd5::StreamInfo video{"video", "dvvideo", 1, 25, 720, 576, 16, 15, 0, 0};
  framemd5::StreamInfo sound{"audio", "pcm_s16le", 1, 48000, 0, 0, 0, 1, 48000, 2};
  const std::string header = framemd5::Header({video, sound});
  EXPECT_EQ(header,
            "#format: frame checksums\n#version: 2\n#hash: MD5\n#tb 0: 1/25\n#media_type 0: video\n"
            "#codec_id 0: dvvideo\n#dimensions 0: 720x576\n#sar 0: 16/15\n#tb 1: 1/48000\n#media_type 1: audio\n"
            "#codec_id 1: pcm_s16le\n#sample_rate 1: 48000\n#channel_layout_name 1: stereo\n"
            "#stream#, dts,        pts, duration,     size, hash\n");
  // A line of ffmpeg's own output, to the space.
  const framemd5::Packet first = Picture(0, "d4c4cb4b7893af267b50291db429cb43");
  EXPECT_EQ(framemd5::Line(first), "0,          0,          0,        1,   144000, d4c4cb4b7893af267b50291db429cb43\n");
  EXPECT_EQ(framemd5::Md5Hex("abc", 3), "900150983cd24fb0d6963f7d28e17f72");

  const framemd5::Packet click{1, 1920, 1920, 1920, 7680, "930bbacc667482d8910eb4961ef13206"};
  const std::string text = header + framemd5::Line(first) + framemd5::Line(click);
  const std::optional<framemd5::Manifest> manifest = framemd5::Parse(text);
  ASSERT_TRUE(manifest);
  ASSERT_EQ(manifest->streams.size(), 2u);
  EXPECT_EQ(manifest->streams[0].codecId, "dvvideo");
  EXPECT_EQ(manifest->streams[0].width, 720);
  EXPECT_EQ(manifest->streams[1].timeBaseDen, 48000);
  EXPECT_EQ(manifest->streams[1].sampleRate, 48000);
  EXPECT_EQ(manifest->streams[1].channels, 2);  // a repair numbers the sound by its samples
  ASSERT_EQ(manifest->packets.size(), 2u);
  EXPECT_EQ(manifest->packets[1].dts, 1920);
  EXPECT_EQ(manifest->packets[1].size, 7680);
  EXPECT_EQ(manifest->packets[1].hash, click.hash);
  // ffmpeg's own lines, with its extra header lines and CR LF ends.
  const std::optional<framemd5::Manifest> theirs = framemd5::Parse(
      "#format: frame checksums\r\n#version: 2\r\n#software: Lavf59.27.100\r\n#extradata 0, 47, "
      "599d2b2e707f44fb73cf9024220105af\r\n#tb 0: 1/30\r\n0,          0,          0,        1,     2520, "
      "074361101c5dca542f8e354c53309051\r\n");
  ASSERT_TRUE(theirs);
  EXPECT_EQ(theirs->streams[0].timeBaseDen, 30);
  EXPECT_EQ(theirs->packets.size(), 1u);
}

TEST(FrameMd5, refuses_what_is_not_a_manifest) {
  for (const char* text : {"", "hello\n", "#format: frame checksums\n0, 1, 2\n",
                           "#format: frame checksums\n0, 0, 0, 1, 10, NOTAHASH\n",
                           "#format: frame checksums\n0, 0, 0, 1, 10, 0123456789abcdef0123456789abcdef, 7\n",
                           "#format: frame checksums\n-1, 0, 0, 1, 10, 0123456789abcdef0123456789abcdef\n",
                           "0, 0, 0, 1, 10, 0123456789abcdef0123456789abcdef\n"})
    EXPECT_FALSE(framemd5::Parse(text)) << text;
}

TEST(FrameMd5, finds_the_first_packet_that_differs_picture_stream_first) {
  framemd5::Manifest expected;
  expected.streams = {{"video", "dvvideo", 1, 25}, {"audio", "pcm_s16le", 1, 48000}};
  for (int n = 0; n < 20; ++n) {
    expected.packets.push_back(Picture(n, "00000000000000000000000000000000"));
    expected.packets.push_back({1, n * 1920, n * 1920, 1920, 7680, "11111111111111111111111111111111"});
  }
  std::vector<framemd5::Packet> found = expected.packets;
  EXPECT_TRUE(framemd5::Compare(expected, found).intact);

  found[2 * 10].hash = "22222222222222222222222222222222";  // picture 10
  found[2 * 3 + 1].size = 7676;                              // sound packet 3
  framemd5::Difference difference = framemd5::Compare(expected, found);
  EXPECT_FALSE(difference.intact);
  EXPECT_EQ(difference.stream, 0);
  EXPECT_EQ(difference.index, 10);
  EXPECT_DOUBLE_EQ(difference.seconds, 0.4);
  EXPECT_EQ(difference.kind, framemd5::Difference::Kind::Changed);

  found = expected.packets;
  found[2 * 3 + 1].size = 7676;
  difference = framemd5::Compare(expected, found);
  EXPECT_EQ(difference.stream, 1);
  EXPECT_EQ(difference.index, 3);
  EXPECT_DOUBLE_EQ(difference.seconds, 3 * 1920 / 48000.0);

  // A file cut short lacks its last pictures; one that grew has more.
  found = expected.packets;
  found.resize(found.size() - 4);
  difference = framemd5::Compare(expected, found);
  EXPECT_EQ(difference.kind, framemd5::Difference::Kind::Missing);
  EXPECT_EQ(difference.index, 18);
  found = expected.packets;
  found.push_back(Picture(20, "00000000000000000000000000000000"));
  EXPECT_EQ(framemd5::Compare(expected, found).kind, framemd5::Difference::Kind::Extra);
}
