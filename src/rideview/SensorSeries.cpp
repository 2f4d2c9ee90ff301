/*
 * Turns the byte records of a wear-monitor recording, or the engine's interleaved load channels,
 * into charts ready to draw. The recording readers take the period from the sample rate, check the
 * record, derive the number of values and then fill one vector of doubles per curve; the load
 * reader takes period and count from the engine instead. An empty optional means there is no
 * chart, and no state is kept between calls.
 */
#include "rideview/SensorSeries.h"

#include <array>
#include <cstring>

#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "evaluation/CRideEvaluator.h"
#include "tml/CTMLFileOstrel.h"

namespace {

// COLORREF keeps red in its lowest byte and blue in its third, so these values read in the reverse
// order of web colours.
constexpr COLORREF kSensorRed = 0x0000FF;
constexpr COLORREF kSensorBlue = 0xFF0000;
constexpr COLORREF kSensorBlack = 0x000000;
constexpr std::uint32_t kSensorVectorBytes = 16;

// The curve colour of channel `channel` (from 0): the load channels' colour setting, the
// thirteenth channel on starting over with the first colour.
COLORREF SensorChannelColour(int channel) {
  return static_cast<COLORREF>(LoadChannelColourSetting(channel % 12 + 1));
}

// The rate of the recording; nothing without a positive one, as no time axis can be drawn.
std::optional<double> SensorPeriod(const CTMLFileOstrel& file) {
  if (!file.m_SampleRate.IsValid() || file.m_SampleRate.m_nValue <= 0) return std::nullopt;
  return 1.0 / file.m_SampleRate.m_nValue;
}

// Copies the bytes with memcpy because a value inside a record need not be aligned for its type.
// The 64-bit offset keeps the end test from wrapping, and a value reaching past the record reads
// as 0.
template <class T>
T SensorValueAt(const CTMLItem& item, std::uint64_t offset) {
  T value{};
  if (!item.GetData() || offset + sizeof(T) > item.GetLength()) return value;
  std::memcpy(&value, item.GetData() + offset, sizeof(T));
  return value;
}

// The end time is one period past the last value: 500 values at 0.01 s run to 5 s, while the last
// one lies at 4.99 s.
SENSORCHART SensorChartOf(int quantity, const QString& title, double period, std::size_t count) {
  SENSORCHART chart;
  chart.nQuantity = quantity;
  chart.strLeftTitle = title;
  chart.dPeriod = period;
  chart.dEndTime = static_cast<double>(count) * period;
  return chart;
}

// Serves record types that offer IsValid, GetCount and GetAt, whatever their element type, and
// converts each element to double. An array without elements gives no chart.
template <class ARRAY>
std::optional<SENSORCHART> SensorArrayChart(const CTMLFileOstrel& file, const ARRAY& array, const char* title) {
  const std::optional<double> period = SensorPeriod(file);
  if (!period || !array.IsValid() || array.GetCount() <= 0) return std::nullopt;
  SENSORCHART chart = SensorChartOf(0, QLatin1String(title), *period, static_cast<std::size_t>(array.GetCount()));
  SENSORSERIES series{QLatin1String(title), kSensorRed, false, false, true, {}};
  series.values.reserve(static_cast<std::size_t>(array.GetCount()));
  for (int j = 0; j < array.GetCount(); ++j) series.values.push_back(static_cast<double>(array.GetAt(j)));
  chart.series.push_back(std::move(series));
  return chart;
}

// AC, DC and cycles of the 16-byte vector at `vectorOffset` in each frame of the record.
std::optional<SENSORCHART> SensorDriveChart(const CTMLFileOstrel& file, const CTMLQVItemTractionData& record,
                                            std::uint32_t vectorOffset) {
  const std::optional<double> period = SensorPeriod(file);
  if (!period || !record.IsValid() || record.GetSampleCount() <= 0) return std::nullopt;
  // The step from frame to frame is the record's own entry size, as a frame may hold more than one
  // vector. With entries of 80 bytes, a record of 170 bytes gives two frames and its last 10 bytes
  // are left out.
  const std::uint32_t entry = record.GetEntrySize();
  // Whole frames only: a frame cut short by the end of the record is not drawn.
  const std::size_t frames = record.GetLength() / entry;
  if (frames == 0) return std::nullopt;
  SENSORCHART chart = SensorChartOf(0, QStringLiteral("Current"), *period, frames);
  chart.strRightTitle = QStringLiteral("Cycles");
  SENSORSERIES ac{QStringLiteral("AC"), kSensorRed, false, false, true, {}};
  SENSORSERIES dc{QStringLiteral("DC"), kSensorBlue, false, false, false, {}};
  // Cycles go to the right axis because their scale differs from that of the currents. AC alone
  // answers the mouse.
  SENSORSERIES cycles{QStringLiteral("Cycles"), kSensorBlack, true, false, false, {}};
  for (std::size_t j = 0; j < frames; ++j) {
    // A vector holds the cycles at byte 0, AC at 4 and DC at 8; its last four bytes are not read.
    // For frame 3 of 80-byte entries with a vector offset of 32, start is 272, AC lies at 276 and
    // DC at 280.
    const std::uint64_t start = static_cast<std::uint64_t>(j) * entry + vectorOffset;
    // The cycle count is unsigned: 0x80000000 is 2147483648.
    cycles.values.push_back(static_cast<double>(SensorValueAt<std::uint32_t>(record, start)));
    ac.values.push_back(SensorValueAt<float>(record, start + 4));
    dc.values.push_back(SensorValueAt<float>(record, start + 8));
  }
  chart.series = {std::move(ac), std::move(dc), std::move(cycles)};
  return chart;
}

}  // namespace

