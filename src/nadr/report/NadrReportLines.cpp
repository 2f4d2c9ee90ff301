/*
 * Formats figures into the lines of a report record, withdraws what rests on missing project
 * numbers, and hands the result to the report engine. A section fills in values and colours first;
 * the withdrawal works on finished text and on red already set, so it has to come after both.
 * Defining the fields is the last step.
 */
#include "nadr/report/NadrReportLines.h"

#include <QColor>

#include <cmath>
#include <tuple>
#include <utility>

#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "reports/ReportDefinitions.h"

// The lowest byte is red, whereas QColor takes red first: 0x241ced gives 0xed, 0x1c, 0x24, that is
// RGB 237, 28, 36.
QColor NadrReportLineColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The test also rejects infinity, so an infinite stopping distance prints as "-", just like NaN.
void NadrSetLineFigure(QString& value, QString& unit, double figure, int decimals, const QString& unitName) {
  const bool known = std::isfinite(figure);
  value = known ? NadrUiNumber(figure, decimals) : QStringLiteral("-");
  unit = known ? unitName : QString();
}

void NadrLinesWithoutMissingNumbers(NADRREPORTLINES& lines, const CNadrEval& eval, const NADRKINDNUMBERS& numbers,
                                    unsigned unusable) {
  const unsigned missing = NadrMissingNumbers(eval) | unusable;
  for (std::size_t i = 0; i < numbers.lines.size(); ++i) {
    const NADRLINENUMBERS& line = numbers.lines[i];
    const bool firstKnown = (missing & line.figure) == 0;
    // The second value also rests on the numbers of the first: a bit missing from `figure` blanks
    // both, one missing only from `second` leaves the first value standing.
    const bool secondKnown = (missing & (line.figure | line.second)) == 0;
    // An empty value marks a column the line does not use; it stays empty and gets no dash.
    for (auto [value, unit, known] : {std::tuple{&lines.val1Value[i], &lines.val1Unit[i], firstKnown},
                                      std::tuple{&lines.val2Value[i], &lines.val2Unit[i], secondKnown}})
      if (!known && !value->isEmpty()) {
        *value = QStringLiteral("-");
        unit->clear();
      }
    const bool judged = line.judged && (missing & (line.figure | line.limit)) == 0;
    // Only red states a failed limit, so other colours are kept.
    if (!judged && lines.color[i] == kNadrReportRed) lines.color[i] = 0;
  }
  // Built from the project's numbers alone: those in `unusable` are not handed on to the note.
  lines.note = NadrMissingNumberNote(eval, numbers.All());
}

bool DefineNadrReportLines(int job, const NADRREPORTLINES& lines) {
  bool ok = true;
  for (int i = 0; i < kNadrReportLines; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const QString prefix = QStringLiteral("results.text%1").arg(i);
    // `&=` still makes the call on its right after an earlier refusal, so one refused field does
    // not keep the later ones from being defined.
    ok &= ReportDefineIntVariable(job, prefix, QStringLiteral("show"), lines.show[at]);
    ok &= ReportDefineIntVariable(job, prefix, QStringLiteral("color"), lines.color[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("text"), lines.text[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val1.value"), lines.val1Value[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val1.unit"), lines.val1Unit[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val2.value"), lines.val2Value[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val2.unit"), lines.val2Unit[at]);
    // Line 0 is the heading of line 1 and shows with it.
    const bool shown = (i == 0 ? lines.show[1] : lines.show[at]) > 0;
    if (shown) ok &= ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("text%1").arg(i), QStringLiteral("1"));
    ok &= ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("color%1").arg(i),
                                   NadrReportLineColor(lines.color[at]).name());
  }
  ok &= ReportDefineTextVariable(job, QStringLiteral("results"), QStringLiteral("note"), lines.note);
  if (!lines.note.isEmpty()) ok &= ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("note"), QStringLiteral("1"));
  return ok;
}
