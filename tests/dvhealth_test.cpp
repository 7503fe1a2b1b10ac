// The tape-health analysis on golden frames: a real DV frame made by ffmpeg,
// then damaged one way each, as a camcorder conceals a bad read.
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <vector>

#include "media/formats/dvcodes.h"
#include "media/formats/dvhealth.h"
#include "media/formats/dvreport.h"

namespace {

using Frame = std::vector<std::uint8_t>;
constexpr int kBlocks = 150;

// PAL DV frames with 16-bit sound, time code and recording date as ffmpeg
// writes them.
std::vector<Frame> FfmpegFrames(int count, int bits = 16) {
  QTemporaryDir dir;
  const QString file = dir.filePath("golden.dv");
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=" + QString(bits == 16 ? "48000" : "32000"), "-t",
                          QString::number(count / 25.0), "-c:v", "dvvideo", "-c:a", "pcm_s16le", "-ac", "2", "-timecode",
                          "00:00:10:00", "-metadata", "creation_time=2024-07-14T10:30:00Z", "-f", "dv", file});
  ffmpeg.waitForFinished(60000);
  QFile read(file);
  std::vector<Frame> frames;
  if (!read.open(QIODevice::ReadOnly)) return frames;
  const QByteArray bytes = read.readAll();
  for (qsizetype at = 0; at + qsizetype(dv::kFrameBytes625) <= bytes.size(); at += dv::kFrameBytes625)
    frames.emplace_back(bytes.begin() + at, bytes.begin() + at + dv::kFrameBytes625);
  return frames;
}

std::uint8_t* Block(Frame& frame, int sequence, int block) {
  return frame.data() + sequence * dv::kDifSequenceBytes + block * dv::kDifBlockBytes;
}

// The blocks of that section type, in order.
std::vector<std::uint8_t*> BlocksOf(Frame& frame, int section) {
  std::vector<std::uint8_t*> blocks;
  for (int s = 0; s < 12; ++s)
    for (int b = 0; b < kBlocks; ++b)
      if ((Block(frame, s, b)[0] >> 5) == section) blocks.push_back(Block(frame, s, b));
  return blocks;
}

void SetSta(std::uint8_t* block, int sta) { block[3] = static_cast<std::uint8_t>(sta << 4 | (block[3] & 0x0F)); }

void FillAudioError(std::uint8_t* block, bool twelveBits) {
  for (int i = 8; i < 80; ++i) block[i] = twelveBits ? (i - 8) % 3 == 2 ? 0x00 : 0x80 : (i % 2 ? 0x00 : 0x80);
}

class Health : public ::testing::Test {
 protected:
  void SetUp() override {
    frames_ = FfmpegFrames(6);
    ASSERT_EQ(frames_.size(), 6u) << "ffmpeg made no DV frames";
  }
  std::vector<Frame> frames_;
};

}  // namespace

TEST_F(Health, a_clean_frame_has_nothing_to_say) {
  Frame& frame = frames_[0];
  const dv::FrameHealth health = dv::AnalyseFrame(frame.data(), frame.size());
  EXPECT_EQ(health.sequences, 12);
  EXPECT_EQ(health.videoBlocks, 12 * 135);
  EXPECT_EQ(health.audioBlocks, 12 * 9);
  EXPECT_FALSE(health.damaged());
  EXPECT_FALSE(health.noSubcodePack || health.noVideoPack || health.noAudioPack);
  EXPECT_EQ(dv::FrameIndexOf(health.timeCode, 25), 10 * 25);
  EXPECT_TRUE(health.recorded.present());
}

TEST_F(Health, concealed_video_blocks_are_counted_by_sta_value_and_sequence) {
  Frame& frame = frames_[0];
  std::vector<std::uint8_t*> video = BlocksOf(frame, 4);
  // 40 blocks of STA 7 in sequence 0 and 1, 5 of STA 2 in sequence 3.
  for (int i = 0; i < 40; ++i) SetSta(video[i * 6], 7);  // every sixth block: sequences 0 and 1
  for (int i = 0; i < 5; ++i) SetSta(video[3 * 135 + i], 2);
  const dv::FrameHealth health = dv::AnalyseFrame(frame.data(), frame.size());
  EXPECT_TRUE(health.damaged());
  EXPECT_EQ(health.concealedVideo, 45);
  EXPECT_EQ(health.StaCount(7), 40);
  EXPECT_EQ(health.StaCount(2), 5);
  EXPECT_EQ(health.sta[0][7] + health.sta[1][7], 40);
  EXPECT_EQ(health.sta[3][2], 5);
  EXPECT_EQ(health.StaCountEven(7), health.sta[0][7]);
  EXPECT_FALSE(health.fullConcealVideo());
  EXPECT_EQ(health.audioErrorBlocks, 0);
}

