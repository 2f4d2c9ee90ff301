// The natural-frequency check's arithmetic: the worked example, the preconditions, the
// judgement band, and random design data against an independent numpy computation.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "core/VantoriFreqCalc.h"

namespace {
// The tab number picks the roping arrangement. kTab11 and kTab21 match r = 1 and r = 2 in the
// tests below.
constexpr int kTab11 = 0, kTab21 = 1, kTabUA = 2;
// Result indices: rotational rows 0..6, k' 7, K 8, fNL 9, fOL 10, fHL 11, fFL 12, rfFL 13,
// rfNL 14, judgements 15..21.
constexpr int kFs = 0, kFm = 1, kFbp = 2, kFcp = 3, kFep11 = 4, kKPrime = 7, kK = 8, kFNL = 9, kFFL = 12;
// The judgement of rotational row n stands at kJudge + n, so kFs (0) is judged at 15 and kFep11
// (4) at 19.
constexpr int kRfFL = 13, kRfNL = 14, kJudge = 15;

// Slots (1-based as on the form).
VANTORIINPUTS Inputs(std::initializer_list<std::pair<int, double>> values) {
  // Braces zero the slots that a test does not name, and the calculation takes a 0 as a field left
  // empty. Slots must start at 1, because slot - 1 is the array index.
  VANTORIINPUTS in{};
  for (const auto& [slot, value] : values) in[slot - 1] = value;
  return in;
}
constexpr int V = 1, LO = 2, W = 3, Ht = 4, A = 6, R = 7, N = 8, Kt = 9, Ds = 10;

TEST(VantoriFreqCalc, WorkedExampleGivesTheRopeAndSystemStiffness) {
  // The system stiffness is that of two stiffnesses in series: 6·362/30 = 72.4 and 6·20 = 120, so
  // K = 72.4·120/(72.4 + 120) = 45.156. The rope's k' is 10 times its area here.
  const VANTORIRESULTS res = CalculateVantoriFreq(kTab11, Inputs({{A, 36.2}, {N, 6}, {Kt, 20}, {Ht, 30}}));
  EXPECT_EQ(res.texts[kKPrime], "362.000");
  EXPECT_DOUBLE_EQ(res.values[kKPrime], 362.0);
  // (36·20·362/30)/(6·362/30 + 6·20) = 8688/192.4
  EXPECT_NEAR(res.values[kK], 45.15592515592516, 1e-12);
  // The text is rounded to three decimals while the value beside it keeps full precision.
  EXPECT_EQ(res.texts[kK], "45.156");
  // No car weight: the car frequencies are not computed.
  for (int i = kFNL; i <= kFFL; ++i) EXPECT_EQ(res.texts[i], "-") << i;

  const VANTORIRESULTS withCar =
      CalculateVantoriFreq(kTab11, Inputs({{A, 36.2}, {N, 6}, {Kt, 20}, {Ht, 30}, {W, 1900}, {LO, 1000}}));
  // fNL = √(45.156·9800/1900)/2π
  EXPECT_NEAR(withCar.values[kFNL], std::sqrt(8688.0 / 192.4 * 9800 / 1900) * 0.5 / 3.1415926535, 1e-12);
  EXPECT_EQ(withCar.texts[kFNL], "2.429");
}

// The area is compared exactly, so 36.2000001 is refused as firmly as 40. The factor for k'
// depends on the rope: 10 for 36.2, but 12 for 52.1 (625.2) and 92.6 (1111.2).
TEST(VantoriFreqCalc, RopeAreaMustBeOneOfTheKnownRopes) {
  struct CASE {
    double area;
    const char* kPrime;
  } cases[] = {{36.2, "362.000"}, {52.1, "625.200"}, {92.6, "1111.200"}, {40, "-"}, {36.2000001, "-"}, {0, "-"}};
  for (const CASE& c : cases) {
    for (int tab : {kTab11, kTab21, kTabUA}) {
      const VANTORIRESULTS res =
          CalculateVantoriFreq(tab, Inputs({{A, c.area}, {N, 6}, {Kt, 20}, {Ht, 30}, {W, 1900}, {LO, 1000}}));
      EXPECT_EQ(res.texts[kKPrime], c.kPrime) << c.area << " tab " << tab;
      if (std::string(c.kPrime) == "-") {
        // Without k' nothing that builds on it can be computed, so rows 7 to 12 all show "-"
        // although the car weight and load are filled in.
        for (int i = kKPrime; i <= kFFL; ++i) {
          EXPECT_EQ(res.texts[i], "-") << c.area << " row " << i;
          EXPECT_EQ(res.values[i], 0.0);
        }
      }
    }
  }
}

TEST(VantoriFreqCalc, OnlySpeedRopingAndSheaveFilledIn) {
  const VANTORIRESULTS res = CalculateVantoriFreq(kTab11, Inputs({{V, 60}, {R, 1}, {Ds, 0.5}}));
  EXPECT_EQ(res.texts[kFs], "0.637");  // 60/60/π/0.5
  EXPECT_EQ(res.texts[kJudge + 0], "OK");  // against an fNL of 0
  EXPECT_EQ(res.texts[kFm], "0.000");      // I = 0
  EXPECT_EQ(res.texts[kJudge + 1], "NG");  // 0 lies in the band [0, 0]
  // A "-" marks a row this tab has but cannot compute from the given inputs. Its judgement is then
  // "-" too, instead of a comparison of 0 with the band.
  for (int row : {kFbp, kFcp, kFep11}) {
    EXPECT_EQ(res.texts[row], "-") << row;
    EXPECT_EQ(res.texts[kJudge + row], "-") << row;
  }
  for (int i = kKPrime; i <= kFFL; ++i) EXPECT_EQ(res.texts[i], "-") << i;
  // Rows 1:1 does not use stay empty.
  for (int i : {5, 6, kRfFL, kRfNL, kJudge + 5, kJudge + 6}) EXPECT_TRUE(res.texts[i].isEmpty()) << i;
}

// 0.9f widened to double is about 0.899999976, so the lower edge for 3.0 lies just under 2.7, and
// a frequency of 2.7 is already inside. Both edges belong to the band: a step of one double
// outwards turns NG into OK.
TEST(VantoriFreqCalc, BandUsesTheSinglePrecisionFactors) {
  const double fNL = 3.0;
  const double low = static_cast<double>(0.9f) * fNL;  // 2.6999999284744263
  const double high = static_cast<double>(1.15f) * fNL;
  EXPECT_EQ(JudgeAgainstNatural(low, fNL), "NG");
  EXPECT_EQ(JudgeAgainstNatural(std::nextafter(low, 0.0), fNL), "OK");
  EXPECT_EQ(JudgeAgainstNatural(high, fNL), "NG");
  EXPECT_EQ(JudgeAgainstNatural(std::nextafter(high, 10.0), fNL), "OK");
  EXPECT_EQ(JudgeAgainstNatural(0.9 * fNL, fNL), "NG");        // above the single-precision edge
  EXPECT_EQ(JudgeAgainstNatural(std::nan(""), fNL), "OK");     // not a number is outside every band
}

TEST(VantoriFreqCalc, FrequencyExactlyAtTheLowerEdgeOnTwoToOneIsNG) {
  // Find fNL of a 2:1 lift, then choose the sheave so that fs = 0.9f·fNL exactly.
  VANTORIINPUTS in = Inputs({{A, 52.1}, {N, 5}, {Kt, 28}, {Ht, 40}, {W, 2000}, {LO, 1000}, {V, 90}, {R, 2}});
  // Ds is still 0 in this run. That is enough, because fNL comes from the stiffness and the car
  // weight and does not change when the sheave is set later.
  const double fNL = CalculateVantoriFreq(kTab21, in).values[kFNL];
  ASSERT_GT(fNL, 0);
  const double target = static_cast<double>(0.9f) * fNL;
  // fs = r·V/60/π/Ds: search the double Ds that gives exactly the target.
  double ds = 2 * 90 / 60.0 / 3.1415926535 / target;
  // The first estimate can miss by a few rounding steps, so Ds moves one double at a time. fs
  // falls as Ds grows, hence a larger Ds when fs is too high.
  for (int step = 0; step < 64; ++step) {
    in[Ds - 1] = ds;
    const double fs = CalculateVantoriFreq(kTab21, in).values[kFs];
    if (fs == target) break;
    ds = fs > target ? std::nextafter(ds, 100.0) : std::nextafter(ds, 0.0);
  }
  const VANTORIRESULTS res = CalculateVantoriFreq(kTab21, in);
  // The search may end without a hit. This stops the test then, since a frequency merely near the
  // edge would prove nothing about the edge itself.
  ASSERT_EQ(res.values[kFs], target);
  EXPECT_EQ(res.texts[kJudge + 0], "NG");
}

// The rope data suffice for K, but every frequency in rows 9 to 14 needs the car weight. The two
// under-car rope rows stay open as well, although their own inputs are given in slots 13 and 18 to
// 20.
TEST(VantoriFreqCalc, NoCarWeightLeavesTheCarAndUnderCarRopeOpen) {
  const VANTORIRESULTS res = CalculateVantoriFreq(
      kTabUA, Inputs({{A, 36.2}, {N, 6}, {Kt, 20}, {Ht, 30}, {LO, 1000}, {13, 1.2}, {18, 0.343}, {19, 4}, {20, 1.5}}));
  EXPECT_NE(res.texts[kK], "-");
  for (int i = kFNL; i <= kRfNL; ++i) EXPECT_EQ(res.texts[i], "-") << i;
}

// One slot holds a different quantity on each tab: 12 is Dep, Ddp or L. A slot past the last one a
// tab uses, or an unknown tab such as 3, answers kParamNone.
TEST(VantoriFreqCalc, SlotsMeanWhatTheTabSays) {
  EXPECT_EQ(VantoriSlotParam(kTab11, 12), kParamDep);
  EXPECT_EQ(VantoriSlotParam(kTab11, 13), kParamI);
  EXPECT_EQ(VantoriSlotParam(kTab11, 14), kParamNone);
  EXPECT_EQ(VantoriSlotParam(kTab21, 12), kParamDdp);
  EXPECT_EQ(VantoriSlotParam(kTab21, 16), kParamMr);
  EXPECT_EQ(VantoriSlotParam(kTab21, 17), kParamNone);
  EXPECT_EQ(VantoriSlotParam(kTabUA, 12), kParamL);
  EXPECT_EQ(VantoriSlotParam(kTabUA, 19), kParamHtp);
  EXPECT_EQ(VantoriSlotParam(3, 0), kParamNone);
  EXPECT_EQ(VantoriSlotParam(0, 20), kParamNone);
}

TEST(VantoriFreqCalc, MatchesTheIndependentComputation) {
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/core/vantori_freq_reference.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object().value("cases").toArray();
  // A file that does not parse gives an empty array, and the loop would then pass without checking
  // anything. The fixed counts here and below prevent that.
  ASSERT_EQ(cases.size(), 180);
  for (qsizetype c = 0; c < cases.size(); ++c) {
    const QJsonObject obj = cases[c].toObject();
    const int tab = obj.value("tab").toInt();
    VANTORIINPUTS in{};
    const QJsonArray inputs = obj.value("inputs").toArray();
    ASSERT_EQ(inputs.size(), 20);
    for (int i = 0; i < 20; ++i) in[i] = inputs[i].toDouble();
    const QJsonArray expected = obj.value("results").toArray();
    ASSERT_EQ(expected.size(), kVantoriResultCount);
    const VANTORIRESULTS res = CalculateVantoriFreq(tab, in);
    for (int i = 0; i < kVantoriResultCount; ++i) {
      const QJsonValue e = expected[i];
      SCOPED_TRACE(testing::Message() << "case " << c << " tab " << tab << " result " << i);
      // The reference holds three kinds of result: null for a row that cannot be computed, a
      // string for a judgement or an empty row, and a number for a computed value.
      if (e.isNull()) {
        EXPECT_EQ(res.texts[i], "-");
        EXPECT_EQ(res.values[i], 0.0);
      } else if (e.isString()) {
        EXPECT_EQ(res.texts[i], e.toString());
      } else {
        // The tolerance is relative above 1 and absolute below it: 1111.2 may differ by about
        // 1.1e-6, 0.5 by 1e-9.
        EXPECT_NEAR(res.values[i], e.toDouble(), 1e-9 * std::max(1.0, std::abs(e.toDouble())));
        EXPECT_EQ(res.texts[i], QString::asprintf("%.3f", e.toDouble()));
      }
    }
  }
}
}  // namespace
