#pragma once
// Which project numbers (NADRLIFTNUMBER bits) each result line of a test kind rests on, and
// its verdict: one table per kind, read by the lines (a figure "-", a label not red, the note
// naming what is missing) and by the verdict alike, so that a verdict uses exactly the numbers
// of the figures it judges. A line computed from the rope load rests on what the load rows
// were scaled with as well (CNadrEval::loadNumbers). Which lines the standard judges is the
// table's too: a test none of whose lines is held against a limit has no verdict.
#include <array>
#include <cstdint>

class CNadrEval;

// The numbers of one result line.
struct NADRLINENUMBERS {
  unsigned figure = 0;  // both figures of the line
  unsigned second = 0;  // the second figure besides
  unsigned limit = 0;   // the limit the line is judged against besides
  bool judged = false;  // the verdict under the standard judges the line
};

// Result lines by report line index (the panels show the same indices).
inline constexpr int kNadrKindLines = 9;

struct NADRKINDNUMBERS {
  std::array<NADRLINENUMBERS, kNadrKindLines> lines{};
  // The figure and limit numbers of every judged line, and those the kind's verdict always
  // rests on (the estimates with rated load of a safeties test, every weight of an
  // unintended movement).
  unsigned verdict = 0;
  // The numbers of every figure and of the verdict: what a note names when they are missing.
  unsigned All() const noexcept;
  // Whether the standard judges any line; without one the test has no verdict.
  bool Judged() const noexcept;
};

// The table of a test of kind `code` judged under `standard` (any value: no line is judged
// for a value that is no standard); all 0 for a hydraulic kind (measured, never judged).
NADRKINDNUMBERS NadrKindNumbers(const CNadrEval& eval, std::uint8_t code, int standard);
