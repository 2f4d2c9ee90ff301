// The records of the online streams: the acceleration file's gap filling, the load
// device's frames and suspension factors, the live charts' refresh interval.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pages/OnlineStreamRecords.h"

namespace {
std::array<uint8_t, kVR3SampleRecordSize> AccelRecord(uint32_t counter, uint8_t fill) {
  std::array<uint8_t, kVR3SampleRecordSize> record{};
  record.fill(fill);
  record[0] = kVR3RecordStart;
  SetVR3RecordCounter(record.data(), counter);
  record[kVR3SampleRecordSize - 1] = kVR3RecordEnd;
  return record;
}

struct GAPCASE {
  const char* name;
  std::vector<uint32_t> counters;
  std::vector<uint32_t> stored;
};

class OnlineGapFilling : public ::testing::TestWithParam<GAPCASE> {};

TEST_P(OnlineGapFilling, StoresOneRecordPerCounterStampedWithItsOwnValue) {
  CAccelGapFiller filler;
  std::vector<uint8_t> out;
  for (const uint32_t counter : GetParam().counters) filler.Append(AccelRecord(counter, uint8_t(counter)).data(), out);
  ASSERT_EQ(out.size() % kVR3SampleRecordSize, 0u);
  std::vector<uint32_t> stored;
  for (size_t at = 0; at < out.size(); at += kVR3SampleRecordSize) {
    ASSERT_TRUE(IsFramedVR3Record(out.data() + at));
    stored.push_back(VR3RecordCounter(out.data() + at));
  }
  EXPECT_EQ(stored, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineGapFilling,
    ::testing::Values(GAPCASE{"Gap", {100, 101, 104}, {100, 101, 102, 103, 104}},
                      GAPCASE{"NoGap", {7, 8, 9}, {7, 8, 9}},
                      GAPCASE{"DeviceReset", {100, 101, 3, 4}, {100, 101, 3, 4}},
                      GAPCASE{"Repeated", {5, 5, 7}, {5, 5, 6, 7}},
                      GAPCASE{"WrapAround", {0xFFFFFFFEu, 0xFFFFFFFFu, 0, 2}, {0xFFFFFFFEu, 0xFFFFFFFFu, 0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnlineGapFilling, FillersCarryTheSamplesOfTheRecordAfterTheGap) {
  CAccelGapFiller filler;
  std::vector<uint8_t> out;
  filler.Append(AccelRecord(100, 0x11).data(), out);
  const auto late = AccelRecord(103, 0x44);
  EXPECT_EQ(filler.Append(late.data(), out), 3u);
  ASSERT_EQ(out.size(), 4 * kVR3SampleRecordSize);
  for (size_t r = 1; r < 4; ++r) {
    const uint8_t* record = out.data() + r * kVR3SampleRecordSize;
    EXPECT_TRUE(std::equal(record + 5, record + 23, late.begin() + 5)) << r;
  }
  EXPECT_EQ(filler.LastCounter(), 103u);
}

TEST(OnlineLoadFrames, FrameDecodesAndAWrongEndMarkDropsIt) {
  std::array<uint8_t, kLoadFrameSize> frame{};
  frame[0] = 0x34;
  frame[1] = 0x12;
  frame[2] = 0xFE;  // channel 1: -2
  frame[3] = 0xFF;
  frame[24] = 0x10;  // channel 12: 16
  frame[kLoadFrameSize - 1] = kLoadFrameEnd;
  const auto rec = DecodeLoadFrame(frame);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->counter, 0x1234);
  EXPECT_EQ(rec->values[0], -2);
  EXPECT_EQ(rec->values[11], 16);
  frame[kLoadFrameSize - 1] = 0x13;
  EXPECT_FALSE(DecodeLoadFrame(frame));
}

TEST(OnlineLoadFrames, SuspensionCodeSelectsTheChannelFactor) {
  const std::vector<std::pair<int, uint16_t>> cases = {{0, 1}, {1, 2}, {2, 4}, {3, 10}, {4, 2},
                                                       {5, 3}, {6, 1}, {7, 1}, {-1, 1}, {255, 1}};
  for (const auto& [code, factor] : cases) EXPECT_EQ(LoadSuspensionFactor(code), factor) << code;
}

TEST(OnlineRefresh, RateGivesTheIntervalOfTheLiveCharts) {
  const std::vector<std::pair<int, int>> cases = {{0, 500}, {-3, 500}, {50, 20}, {3, 333}, {1000, 1}, {2000, 0}};
  for (const auto& [rate, ms] : cases) EXPECT_EQ(RefreshIntervalMs(rate), ms) << rate;
}
}  // namespace
