// The loaders of the evaluation object on files written by the inspection-set simulator.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrSignalHelpers.h"
#include "sim/CSimNadrTestSet.h"

namespace {

// Writes recordings into a temporary folder, loads them into a CNadrEval and checks the rows they
// fill: sample count, sample interval and values. The row given to a loader is the first of a
// group, and derived rows such as the filtered signal or the time axis are filled along with it.
// Numbers that scale a load, such as the rope count and the suspension ratio, have to be set on
// the object before the load file is read. The last test loads a whole generated set and compares
// it with the generator's own figures.
constexpr double kG = 9.80665;

class NadrLoaders : public ::testing::Test {
protected:
  // Takes the acceleration in m/s² at 6000 samples/s and returns the path of the new file. The
  // write is checked with EXPECT since ASSERT cannot be used in a function that returns a value.
  QString Accel(const std::vector<double>& vertical, bool calibrated = true, std::uint8_t rangeG = 4) {
    SIMACCELFILE spec;
    spec.vertical = vertical;
    spec.calibrated = calibrated;
    spec.rangeG = rangeG;
    // Accel and Load share the counter, so no file of a test overwrites an earlier one.
    const QString path = m_dir.filePath(QString("ACCEL%1.TML").arg(m_files++));
    EXPECT_TRUE(SimWriteAccelFile(path, spec));
    return path;
  }
  QString Load(const SIMLOADFILE& spec) {
    const QString path = m_dir.filePath(QString("LOAD%1.TML").arg(m_files++));
    EXPECT_TRUE(SimWriteLoadFile(path, spec));
    return path;
  }
  // The caller keeps first + count within the row and count above 0; nothing is checked here, and
  // a count of 0 gives NaN.
  static double Mean(const CNadrEval& eval, int row, int first, int count) {
    const double* v = eval.Row(row);
    return std::accumulate(v + first, v + first + count, 0.0) / count;
  }

  QTemporaryDir m_dir;
  int m_files = 0;
};

// A constant vertical acceleration of `seconds` at 6000 samples/s.
std::vector<double> Constant(double seconds, double value) {
  // Rounded because a product of seconds and 6000 may fall just below a whole number, and cutting
  // it would lose a sample.
  return std::vector<double>(static_cast<std::size_t>(std::lround(seconds * 6000.0)), value);
}

}  // namespace

TEST_F(NadrLoaders, OffsetWindowFollowsTheRecordingLength) {
  struct CASE {
    double seconds;
    double remaining;  // row 0 after the offset removal
  };
  // 0.4 s: the window is the recording; 0.6 s: the window would end beyond it, nothing is
  // removed; 1.2 s: the offset of 0.25..0.75 s is removed.
  for (const CASE c : {CASE{0.4, 0.0}, CASE{0.6, 0.5}, CASE{1.2, 0.0}}) {
    SCOPED_TRACE(c.seconds);
    CNadrEval eval;
    ASSERT_TRUE(eval.LoadAccelFile(Accel(Constant(c.seconds, 0.5)), 0, 3, nullptr));
    const int n = eval.channels.rowCount[0];
    EXPECT_EQ(n, std::lround(c.seconds * 6000.0));
    EXPECT_DOUBLE_EQ(eval.channels.rowInterval[0], 1.0 / 6000.0);
    EXPECT_NEAR(Mean(eval, 0, 0, n), c.remaining, 0.003);
    EXPECT_EQ(eval.channels.rowCount[9], n);
    // Row 9 is the time axis in seconds from 0, so the last of 2400 samples stands at 2399 / 6000
    // s.
    EXPECT_DOUBLE_EQ(eval.Row(9)[n - 1], (n - 1) / 6000.0);
    // Taken in the middle, at least 1200 samples from either end, where the filter's handling of
    // the edges plays no part.
    EXPECT_NEAR(eval.Row(6)[n / 2], c.remaining, 0.003);  // the low-pass passes a constant
  }
}

