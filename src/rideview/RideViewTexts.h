#pragma once
// UI string numbers of the ride view.
inline constexpr int kRideTextAcceleration = 279;
inline constexpr int kRideTextTime = 190;
inline constexpr int kRideTextEvaluating = 291;
inline constexpr int kRideTextError = 292;
inline constexpr int kRideTextEvaluationDone = 293;
inline constexpr int kRideTextTravelSection = 295;
inline constexpr int kRideTextSpeed = 235;
inline constexpr int kRideTextJerk = 234;
inline constexpr int kRideTextDistance = 296;
inline constexpr int kRideTextVerticalAcceleration = 233;
inline constexpr int kRideTextRawData = 319;
inline constexpr int kRideTextNoTravel = 294;
inline constexpr int kRideTextFrequency = 304;
inline constexpr int kRideTextAmplitude = 305;
inline constexpr int kRideTextVector = 318;
inline constexpr int kRideTextLowPass = 323;
inline constexpr int kRideTextHighPass = 324;
inline constexpr int kRideTextSoundLevel = 358;
inline constexpr int kRideTextPeakToPeak = 1016;  // column head of the peak-to-peak values
inline constexpr int kRideTextZeroToPeak = 1017;  // column head of the zero-to-peak values
