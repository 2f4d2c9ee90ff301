#include "nadr/olddb/NadrOldMeasurements.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "nadr/olddb/NadrOldBlocks.h"
#include "nadr/olddb/NadrOldFields.h"
#include "nadr/files/NadrTestFiles.h"
#include "platform/CFile.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/Import/CArchiveExt.h"
#include "tml/Import/CGraphData.h"

namespace {

constexpr float kOldLoadFileVersion = 0.4f;
constexpr float kOldAccelFileVersion = 1.15f;
constexpr double kOldLoadRate = 1000.0;
constexpr double kOldAccelGain = 4400.0;
constexpr double kOldAccelOffset = 32767.0;
constexpr double kOldGravity = 9.80665;

// The columns of the measurement's row in "Diagnose".
struct OldDiagnoseRow {
  QString file;
  QString loadCalibration;
  QString sensorNumber;
  QString accelCalibration;
  int graphCount = 0;
  int version = 0;
  QString title;
};

OldDiagnoseRow ReadDiagnoseRow(const QSqlDatabase& db, int measurementId) {
  OldDiagnoseRow row;
  if (!db.isOpen()) return row;
  QSqlQuery query(db);
  if (!SelectOldRowById(query, QStringLiteral("Datei,kalibdatumtav,MeasureMode,sensorno,kalibdatum,graphanz,Version,szHeader"),
                        "Diagnose", measurementId))
    return row;
  row.file = query.value(0).toString();
  row.loadCalibration = query.value(1).toString();
  row.sensorNumber = query.value(3).toString();
  row.accelCalibration = query.value(4).toString();
  row.graphCount = query.value(5).toInt();
  row.version = query.value(6).toInt();
  row.title = query.value(7).toString();
  return row;
}

// The date of every file of the measurement: the title's date, else the project's creation
// date, each plus the whole seconds of the window start.
COleDateTime MeasurementDate(const OldDiagnoseRow& row, const NADROLDMEASUREMENT& m, double start, QStringList* notes) {
  QDateTime date = OldMeasurementDate(row.title);
  if (!date.isValid()) {
    date = m.projectCreated.ToQDateTime();
    if (notes) notes->append(QStringLiteral("Measurement %1: the title \"%2\" holds no date; the project's creation date is used.")
                                 .arg(m.measurementId)
                                 .arg(row.title));
  }
  if (!date.isValid()) return COleDateTime();
  // A window start read from the database may be any double; one past what a date can hold
  // (the window itself is refused later) moves the date by nothing.
  constexpr double kLargestStartSeconds = 1e12;
  const bool representable = std::isfinite(start) && std::fabs(start) <= kLargestStartSeconds;
  return COleDateTime::FromQDateTime(date.addSecs(representable ? static_cast<qint64>(std::trunc(start)) : 0));
}

// The first free number from `number` on for the names `nameOf` gives.
template <typename NameOf>
int FreeFileNumber(int number, NameOf nameOf) {
  while (QFileInfo::exists(nameOf(number))) ++number;
  return number;
}

// What every file of one measurement shares.
struct OldFileCommon {
  QString title;
  COleDateTime date;
  OldDate loadCalibration{};
  OldDate accelCalibration{};
  std::array<std::uint8_t, 6> sensorSerial{};
  int ropeSensorType = 0;
  double ratio = 1.0;
};

void WriteOldLoadFile(const QString& path, const OldFileCommon& c, const std::vector<double>& v) {
  CTMLFileTAVContinousData file;
  file.m_Version.SetVersion(kOldLoadFileVersion);
  file.m_Suspension.SetSuspension(0);
  file.m_ID.SetID(c.title);
  file.m_DateTime.SetDateTime(c.date);
  file.m_Parameters.SetParameters(OldLoadDeviceBlock(c.loadCalibration));
  file.m_SensorData.SetSensorData(OldRopeSensors(c.ropeSensorType));

  const std::size_t samples = v.size() / 2 - 1;
  const double factor = OldRopeSensorFactor(c.ropeSensorType);
  std::vector<std::int16_t> load(samples);
  for (std::size_t j = 0; j < samples; ++j) {
    const double l = std::trunc((v[2 * j] + v[2 * j + 1]) * 0.5 * factor / 10.0 / c.ratio);
    // A load that is not positive (or not a number) is 0; one beyond the channel is held at its top.
    load[j] = l > 0.0 ? static_cast<std::int16_t>(std::min(l, 32767.0)) : std::int16_t{0};
  }
  const std::vector<std::int16_t> empty(samples, 0);
  std::array<const std::int16_t*, CTMLTAVItemContinousData::kChannels> channels{};
  for (std::size_t k = 0; k < channels.size(); ++k) channels[k] = k < 10 ? load.data() : empty.data();
  CTMLTAVItemContinousData& data = file.m_Measurement;
  data.m_fVersion = kOldLoadFileVersion;
  data.m_dRate = kOldLoadRate;
  data.m_bSingleChannel = false;
  data.m_bPV12 = false;
  if (data.SetData(channels, static_cast<unsigned>(samples))) file.Save(path);
}

void WriteOldAccelFile(const QString& path, const OldFileCommon& c, const std::vector<double>& v) {
  CTMLFileVR3 file;
  file.m_Version.SetVersion(kOldAccelFileVersion);
  file.m_Parameters.SetParameters(OldAccelSensorBlock(c.sensorSerial, c.accelCalibration));
  file.m_DateTime.SetDateTime(c.date);
  file.m_ID.SetID(c.title);

  const std::size_t records = v.size() / CTMLVR3ItemContinousData::kFileFastPerRecord;
  std::vector<std::int16_t> fast(records * CTMLVR3ItemContinousData::kFileFastPerRecord);
  for (std::size_t i = 0; i < fast.size(); ++i) {
    // Raw counts of the block's fourth gain and offset, held to 0..65535 (NaN gives 0).
    const double r = std::trunc(kOldAccelGain * v[i] * 0.5 / kOldGravity + kOldAccelOffset);
    const double held = r > 0.0 ? std::min(r, 65535.0) : 0.0;
    fast[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(held));
  }
  if (file.m_Measurement.SetData(nullptr, nullptr, nullptr, fast.data(), static_cast<std::uint32_t>(records))) {
    file.Save(path);
  }
}

enum class OldGraphWindow { Usable, Skipped, Refused };

// The window [first, first + count) of a graph's samples. Skipped when the graph has no
// usable interval or the window is empty or inverted; refused when its samples cannot be
// counted (a window reaching past 2^31 samples, from a large end or a tiny time step).
OldGraphWindow GraphWindow(const CGraphData& graph, double start, double end, int& first, int& count) {
  const double step = graph.m_dTimeStep;
  if (!(step > 0.0) || !std::isfinite(step)) return OldGraphWindow::Skipped;
  const double from = std::trunc(start / step);
  const double to = end == -1.0 ? static_cast<double>(graph.GetPointCount()) : std::trunc(end / step);
  if (!(from >= 0.0 && to > from)) return OldGraphWindow::Skipped;
  constexpr double kMax = static_cast<double>(std::numeric_limits<int>::max());
  if (!(to <= kMax)) return OldGraphWindow::Refused;
  first = static_cast<int>(from);
  count = static_cast<int>(to) - first;
  return OldGraphWindow::Usable;
}

}  // namespace

