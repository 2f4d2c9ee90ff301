/*
 * Keeps limit sets in table Limits; each method opens the database through its own CDbUse and
 * stops if that fails. Limit values travel in the index order of kLimitColumnNames, which ties the
 * array in LIMITSETDEF to the columns. AddLimitSet converts display units and hands on to
 * WriteLimitSet, which stores what it is given; AddPredefinedLimitSets goes to WriteLimitSet
 * directly because its values need no conversion. Output arguments are assigned only after the
 * last step that can fail.
 */
#include "projects/CLimitTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "projects/CDbTransaction.h"
#include "projects/CDbUse.h"
#include "projects/SqlColumn.h"
#include "projects/SqlInsert.h"

bool CLimitTable::ReadLimitSet(CProjectDatabase& db, int limitID, LIMITSETDEF& set) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT * FROM Limits WHERE limitID = ? ORDER BY name"))) return false;
  query.addBindValue(limitID);
  if (!query.exec() || !query.next()) return false;
  const QSqlRecord row = query.record();
  // Filled apart from the caller's set, so that a column that cannot be read half-way through does
  // not leave a mixture of old and new limits.
  LIMITSETDEF read;
  if (!ReadSqlColumn(row, "name", read.name)) return false;
  for (int i = 0; i < kLimitCount; ++i)
    if (!ReadSqlColumn(row, kLimitColumnNames[i], read.limits[i])) return false;
  set = read;
  return true;
}

namespace {
// Index of each limit in LIMITSETDEF::limits and in kLimitColumnNames.
enum LIMITINDEX : int {
  maxhorvib_raw = 0,
  maxvervibconst_raw = 1,
  maxhorvib_iso = 8,
  maxvervibconst_iso = 9,
  maxhora95_iso = 11,
  maxvera95const_iso = 12,
  minspeedpercent = 18,
  maxspeedpercent = 19,
};

// Sets eight limits by index; the others keep what LIMITSETDEF starts with. The speed percentages,
// 92 and 105, are the same for each set built here.
LIMITSETDEF PredefinedSet(const QString& name, double horRaw, double verRaw, double horIso, double verIso,
                          double horA95Iso, double verA95Iso) {
  LIMITSETDEF set;
  set.name = name;
  set.limits[maxhorvib_raw] = horRaw;
  set.limits[maxvervibconst_raw] = verRaw;
  set.limits[maxhorvib_iso] = horIso;
  set.limits[maxvervibconst_iso] = verIso;
  set.limits[maxhora95_iso] = horA95Iso;
  set.limits[maxvera95const_iso] = verA95Iso;
  set.limits[minspeedpercent] = 92;
  set.limits[maxspeedpercent] = 105;
  return set;
}

// UPDATE Limits SET name = ?, <the 20 limit columns> = ?, deleted = 0 WHERE limitID = ?
QString UpdateStatement() {
  QString sql = QStringLiteral("UPDATE Limits SET name = ?");
  // The placeholders follow the order of kLimitColumnNames, so WriteLimitSet must bind the name
  // first, then the limits from index 0 upwards, and the row number last.
  for (const char* column : kLimitColumnNames) sql += QStringLiteral(", %1 = ?").arg(QLatin1String(column));
  sql += QStringLiteral(", deleted = 0 WHERE limitID = ?");
  return sql;
}
}  // namespace

bool CLimitTable::ListLimitSets(CProjectDatabase& db, std::vector<std::pair<int, QString>>& sets) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.exec(QStringLiteral("SELECT limitID, name FROM Limits WHERE deleted = 0 ORDER BY name"))) return false;
  std::vector<std::pair<int, QString>> rows;
  while (query.next()) rows.emplace_back(IntFromSql(query.value(0)), query.value(1).toString());
  // next() returns false at the end of the rows and also on an error; without this check a list
  // cut short would pass as complete.
  if (query.lastError().isValid()) return false;
  sets = std::move(rows);
  return true;
}

bool CLimitTable::LimitSetExists(CProjectDatabase& db, const QString& name) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT limitID FROM Limits WHERE name = ?"))) return false;
  query.addBindValue(name);
  return query.exec() && query.next();
}

