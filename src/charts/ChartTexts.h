/*
 * Names the numeric ids of the texts shown by the chart window, so that code can pass a constant
 * to UiTextOfId instead of a bare number.
 */
#pragma once
// UI string ids of the chart window (UiTextOfId).
inline constexpr int kTextTotal = 168;
inline constexpr int kTextLoad = 172;
// CsvTextWriter.cpp holds the same id in a constant of its own; change both together.
inline constexpr int kTextTime = 190;
inline constexpr int kTextPrint = 195;
inline constexpr int kTextZoom = 196;
inline constexpr int kTextAverageTool = 197;
inline constexpr int kTextShowCurveInfo = 198;
inline constexpr int kTextOptimalTensioning = 199;
inline constexpr int kTextOptimal = 200;
inline constexpr int kTextSaveCsv = 212;
inline constexpr int kTextMin = 228;
inline constexpr int kTextMax = 229;
inline constexpr int kTextAv = 230;
inline constexpr int kTextAcceleration = 233;
inline constexpr int kTextXAxis = 274;
inline constexpr int kTextYAxis = 275;
inline constexpr int kTextZAxis = 276;
inline constexpr int kTextSecondZAxis = 277;
inline constexpr int kTextSoundLevel = 358;
// The %s has to be filled in before the text is shown.
inline constexpr int kTextNotReadable = 805;        // "Not readable: %s"
inline constexpr int kTextCsvKindNotExported = 941;