bool ConvertOldMeasurements(const QSqlDatabase& oldDatabase, const NADROLDMEASUREMENT& m, QStringList* notes) {
  if (m.testFolder.isEmpty() || !QDir().mkpath(m.testFolder)) return false;
  const double start = std::isfinite(m.start) ? std::max(m.start, 0.0) : 0.0;

  const OldDiagnoseRow row = ReadDiagnoseRow(oldDatabase, m.measurementId);
  OldFileCommon common;
  common.title = row.title;
  common.date = MeasurementDate(row, m, start, notes);
  common.loadCalibration = OldCalibrationDate(row.loadCalibration);
  common.accelCalibration = OldCalibrationDate(row.accelCalibration);
  common.sensorSerial = OldSensorSerial(row.sensorNumber);
  common.ropeSensorType = m.ropeSensorType;
  common.ratio = m.suspensionRatio;
  if (!(std::isfinite(common.ratio) && common.ratio != 0.0)) {
    common.ratio = 1.0;
    if (notes) notes->append(QStringLiteral("Measurement %1: the suspension ratio %2 is not usable; loads are taken 1:1.")
                                 .arg(m.measurementId)
                                 .arg(m.suspensionRatio));
  }

  const QString graphPath = OldRelativePath(m.oldDataFolder, {m.oldFolder, row.file});
  if (graphPath.isEmpty()) return false;
  CFile file;
  if (!file.OpenRead(graphPath)) return false;
  CArchiveExt archive(&file, CArchive::load, QString(), true);

  int counter = m.firstFileNumber;
  bool complete = true;
  std::vector<double> values;
  for (int k = 0; k < row.graphCount; ++k) {
    CGraphData graph;
    if (!graph.Serialize(archive, row.version)) {
      complete = false;
      break;
    }
    const bool load = graph.m_nKind == kOldGraphLoad && m.loadWanted;
    const bool accel = graph.m_nKind == kOldGraphAcceleration && m.accelerationWanted;
    int first = 0;
    int count = 0;
    if (!(load || accel)) continue;
    const OldGraphWindow window = GraphWindow(graph, start, m.end, first, count);
    if (window == OldGraphWindow::Skipped) continue;
    // A window reaching past the graph's values (a damaged end or time step) is refused
    // before its array is made: the window's size comes from outside, the graph's from
    // the bytes really read.
    if (window == OldGraphWindow::Refused || count > graph.GetPointCount() - first) {
      complete = false;
      break;
    }
    values.resize(static_cast<std::size_t>(count));
    int delivered = count;
    graph.GetValues(first, values.data(), delivered);
    if (delivered != count) {
      complete = false;
      break;
    }
    if (load) {
      const int number = FreeFileNumber(counter, [&](int n) { return NadrLoadFileName(m.testFolder, n); });
      counter = number + 1;
      if (count >= 2) WriteOldLoadFile(NadrLoadFileName(m.testFolder, number), common, values);
    } else {
      const int number = FreeFileNumber(counter, [&](int n) { return NadrAccelFileName(m.testFolder, n); });
      WriteOldAccelFile(NadrAccelFileName(m.testFolder, number), common, values);
    }
  }
  archive.Close();
  file.Close();
  return complete;
}
