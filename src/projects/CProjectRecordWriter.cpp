/*
 * Turns a project record into a list of column names with values and writes each pair with an
 * UPDATE of its own, all inside one transaction. Both save routes meet in WriteColumns:
 * SaveProjectRecord picks the columns by bit mask, SaveProjectColumns picks them by name out of
 * the full list. Page edits first pass through ApplyEditedFields, which fills a record and lists
 * the columns to write, and then take the route by name. A column that RecordColumns does not list
 * cannot be saved by any of these paths.
 */
#include "projects/CProjectRecordWriter.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <utility>
#include <vector>

#include "projects/CDbTransaction.h"
#include "projects/CDbUse.h"
#include "projects/CProjectDatabase.h"

namespace {
// One column and the value it gets. Texts that are empty are stored as NULL.
using ColumnValue = std::pair<const char*, QVariant>;

QVariant TextValue(const QString& text) {
  // The null variant keeps the string type, so the driver binds a text NULL and not an empty
  // string.
  return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// The seven text columns, in their order.
void AddTexts(std::vector<ColumnValue>& out, const PROJECTRECORD& t) {
  // Pointers avoid copying the seven strings; they are read before the function returns, while t
  // still exists.
  const std::pair<const char*, const QString*> texts[] = {
      {"Name", &t.Name},   {"aFabriknummer", &t.aFabriknummer}, {"aStrasse", &t.aStrasse},   {"aPLZ", &t.aPLZ},
      {"aOrt", &t.aOrt},   {"aCountry", &t.aCountry},           {"Bemerkung", &t.Bemerkung},
  };
  for (const auto& [column, text] : texts) out.emplace_back(column, TextValue(*text));
}

// Runs "UPDATE Projekte SET <column> = ? WHERE DataID = ?" for each column in order, all in one
// transaction. The column names are the program's own, never outside input.
// False with the failure in `error` (when given).
bool WriteColumns(CProjectDatabase& db, int DataID, const std::vector<ColumnValue>& columns, QSqlError* error = nullptr) {
  const auto fail = [error](const QSqlError& why) {
    if (error) *error = why;
    return false;
  };
  CDbUse use(db);
  // The connection is checked before the empty list, so a database that does not open is reported
  // even when there is nothing to write.
  if (!use.IsOpen()) return fail(use.Connection().lastError());
  if (columns.empty()) return true;
  QSqlDatabase connection = use.Connection();
  // Declared after `use`, the transaction is destroyed first, so its rollback still has the
  // connection that `use` holds.
  CDbTransaction transaction(connection);
  if (!transaction.Began()) return fail(transaction.Error());
  QSqlQuery update(connection);
  for (const auto& [column, value] : columns) {
    // A placeholder can stand for a value but not for a column name, so the name goes into the
    // text: "ratedSpeed" gives "UPDATE Projekte SET ratedSpeed = ? WHERE DataID = ?".
    if (!update.prepare(QStringLiteral("UPDATE Projekte SET %1 = ? WHERE DataID = ?").arg(QLatin1String(column))))
      return fail(update.lastError());
    // Binding is by position: the new value first, then the row's DataID.
    update.addBindValue(value);
    update.addBindValue(DataID);
    // Returning here leaves the transaction uncommitted, which also takes back the columns already
    // updated in this loop.
    if (!update.exec()) return fail(update.lastError());
  }
  return transaction.Commit() || fail(transaction.Error());
}
}  // namespace

namespace {
// The columns of the groups of `mask` with their values from the record.
std::vector<ColumnValue> RecordColumns(const PROJECTRECORD& r, int mask) {
  // DataDir and bGeloescht belong to no group, so even PROJSAVE_ALL leaves the folder name and the
  // delete mark alone.
  std::vector<ColumnValue> columns;
  const bool all = (mask & PROJSAVE_ALL) != 0;
  if (all) {
    AddTexts(columns, r);
    columns.insert(columns.end(), {
        {"ratedLoad", r.ratedLoad},
        {"ropeCount", r.ropeCount},
        {"typeCompensation", r.typeCompensation},
        {"typeRope", r.typeRope},
        {"ropeDiaZaehl", r.ropeDiaZaehl},
        {"ropeDiaNenn", r.ropeDiaNenn},
        {"ropeDia_mm", r.ropeDia_mm},
        {"typeBelt", r.typeBelt},
        {"chainWeight", r.chainWeight},
        {"hoistingHeight", r.hoistingHeight},
        {"tiedownRopeCount", r.tiedownRopeCount},
        {"tiedownropeDiaZaehl", r.tiedownropeDiaZaehl},
        {"tiedownropeDiaNenn", r.tiedownropeDiaNenn},
        {"tiedownropeDia_mm", r.tiedownropeDia_mm},
        {"typeEmergencyBrake", r.typeEmergencyBrake},
        {"typeSafeties", r.typeSafeties},
        {"weightTieComp", r.weightTieComp},
        {"stichmass", r.stichmass},
        {"Installation_Type", r.Installation_Type},
        {"escalator_length", r.escalator_length},
        {"escalator_width", r.escalator_width},
        {"escalator_angle", r.escalator_angle},
        {"escalator_direction", r.escalator_direction},
    });
  }
  // Groups add up: mask 0x0A (0x02 | 0x08) gives the ten columns here plus ratedSpeed, so eleven
  // updates.
  if (all || (mask & PROJSAVE_SUSPENSION)) {
    columns.insert(columns.end(), {
        {"SuspIn", r.SuspIn},
        {"SuspOut", r.SuspOut},
        {"GearIn", r.GearIn},
        {"GearOut", r.GearOut},
        {"DiaTraction", r.DiaTraction},
        {"Dia2Traction", r.Dia2Traction},
        {"DiaCWRoller", r.DiaCWRoller},
        {"DiaCarRoller", r.DiaCarRoller},
        {"DiaOptCar", r.DiaOptCar},
        {"DiaOptRope", r.DiaOptRope},
    });
  }
  if (all || (mask & PROJSAVE_LIMITSET)) columns.emplace_back("limitID", r.limitID);
  if (all || (mask & PROJSAVE_SPEED)) columns.emplace_back("ratedSpeed", r.ratedSpeed);
  // The general data above already hold ratedLoad; it is written once.
  if (!all && (mask & PROJSAVE_LOAD)) columns.emplace_back("ratedLoad", r.ratedLoad);
  if (all || (mask & PROJSAVE_WEIGHTS)) {
    columns.emplace_back("weightCar", r.weightCar);
    columns.emplace_back("weightCW", r.weightCW);
  }
  if (all || (mask & PROJSAVE_HYDRAULIC)) {
    columns.insert(columns.end(), {
        {"Elevator_Type", r.Elevator_Type},
        {"hyd_static_pressure", r.hyd_static_pressure},
        {"hyd_static_meas_pressure", r.hyd_static_meas_pressure},
        {"hyd_noof_pistons", r.hyd_noof_pistons},
        {"hyd_eff_area_piston", r.hyd_eff_area_piston},
        {"hyd_eff_area_total", r.hyd_eff_area_total},
        {"hyd_dia_piston", r.hyd_dia_piston},
    });
  }
  return columns;
}
}  // namespace

bool CProjectRecordWriter::SaveProjectRecord(CProjectDatabase& db, const PROJECTRECORD& r, int mask) {
  return WriteColumns(db, r.DataID, RecordColumns(r, mask));
}

bool CProjectRecordWriter::SaveProjectColumns(CProjectDatabase& db, const PROJECTRECORD& r, const QStringList& names,
                                              QSqlError* error) {
  // The result follows the order of RecordColumns, not that of `names`, and a name given twice is
  // still written once.
  std::vector<ColumnValue> columns;
  for (ColumnValue& column : RecordColumns(r, PROJSAVE_ALL))
    if (names.contains(QLatin1String(column.first), Qt::CaseInsensitive)) columns.push_back(std::move(column));
  return WriteColumns(db, r.DataID, columns, error);
}

QStringList CProjectRecordWriter::ApplyEditedFields(const PROJECTEDITS& e, PROJECTRECORD& r) {
  // The texts have no "unchanged" state: they are listed for every save, and a field left empty
  // clears its column to NULL.
  QStringList columns = {"Name", "aFabriknummer", "aStrasse", "aPLZ", "aOrt", "aCountry", "Bemerkung"};
  r.Name = e.Name;
  r.aFabriknummer = e.aFabriknummer;
  r.aStrasse = e.aStrasse;
  r.aPLZ = e.aPLZ;
  r.aOrt = e.aOrt;
  r.aCountry = e.aCountry;
  r.Bemerkung = e.Bemerkung;
  // Single-precision values are stored as the double of that float, as they were typed.
  auto optional = [&columns](const char* column, const std::optional<float>& value, double& field) {
    // Without a value the column name is not listed either, so the record's old or default number
    // never reaches the table.
    if (!value) return;
    // Widening adds no digits: a typed 1.6 arrives as a float and is stored as about 1.60000002.
    field = static_cast<double>(*value);
    columns << QLatin1String(column);
  };
  optional("ratedSpeed", e.ratedSpeed, r.ratedSpeed);
  optional("ratedLoad", e.ratedLoad, r.ratedLoad);
  optional("stichmass", e.stichmass, r.stichmass);
  optional("ropeDia_mm", e.ropeDia_mm, r.ropeDia_mm);
  // limitID is an integer and does not fit the helper above, which fills double fields; the rule
  // for a missing value is the same.
  if (e.limitID) {
    r.limitID = *e.limitID;
    columns << QStringLiteral("limitID");
  }
  // The direct or indirect hydraulic kind is no field of the page: a Save leaves it to the
  // view that sets it.
  r.Installation_Type = e.Installation_Type;
  columns << QStringLiteral("Installation_Type");
  optional("escalator_angle", e.escalator_angle, r.escalator_angle);
  optional("escalator_length", e.escalator_length, r.escalator_length);
  optional("escalator_width", e.escalator_width, r.escalator_width);
  // Like Installation_Type, the direction is a plain int, so it is written on every save, its
  // default 0 included.
  r.escalator_direction = e.escalator_direction;
  columns << QStringLiteral("escalator_direction");
  return columns;
}

bool CProjectRecordWriter::SaveEditedFields(CProjectDatabase& db, int DataID, const PROJECTEDITS& e, QSqlError* error) {
  // This record holds defaults apart from DataID and the edits. The column list from
  // ApplyEditedFields keeps those defaults from overwriting stored data, so passing the record to
  // SaveProjectRecord with PROJSAVE_ALL instead would wipe them.
  PROJECTRECORD record;
  record.DataID = DataID;
  const QStringList columns = ApplyEditedFields(e, record);
  return SaveProjectColumns(db, record, columns, error);
}
