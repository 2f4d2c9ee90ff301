/*
 * Loads a continuous recording, smooths each active channel into a curve and averages, sample by
 * sample, how far each curve lies from the mean of them all. ComputeOptimalTensioning gathers the
 * curves and hands them to TensioningDeviations; TensioningSeriesName turns one result into legend
 * text.
 */
#include "charts/RopeTensioning.h"

#include "charts/CLoadSmoother.h"
#include "charts/ChartTexts.h"
#include "charts/LoadChannels.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TMLRecordFlags.h"

std::vector<double> TensioningDeviations(const std::vector<std::vector<double>>& curves) {
  const std::size_t m = curves.size();
  std::vector<double> deviations(m, 0.0);
  if (m == 0) return deviations;
  const std::size_t n = curves.front().size();
  std::vector<double> sums(m, 0.0);
  std::size_t used = 0;
  for (std::size_t j = 0; j < n; ++j) {
    double total = 0.0;
    for (const auto& curve : curves) total += curve[j];
    const double mean = total / static_cast<double>(m);
    if (mean == 0.0) continue;
    ++used;
    // With loads 90 and 110 the mean is 100, so the two sums gain +10 and -10.
    for (std::size_t k = 0; k < m; ++k) sums[k] += (mean - curves[k][j]) * 100.0 / mean;
  }
  if (used == 0) return deviations;
  for (std::size_t k = 0; k < m; ++k) deviations[k] = sums[k] / static_cast<double>(used);
  return deviations;
}

TENSIONINGRESULT ComputeOptimalTensioning(const QString& path, double unitFactor, std::stop_token stop) {
  TENSIONINGRESULT result;
  CTMLFileTAVContinousData file;
  if (!file.Load(path, kTMLAllRecords)) return result;
  result.bLoaded = true;
  const unsigned n = file.m_Measurement.GetSampleCount();
  result.channels = ActiveLoadChannels(file.m_SensorData);
  std::vector<std::vector<double>> curves;
  curves.reserve(result.channels.size());
  for (int ch : result.channels) {
    if (stop.stop_requested()) {
      result.bStopped = true;
      return result;
    }
    // The smoother is new for each channel, so that one rope's history does not run into the next
    // rope's curve.
    std::vector<double>& y = curves.emplace_back(n);
    CLoadSmoother smoother;
    for (unsigned j = 0; j < n; ++j) y[j] = smoother.Next(file.m_Measurement.GetValue(j, static_cast<unsigned>(ch)) * unitFactor);
  }
  result.deviations = TensioningDeviations(curves);
  return result;
}

QString TensioningSeriesName(int channel, double deviation) {
  // Channel 0 reads "CH 01". The last % has no digit after it, so arg leaves it as text.
  return QStringLiteral("CH %1 (%2: %3 %)").arg(channel + 1, 2, 10, QLatin1Char('0')).arg(UiTextOfId(kTextOptimal), PrintfFixedForUser(deviation, 1));
}
