/*
 * Answers questions about the three units purely from the values passed in, keeping no state.
 * NADRUNIT serves as index into the firmware thresholds and as offset from a message's first text
 * id, so reordering that enum changes which limit and text a unit gets.
 */
#include "nadr/units/NadrUnitRules.h"

#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"

namespace {
constexpr float kFirmwareThresholds[NADRUNIT_COUNT] = {3.75f, 2.42f, 1.44f};
}  // namespace

// The index is not checked: `unit` must be 0..2.
float NadrFirmwareThreshold(NADRUNIT unit) { return kFirmwareThresholds[unit]; }

uint16_t NadrVersionWord(float version) {
  return static_cast<uint16_t>(static_cast<int>(version * 1000.0f) & 0xFFFF);
}

std::optional<double> NadrVersionOfWord(uintptr_t word) {
  // Read as signed, 64536 is -1000 and yields nothing, while 2420 yields 2.42; words from 32768 up
  // are all negative.
  const auto value = static_cast<int16_t>(static_cast<uint16_t>(word & 0xFFFF));
  if (value < 0) return std::nullopt;
  return value / 1000.0;
}

bool NadrFirmwareOutdated(NADRUNIT unit, double version) {
  // Unrounded, 2.42 would count as older than 2.42f, which is slightly larger as a double. Close
  // to a threshold the result differs from NadrFirmwareBelowThreshold: 3.746 rounds to 3.75 and is
  // not outdated here, but is below 3.75 there.
  return RoundTo(version, 2) < RoundTo(kFirmwareThresholds[unit], 2);
}

bool NadrFirmwareBelowThreshold(NADRUNIT unit, float version) { return version < kFirmwareThresholds[unit]; }

bool NadrImagesOutdated(NADRUNIT unit, int imageVersion) {
  // Has to come first: -1 would pass both comparisons below.
  if (imageVersion == -1) return false;
  switch (unit) {
    case NADRUNIT_TAV: return imageVersion <= 60;
    case NADRUNIT_DOV: return imageVersion < 45;
    default: return false;
  }
}

int64_t NadrWholeDaysSince(const QDateTime& calibrated, const QDateTime& now) {
  // Counted on the calendar, so that a change to or from summer time moves no boundary.
  int64_t days = calibrated.date().daysTo(now.date());
  // Drops the unfinished day: from the 1st at 15:00 to the 3rd at 10:00 the dates differ by 2, the
  // result is 1. The next line likewise rounds towards 0 when `now` lies before the calibration.
  if (days > 0 && now.time() < calibrated.time()) --days;
  if (days < 0 && now.time() > calibrated.time()) ++days;
  return days;
}

bool NadrCalibrationExpired(const QDateTime& calibrated, const QDateTime& now, int periodDays) {
  return NadrWholeDaysSince(calibrated, now) > periodDays;
}

std::optional<QString> NadrStatusText(uintptr_t code) {
  switch (code) {
    case 0: return QString();
    case 1: return UiTextOfId(107);
    case 2: return UiTextOfId(214);
    case 3:
    case 4: return UiTextOfId(273);
    case 5: return QStringLiteral("%1 (KL2)").arg(UiTextOfId(444));
    case 6: return QStringLiteral("%1 (TAV12)").arg(UiTextOfId(444));
    default: return std::nullopt;
  }
}

namespace {
// The first of the three texts of a message, one per unit in the order of NADRUNIT.
constexpr int kNadrReadAllStoppedTexts = 836;
constexpr int kNadrUnitBusyTexts = 839;
constexpr int kNadrUnitNoAnswerTexts = 858;
constexpr int kNadrUnitNotReadTexts = 861;
}  // namespace

QString NadrUnitNoAnswerText(NADRUNIT unit, const QString& places) {
  // Without this check unit 3 would give 858 + 3 = 861, the first text of a different message.
  if (unit < 0 || unit >= NADRUNIT_COUNT) return {};
  return QString(UiTextOfId(kNadrUnitNoAnswerTexts + unit)).replace(QLatin1String("%s"), places);
}

QString NadrUnitNotReadText(NADRUNIT unit) {
  return unit >= 0 && unit < NADRUNIT_COUNT ? UiTextOfId(kNadrUnitNotReadTexts + unit) : QString();
}

QString NadrReadAllStoppedText(NADRUNIT unit) {
  return unit >= 0 && unit < NADRUNIT_COUNT ? UiTextOfId(kNadrReadAllStoppedTexts + unit) : QString();
}

QString NadrUnitBusyText(NADRUNIT unit, const QString& projects) {
  if (unit < 0 || unit >= NADRUNIT_COUNT) return {};
  return QString(UiTextOfId(kNadrUnitBusyTexts + unit)).replace(QLatin1String("%s"), projects);
}
