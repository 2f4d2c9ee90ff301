/*
 * Runs a prepared insert and finds the new row's counter value, from the driver if it gives one,
 * otherwise by a query for the highest value.
 */
#include "projects/SqlInsert.h"

#include "projects/SqlColumn.h"

int ExecInsertReadId(QSqlDatabase connection, QSqlQuery& insert, const char* table, const char* idColumn) {
  if (!insert.exec()) return -1;
  const QVariant lastId = insert.lastInsertId();
  if (lastId.isValid() && !lastId.isNull()) {
    const int id = IntFromSql(lastId);
    return id >= 0 ? id : -1;
  }
  QSqlQuery highest(connection);
  highest.setForwardOnly(true);
  if (!highest.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(idColumn), QLatin1String(table))) ||
      !highest.next() || highest.value(0).isNull())
    return -1;
  const int id = IntFromSql(highest.value(0));
  return id >= 0 ? id : -1;
}
