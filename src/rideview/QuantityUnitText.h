#pragma once
// The unit text of an evaluator quantity in the display unit the profile holds ("m/s²", "mg",
// "m/s", "m", "m/s³", "dB(A)"); empty for quantities without a unit.
#include <QString>

QString FormatQuantityUnit(int quantity);

// Decimals of the display speed unit ("Units"/"Speed"): m/s 2, fps 1, km/h and mph 3, else 0.
int GetSpeedDecimals();