TEST_F(NadrLoaders, SideChannelAtItsOwnRate) {
  CNadrEval eval;
  const QString path = Accel(Constant(1.0, 0.0));
  ASSERT_TRUE(eval.LoadAccelFile(path, 14, 1, nullptr));
  // One second of recording gives 1000 samples here against 6000 in the vertical channel, so the
  // count and the interval must come from the channel itself.
  EXPECT_EQ(eval.channels.rowCount[14], 1000);
  EXPECT_DOUBLE_EQ(eval.channels.rowInterval[14], 0.001);
  for (int row : {15, 16, 17, 18}) EXPECT_EQ(eval.channels.rowCount[static_cast<std::size_t>(row)], 1000) << row;
  // Loading into row 14 leaves the group that starts at row 0 untouched.
  EXPECT_EQ(eval.channels.rowCount[0], 0);
}

TEST_F(NadrLoaders, FileWithoutCalibrationBlockHasOneSecondIntervals) {
  const QString path = Accel(Constant(0.5, 1.0), false);
  CNadrEval eval;
  bool overflow = false;
  ASSERT_TRUE(eval.LoadAccelFile(path, 0, 3, &overflow));
  // Both groups are loaded from the same file, since the fallback interval has to hold for the
  // side channel too.
  ASSERT_TRUE(eval.LoadAccelFile(path, 14, 1, nullptr));
  EXPECT_EQ(eval.channels.rowInterval[0], 1.0);
  EXPECT_EQ(eval.channels.rowInterval[14], 1.0);
  // No range is stated: no overflow.
  EXPECT_FALSE(overflow);
}

TEST_F(NadrLoaders, SensorRangeCheckOfTheVerticalChannel) {
  // Range 2 g on a row with 1 g removed: -3 g .. +1 g.
  struct CASE {
    double lowest, highest;
    bool overflow;
  };
  // The cases tell the shifted range from a plain -2 g to +2 g: that one would let 1.1 g pass and
  // report -2.5 g.
  for (const CASE c : {CASE{-3.1, 0.0, true}, CASE{0.0, 1.1, true}, CASE{-2.5, 0.9, false}}) {
    SCOPED_TRACE(c.lowest);
    std::vector<double> v = Constant(1.0, 0.0);
    // Both peaks lie inside the offset window of 0.25 to 0.75 s, but as single samples among 3000
    // they move the mean by about 0.001 g, far less than the 0.1 g margin of the cases.
    v[3000] = c.lowest * kG;
    v[3006] = c.highest * kG;
    CNadrEval eval;
    bool overflow = false;
    ASSERT_TRUE(eval.LoadAccelFile(Accel(v, true, 2), 0, 3, &overflow));
    EXPECT_EQ(overflow, c.overflow);
    overflow = true;  // never cleared
    // This file stays within the range, yet the flag remains set. One flag can thus gather the
    // outcome of several loads, and the caller has to start it at false.
    ASSERT_TRUE(eval.LoadAccelFile(Accel(Constant(1.0, 0.0), true, 2), 0, 3, &overflow));
    EXPECT_TRUE(overflow);
  }
}

TEST_F(NadrLoaders, UnreadableFilesAreRefused) {
  CNadrEval eval;
  EXPECT_FALSE(eval.LoadAccelFile(m_dir.filePath("none.TML"), 0, 3, nullptr));
  EXPECT_FALSE(eval.LoadAccelFile(Accel(Constant(0.1, 0.0)), 0, 4, nullptr));  // no channel 4
  EXPECT_FALSE(eval.LoadLoadFile(m_dir.filePath("none.TML"), 1));
  EXPECT_FALSE(eval.LoadPressureFile(m_dir.filePath("none.TML"), 19));
  // A load file without samples is refused like a missing one.
  SIMLOADFILE empty;
  EXPECT_FALSE(eval.LoadLoadFile(Load(empty), 1));
  EXPECT_EQ(eval.channels.rowCount[1], 0);
}