std::optional<SENSORCHART> ReadVTCounterChart(const CTMLFileOstrel& file) {
  return SensorArrayChart(file, file.m_VTSampleCnt, "VT Counter");
}

std::optional<SENSORCHART> ReadSampleTimeChart(const CTMLFileOstrel& file) {
  return SensorArrayChart(file, file.m_ULTime, "Sample Time");
}

std::optional<SENSORCHART> ReadDoorCurrentChart(const CTMLFileOstrel& file) {
  const std::optional<double> period = SensorPeriod(file);
  const CTMLQVItemDoorCurrentData& record = file.m_DoorCurrent;
  constexpr std::uint32_t frameBytes = CTMLQVItemDoorCurrentData::kSampleSize;
  // A first factor of 0 refuses the whole chart, while a factor of 0 for a later door just draws
  // that door as a zero line.
  if (!period || !record.IsValid() || record.m_fFactor[0] == 0.0f || record.GetLength() < frameBytes) return std::nullopt;
  const std::size_t frames = record.GetLength() / frameBytes;
  SENSORCHART chart = SensorChartOf(0, QStringLiteral("Current [A]"), *period, frames);
  // Without the door count the chart still comes back with its title and time axis, but has no
  // series.
  const int doors = file.m_NumOfDoors.IsValid() ? file.m_NumOfDoors.m_nValue : 0;
  for (int d = 0; d < doors; ++d) {
    SENSORSERIES series{QStringLiteral("Door %1").arg(d + 1), SensorChannelColour(d), false, false, d == 0, {}};
    // The record holds four doors: a door beyond them is drawn as 0.
    const bool held = d < CTMLFileOstrel::kDoors;
    // Doors lie side by side in a frame as 16-bit signed values, so the third door (d = 2) is read
    // at byte 4. A raw 250 with a factor of 0.01 becomes 2.5 A.
    const double factor = held ? record.m_fFactor[static_cast<std::size_t>(d)] : 0.0;
    for (std::size_t j = 0; j < frames; ++j)
      series.values.push_back(held ? SensorValueAt<std::int16_t>(record, j * frameBytes + 2u * static_cast<unsigned>(d)) * factor
                                   : 0.0);
    chart.series.push_back(std::move(series));
  }
  return chart;
}

