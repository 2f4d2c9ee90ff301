#pragma once
// What a failed database statement means to the user: a database that another program holds
// locked is named as locked, any other failure as a failure of the project database, each
// with the driver's own text; in the UI language but for the driver's text.
#include <QSqlError>
#include <QString>

// True when the statement failed because another connection holds the database locked.
bool IsDatabaseLocked(const QSqlError& error);

// "the project database is locked by another program (<driver text>)" or "the project
// database failed (<driver text>)".
QString DbErrorText(const QSqlError& error);
