#include "projects/CSensorTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/SensorRegistry.h"
#include "platform/LocalZoneOfThread.h"
#include "projects/CDbUse.h"
#include "projects/SqlColumn.h"
#include "projects/SqlInsert.h"

namespace {
// A date for binding: its wall-clock fields as a local time, one the zone skips (a device's
// reading in a spring-forward hour) as recorded; an invalid date is stored as NULL.
QVariant DateValue(const QDateTime& date) {
  if (!date.isValid()) return QVariant(QMetaType::fromType<QDateTime>());
  return LocalDateTime(date.date(), date.time());
}

// The eleven written columns, in the order of the statements below.
void BindSensorColumns(QSqlQuery& query, const SENSORREPORTITEM& item) {
  query.addBindValue(item.serial);
  query.addBindValue(DateValue(item.calibDate));
  query.addBindValue(DateValue(item.prodDate));
  query.addBindValue(DateValue(item.lastUseDate));
  query.addBindValue(item.version);
  query.addBindValue(item.type);
  query.addBindValue(item.bShow ? 1 : 0);
  query.addBindValue(item.bWarn ? 1 : 0);
  query.addBindValue(item.weeksTillCalib);
  query.addBindValue(item.uploaded ? 1 : 0);
  query.addBindValue(item.calibPeriod);
}

// The new row's id, or -1.
int InsertSensor(QSqlDatabase connection, const SENSORREPORTITEM& item) {
  QSqlQuery insert(connection);
  if (!insert.prepare(QStringLiteral(
          "INSERT INTO Sensors (serial, calibDate, prodDate, lastUseDate, version, type, bShow, bWarn, "
          "weeksTillCalib, uploaded, calibPeriod) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
    return -1;
  BindSensorColumns(insert, item);
  return ExecInsertReadId(connection, insert, "Sensors", "sensorID");
}

enum class UPDATERESULT { Written, NoRow, Failed };

UPDATERESULT UpdateSensor(QSqlDatabase connection, const SENSORREPORTITEM& item) {
  QSqlQuery update(connection);
  if (!update.prepare(QStringLiteral(
          "UPDATE Sensors SET serial = ?, calibDate = ?, prodDate = ?, lastUseDate = ?, version = ?, type = ?, "
          "bShow = ?, bWarn = ?, weeksTillCalib = ?, uploaded = ?, calibPeriod = ? WHERE sensorID = ?")))
    return UPDATERESULT::Failed;
  BindSensorColumns(update, item);
  update.addBindValue(item.sensorID);
  if (!update.exec()) return UPDATERESULT::Failed;
  // Drivers that cannot count the rows answer -1: taken as written.
  return update.numRowsAffected() == 0 ? UPDATERESULT::NoRow : UPDATERESULT::Written;
}

// Gives the entry at index (when it is still the same sensor) the id of its new row.
void SetStoredId(int index, const QString& serial, int sensorID) {
  g_arrSensors.Modify(index, [&](SENSORREPORTITEM& item) {
    if (item.serial == serial) item.sensorID = sensorID;
  });
}
}  // namespace

bool CSensorTable::LoadSensorRegistry(CProjectDatabase& db) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral("SELECT * FROM Sensors ORDER BY weeksTillCalib"))) return false;
  g_arrSensors.RemoveAll();
  while (query.next()) {
    const QSqlRecord row = query.record();
    QString serial, version;
    QDateTime calibDate, prodDate, lastUseDate;
    int sensorID = -1, bShow = 0, bWarn = 0, uploaded = 0, calibPeriod = 0;
    if (!ReadSqlColumn(row, "sensorID", sensorID) || !ReadSqlColumn(row, "serial", serial) ||
        !ReadSqlColumn(row, "version", version) || !ReadSqlColumn(row, "calibDate", calibDate) ||
        !ReadSqlColumn(row, "prodDate", prodDate) || !ReadSqlColumn(row, "lastUseDate", lastUseDate) ||
        !ReadSqlColumn(row, "bShow", bShow) || !ReadSqlColumn(row, "bWarn", bWarn) ||
        !ReadSqlColumn(row, "uploaded", uploaded) || !ReadSqlColumn(row, "calibPeriod", calibPeriod))
      return false;
    if (calibPeriod < kMinCalibPeriod || calibPeriod > kMaxCalibPeriod) calibPeriod = kDefaultCalibPeriod;
    UpdateSensorRegistry(serial, calibDate, prodDate, lastUseDate, version, sensorID, bShow != 0, bWarn != 0,
                         uploaded != 0, calibPeriod);
  }
  // A read that stopped on an error rather than at the end of the rows.
  return query.lastError().type() == QSqlError::NoError;
}

bool CSensorTable::SaveSensorRegistry(CProjectDatabase& db) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlDatabase connection = use.Connection();
  const std::vector<SENSORREPORTITEM> entries = g_arrSensors.Snapshot();
  bool all = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SENSORREPORTITEM& item = entries[i];
    if (item.sensorID != -1) {
      const UPDATERESULT result = UpdateSensor(connection, item);
      if (result == UPDATERESULT::Written) continue;
      if (result == UPDATERESULT::Failed) {
        all = false;
        continue;
      }
      // The row was removed meanwhile: the sensor is stored again.
    }
    const int sensorID = InsertSensor(connection, item);
    if (sensorID < 0) {
      all = false;
      continue;
    }
    SetStoredId(static_cast<int>(i), item.serial, sensorID);
  }
  return all;
}