TEST_F(NadrLoaders, LoadChannelsAndRopeCorrection) {
  struct CASE {
    const char* name;
    SIMLOADFILE file;
    int ropeCount;
    double suspension;
    double expectedFirstHalfSecond;
    unsigned loadNumbers = 0;  // the project numbers the load in kg rests on
    double car = 800.0;
    bool inKg = true;
  };
  // Load samples come at 1000 per second, so 0.3 s gives 300 of them.
  auto file = [](double seconds, double load, int ropes, bool flag, bool single = false) {
    SIMLOADFILE f;
    f.load.assign(static_cast<std::size_t>(seconds * 1000.0), load);
    f.ropes = ropes;
    f.ropeCorrectionFlag = flag;
    f.singleChannel = single;
    return f;
  };
  // With a load of 700, the ratio 2.0 gives 1400, and 4 ropes on 2 sensors double that to 2800. A
  // long recording is instead scaled so that its first half second averages the car's 800,
  // provided that weight is known.
  const CASE cases[] = {
      {"sensors = ropes: channel sum x ratio", file(1.0, 800.0, 4, true), 4, 2.0, 1600.0},
      {"fewer sensors, flag, long: first half second = empty car", file(2.0, 700.0, 2, true), 4, 2.0, 800.0,
       NADRWEIGHT_CAR},
      // Without the car's weight: the rope-count scale, not a load of 0 kg, and marked.
      {"fewer sensors, flag, long, no car weight", file(2.0, 700.0, 2, true), 4, 2.0, 2800.0, NADRWEIGHT_CAR, 0.0,
       false},
      {"fewer sensors, flag, short: ropes / sensors", file(0.3, 700.0, 2, true), 4, 2.0, 2800.0,
       NADRNUMBER_ROPE_COUNT},
      // Without the number of ropes the rows keep the sensors' sum (their shape): no figure in kg.
      {"fewer sensors, flag, short, no rope count", file(0.3, 700.0, 2, true), 0, 2.0, 1400.0, NADRNUMBER_ROPE_COUNT,
       800.0, false},
      {"fewer sensors without the flag: no correction", file(1.0, 700.0, 2, false), 4, 2.0, 1400.0},
      {"no sensor table: zero", file(1.0, 700.0, 0, true), 4, 2.0, 0.0},
      {"single channel of a recent device: all summed", file(1.0, 650.0, 1, false, true), 1, 1.0, 650.0},
      {"suspension ratio 0: no refinement, no NaN", file(2.0, 700.0, 2, true), 4, 0.0, 0.0, NADRNUMBER_ROPE_COUNT},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CNadrEval eval;
    // A 0 in the table stands for a number that was not entered, here and for the car's weight.
    eval.numbers.ropeCount = NadrEnteredNumber(c.ropeCount);
    eval.suspensionRatio = c.suspension;
    eval.numbers.weightCar = NadrEnteredNumber(c.car);
    eval.loadNumbers = 7;  // each load sets it anew
    ASSERT_TRUE(eval.LoadLoadFile(Load(c.file), 1));
    EXPECT_EQ(eval.loadNumbers, c.loadNumbers);
    // False in the two cases whose needed number is missing; their rows are still filled, but the
    // values must not be read as kilograms.
    EXPECT_EQ(NadrLoadInKg(eval), c.inKg);
    const int n = eval.channels.rowCount[1];
    EXPECT_EQ(n, static_cast<int>(c.file.load.size()));
    EXPECT_DOUBLE_EQ(eval.channels.rowInterval[1], 0.001);
    // 500 samples are half a second; the 0.3 s recordings have only 300, so their mean covers the
    // whole row.
    EXPECT_NEAR(Mean(eval, 1, 0, std::min(n, 500)), c.expectedFirstHalfSecond, 1e-6);
    // With a suspension ratio of 0 the first half second averages 0, and a scale found by dividing
    // by that mean would not be finite.
    EXPECT_TRUE(std::all_of(eval.Row(1), eval.Row(1) + n, [](double v) { return std::isfinite(v); }));
    for (int row : {2, 3, 4, 5}) EXPECT_EQ(eval.channels.rowCount[static_cast<std::size_t>(row)], n) << row;
  }
}

