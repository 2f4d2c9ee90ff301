// The result lines of a buffer test and its report section.
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrKindNumbers.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/report/NadrBufferLines.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/report/NadrReportSections.h"
#include "tml/NadrCodes.h"

namespace {

constexpr double kBufferLineMaxRetardation = 9.80665;  // m/s²
constexpr double kBufferLineMaxPeak = 0.04;             // s
constexpr int kBufferTextMeasuredAt = 1019;    // "measured at"
constexpr int kBufferTextDeceleration = 1020;  // "measured deceleration with car empty"
constexpr int kBufferTextPeakDuration = 1021;  // "peak duration (peaks > 2.5 g)"

int BufferSpeedDecimals(int unit) {
  switch (unit) {
    case SPEED_MS: return 2;
    case SPEED_FPS: return 1;
    case SPEED_KMH:
    case SPEED_MPH: return 3;
    default: return 0;
  }
}

}  // namespace

NADRREPORTLINES NadrBufferLines(const CNadrEval& eval, int standard) {
  const int speedUnit = ReadSettingInt("Units", "Speed");
  // The retardation is shown in g for the units that are fractions of g or imperial, in
  // m/s² otherwise.
  const int accelerationSetting = ReadSettingInt("Units", "Acceleration");
  const bool inG = accelerationSetting == ACC_MG || accelerationSetting == ACC_G || accelerationSetting == ACC_FTS2;
  const int accelerationUnit = inG ? ACC_G : ACC_MS2;
  const NADRBUFFERRESULT& result = eval.buffer;
  // Red only where the standard judges the line (NadrKindNumbers.h): none without a standard.
  const NADRKINDNUMBERS numbers = NadrKindNumbers(eval, NADRTEST_BUFFER, standard);

  NADRREPORTLINES lines;
  lines.show[1] = lines.show[2] = lines.show[3] = 1;
  lines.text[1] = UiTextOfId(kBufferTextMeasuredAt);
  lines.val1Value[1] =
      NadrUiNumber(std::abs(result.impactSpeed) * GetSpeedUnitFactor(SPEED_MS, speedUnit), BufferSpeedDecimals(speedUnit));
  lines.val1Unit[1] = GetSpeedUnitName(speedUnit);
  lines.text[2] = UiTextOfId(kBufferTextDeceleration);
  lines.color[2] = numbers.lines[2].judged && !(result.meanRetardation <= kBufferLineMaxRetardation) ? kNadrReportRed : 0;
  lines.val1Value[2] =
      NadrUiNumber(result.meanRetardation * GetAccUnitFactor(ACC_MS2, accelerationUnit), inG ? 2 : 1);
  lines.val1Unit[2] = GetAccUnitName(accelerationUnit);
  lines.text[3] = UiTextOfId(kBufferTextPeakDuration);
  lines.color[3] = numbers.lines[3].judged && !(result.peakDuration <= kBufferLineMaxPeak) ? kNadrReportRed : 0;
  lines.val1Value[3] = NadrUiNumber(result.peakDuration * 1000.0, 1);
  lines.val1Unit[3] = QStringLiteral("ms");
  // Its figures come from the acceleration alone; a load curve left out for want of the
  // weight its scale rests on is named below.
  lines.note = NadrMissingNumberNote(eval, eval.loadNumbers);
  return lines;
}

NADRREPORTLINES NadrReportBufferSection(const NADRREPORTSECTIONARGS& args) {
  return args.eval != nullptr ? NadrBufferLines(*args.eval, args.standard) : NADRREPORTLINES{};
}
