/*
 * Turns the text of a measured acceleration into two weighted levels in dB, again as text.
 * Iso8041ResultTexts parses first, then computes, and formats only if both steps succeed. The
 * tables share the band number as index, so their entries must stay in the same order.
 */
#include "evaluation/Iso8041Levels.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/PrintfNumber.h"

const double g_dIso8041BandHz[kIso8041Bands] = {
    0.1,  0.125, 0.16, 0.2,  0.25,  0.315, 0.4,   0.5,   0.63,  0.8,   1.0,  1.25, 1.6,
    2.0,  2.5,   3.15, 4.0,  5.0,   6.3,   8.0,   10.0,  12.5,  16.0,  20.0, 25.0, 31.5,
    40.0, 50.0,  63.0, 80.0, 100.0, 125.0, 160.0, 200.0, 250.0, 315.0, 400.0};

const double g_dIso8041GainWd[kIso8041Bands] = {
    -24.09, -20.12, -16.18, -12.32, -8.68,  -5.47,  -2.98,  -1.37,  -0.5,   -0.08,
    0.1,    0.06,   -0.26,  -1.0,   -2.23,  -3.88,  -5.78,  -7.78,  -9.83,  -11.87,
    -13.91, -15.93, -17.95, -19.97, -21.98, -24.01, -26.08, -28.24, -30.62, -33.43,
    -36.99, -41.43, -46.62, -52.24, -58.09, -64.02, -70.0};

const double g_dIso8041GainWk[kIso8041Bands] = {
    -30.11, -26.14, -22.21, -18.37, -14.74, -11.55, -9.11,  -7.56,  -6.77,  -6.44,
    -6.33,  -6.29,  -6.13,  -5.5,   -3.97,  -1.86,  -0.31,  0.33,   0.46,   0.32,
    -0.1,   -0.93,  -2.22,  -3.91,  -5.84,  -7.89,  -10.01, -12.21, -14.62, -17.47,
    -21.04, -25.5,  -30.69, -36.32, -42.16, -48.1,  -54.08};

bool ParseMeasuredRms(const QString& text, float& a) {
  const std::string s = text.toStdString();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  // from_chars takes no plus sign; a scan does.
  if (i < s.size() && s[i] == '+' && i + 1 < s.size() && s[i + 1] != '-') ++i;
  float value = 0.0f;
  // Reads the point as decimal separator whatever the locale. "inf" and "nan" are accepted too;
  // ComputeIso8041Levels turns them away.
  const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
  // A number beyond float range, such as 1e99, also fails, leaving a unchanged.
  if (ec != std::errc() || end == s.data() + i) return false;
  a = value;
  return true;
}

bool ComputeIso8041Levels(float a, int nBand, float& fLevelWd, float& fLevelWk) {
  if (nBand < 0 || nBand >= kIso8041Bands || !std::isfinite(a) || !(a > 0.0f)) return false;
  // The product is formed in double, so rounding to float comes only after the gain is added. For
  // a = 1 in band 10 (1 Hz) the level is 120, giving 120.1 and 113.67.
  const double level = 20.0 * std::log10(1.0e6 * a);
  fLevelWd = static_cast<float>(level + g_dIso8041GainWd[nBand]);
  fLevelWk = static_cast<float>(level + g_dIso8041GainWk[nBand]);
  return true;
}

void Iso8041ResultTexts(const QString& text, int nBand, QString& strWd, QString& strWk) {
  // Set beforehand so that the early return leaves both texts as dashes.
  strWd = strWk = QStringLiteral("-");
  float a = 0.0f, wd = 0.0f, wk = 0.0f;
  if (!ParseMeasuredRms(text, a) || !ComputeIso8041Levels(a, nBand, wd, wk)) return;
  strWd = PrintfFixed(static_cast<double>(wd), 2);
  strWk = PrintfFixed(static_cast<double>(wk), 2);
}