TEST_F(NadrLoaders, PressureRowsAndOpticalInputs) {
  SIMPRESSUREFILE spec;
  spec.pressure.assign(1000, 3000.0);
  // The highest and the lowest bit switch on at sample 500, so that the width and the sign of the
  // inputs are tested as well.
  for (std::size_t i = 0; i < 1000; ++i) spec.inputs.push_back(i >= 500 ? 0x80000001u : 0u);
  const QString with = m_dir.filePath("00000000.TML");
  ASSERT_TRUE(SimWritePressureFile(with, spec));
  CNadrEval eval;
  ASSERT_TRUE(eval.LoadPressureFile(with, 19));
  EXPECT_EQ(eval.channels.rowCount[19], 1000);
  EXPECT_EQ(eval.channels.rowInterval[19], 0.0005);
  EXPECT_NEAR(eval.Row(19)[10], 3000.0, 0.3);
  EXPECT_NEAR(eval.Row(21)[500], eval.Row(19)[500], 1e-9);  // a mean of a constant
  EXPECT_EQ(eval.channels.rowCount[23], 1000);
  // 0x80000001 read as a signed number would be -2147483647.
  EXPECT_EQ(eval.Row(23)[600], 2147483649.0);  // unsigned

  spec.withInputs = false;
  const QString without = m_dir.filePath("00000001.TML");
  ASSERT_TRUE(SimWritePressureFile(without, spec));
  // Loaded into the same object on purpose: row 23 still holds 1000 samples from the first file
  // and has to be emptied.
  ASSERT_TRUE(eval.LoadPressureFile(without, 19));
  EXPECT_EQ(eval.channels.rowCount[23], 0);
  EXPECT_EQ(eval.channels.rowInterval[23], 1.0);
}

// The generator's ground truth survives the file formats and the loader: the integrated
// vertical acceleration reaches the trip speed, and the rope load its minimum.
TEST_F(NadrLoaders, GeneratedSafetiesRunMatchesItsGroundTruth) {
  CSimNadrTestSet set;
  SIMKINEMATICS run;
  // The speed is negative, so the trip speed is the minimum of the integrated velocity, not its
  // maximum.
  run.speed = -1.2;
  run.deceleration = 7.0;
  set.AddTest(4, run);
  const QString folder = m_dir.filePath("SET");
  ASSERT_TRUE(set.Write(folder, m_dir.filePath("truth.txt")));
  const SIMGROUNDTRUTH& truth = set.Truth()[0];

  CNadrEval eval;
  eval.numbers.ropeCount = 4.0;
  eval.suspensionRatio = 1.0;
  ASSERT_TRUE(eval.LoadAccelFile(folder + "/SEITEFAS/ACCEL000.TML", 0, 3, nullptr));
  ASSERT_TRUE(eval.LoadLoadFile(folder + "/SEITEFAS/LOAD0000.TML", 1));
  const int n = eval.channels.rowCount[0];
  std::vector<double> velocity(static_cast<std::size_t>(n));
  // The sum leaves out the sample interval; multiplying the minimum by dt afterwards turns it into
  // m/s.
  CumulativeSum(eval.Row(0), velocity.data(), n, 0.0, 0.0);
  const double dt = eval.channels.rowInterval[0];
  const double slowest = *std::min_element(velocity.begin(), velocity.end()) * dt;
  EXPECT_NEAR(slowest, truth.tripSpeed, 0.02);
  EXPECT_NEAR(n * dt, truth.duration, 0.002);
  const double* load = eval.Row(1);
  EXPECT_NEAR(*std::min_element(load, load + eval.channels.rowCount[1]), truth.minimumLoad, 4.0);

  QFile file(m_dir.filePath("truth.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // The line end in each pattern makes sure that the number stops there, with exactly six
  // decimals.
  for (const char* line : {"code 4\n", "tripSpeed -1.200000\n", "deceleration 7.000000\n", "minimumLoad 650.000000\n"})
    EXPECT_TRUE(text.contains(line)) << line;
}
