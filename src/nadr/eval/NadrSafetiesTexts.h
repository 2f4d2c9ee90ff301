#pragma once
// What the result panel and the report section show of a safeties test: the texts of the
// title row and lines 1..6 in the display units, the remark text chosen by the plausibility
// flags, the emergency-stop text and which line labels turn red under a standard. Values that
// are not finite read "-". Reads the unit and "EStopAnalysis" settings of the profile.
#include <QString>

#include <array>

class CNadrEval;
struct NADRSAFETIESRESULT;

// Index 0 is the title row ("supporting force from counterweight"), 1..6 the lines.
inline constexpr int kNadrSafetiesLines = 7;

struct NADRSAFETIESTEXTS {
  std::array<QString, kNadrSafetiesLines> label;
  std::array<QString, kNadrSafetiesLines> value1;
  std::array<QString, kNadrSafetiesLines> unit1;
  std::array<QString, kNadrSafetiesLines> value2;
  std::array<QString, kNadrSafetiesLines> unit2;
};

NADRSAFETIESTEXTS NadrSafetiesTexts(const NADRSAFETIESRESULT& result);
// The texts of the safeties test of `eval`: those of its result, where a figure needs a project
// number the project lacks (by the safeties table of NadrKindNumbers.h: the forces the car's
// mass, the estimates with rated load the car and the rated load, the estimate with intact
// ropes and the stopping distance also the rated speed, the level at the rails the distance
// between them, the lines from the rope load what the load rests on), or where the safety gear
// took no force (the forces and estimates), "-" without a unit.
NADRSAFETIESTEXTS NadrSafetiesTexts(const CNadrEval& eval);
// The lines naming the project numbers the test needs and the project lacks, and the line
// saying that the safety gear took no force; empty when none.
QString NadrSafetiesNote(const CNadrEval& eval);

// The remarks, one per line ending in "\n"; empty unless the stopping distance failed the
// A17 table and the safety gear type is 1 or 4.
QString NadrResultRemarks(const NADRSAFETIESRESULT& result, int safetyGearType);
// The remarks of the safeties test of `eval`; none while its stopping distance was not
// estimated for want of a project number or of a safeties force.
QString NadrResultRemarks(const CNadrEval& eval, int safetyGearType);

// "max. <peak> g, Max. peak duration <ms> ms (><limit> g) [<Hz> Hz LP filt.]".
QString NadrEStopText(const NADRSAFETIESRESULT& result);

// Lines 3..6 whose label is red under `standard` for the gear type of the evaluation; none
// for a value that is no standard or a gear type it does not judge (nothing is judged). A
// line is red only where the standard judges it and the numbers of its figures and its limit
// are there (the table the verdict reads too), and lines 4 and 5 not where the safety gear
// took no force.
struct NADRSAFETIESFAILS {
  bool line3 = false;
  bool line4 = false;
  bool line5 = false;
  bool line6 = false;
};
NADRSAFETIESFAILS NadrSafetiesFailedLines(const CNadrEval& eval, int standard);
