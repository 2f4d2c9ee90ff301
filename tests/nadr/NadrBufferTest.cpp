// The buffer test: a generated run onto the buffer judged against its script, and
// constructed rows for the stretches above 2.5 g and the runs that give no result.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"
#include "sim/CSimNadrTestSet.h"
#include "sim/SimNadrKindScripts.h"

namespace {

constexpr double kBufferTestG = 9.80665;

// Approach at 1.0 m/s downwards; on the buffer a 30 ms stretch at 30 m/s² (about 3 g), then
// almost nothing, and the last 7 ms at 0.8 g: the car stops 127.5 ms after the impact, a mean
// of 0.8 g, and the stroke ends at the level of its mean.
SIMBUFFERRUN BufferRunOfTheExample() {
  SIMBUFFERRUN run;
  run.speed = -1.0;
  // The half-cosine ramps cross 2.5 g 1.437 ms into the rise and 0.565 ms into the fall.
  run.retardation = {{30.0, 0.002, 0.028872}, {0.1, 0.002, 0.0853}, {0.8 * kBufferTestG, 0.002, 1.0}};
  return run;
}

TEST(NadrBuffer, AGeneratedRunGivesItsSpeedRetardationAndPeak) {
  SIMBUFFERTRUTH truth;
  SIMACCELFILE file;
  file.vertical = SimBufferAcceleration(BufferRunOfTheExample(), 6000.0, 5, &truth);
  file.vertical.resize(file.vertical.size() / 6 * 6);
  // The script is what the example says.
  ASSERT_NEAR(truth.meanRetardation, 0.8 * kBufferTestG, 0.01 * kBufferTestG);
  ASSERT_NEAR(truth.peakDuration, 0.030, 0.0003);
  QTemporaryDir dir;
  const QString path = dir.filePath("ACCEL000.TML");
  ASSERT_TRUE(SimWriteAccelFile(path, file));

  CNadrEval eval;
  eval.paramsSet = true;
  ASSERT_TRUE(eval.LoadAccelFile(path, 0, 3, nullptr));
  const std::vector<double> loaded(eval.Row(0), eval.Row(0) + eval.channels.rowCount[0]);
  ASSERT_TRUE(eval.Evaluate(NADRTEST_BUFFER));
  const NADRBUFFERRESULT& b = eval.buffer;
  EXPECT_TRUE(b.valid);
  EXPECT_NEAR(b.impactSpeed, -1.0, 0.01);
  EXPECT_NEAR(b.meanRetardation, truth.meanRetardation, 0.03 * truth.meanRetardation);
  EXPECT_NEAR(b.peakDuration, truth.peakDuration, 0.002);
  EXPECT_TRUE(eval.verdictEN81 && eval.verdictA17 && eval.verdictSS550);
  // Rows 12 and 13: the car stands on the buffer, having run 0.5 m to reach speed, 0.5 s at
  // speed and a short stroke.
  const int n = eval.channels.rowCount[12];
  ASSERT_EQ(n, eval.channels.rowCount[0]);
  EXPECT_NEAR(eval.Row(12)[n - 1], 0.0, 0.02);
  EXPECT_NEAR(eval.Row(13)[n - 1], -1.0, 0.1);

  // Evaluated again, the object starts from the rows as loaded and gives the same result.
  const NADRBUFFERRESULT first = b;
  ASSERT_TRUE(eval.Evaluate(NADRTEST_BUFFER));
  EXPECT_EQ(b.meanRetardation, first.meanRetardation);
  EXPECT_EQ(b.peakDuration, first.peakDuration);
  EXPECT_NE(std::vector<double>(eval.Row(0), eval.Row(0) + n), loaded);  // rescaled in place
}

// A constructed run at 1 ms: rest 1 s, 5 s at -1 m/s² (5 m/s down), 0.5 s at speed, then on
// the buffer at 7.5 m/s² with stretches at 25 m/s² until the car stops, rest 1 s. Row 6 is
// the acceleration itself, so that every stretch has exactly its samples.
struct BUFFERROWS {
  std::vector<double> a, L, F, v, x, t, j;
  int impact = 0;
  double dt = 0.001;

