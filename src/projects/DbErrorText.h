#pragma once
// What a failed database statement means to the user, in the UI language: a database that
// another program holds locked is named as locked, any other failure as a failure of the
// project database. SQLite's own texts are English: a full disk, a write-protected database,
// a refused access and a read or write error of the disk are named by the saver's reasons, a
// folder that takes no new file beside the database as that folder, any other SQLite failure
// by its code. Only a driver that gives no code has its own text shown.
#include <QSqlError>
#include <QString>

// True when the statement failed because another connection holds the database locked.
bool IsDatabaseLocked(const QSqlError& error);

// "the project database is locked by another program", "the project database failed: no
// space is left on the disk", "the project database failed (<code>)" or "the project database
// failed (<text of a driver without codes>)". `database`, the database file, names its folder
// when that is what refused the change ("the folder /data is write-protected").
QString DbErrorText(const QSqlError& error, const QString& database = {});

// The catalogue text `textId` with the database file `database` (%1) and what `error` means (%2).
QString DbFailureText(int textId, const QString& database, const QSqlError& error);