TEST_F(Health, audio_blocks_holding_the_error_code_are_counted_for_16_and_12_bit_sound) {
  Frame& frame = frames_[1];
  std::vector<std::uint8_t*> audio = BlocksOf(frame, 3);
  FillAudioError(audio[0], false);
  FillAudioError(audio[9 * 5 + 2], false);  // sequence 5
  // Half a block of error code is not an error block.
  for (int i = 8; i < 44; ++i) audio[20][i] = i % 2 ? 0x00 : 0x80;
  dv::FrameHealth health = dv::AnalyseFrame(frame.data(), frame.size());
  EXPECT_EQ(health.audioErrorBlocks, 2);
  EXPECT_EQ(health.audioErrors[0], 1);
  EXPECT_EQ(health.audioErrors[5], 1);
  EXPECT_EQ(health.AudioErrorsEven(), 1);
  EXPECT_EQ(health.concealedVideo, 0);

  // In 12-bit sound the code is 0x800, two samples in three bytes.
  Frame twelve = frames_[2];
  std::vector<std::uint8_t*> blocks = BlocksOf(twelve, 3);
  for (std::uint8_t* block : blocks) block[7] = static_cast<std::uint8_t>((block[7] & ~7) | 1);  // AAUX: 12 bits
  ASSERT_EQ(dv::ReadAudioQuantization(twelve.data(), twelve.size()), 12);
  FillAudioError(blocks[4], true);
  health = dv::AnalyseFrame(twelve.data(), twelve.size());
  EXPECT_EQ(health.audioErrorBlocks, 1);
}

TEST_F(Health, a_frame_concealed_or_in_error_throughout_is_said_so) {
  Frame& frame = frames_[0];
  for (std::uint8_t* block : BlocksOf(frame, 4)) SetSta(block, 2);
  for (std::uint8_t* block : BlocksOf(frame, 3)) FillAudioError(block, false);
  const dv::FrameHealth health = dv::AnalyseFrame(frame.data(), frame.size());
  EXPECT_TRUE(health.fullConcealVideo());
  EXPECT_TRUE(health.fullConcealAudio());
}

TEST_F(Health, missing_packs_are_found_section_by_section) {
  Frame& frame = frames_[0];
  for (std::uint8_t* block : BlocksOf(frame, 1))
    for (int sync = 0; sync < 6; ++sync) block[6 + 8 * sync] = 0xFF;
  dv::FrameHealth health = dv::AnalyseFrame(frame.data(), frame.size());
  EXPECT_TRUE(health.noSubcodePack);
  EXPECT_FALSE(health.noVideoPack);
  EXPECT_FALSE(health.timeCode.present());
  for (std::uint8_t* block : BlocksOf(frame, 2))
    for (int pack = 0; pack < 15; ++pack) block[3 + 5 * pack] = 0xFF;
  for (std::uint8_t* block : BlocksOf(frame, 3)) block[3] = 0xFF;
  health = dv::AnalyseFrame(frame.data(), frame.size());
  EXPECT_TRUE(health.noVideoPack);
  EXPECT_TRUE(health.noAudioPack);
}

TEST_F(Health, every_read_stays_within_the_length) {
  const Frame& frame = frames_[0];
  // Cut short: the whole sequences are read, nothing beyond.
  const std::vector<std::uint8_t> head(frame.begin(), frame.begin() + 5 * dv::kDifSequenceBytes + 100);
  const dv::FrameHealth health = dv::AnalyseFrame(head.data(), head.size());
  EXPECT_EQ(health.sequences, 5);
  EXPECT_EQ(health.videoBlocks, 5 * 135);
  EXPECT_EQ(dv::AnalyseFrame(frame.data(), 10).sequences, 0);
  EXPECT_EQ(dv::AnalyseFrame(nullptr, 144000).sequences, 0);
}

