// Cutting the calibration stream into frames, and the bins and fit of a calibration run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rideanalyser/FenwynCalibFrames.h"
#include "rideanalyser/FenwynTempBins.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Frame bytes written out: 0x02, X, Y, Z, T (little-endian), 0x03.
Bytes FrameBytes(int16_t x, int16_t y, int16_t z, int16_t t) {
  auto le = [](int16_t v) { return Bytes{uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)}; };
  Bytes out{0x02};
  for (int16_t v : {x, y, z, t}) {
    const Bytes b = le(v);
    out.insert(out.end(), b.begin(), b.end());
  }
  out.push_back(0x03);
  return out;
}

// Three frames whose values show their place.
Bytes ThreeFrames() {
  Bytes out;
  for (int16_t i = 1; i <= 3; ++i) {
    const Bytes f = FrameBytes(int16_t(100 * i), int16_t(-i), int16_t(16384 + i), int16_t(20 + i));
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

std::vector<int16_t> Cut(const Bytes& stream, size_t chunk) {
  CFenwynCalibFrames frames;
  std::vector<int16_t> temperatures;
  for (size_t at = 0; at < stream.size(); at += chunk) {
    frames.Append(stream.data() + at, std::min(chunk, stream.size() - at));
    CALIBFRAME frame;
    while (frames.Next(frame)) {
      EXPECT_EQ(frame.x, 100 * (frame.temperature - 20));
      temperatures.push_back(frame.temperature);
    }
  }
  return temperatures;
}
}  // namespace

TEST(FenwynCalibFrames, FramesSplitAcrossReadsAreAllFound) {
  for (size_t chunk : {1u, 3u, 7u, 10u, 13u, 30u})
    EXPECT_EQ(Cut(ThreeFrames(), chunk), (std::vector<int16_t>{21, 22, 23})) << "reads of " << chunk;
}

TEST(FenwynCalibFrames, StreamOutOfStepLinesUpAgain) {
  struct CASE {
    const char* name;
    Bytes before;
  };
  const CASE cases[] = {
      {"the tail of a frame", {0x00, 0x40, 0x15, 0x00, 0x03}},
      {"a start byte without an end", {0x02, 0x11, 0x22}},
      {"start and end bytes not ten apart", {0x55, 0x02, 0x03, 0xAA, 0x02}},
  };
  for (const CASE& c : cases) {
    Bytes stream = c.before;
    const Bytes frames = ThreeFrames();
    stream.insert(stream.end(), frames.begin(), frames.end());
    for (size_t chunk : {1u, 4u, 64u}) EXPECT_EQ(Cut(stream, chunk), (std::vector<int16_t>{21, 22, 23})) << c.name;
  }
  // A frame whose end byte is wrong is dropped, the next one is found.
  Bytes broken = ThreeFrames();
  broken[9] = 0x13;
  EXPECT_EQ(Cut(broken, 64), (std::vector<int16_t>{22, 23}));
  // Values are signed.
  CFenwynCalibFrames frames;
  const Bytes negative = FrameBytes(-2, 300, -32768, -5);
  frames.Append(negative.data(), negative.size());
  CALIBFRAME frame;
  ASSERT_TRUE(frames.Next(frame));
  EXPECT_EQ(frame.x, -2);
  EXPECT_EQ(frame.z, -32768);
  EXPECT_EQ(frame.temperature, -5);
  EXPECT_EQ(frames.Pending(), 0u);
}

TEST(FenwynTempBins, OnlyFramesOneToFiveDegreesAboveTheReferenceAreCollected) {
  CFenwynTempBins bins;
  struct CASE {
    int16_t temperature;
    bool collected;
  };
  const CASE cases[] = {{18, false}, {19, false}, {20, false}, {21, true}, {25, true}, {26, false}, {-3, false}};
  for (const CASE& c : cases) EXPECT_EQ(bins.Add({0, 0, 0, c.temperature}, 20), c.collected) << c.temperature;
  EXPECT_EQ(bins.Count(1), 1);
  EXPECT_EQ(bins.Count(5), 1);
  for (int i = 1; i < CFenwynTempBins::kBinCapacity; ++i) ASSERT_TRUE(bins.Add({0, 0, 0, 25}, 20));
  EXPECT_TRUE(bins.IsComplete());
  EXPECT_FALSE(bins.Add({0, 0, 0, 25}, 20));  // a full bin takes no more
  EXPECT_EQ(bins.Count(5), CFenwynTempBins::kBinCapacity);
}

TEST(FenwynTempBins, SlopeIsTheLeastSquaresLineOfTheBinMeans) {
  struct CASE {
    const char* name;
    int reference;
    int slopeX;
    double slopeY;  // Y is collected four times steeper, in whole digits
  };
  // Bins around 0 °C sum to zero temperature: the slope is still found.
  const CASE cases[] = {{"warm", 20, 3, -1.25}, {"around zero", -3, 1, 12.0}, {"flat", 30, 0, -0.5}};
  for (const CASE& c : cases) {
    CFenwynTempBins bins;
    for (int d = 1; d <= 5; ++d)
      for (int n = 0; n < 4; ++n) {
        // Half the samples a little above the line, half below: the means lie on it.
        const int off = n % 2 ? 3 : -3;
        const int16_t x = int16_t(1000 + c.slopeX * d + off);
        const int16_t y = int16_t(std::lround(-500 + 4 * c.slopeY * d));
        ASSERT_TRUE(bins.Add({x, y, 7, int16_t(c.reference + d)}, c.reference));
      }
    const auto x = bins.Slope(CFenwynTempBins::AXIS_X);
    const auto y = bins.Slope(CFenwynTempBins::AXIS_Y);
    const auto z = bins.Slope(CFenwynTempBins::AXIS_Z);
    ASSERT_TRUE(x && y && z) << c.name;
    EXPECT_NEAR(*x, c.slopeX, 1e-9) << c.name;
    EXPECT_NEAR(*y, 4 * c.slopeY, 1e-9) << c.name;
    EXPECT_NEAR(*z, 0.0, 1e-9) << c.name;
  }
}

TEST(FenwynTempBins, EmptyBinGivesNoSlope) {
  CFenwynTempBins bins;
  for (int16_t t : {21, 22, 24, 25}) bins.Add({int16_t(t * 2), 0, 0, t}, 20);  // nothing at 23
  EXPECT_FALSE(bins.Slope(CFenwynTempBins::AXIS_X));
  bins.Add({46, 0, 0, 23}, 20);
  ASSERT_TRUE(bins.Slope(CFenwynTempBins::AXIS_X));
  EXPECT_NEAR(*bins.Slope(CFenwynTempBins::AXIS_X), 2.0, 1e-12);
}
