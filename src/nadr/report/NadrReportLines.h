#pragma once
// The nine result lines of a test's report record, through which every kind's report section
// hands its results to the templates. Line i has the fields results.text<i>.show (1 printed,
// 0 left out), .color (0x00BBGGRR), .text, .val1.value, .val1.unit, .val2.value, .val2.unit,
// always all nine lines. Because the engine prints numbers as written, the templates test and
// colour the lines through display fields: shown.text<i> ("1", only for a printed line; line 0
// follows line 1) and shown.color<i> ("#rrggbb"). Below the lines a record prints its note
// (results.note, shown.note "1" when there is one), e.g. the weights the project lacks.
#include <QColor>
#include <QString>

#include <array>
#include <cstdint>

#include "nadr/eval/NadrKindNumbers.h"

class CNadrEval;

inline constexpr int kNadrReportLines = kNadrKindLines;

struct NADRREPORTLINES {
  std::array<std::uint8_t, kNadrReportLines> show{};
  std::array<int, kNadrReportLines> color{};
  std::array<QString, kNadrReportLines> text;
  std::array<QString, kNadrReportLines> val1Value;
  std::array<QString, kNadrReportLines> val1Unit;
  std::array<QString, kNadrReportLines> val2Value;
  std::array<QString, kNadrReportLines> val2Unit;
  QString note;  // printed below the lines; empty: none
};

// The line colours of the sections besides black.
inline constexpr int kNadrReportRed = 0x241ced;
inline constexpr int kNadrReportBlue = 0xcc483f;

// A line colour 0x00BBGGRR as a QColor.
QColor NadrReportLineColor(int bgr);

// Sets a line value and its unit to `figure` with `decimals`, or to "-" without a unit where
// the figure is not a number (it could not be calculated).
void NadrSetLineFigure(QString& value, QString& unit, double figure, int decimals, const QString& unitName);

// Lines whose figures need a project number the project lacks, by the kind's table of numbers:
// a value whose numbers are missing, or among `unusable` (numbers the recording contradicts),
// shows "-" without a unit and its line keeps its caption; a line is not red where the
// standard does not judge it or its figure or its limit is missing (nothing was judged); the
// note names the missing numbers of every figure and of the verdict.
void NadrLinesWithoutMissingNumbers(NADRREPORTLINES& lines, const CNadrEval& eval, const NADRKINDNUMBERS& numbers,
                                    unsigned unusable = 0);

// Defines the fields of all nine lines in the current record; false when the engine refused one.
bool DefineNadrReportLines(int job, const NADRREPORTLINES& lines);
