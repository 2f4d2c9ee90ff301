// The four chart builders of the chart window: load, acceleration, sound and force.
#include <QApplication>

#include <algorithm>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "charts/CChartViewDlg.h"
#include "charts/CLoadSmoother.h"
#include "charts/ChartLooks.h"
#include "charts/ChartTexts.h"
#include "charts/LoadChannels.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "core/SettingDefaults.h"
#include "platform/CWaitCursor.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// The force curve takes its times from this rate and the sample's index alone: sample 21 stands at
// 21 / 5.25 = 4 s.
constexpr double kForceSamplesPerSecond = 5.25;

void SetLeftTitle(CChartCtrl& chart, const QString& quantity, const QString& unit) {
  chart.GetLeftAxis()->setLabel(QStringLiteral("%1 [%2]").arg(quantity, unit));
}

int ProfileLineWidth(const QString& section) { return GetProfileInt(section, QStringLiteral("LineWidth"), 1); }
int ProfileLineStyle(const QString& section) { return GetProfileInt(section, QStringLiteral("LineStyle"), 0); }

}  // namespace

// Reads the recording, adds one smoothed curve per active channel and, from two curves on, their
// total. If the file cannot be loaded, the axes still get a default span, so the chart can be
// drawn empty.
bool CChartViewDlg::BuildLoadChart() {
  CWaitCursor wait;
  m_balloons.clear();
  CTMLFileTAVContinousData file;
  if (!file.Load(m_request.path, kTMLAllRecords)) {
    FinishAxes(0.0);
    return false;
  }
  const QString section = QStringLiteral("LoadChart");
  const LOADCHARTUNIT unit = LoadChartUnit(ReadSettingInt("Units", "Load"));
  m_strUnit = unit.strText;
  // Holds the unit conversion and the suspension ratio in one number. SaveToCSV hands the same
  // member to the export, so a change here reaches the saved file too.
  m_dUnitFactor = unit.dFactor * file.m_Suspension.GetRatio();
  SetLeftTitle(*m_pChart, UiTextOfId(kTextLoad), m_strUnit);

  const unsigned n = file.m_Measurement.GetSampleCount();
  // A missing rate counts as one sample per second, which keeps the divisions by rate below
  // defined.
  const double rate = file.m_Measurement.m_dRate > 0.0 ? file.m_Measurement.m_dRate : 1.0;
  std::vector<double> times(n);
  for (unsigned i = 0; i < n; ++i) times[i] = i / rate;
  std::vector<double> total(n, 0.0);
  std::vector<double> values(n);
  double grandSum = 0.0;
  const int width = ProfileLineWidth(section);
  const int style = ProfileLineStyle(section);
  for (int ch : ActiveLoadChannels(file.m_SensorData)) {
    // A new smoother for each channel, so that the end of one channel does not run into the start
    // of the next.
    CLoadSmoother smoother;
    for (unsigned i = 0; i < n; ++i) {
      values[i] = smoother.Next(file.m_Measurement.GetValue(i, static_cast<unsigned>(ch)) * m_dUnitFactor);
      // The total adds the smoothed, scaled values, so at every sample it equals the sum of the
      // curves on show.
      total[i] += values[i];
      grandSum += values[i];
    }
    // Channels count from 0 in the data but from 1 in the settings and names: ch 0 is "CH 01".
    const auto colour = static_cast<COLORREF>(LoadChannelColourSetting(ch + 1));
    AddCurve(QString::asprintf("CH %02d", ch + 1), colour, width, style, times, values);
  }
  // With a single channel the total would only repeat its curve.
  if (m_pChart->GetSeriesCount() >= 2) {
    QCPGraph* series = m_pChart->CreateLineSeries(UiTextOfId(kTextTotal), SettingColour(section, QStringLiteral("ChannelSum")),
                                                  width, style);
    CChartCtrl::AddPoints(series, times.data(), total.data(), n);
    // On an empty range minmax_element returns the end iterator, which must not be dereferenced,
    // and the mean would divide by zero.
    if (n > 0) {
      const auto [min, max] = std::minmax_element(total.begin(), total.end());
      // grandSum runs over channels and samples alike, so dividing by n alone gives the mean of
      // the total: channels with means 3 and 4 give 7.
      AddBalloon(series, *min, *max, grandSum / n, n);
    }
  }
  // Has to follow the curves, because FinishAxes takes the value range from the series in the
  // chart. 500 samples at 50 per second span 10 s.
  FinishAxes(n / rate);
  return true;
}