std::optional<SENSORCHART> ReadTractionChart(const CTMLFileOstrel& file, int vector) {
  const CTMLQVItemTractionData& record = file.m_TractionData;
  if (vector < 0 || vector > 4) return std::nullopt;
  // Only a record with m_b80 set has several vectors per frame. For others the offset stays 0, so
  // any vector number from 0 to 4 shows the one vector there is.
  return SensorDriveChart(file, record, record.m_b80 ? kSensorVectorBytes * static_cast<std::uint32_t>(vector) : 0u);
}

std::optional<SENSORCHART> ReadDoorRecordChart(const CTMLFileOstrel& file, int door) {
  if (door < 0 || door >= CTMLFileOstrel::kDoors) return std::nullopt;
  return SensorDriveChart(file, file.m_DoorACX[static_cast<std::size_t>(door)], 0u);
}

std::optional<SENSORCHART> ReadDistanceSensorChart(const CTMLFileOstrel& file, const QString& unit, double factor,
                                                   COLORREF colour, const QString& name) {
  const std::optional<double> period = SensorPeriod(file);
  const CTMLQVItemDistanceContinousData& record = file.m_DistanceData;
  constexpr std::uint32_t sampleBytes = CTMLQVItemDistanceContinousData::kSampleSize;
  if (!period || !record.IsValid() || record.GetLength() < sampleBytes) return std::nullopt;
  const std::size_t count = record.GetLength() / sampleBytes;
  const QString unitPart = QStringLiteral(" [%1]").arg(unit);
  SENSORCHART chart = SensorChartOf(RIDEQ_DISTANCE, name + unitPart, *period, count);
  // The series is named by the unit part alone, with its leading blank, while the axis title also
  // carries the name.
  SENSORSERIES series{unitPart, colour, false, true, true, {}};
  // The raw count times the record's factor, divided by 1000, is in metres: 2500 with factor 1.0
  // gives 2.5 m. The caller's factor then converts to the display unit.
  for (std::size_t j = 0; j < count; ++j)
    series.values.push_back(SensorValueAt<std::uint32_t>(record, j * sampleBytes) * record.m_dFactor / 1000.0 * factor);
  chart.series.push_back(std::move(series));
  return chart;
}

std::optional<SENSORCHART> ReadLoadChannelChart(const CRideEvaluator& engine, const QString& unit, double factor,
                                                const QString& name) {
  const int channels = engine.m_nLoadChannels;
  if (channels <= 0) return std::nullopt;
  // The integer division drops an incomplete last sample: 100 stored values over 3 channels give
  // 33 per channel.
  const std::uint32_t perChannel = engine.GetCount(RIDEQ_LOAD_CHANNELS) / static_cast<std::uint32_t>(channels);
  const double period = engine.GetSamplePeriod(RIDEQ_LOAD_CHANNELS);
  SENSORCHART chart = SensorChartOf(RIDEQ_LOAD_CHANNELS, name + QStringLiteral(" [%1]").arg(unit), period, perChannel);
  for (int k = 0; k < channels; ++k) {
    SENSORSERIES series{QStringLiteral("CH: %1").arg(k + 1, 2, 10, QLatin1Char('0')), SensorChannelColour(k), false, true,
                        true, {}};
    series.values.reserve(perChannel);
    // Values are stored sample by sample with the channels side by side. Of 3 channels, sample 4
    // of channel index 2 is value 4 * 3 + 2 = 14.
    for (std::uint32_t i = 0; i < perChannel; ++i)
      series.values.push_back(engine.GetValue(RIDEQ_LOAD_CHANNELS, i * static_cast<std::uint32_t>(channels) + static_cast<std::uint32_t>(k)) *
                              factor);
    chart.series.push_back(std::move(series));
  }
  return chart;
}