TEST_F(Health, a_time_code_or_date_that_does_not_follow_on_is_noted) {
  const auto code = [](int frameNumber) {
    return dv::TimeCode{0, 0, static_cast<std::uint8_t>(frameNumber / 25), static_cast<std::uint8_t>(frameNumber % 25)};
  };
  // Time codes 0, 1, 1 (repeat), 5 (jump), 6; the date jumps at the fifth.
  const int numbers[] = {0, 1, 1, 5, 6};
  dv::ContinuityTracker tracker;
  std::vector<dv::Continuity> seen;
  for (int i = 0; i < 5; ++i) {
    Frame& frame = frames_[i];
    dv::WriteTimeCode(frame.data(), frame.size(), 0, code(numbers[i]));
    dv::WriteRecordingDateTime(frame.data(), frame.size(), 0,
                               dv::DateTime{2024, 7, 14, 10, 30, static_cast<std::uint8_t>(i == 4 ? 40 : 0)});
    seen.push_back(tracker.Next(dv::AnalyseFrame(frame.data(), frame.size())));
  }
  EXPECT_FALSE(seen[0].broken() || seen[1].broken());
  EXPECT_TRUE(seen[2].timeCodeRepeats);
  EXPECT_TRUE(seen[3].timeCodeJumps);
  EXPECT_FALSE(seen[4].timeCodeJumps);
  EXPECT_TRUE(seen[4].dateJumps);
  EXPECT_TRUE(seen[3].dateRepeats && !seen[3].dateJumps);
}

// The report holds a frame element only for what needs one, laid out as the
// schema's elements and attributes say.
TEST_F(Health, the_report_notes_the_damaged_and_discontinuous_frames_only) {
  for (int i = 0; i < 40; ++i) SetSta(BlocksOf(frames_[2], 4)[i], 7);
  FillAudioError(BlocksOf(frames_[4], 3)[0], false);
  dv::WriteTimeCode(frames_[5].data(), frames_[5].size(), 0, dv::TimeCode{0, 0, 30, 0});
  TDvHealthReport report("bande.avi", "AVI", "6.1.3");
  for (const Frame& frame : frames_) report.Add(frame.data(), frame.size());
  EXPECT_EQ(report.frames(), 6);
  EXPECT_EQ(report.damagedFrames(), 2);
  QDomDocument document;
  ASSERT_TRUE(document.setContent(report.Xml(6 * 144000), true));
  const QDomElement root = document.documentElement();
  EXPECT_EQ(root.tagName(), "dvrescue");
  EXPECT_EQ(root.namespaceURI(), "https://mediaarea.net/dvrescue");
  EXPECT_EQ(root.attribute("version"), "1.2");
  EXPECT_EQ(root.firstChildElement("creator").firstChildElement("program").text(), "tessivo");
  const QDomElement media = root.firstChildElement("media");
  EXPECT_EQ(media.attribute("ref"), "bande.avi");
  EXPECT_EQ(media.attribute("size"), "864000");
  const QDomElement frames = media.firstChildElement("frames");
  EXPECT_EQ(frames.attribute("count"), "6");
  EXPECT_EQ(frames.attribute("pts"), "00:00:00.000000");
  EXPECT_EQ(frames.attribute("end_pts"), "00:00:00.240000");
  EXPECT_EQ(frames.attribute("size"), "720x576");
  EXPECT_EQ(frames.attribute("video_rate"), "25");
  EXPECT_EQ(frames.attribute("chroma_subsampling"), "4:2:0");
  EXPECT_EQ(frames.attribute("aspect_ratio"), "4/3");
  EXPECT_EQ(frames.attribute("audio_rate"), "48000");
  EXPECT_EQ(frames.attribute("channels"), "2");
  QStringList numbers;
  for (QDomElement frame = frames.firstChildElement("frame"); !frame.isNull(); frame = frame.nextSiblingElement("frame"))
    numbers << frame.attribute("n");
  EXPECT_EQ(numbers, (QStringList{"2", "4", "5"}));
  const QDomElement damaged = frames.firstChildElement("frame");
  EXPECT_EQ(damaged.attribute("pts"), "00:00:00.080000");
  EXPECT_EQ(damaged.attribute("tc"), "00:00:10:02");
  // Per sequence first, then the frame's own counts.
  EXPECT_EQ(damaged.firstChildElement().tagName(), "dseq");
  const QDomElement sta = damaged.firstChildElement("sta");
  EXPECT_EQ(sta.attribute("t"), "7");
  EXPECT_EQ(sta.attribute("n"), "40");
  EXPECT_EQ(sta.attribute("n_even"), "40");
  const QDomElement audio = damaged.nextSiblingElement("frame").firstChildElement("aud");
  EXPECT_EQ(audio.attribute("t"), "1");
  EXPECT_EQ(audio.attribute("n"), "1");
  EXPECT_EQ(damaged.nextSiblingElement("frame").nextSiblingElement("frame").attribute("tc_nc"), "1");
}