// Adds up to four curves, each with its own sample count and rate, so every channel needs its own
// time column. A channel that is masked out or has no samples adds no curve and no balloon.
bool CChartViewDlg::BuildAccelerationChart() {
  CWaitCursor wait;
  m_balloons.clear();
  CTMLFileVR3 file;
  if (!file.Load(m_request.path, kTMLAllRecords)) {
    FinishAxes(0.0);
    return false;
  }
  const QString section = QStringLiteral("VR3Chart");
  const COLORREF colours[4] = {SettingColour(section, QStringLiteral("ChartColorAccAxisX")),
                               SettingColour(section, QStringLiteral("ChartColorAccAxisY")),
                               SettingColour(section, QStringLiteral("ChartColorAccAxisZ")),
                               SettingColour(section, QStringLiteral("ChartColorAccAxisZ2"))};
  static constexpr int kNames[4] = {kTextXAxis, kTextYAxis, kTextZAxis, kTextSecondZAxis};
  static constexpr double kDefaultRates[4] = {1000.0, 1000.0, 1000.0, 6000.0};

  // Byte 64 of the calibration block (the low byte of its int16 there) is the channel mask:
  // bit 0 X, bit 1 Y, bit 2 Z, bit 3 second Z. Without a valid block no channel is shown.
  const CTMLVR3ItemContinousData& data = file.m_Measurement;
  const bool valid = file.m_Parameters.IsValid();
  const auto mask = static_cast<std::uint8_t>(file.m_Parameters.m_Block.wReserved64 & 0xFF);
  int count[4] = {};
  double rate[4] = {};
  double duration = 0.0;
  int greatest = 0;
  for (int ch = 0; ch < 4; ++ch) {
    // The & binds tighter than the &&, so this reads valid && ((mask >> ch) & 1). A mask of 5
    // shows X and second from last of the first three, Z.
    count[ch] = valid && (mask >> ch) & 1 ? data.GetSampleCount(ch) : 0;
    const std::uint16_t stored = file.m_Parameters.m_Block.wRate[static_cast<std::size_t>(ch)];
    // A stored rate of 0 falls back to the channel's default, so the divisions by rate stay
    // defined.
    rate[ch] = stored != 0 ? stored : kDefaultRates[ch];
    if (count[ch] > greatest) {
      greatest = count[ch];
      duration = count[ch] / rate[ch];
    }
  }
  const int unit = ReadSettingInt("Units", "Acceleration");
  m_strUnit = GetAccUnitName(unit);
  m_dUnitFactor = GetAccUnitFactor(0, unit);
  SetLeftTitle(*m_pChart, UiTextOfId(kTextAcceleration), m_strUnit);

  const int width = ProfileLineWidth(section);
  const int style = ProfileLineStyle(section);
  for (int ch = 0; ch < 4; ++ch) {
    if (count[ch] <= 0) continue;
    const auto n = static_cast<std::size_t>(count[ch]);
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto s = static_cast<std::uint32_t>(i);
      double value = 0.0;
      if (ch < 3) {
        // X, Y and Z are each converted from the three raw readings of the sample together, while
        // the second Z needs only its own reading.
        value = file.m_Parameters.RawToAcceleration(static_cast<std::uint8_t>(ch), static_cast<std::uint16_t>(data.GetValue(s, 0)),
                                                    static_cast<std::uint16_t>(data.GetValue(s, 1)),
                                                    static_cast<std::uint16_t>(data.GetValue(s, 2)), 0, false);
      } else {
        value = file.m_Parameters.RawToAcceleration(3, 0, 0, 0, static_cast<std::uint16_t>(data.GetValue(s, 3)), false);
      }
      x[i] = static_cast<double>(i) / rate[ch];
      // RawToAcceleration knows nothing of the chosen unit; the factor is applied here, once, for
      // curve and balloon alike.
      y[i] = value * m_dUnitFactor;
    }
    AddCurve(UiTextOfId(kNames[ch]), colours[ch], width, style, x, y);
  }
  FinishAxes(duration);
  return true;
}

// Plots level against the time stored with each record, not against a rate, so skipped records
// leave their neighbours at the right place.
bool CChartViewDlg::BuildSoundChart() {
  CWaitCursor wait;
  m_balloons.clear();
  CTMLFileSound file;
  if (!file.Load(m_request.path, kTMLAllRecords)) {
    FinishAxes(0.0);
    return false;
  }
  const QString section = QStringLiteral("SoundChart");
  SetLeftTitle(*m_pChart, UiTextOfId(kTextSoundLevel), QStringLiteral("dB(A)"));
  // A record that is not well-formed has no time; its point is left out, and the chart spans
  // to the last record that has one.
  const std::uint32_t count = file.m_Measurement.GetSampleCount();
  std::vector<double> x;
  std::vector<double> y;
  x.reserve(count);
  y.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    double time = 0.0;
    double level = 0.0;
    if (!file.m_Measurement.GetSample(i, time, level)) continue;
    // Both columns grow together, which keeps them paired by index as AddCurve expects.
    x.push_back(time);
    y.push_back(level);
  }
  AddCurve(UiTextOfId(kTextSoundLevel), SettingColour(section, QStringLiteral("ChartColor")), ProfileLineWidth(section),
           ProfileLineStyle(section), x, y);
  // back() is undefined on an empty vector; a duration of 0 makes FinishAxes use its default span.
  FinishAxes(x.empty() ? 0.0 : x.back());
  return true;
}

// Plots the stored values unscaled. The samples are read by index only, so the time column is made
// from the fixed rate.
bool CChartViewDlg::BuildForceChart() {
  CWaitCursor wait;
  m_balloons.clear();
  CTMLFileBRKForce file;
  if (!file.Load(m_request.path)) {
    FinishAxes(0.0);
    return false;
  }
  const QString section = QStringLiteral("SoundChart");
  SetLeftTitle(*m_pChart, UiTextOfId(953), QStringLiteral("N"));
  const std::uint32_t count = file.m_Measurement.GetSampleCount();
  std::vector<double> x(count);
  std::vector<double> y(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    x[i] = i / kForceSamplesPerSecond;
    y[i] = file.m_Measurement.GetValue(i);
  }
  AddCurve(UiTextOfId(953), 0, ProfileLineWidth(section), ProfileLineStyle(section), x, y);
  FinishAxes(count / kForceSamplesPerSecond);
  return true;
}
