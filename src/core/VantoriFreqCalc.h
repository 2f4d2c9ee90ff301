#pragma once
// The arithmetic of the rope and car natural-frequency check for traction lifts: rotational
// frequencies of the parts that turn while the car travels, the natural vertical frequency of
// the car on its ropes for four loads, and the judgement of each part against the empty-car
// natural frequency. Three roping arrangements: 1:1, 2:1 and 2:1 with pulleys above and
// under the car ("UA 2:1"). Units are fixed: speed in m/min, masses in kg, heights in m,
// pulley diameters in m, rope area in mm², spring constants in kgf/mm.
#include <QString>

#include <array>

enum VANTORITAB : int { kVantoriTab11 = 0, kVantoriTab21 = 1, kVantoriTabUA21 = 2 };
inline constexpr int kVantoriTabCount = 3;

// The 20 input slots of the form, in order (slot 1 at index 0). Slots 1 to 10 mean the same
// on every tab; what slots 11 to 20 mean depends on the tab (VantoriSlotParam).
inline constexpr int kVantoriInputCount = 20;
using VANTORIINPUTS = std::array<double, kVantoriInputCount>;

// The design values, by name.
enum VANTORIPARAM : int {
  kParamV, kParamLO, kParamW, kParamHt, kParamD, kParamA, kParamR, kParamN, kParamKt, kParamDs,
  kParamDbp, kParamDcp, kParamL, kParamDdp, kParamDep, kParamI, kParamPr, kParamMr, kParamHto, kParamHtp,
  kParamNone = -1,
};
// The design value a slot (0-based) holds on a tab, or kParamNone for a slot the tab hides.
VANTORIPARAM VantoriSlotParam(int tab, int slot);

// The 22 results, in the order of the form: 7 rotational rows, 8 natural-frequency rows,
// 7 judgement rows.
inline constexpr int kVantoriRotRows = 7;
inline constexpr int kVantoriNatRows = 8;
inline constexpr int kVantoriJudgeRows = 7;
inline constexpr int kVantoriResultCount = kVantoriRotRows + kVantoriNatRows + kVantoriJudgeRows;
inline constexpr int kVantoriFirstNat = kVantoriRotRows;
inline constexpr int kVantoriFirstJudge = kVantoriRotRows + kVantoriNatRows;
// Natural-frequency rows.
enum : int { kNatKPrime = 0, kNatK = 1, kNatFNL = 2, kNatFOL = 3, kNatFHL = 4, kNatFFL = 5, kNatRfFL = 6, kNatRfNL = 7 };

struct VANTORIRESULTS {
  // The computed values; 0 where a value's precondition failed or the row is unused. The
  // judgement rows carry text only.
  std::array<double, kVantoriResultCount> values{};
  // "%.3f" of each computed value, "-" where its precondition failed; "NG", "OK" or "-" in
  // the judgement rows; empty in rows the tab does not use.
  std::array<QString, kVantoriResultCount> texts;
};

// π as the check's formulas take it.
inline constexpr double kVantoriPi = 3.1415926535;

// Computes every result of `tab` from the inputs.
VANTORIRESULTS CalculateVantoriFreq(int tab, const VANTORIINPUTS& inputs);

// Judgement of a rotational frequency against the empty-car natural frequency: "NG" when it
// lies in [0.9·fNL, 1.15·fNL], the factors taken in single precision; "OK" otherwise.
QString JudgeAgainstNatural(double f, double fNL);