  int Count() const { return static_cast<int>(a.size()); }
  bool Analyse(CNadrEval& eval) {
    const int n = Count();
    L.assign(a.size(), 0.0);
    j.assign(a.size(), 0.0);
    v.assign(a.size(), 0.0);
    x.assign(a.size(), 0.0);
    t.resize(a.size());
    for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = i * dt;
    return eval.AnalyseBufferRun(a.data(), L.data(), F.data(), v.data(), x.data(), t.data(), j.data(), n, eval.buffer,
                                 dt);
  }
};

// Stretches: (samples after the impact, samples at 25 m/s²).
BUFFERROWS BufferRowsWithStretches(const std::vector<std::pair<int, int>>& stretches) {
  BUFFERROWS rows;
  std::vector<double>& a = rows.a;
  a.assign(1000, 0.0);
  a.insert(a.end(), 5000, -1.0);
  a.insert(a.end(), 500, 0.0);
  rows.impact = static_cast<int>(a.size());
  double velocity = -5.0;
  for (int k = 0; velocity < 0.0; ++k) {
    double level = 7.5;
    for (const auto& [start, count] : stretches)
      if (k >= start && k < start + count) level = 25.0;
    level = std::min(level, -velocity / rows.dt);
    a.push_back(level);
    velocity += level * rows.dt;
  }
  a.insert(a.end(), 1000, 0.0);
  rows.F = a;
  return rows;
}

TEST(NadrBuffer, TheLongestStretchAbove2point5gCounts) {
  struct CASE {
    const char* name;
    std::vector<std::pair<int, int>> stretches;
    double peak;  // (k + 1) × dt of the longer stretch
    bool passed;
  };
  const CASE cases[] = {
      {"never 2.5 g", {}, 0.0, true},
      {"one sample", {{50, 1}}, 0.002, true},
      {"30 samples", {{50, 30}}, 0.031, true},
      {"39 samples: 40 ms is still passed", {{50, 39}}, 0.040, true},
      {"40 samples", {{50, 40}}, 0.041, false},
      {"the longer second", {{30, 20}, {80, 35}}, 0.036, true},
      {"the longer first", {{30, 35}, {100, 20}}, 0.036, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    BUFFERROWS rows = BufferRowsWithStretches(c.stretches);
    CNadrEval eval;
    eval.verdictEN81 = eval.verdictA17 = eval.verdictSS550 = !c.passed;
    ASSERT_TRUE(rows.Analyse(eval));
    EXPECT_TRUE(eval.buffer.valid);
    EXPECT_DOUBLE_EQ(eval.buffer.peakDuration, c.peak);
    EXPECT_NEAR(eval.buffer.impactSpeed, -5.0, 0.01);
    EXPECT_LE(eval.buffer.meanRetardation, kBufferTestG);
    EXPECT_EQ(eval.verdictEN81, c.passed);
    EXPECT_EQ(eval.verdictA17, c.passed);
    EXPECT_EQ(eval.verdictSS550, c.passed);
  }
}

TEST(NadrBuffer, RunsWithoutAMeasurableStrokeGiveNoResult) {
  struct CASE {
    const char* name;
    std::function<void(BUFFERROWS&)> change;
  };
  const CASE cases[] = {
      // The filtered acceleration never above 7 m/s².
      {"no impact", [](BUFFERROWS& r) { for (double& y : r.F) y = std::min(y, 6.5); }},
      // The car did not move before the impact.
      {"no approach", [](BUFFERROWS& r) { std::fill(r.a.begin(), r.a.begin() + r.impact, 0.0); }},
      // What the descent gave is taken back just before the impact and the stroke takes
      // nothing: the velocity balance is 0 / 0.
      {"balance not finite",
       [](BUFFERROWS& r) {
         std::fill(r.a.begin() + r.impact, r.a.end(), 0.0);
         r.a[static_cast<std::size_t>(r.impact - 1)] = 3000.0;
       }},
      // A run upwards braked from above: the car is still at speed where the stroke starts,
      // so it ends there too.
      {"stroke ends at its start",
       [](BUFFERROWS& r) {
         for (double& y : r.a) y = -y;
       }},
      // The stroke takes away twice what the descent gave.
      {"balance out of range",
       [](BUFFERROWS& r) {
         for (int i = r.impact; i < r.Count(); ++i) r.a[static_cast<std::size_t>(i)] *= 2.0;
       }},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    BUFFERROWS rows = BufferRowsWithStretches({{50, 10}});
    c.change(rows);
    CNadrEval eval;
    eval.verdictEN81 = eval.verdictA17 = eval.verdictSS550 = true;
    eval.buffer.impactSpeed = 0.5;
    EXPECT_FALSE(rows.Analyse(eval));
    EXPECT_FALSE(eval.buffer.valid);
    EXPECT_EQ(eval.buffer.meanRetardation, 0.0);
    EXPECT_TRUE(eval.verdictEN81 && eval.verdictA17 && eval.verdictSS550);  // unchanged
  }
}

}  // namespace
