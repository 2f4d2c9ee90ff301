/*
 * Picks the function that makes a test's result lines, reads its verdict, and supplies the texts
 * for a test without verdict or result. NadrReportPassed and NadrNoVerdictReason ask the same
 * questions about hydraulic kinds and judged lines, so a change to one must be carried to the
 * other. The last two functions rework lines that a section has already made.
 */
#include "nadr/report/NadrReportSections.h"

#include <utility>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrKindNumbers.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/report/NadrReportLines.h"
#include "nadr/files/NadrTestTypes.h"

namespace {
// Why a test has no verdict: its recordings gave no result; the standard could not be read;
// no standard was chosen; the standard judges none of its lines; it is a hydraulic test, which
// is measured and never judged.
constexpr int kNadrTextNoResult = 1692;
constexpr int kNadrNoteStandardUnread = 1694;
constexpr int kNadrNoteNoStandardChosen = 1775;
constexpr int kNadrNoteNoLimit = 1776;
// Takes two lengths in seconds: the recorded one, then the one needed.
constexpr int kNadrTextTooShort = 1792;
constexpr int kNadrNoteHydraulicNotJudged = 1861;

const std::pair<std::uint8_t, NadrReportSection> kNadrReportSections[] = {
    {NADRTEST_EMERGENCY_BRAKE, &NadrReportBrakeSection},
    {NADRTEST_MACHINE_BRAKE, &NadrReportBrakeSection},
    {NADRTEST_SAFETIES, &NadrReportSafetiesSection},
    {NADRTEST_TRACTION, &NadrReportTractionSection},
    {NADRTEST_BUFFER, &NadrReportBufferSection},
    {NADRTEST_UIM, &NadrReportUimSection},
    {NADRTEST_OVER_PRESSURE_SWITCH, &NadrReportOverPressureSwitchSection},
    {NADRTEST_PRESSURE_RELIEF_VALVE, &NadrReportPressureReliefValveSection},
    {NADRTEST_HAND_PUMP_RELIEF_VALVE, &NadrReportHandPumpReliefValveSection},
    {NADRTEST_RELEVELLING, &NadrReportRelevellingSection},
    {NADRTEST_RUPTURE_VALVE, &NadrReportRuptureValveSection},
    {NADRTEST_ONE_WAY_RESTRICTOR, &NadrReportOneWayRestrictorSection},
    {NADRTEST_PIPE_RUPTURE_SAFETY, &NadrReportPipeRuptureSafetySection},
    {NADRTEST_SYSTEM_PRESSURE, &NadrReportSystemPressureSection},
    {NADRTEST_STATIC_PRESSURE, &NadrReportStaticPressureSection},
    {NADRTEST_WEIGHT_BY_PRESSURE, &NadrReportWeightByPressureSection},
};
}  // namespace

// A null result means that the code has no row in the table, so callers must test it before
// calling through it.
NadrReportSection NadrReportSectionOf(std::uint8_t code) {
  for (const auto& [kind, section] : kNadrReportSections)
    if (kind == code) return section;
  return nullptr;
}

// The stored verdicts can only say yes or no, so each reason for having no verdict has to be ruled
// out before one of them is read.
int NadrReportPassed(const CNadrEval& eval, std::uint8_t code, int standard) {
  if (IsHydraulicNadrTest(code)) return -1;
  // A test the standard holds against no limit passed nothing: its verdict bytes say "passed"
  // where nothing was compared.
  const NADRKINDNUMBERS numbers = NadrKindNumbers(eval, code, standard);
  if (!numbers.Judged()) return -1;
  // NadrNoVerdictReason returns an empty text for this case; the missing numbers are named in the
  // note of the lines instead.
  if (!NadrHasNumbers(eval, numbers.verdict)) return -1;
  if (code == NADRTEST_SAFETIES && eval.safeties.noSafetiesForce) return -1;
  if (code == NADRTEST_UIM && eval.uim.blocked != 0) return -1;
  switch (standard) {
    case NADRSTANDARD_EN81: return eval.verdictEN81 ? 1 : 0;
    case NADRSTANDARD_A17: return eval.verdictA17 ? 1 : 0;
    case NADRSTANDARD_SS550: return eval.verdictSS550 ? 1 : 0;
    default: return -1;
  }
}

QString NadrNoVerdictReason(const CNadrEval& eval, std::uint8_t code, int standard, NADRSTANDARDSOURCE source) {
  // The hydraulic tests are measured, never judged: a standard changes nothing for them.
  if (IsHydraulicNadrTest(code)) return UiTextOfId(kNadrNoteHydraulicNotJudged);
  // This has to come before the check for judged lines: without a standard no line is judged
  // either, and the reader would be told that the standard sets no limit although there is none.
  if (NadrStandardName(standard).empty())
    return UiTextOfId(source == NADRSTANDARDSOURCE::Unread ? kNadrNoteStandardUnread : kNadrNoteNoStandardChosen);
  if (!NadrKindNumbers(eval, code, standard).Judged()) return UiTextOfId(kNadrNoteNoLimit);
  return {};
}

QString NadrNoResultReason(const CNadrEval& eval, std::uint8_t code) {
  if (!eval.HydraulicRecordingTooShort(code)) return UiTextOfId(kNadrTextNoResult);
  // Row count times row interval gives the length: 150 rows at 0.01 s make 1.5 s.
  const double seconds = eval.channels.rowCount[19] * eval.channels.rowInterval[19];
  return UiTextOfId(kNadrTextTooShort)
      .arg(PrintfFixedForUser(seconds, 2), PrintfFixedForUser(CNadrEval::HydraulicShortestSeconds(code), 2));
}

// Captions, the show flags and the note stay as the section made them.
void NadrLinesWithoutResult(NADRREPORTLINES& lines) {
  for (std::size_t i = 0; i < lines.val1Value.size(); ++i) {
    // Only values that hold text become "-", so unused columns remain blank.
    for (auto [value, unit] : {std::pair{&lines.val1Value[i], &lines.val1Unit[i]}, std::pair{&lines.val2Value[i], &lines.val2Unit[i]}})
      if (!value->isEmpty()) {
        *value = QStringLiteral("-");
        unit->clear();
      }
    if (lines.color[i] == kNadrReportRed) lines.color[i] = 0;
  }
}

// The newest reason goes on top: adding "A" to the note "B" gives "A", a line break, then "B". Of
// several calls, the last one is therefore read first.
void NadrAddNoteReason(NADRREPORTLINES& lines, const QString& reason) {
  if (reason.isEmpty()) return;
  lines.note = lines.note.isEmpty() ? reason : reason + QLatin1Char('\n') + lines.note;
}