bool CLimitTable::WriteLimitSet(CProjectDatabase& db, int& limitID, const LIMITSETDEF& set) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlDatabase connection = use.Connection();
  CDbTransaction transaction(connection);
  if (!transaction.Began()) return false;
  int id = limitID;
  // Only -1 asks for a new row. The insert stores just the name, and the update below fills in the
  // limits for new and existing rows alike: if the insert yields 7, the update runs with limitID =
  // 7.
  if (id == -1) {
    QSqlQuery insert(connection);
    if (!insert.prepare(QStringLiteral("INSERT INTO Limits (name) VALUES (?)"))) return false;
    insert.addBindValue(set.name);
    id = ExecInsertReadId(connection, insert, "Limits", "limitID");
    if (id < 0) return false;
  }
  QSqlQuery update(connection);
  if (!update.prepare(UpdateStatement())) return false;
  // A null QVariant of string type is bound as SQL NULL, while a plain empty string would be
  // stored as text.
  update.addBindValue(set.name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(set.name));
  for (const double limit : set.limits) update.addBindValue(limit);
  update.addBindValue(id);
  // An update whose row number matches nothing succeeds without an error, so the row count is what
  // reveals a missing row.
  if (!update.exec() || update.numRowsAffected() == 0) return false;
  if (!transaction.Commit()) return false;
  // Handed out only after the commit, so a caller whose write failed still holds -1 and not the
  // number of a row that was never kept.
  limitID = id;
  return true;
}

bool CLimitTable::AddLimitSet(CProjectDatabase& db, int& limitID, const LIMITSETDEF& set) {
  // Factors from the unit chosen in the settings to unit 0, the one the table stores.
  const double accFactor = GetAccUnitFactor(ReadSettingInt("Units", "Acceleration"), 0);
  const double jerkFactor = GetJerkUnitFactor(ReadSettingInt("Units", "Jerk"), 0);
  LIMITSETDEF si = set;
  for (int i = 0; i < kLimitCount; ++i) {
    // A limit has one unit kind, so at most one of the two factors applies. With an acceleration
    // factor of 0.01, an entered 15 would be stored as 0.15.
    if (LimitUnitKind(i) == LIMITUNIT_ACCELERATION) si.limits[i] *= accFactor;
    if (LimitUnitKind(i) == LIMITUNIT_JERK) si.limits[i] *= jerkFactor;
  }
  return WriteLimitSet(db, limitID, si);
}

const std::array<LIMITSETDEF, 4>& CLimitTable::PredefinedLimitSets() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::array<LIMITSETDEF, 4> sets = {
      PredefinedSet(QStringLiteral(u"Q标"), 0.15, 0.2, 0.15, 0.2, 0.1, 0.15),
      PredefinedSet(QStringLiteral(u"G标"), 0, 0, 0.2, 0.3, 0.15, 0.2),
      PredefinedSet(QStringLiteral(u"H标-中低速"), 0.15, 0.15, 0.15, 0.15, 0, 0),
      PredefinedSet(QStringLiteral(u"H标-高速"), 0.1, 0.1, 0.1, 0.1, 0, 0),
  };
  return sets;
}

int CLimitTable::AddPredefinedLimitSets(CProjectDatabase& db) {
  CDbUse use(db);  // one connection for all four
  if (!use.IsOpen()) return 0;
  int added = 0;
  for (const LIMITSETDEF& set : PredefinedLimitSets()) {
    if (LimitSetExists(db, set.name)) continue;
    // Fresh for each set: WriteLimitSet puts the new row's number here, and carrying it over would
    // make the next set overwrite that row.
    int limitID = -1;
    // Each set is written in a transaction of its own, so one that fails neither undoes the
    // earlier ones nor stops the later ones.
    if (WriteLimitSet(db, limitID, set)) ++added;
  }
  return added;
}

bool CLimitTable::DeleteLimitSet(CProjectDatabase& db, int limitID) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  // The name stays in the row, so LimitSetExists still finds it; WriteLimitSet on the same number
  // clears the mark again.
  if (!query.prepare(QStringLiteral("UPDATE Limits SET deleted = 1 WHERE limitID = ?"))) return false;
  query.addBindValue(limitID);
  return query.exec() && query.numRowsAffected() > 0;
}
