/*
 * Builds throw-away data in the layout of the old inspection program: binary graph files and an
 * SQLite database with the Diagnose and ProjekteExt tables. The constructor creates the folder,
 * database and empty tables, and the Add methods then insert rows through the same named
 * connection. Graph files are written separately, to a path the caller chooses.
 */
#include "OldNadrFixture.h"

#include <QDir>
#include <QSqlQuery>
#include <QUuid>

#include "platform/CFile.h"
#include "tml/Import/CArchiveExt.h"

bool WriteOldGraphFile(const QString& path, const std::vector<OLDTESTGRAPH>& graphs) {
  CFile out;
  if (!out.OpenCreate(path)) return false;
  CArchiveExt ar(&out, CArchive::store, QString(), true);
  // Graphs follow one another without a leading count. The field order is the format, so a reader
  // must take the fields in this sequence.
  for (const OLDTESTGRAPH& g : graphs) {
    ar.WriteF32(g.factor);
    ar.WriteF32(g.offset);
    ar.WriteI32(7);  // attributes A, B
    ar.WriteI32(8);
    ar.WriteF64(g.step);
    ar.WriteString(QStringLiteral("kN"));
    // The kind travels inside the title text, on its second line: kind 3 gives "art:3".
    ar.WriteString(QStringLiteral("Graph\nart:%1").arg(g.kind));
    ar.WriteString(QStringLiteral("second"));
    ar.WriteI32(255);
    ar.WriteI32(static_cast<std::int32_t>(g.values.size()));
    ar.WriteI32(1);
    ar.WriteArray(g.values);
    ar.WriteI32(3);  // attributes E, F
    ar.WriteI32(4);
  }
  // The archive closes before the file it writes into, and a failure of either gives false.
  return ar.Close() && out.Close();
}

// Qt connection names are shared by the whole process, so a UUID keeps fixtures apart.
COldNadrFixture::COldNadrFixture()
    : m_connection(QStringLiteral("old-inspection-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  QDir(m_dir.path()).mkpath(QStringLiteral("Data"));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
  db.setDatabaseName(m_dir.filePath(QStringLiteral("Tessvorn.sqlite")));
  db.open();
  QSqlQuery q(db);
  // A throw-away file: no waiting for the disk.
  q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
  q.exec(QStringLiteral("PRAGMA journal_mode = MEMORY"));
  // The inserts name no columns, so the order here must match their values.
  q.exec(QStringLiteral("CREATE TABLE Diagnose (DataID INTEGER, Datei TEXT, kalibdatumtav TEXT, MeasureMode INTEGER, "
                        "sensorno TEXT, kalibdatum TEXT, graphanz INTEGER, Version INTEGER, szHeader TEXT)"));
  q.exec(QStringLiteral("CREATE TABLE ProjekteExt (DataID INTEGER, company1 TEXT, company2 TEXT, company3 TEXT, "
                        "company4 TEXT, conducting1 TEXT, conducting2 TEXT, conducting3 TEXT, conducting4 TEXT, "
                        "witnessing1 TEXT, witnessing2 TEXT, witnessing3 TEXT, witnessing4 TEXT, comments TEXT)"));
}

COldNadrFixture::~COldNadrFixture() {
  { QSqlDatabase::database(m_connection, false).close(); }
  QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase COldNadrFixture::Database() const { return QSqlDatabase::database(m_connection, false); }

bool COldNadrFixture::AddDiagnose(const OLDTESTDIAGNOSE& r) {
  QSqlQuery q(Database());
  // MeasureMode is fixed at 0; the other eight columns are bound in table order.
  q.prepare(QStringLiteral("INSERT INTO Diagnose VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)"));
  for (const QVariant& v : {QVariant(r.dataId), QVariant(r.file), QVariant(r.loadCalibration), QVariant(r.sensorNumber),
                            QVariant(r.accelCalibration), QVariant(r.graphCount), QVariant(r.version),
                            QVariant(r.title)}) {
    q.addBindValue(v);
  }
  return q.exec();
}

bool COldNadrFixture::AddProjectExt(int dataId) {
  static const char* const columns[] = {"company1",    "company2",    "company3",    "company4",   "conducting1",
                                        "conducting2", "conducting3", "conducting4", "witnessing1", "witnessing2",
                                        "witnessing3", "witnessing4", "comments"};
  QSqlQuery q(Database());
  q.prepare(QStringLiteral("INSERT INTO ProjekteExt VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  q.addBindValue(dataId);
  // Every text is distinct and traceable, such as "company1-7" for id 7, so swapped columns show
  // up.
  for (const char* c : columns) q.addBindValue(QStringLiteral("%1-%2").arg(QLatin1String(c)).arg(dataId));
  return q.exec();
}
