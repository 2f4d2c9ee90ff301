#pragma once
// UI string ids of the campaign reports that the campaign tab's own texts do not name.
namespace escalatorreporttext {

inline constexpr int kMeasurementId = 160;
inline constexpr int kBoth = 504;
inline constexpr int kEmissionInOperation = 545;
inline constexpr int kOperatingLevel = 546;
inline constexpr int kStepsVibrationTitle = 547;
inline constexpr int kHandrailVibrationTitle = 548;
inline constexpr int kMaxRms = 549;
inline constexpr int kAvgRms = 550;

}  // namespace escalatorreporttext
