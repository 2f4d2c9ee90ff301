/*
 * Decides whether the sound data suffice for the chosen method and running direction, and supplies
 * the texts that name the class and the problem. CheckEscalatorSound first tests what every method
 * needs, then the values and limits of the ISO method, and the first failure decides the text.
 * MinimumSoundLevelDifference gives it the smallest gap between operating and ambient level. The
 * file is only read.
 */
#include "escalator/EscalatorSoundCheck.h"

#include <algorithm>

#include "core/LanguageStrings.h"
#include "escalator/EscalatorCampaignTexts.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {

double SoundValueAt(const CTMLItemDoubleArrayEx& array, int index) {
  return array.IsValid() ? array.GetAt(index) : 0.0;
}

// A stored 0 counts as missing, just like an index beyond the array.
bool SoundValuePresent(const CTMLItemDoubleArrayEx& array, int index) {
  return array.IsValid() && index < array.GetCount() && array.GetAt(index) > 0.0;
}

// Whether every position has the ambient value and the level of each direction driven, the
// levels taken from `up` and `down`.
bool SoundPositionsPresent(const CTMLFileEscalatorSound& file, int count, int direction,
                           const CTMLItemDoubleArrayEx& up, const CTMLItemDoubleArrayEx& down) {
  // Direction 0 is up, 1 is down and 2 is both, so 2 needs a level in both arrays at every
  // position.
  const bool testUp = direction == 0 || direction == 2;
  const bool testDown = direction == 1 || direction == 2;
  if (!testUp && !testDown) return true;
  for (int i = 0; i < count; ++i) {
    if (!SoundValuePresent(file.m_AmbientArray, i)) return false;
    if (testUp && !SoundValuePresent(up, i)) return false;
    if (testDown && !SoundValuePresent(down, i)) return false;
  }
  return true;
}

QString SoundProblem(const QString& subject, const QString& problem) {
  return QStringLiteral("%1-%2").arg(subject, problem);
}

}  // namespace

// Returns the smallest operating level minus ambient level over all positions. With ambient 60, up
// 72 and down 68 the differences are 12 and 8, so the result is 8. Without an ISO method or a
// positive position count the start value comes back unchanged.
double MinimumSoundLevelDifference(const CTMLFileEscalatorSound& file, int method) {
  double minimum = kNoSoundLevelDifference;
  if ((method != ESCSOUND_ISO11201 && method != ESCSOUND_ISO11205) || !file.m_NoOfMeasPos.IsValid()) return minimum;
  const int count = file.m_NoOfMeasPos.Get();
  if (count <= 0) return minimum;
  // Beyond the longest array every difference is 0 − 0.
  const auto held = [](const CTMLItemDoubleArrayEx& a) { return a.IsValid() ? a.GetCount() : 0; };
  const int stored = std::max({held(file.m_AmbientArray), held(file.m_RQupArray), held(file.m_RQdownArray)});
  const int walked = std::min(count, stored);
  for (int i = 0; i < walked; ++i) {
    const double ambient = SoundValueAt(file.m_AmbientArray, i);
    const double up = SoundValueAt(file.m_RQupArray, i) - ambient;
    const double down = SoundValueAt(file.m_RQdownArray, i) - ambient;
    minimum = std::min({minimum, up, down});
  }
  // Positions beyond the stored values count as a difference of 0 without being walked: a count of
  // 8 with 6 values stored holds the result to 0 at most.
  if (count > walked) minimum = std::min(minimum, 0.0);
  return minimum;
}

ESCALATORSOUNDCHECK CheckEscalatorSound(const CTMLFileEscalatorSound& file, int direction) {
  using namespace escalatortext;
  ESCALATORSOUNDCHECK check;
  check.complete = true;
  // The class stays ride quality until the common tests have passed, even when an ISO method is
  // chosen.
  check.classText = UiTextOfId(kRideQualitySound);
  const int method = file.m_SoundLevelMethod.IsValid() ? file.m_SoundLevelMethod.Get() : -1;
  const int count = file.m_NoOfMeasPos.IsValid() ? file.m_NoOfMeasPos.Get() : 0;
  // At least two positions are needed, as the first two are the upper and lower landing.
  if (method == -1 || !file.m_NoOfMeasPos.IsValid() || count < 2) check.complete = false;
  if (check.complete && !SoundPositionsPresent(file, count, direction, file.m_RQupArray, file.m_RQdownArray))
    check.complete = false;
  // Set in advance as the answer for every missing value. Later failures with a more exact reason
  // replace it, and success clears it at the end.
  check.problemText = MissingInformation();
  if (!check.complete) return check;

  if (method == ESCSOUND_ISO11205) {
    check.classText = Iso11205Class();
    // Presence is tested before the difference, so that missing values are reported as missing.
    // The smallest difference must then reach 10 dB: 9.9 fails, 10.0 passes.
    if (!SoundPositionsPresent(file, count, direction, file.m_ISO11205upArray, file.m_ISO11205downArray)) {
      check.complete = false;
    } else if (MinimumSoundLevelDifference(file, method) < 10.0) {
      check.complete = false;
      check.problemText = SoundProblem(Iso11205Class(), SelectionNotApplicable());
    }
  } else if (method == ESCSOUND_ISO11201) {
    check.classText = Iso11201Class();
    if (!SoundPositionsPresent(file, count, direction, file.m_ISO11201upArray, file.m_ISO11201downArray)) {
      check.complete = false;
    } else {
      const double minimum = MinimumSoundLevelDifference(file, method);
      const bool hasK2A = file.m_IndicatorK2A.IsValid();
      // A smallest difference below 6 dB is accepted only with a K2A value, and a K2A above 2
      // fails at any difference. So 4 dB with K2A 1.5 passes, 4 dB without K2A asks for the value,
      // 8 dB without it passes, and 8 dB with K2A 2.5 fails.
      if (minimum < 6.0 && !hasK2A) {
        check.complete = false;
        check.problemText = SoundProblem(EnvironmentalIndicator(), PleaseInsertValue());
      } else if (hasK2A && file.m_IndicatorK2A.Get() > 2.0) {
        check.complete = false;
        check.problemText = SoundProblem(Iso11201Class(), SelectionNotApplicable());
      }
    }
  }
  if (check.complete) check.problemText.clear();
  return check;
}
