#pragma once
// Adding a row to a table with a counter column and learning the counter value it got.
#include <QSqlDatabase>
#include <QSqlQuery>

// Executes the prepared INSERT `insert` (values bound) and returns the counter value of the new
// row in idColumn of table, or -1 when the insert failed or the value cannot be learnt. The
// value is the driver's last inserted id; a driver that gives none is asked for the highest
// value of the column on `connection` (the one of `insert`), which is the new row's as long
// as the caller holds a transaction around the insert and the question. Table and column are
// names of the program, never outside input.
int ExecInsertReadId(QSqlDatabase connection, QSqlQuery& insert, const char* table, const char* idColumn);
