#pragma once
// The texts of the escalator campaign: UI text ids where the string table holds the text, and
// the program's own English texts where it holds none.
#include <QString>

#include "core/LanguageStrings.h"

namespace escalatortext {

// UI string ids.
inline constexpr int kSave = 147;
inline constexpr int kQuestion = 149;
inline constexpr int kEvaluating = 291;
inline constexpr int kError = 292;
inline constexpr int kEvaluationDone = 293;
inline constexpr int kNoTravelFound = 294;
inline constexpr int kUnsavedQuestion = 346;  // "The current editing is not saved.\nSave changes?"
inline constexpr int kIsoReport = 353;
inline constexpr int kSoundLevelMeasurement = 380;
inline constexpr int kOnlineMeasurement = 381;
inline constexpr int kTests = 393;
inline constexpr int kCompanyGroup = 445;
inline constexpr int kConductorGroup = 446;
inline constexpr int kCommentGroup = 448;
inline constexpr int kRunningDirection = 501;
inline constexpr int kUp = 502;
inline constexpr int kDown = 503;
inline constexpr int kEscalatorAnalysis = 508;
inline constexpr int kHandrail = 513;
inline constexpr int kStepsPallet = 514;
inline constexpr int kEscalatorGroup = 516;
inline constexpr int kManufacturer = 517;
inline constexpr int kConstructionDate = 518;
inline constexpr int kModel = 166;
inline constexpr int kRideQualitySound = 532;
inline constexpr int kLeft = 538;
inline constexpr int kRight = 539;
inline constexpr int kInSituForm = 551;
// The sound tab's.
inline constexpr int kSerialNo = 158;
inline constexpr int kLastCalibration = 167;
inline constexpr int kVersion = 356;
inline constexpr int kRideQualityInstrument = 521;
inline constexpr int kIso11201Instrument = 522;
inline constexpr int kIso11205Instrument = 523;
inline constexpr int kPosition = 527;
inline constexpr int kUpperLanding = 528;
inline constexpr int kLowerLanding = 529;
inline constexpr int kAmbientMeasurement = 530;
inline constexpr int kCorrectionValue = 531;
inline constexpr int kMeasurementUncertainty = 544;

// The campaign's own texts, and the names and units that stay as they are in every language.
inline QString CampaignNameLabel() { return UiTextOfId(1176); }
inline QString IdColumn() { return QStringLiteral("ID"); }
inline QString NoMovementFound() { return UiTextOfId(1346); }
inline QString MissingInformation() { return UiTextOfId(1347); }
inline QString Iso11205Class() { return UiTextOfId(1348); }
inline QString Iso11201Class() { return UiTextOfId(1349); }
inline QString SelectionNotApplicable() { return UiTextOfId(1350); }
inline QString EnvironmentalIndicator() { return UiTextOfId(1351); }
inline QString PleaseInsertValue() { return UiTextOfId(1352); }
inline QString RecordingNotUsable() { return UiTextOfId(1353); }
inline QString SoundInstrumentation() { return UiTextOfId(1354); }
inline QString AdditionalLocations() { return UiTextOfId(1355); }
inline QString PositionCountPrefix() { return QStringLiteral("n="); }
inline QString K2aLabel() { return QStringLiteral("K2a ="); }
inline QString DecibelUnit() { return QStringLiteral("dB"); }
inline QString EmissionMethodGroup() { return UiTextOfId(1356); }
inline QString LevelDifference() { return QStringLiteral("\u0394L"); }
inline QString SoundSaveFailed() { return UiTextOfId(1357); }
inline QString SaveFailed() { return UiTextOfId(1358); }

// "%s 0x%04X" of "Error" and the code.
inline QString ErrorCodeText(int code) {
  return QStringLiteral("%1 0x%2").arg(UiTextOfId(kError), QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper());
}

// The text of a recording's error result: "%s 0x%04X"; the campaign's own code for a
// recording it cannot use adds what that means.
QString EscalatorErrorText(int code);

}  // namespace escalatortext
