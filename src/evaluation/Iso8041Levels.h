#pragma once
// The weighted level of a measured r.m.s. acceleration at one one-third-octave band, for the
// frequency weightings W(d) and W(k) of ISO 8041 (the nominal weighting factors of its tables
// B.3 and B.8, in dB).
#include <QString>

inline constexpr int kIso8041Bands = 37;

// Band centres 0.1 .. 400 Hz and the weighting gains in dB, in band order.
extern const double g_dIso8041BandHz[kIso8041Bands];
extern const double g_dIso8041GainWd[kIso8041Bands];
extern const double g_dIso8041GainWk[kIso8041Bands];

// Reads a number from the start of a text as a "%f" scan does: leading blanks are skipped and
// the reading stops at the first character that does not belong to the number ("0.5abc" is
// 0.5); the decimal point is ".". False when no number starts the text.
bool ParseMeasuredRms(const QString& text, float& a);

// L = 20 log10(10^6 a) in dB re 1 µm/s², plus the band's gains, each rounded to single
// precision. False, with nothing written, for a band outside 0..36 or an a that is not a
// finite positive number (it has no level).
bool ComputeIso8041Levels(float a, int nBand, float& fLevelWd, float& fLevelWk);

// The two result texts for the edit text and the selected band (-1: none): the levels with two
// decimals (C locale), or "-" for both when the text holds no number, no band is selected or
// the value has no level.
void Iso8041ResultTexts(const QString& text, int nBand, QString& strWd, QString& strWk);
