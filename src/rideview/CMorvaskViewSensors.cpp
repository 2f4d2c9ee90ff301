// The ride view's additional sensor series: each builder reads its record of the wear-monitor
// recording (or the engine's load channels) and replaces the top chart's content with it.
#include <functional>
#include <memory>

#include "platform/CWaitCursor.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/SensorSeries.h"
#include "tml/CTMLFileOstrel.h"

namespace {

// Loads the recording and reads one chart of it; the file object lives only for the read.
std::optional<SENSORCHART> ReadSensorFile(const QString& path,
                                          const std::function<std::optional<SENSORCHART>(const CTMLFileOstrel&)>& read) {
  auto file = std::make_unique<CTMLFileOstrel>();
  if (!file->Load(path, kTMLAllRecords)) return std::nullopt;
  return read(*file);
}

}  // namespace

static bool DrawReadSensorChart(CMorvaskViewDlg& view, const std::optional<SENSORCHART>& chart, int decimals = 0,
                                double factor = 1.0) {
  return chart && view.DrawSensorChart(*chart, decimals, factor);
}

bool CMorvaskViewDlg::AddVTCounterSeries(const QString& path) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, ReadVTCounterChart));
}

bool CMorvaskViewDlg::AddSampleTimeSeries(const QString& path) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, ReadSampleTimeChart));
}

bool CMorvaskViewDlg::AddDoorCurrentSeries(const QString& path) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, ReadDoorCurrentChart));
}

bool CMorvaskViewDlg::AddTractionCurrentSeries(const QString& path, int vector) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, [vector](const CTMLFileOstrel& f) { return ReadTractionChart(f, vector); }));
}

bool CMorvaskViewDlg::AddTractionCurrentSeries2(const QString& path, int door) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, [door](const CTMLFileOstrel& f) { return ReadDoorRecordChart(f, door); }));
}

bool CMorvaskViewDlg::AddSensorQuantitySeries(const QString& path, int decimals, const QString& unit, double factor,
                                              COLORREF colour, const QString& name) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(
      *this,
      ReadSensorFile(path, [&](const CTMLFileOstrel& f) { return ReadDistanceSensorChart(f, unit, factor, colour, name); }),
      decimals, factor);
}

bool CMorvaskViewDlg::AddLoadChannelSeries(int decimals, const QString& unit, double factor, const QString& name) {
  if (!m_chartDefs[0].pChart) return false;
  return DrawReadSensorChart(*this, ReadLoadChannelChart(m_evaluator, unit, factor, name), decimals, factor);
}
