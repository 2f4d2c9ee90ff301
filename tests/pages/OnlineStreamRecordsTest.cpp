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

// A damaged counter byte puts the counter 2^8 to 2^31 ahead: a gap of more than a minute of
// records is not filled (a minute is: 60000 copies), and the count starts again from it.
TEST(OnlineGapFilling, AGapOfMoreThanAMinuteOfRecordsIsNotFilled) {
  struct Case {
    uint32_t after;     // the counter after 100
    uint32_t records;   // what the record puts into the file
  } cases[] = {{100 + 60001, 60001}, {100 + 60002, 1}, {100 + (1u << 24), 1}, {0x80000000u + 100, 1}, {0xFFFFFFFFu, 1}};
  for (const Case& c : cases) {
    CAccelGapFiller filler;
    std::vector<uint8_t> out;
    filler.Append(AccelRecord(100, 1).data(), out);
    EXPECT_EQ(filler.Append(AccelRecord(c.after, 2).data(), out), c.records) << c.after;
    EXPECT_EQ(out.size(), (1 + c.records) * kVR3SampleRecordSize) << c.after;
    EXPECT_EQ(filler.LastCounter(), c.after);
    // The next good record is behind the damaged one: stored once.
    EXPECT_EQ(filler.Append(AccelRecord(101, 3).data(), out), 1u) << c.after;
    EXPECT_EQ(filler.Bytes(), out.size()) << c.after;
  }
}

// The file's measurement record has a 32-bit length: a record (with its fillers) that would
// take the stream past it is refused whole, and the total stays exact past 4 GiB worth of
// counting (here with a small largest size).
TEST(OnlineGapFilling, TheStreamStopsAtTheFilesLargestSize) {
  CAccelGapFiller filler(5 * kVR3SampleRecordSize);
  std::vector<uint8_t> out;
  EXPECT_EQ(filler.Append(AccelRecord(1, 1).data(), out), 1u);
  EXPECT_EQ(filler.Append(AccelRecord(2, 1).data(), out), 1u);
  EXPECT_EQ(filler.Append(AccelRecord(6, 1).data(), out), 0u);  // 3 copies + 1 do not fit
  EXPECT_EQ(out.size(), 2 * kVR3SampleRecordSize);
  EXPECT_EQ(filler.LastCounter(), 2u);
  EXPECT_EQ(filler.Append(AccelRecord(5, 1).data(), out), 3u);  // 2 copies + 1 fit exactly
  EXPECT_EQ(filler.Bytes(), 5 * kVR3SampleRecordSize);
  EXPECT_EQ(filler.Append(AccelRecord(6, 1).data(), out), 0u);
  EXPECT_EQ(out.size(), 5 * kVR3SampleRecordSize);
  EXPECT_EQ(CAccelGapFiller().Bytes(), 0u);
  EXPECT_EQ(kAccelMaxStreamBytes, 0xFFFFFFFFull);
}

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
