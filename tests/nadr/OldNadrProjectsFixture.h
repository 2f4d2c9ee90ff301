/*
 * Adds the project tables to the SQLite database that COldNadrFixture has opened, then fills them
 * one project at a time. The constructor creates "Projekte" and "version" and widens the existing
 * "ProjekteExt"; AddProject spreads one row struct over the two project tables, joined by DataID.
 * All statements run on the connection returned by Database(). The values are bound by position,
 * so the column lists, the placeholders and the bind lists must change together.
 */
#pragma once
// The older inspection program's database with its project tables: "Projekte", the project
// columns of "ProjekteExt" and "version", beside the tables of COldNadrFixture.
#include <QSqlQuery>
#include <QVariant>

#include <array>

#include "OldNadrFixture.h"

// One old project: a "Projekte" row and, unless `ext` is false, its "ProjekteExt" row.
struct OLDPROJECTROW {
  // Joins the two rows of a project. "Projekte" declares no key on it, so each further project
  // needs a number of its own; the default 1 would simply be inserted again.
  int DataID = 1;
  QString Name = QStringLiteral("Lift A");
  QString serial = QStringLiteral("F-100");
  QString created = QStringLiteral("2007-03-12 10:15:00");
  QString DataDir = QStringLiteral("P1");
  QString ratio = QStringLiteral("1:1");
  int deleted = 0;
  // messid_fang, messid_treib, messid_trieb, messid_puffer, messid_ebrake
  std::array<int, 5> ids{};
  // ZeitIndexFang, ZeitIndexTreib, zeitindextrieb, zeitindexpuffer, zeitindexebrake
  std::array<double, 5> starts{};
  // Same order as `starts`, but all five end up in the "...Ende" columns of "ProjekteExt", so they
  // are lost when `ext` is false.
  std::array<double, 5> ends{-1.0, -1.0, -1.0, -1.0, -1.0};
  bool ext = true;
  int ropeSensorType = 0;
  int safetiesType = 2;
  double chainWeight = 0.0;  // gewicht_seil
  double tieDown = 0.0;      // gewicht_spann
};

class COldNadrProjectsFixture : public COldNadrFixture {
public:
  // The base constructor has run by now, so the connection is open and "ProjekteExt" exists to be
  // altered.
  explicit COldNadrProjectsFixture(const QString& strProjVerz = QStringLiteral("C:\\NADR\\Daten")) {
    QSqlQuery q(Database());
    q.exec(QStringLiteral("CREATE TABLE Projekte (DataID INTEGER, Name TEXT, aFabriknummer TEXT, AnlageDatum TEXT, "
                          "DataDir TEXT, aStrasse TEXT, aPLZ TEXT, aOrt TEXT, aufhaengung_verh TEXT, grenze4 REAL, "
                          "aNennlast REAL, seil_anz INTEGER, fahrkorb_gewicht REAL, gegen_gewicht REAL, "
                          "messid_fang INTEGER, messid_treib INTEGER, messid_trieb INTEGER, zeitindextrieb REAL, "
                          "ZeitIndexFang REAL, ZeitIndexTreib REAL, bGeloescht INTEGER)"));
    // SQLite adds one column per ALTER TABLE, hence a statement for each. A column definition
    // can't be bound, so it is put into the text.
    for (const char* column :
         {"Country TEXT", "SeilSensorType INTEGER", "SafetiesType INTEGER", "gewicht_seil REAL", "gewicht_spann REAL",
          "messid_puffer INTEGER", "messid_ebrake INTEGER", "zeitindextriebEnde REAL", "zeitindexpuffer REAL",
          "zeitindexpufferEnde REAL", "zeitindexebrake REAL", "zeitindexebrakeEnde REAL", "ZeitIndexFangEnde REAL",
          "ZeitIndexTreibEnde REAL"})
      q.exec(QStringLiteral("ALTER TABLE ProjekteExt ADD %1").arg(QLatin1String(column)));
    q.exec(QStringLiteral("CREATE TABLE version (strProjVerz TEXT)"));
    q.prepare(QStringLiteral("INSERT INTO version VALUES (?)"));
    q.addBindValue(strProjVerz);
    q.exec();
  }

  // Stops at the first failing statement and returns false; rows inserted before it stay, as there
  // is no transaction.
  bool AddProject(const OLDPROJECTROW& r) {
    QSqlQuery q(Database());
    // Names no columns, so the 21 values must follow the order of the CREATE TABLE above.
    q.prepare(QStringLiteral("INSERT INTO Projekte VALUES (?, ?, ?, ?, ?, 'Main St 1', '12345', 'Town', ?, 1.6, 630, 4, "
                             "700, 1015, ?, ?, ?, ?, ?, ?, ?)"));
    // starts[2] comes before starts[0] and starts[1] because the table puts zeitindextrieb ahead
    // of ZeitIndexFang and ZeitIndexTreib.
    for (const QVariant& v : {QVariant(r.DataID), QVariant(r.Name), QVariant(r.serial), QVariant(r.created),
                              QVariant(r.DataDir), QVariant(r.ratio), QVariant(r.ids[0]), QVariant(r.ids[1]),
                              QVariant(r.ids[2]), QVariant(r.starts[2]), QVariant(r.starts[0]), QVariant(r.starts[1]),
                              QVariant(r.deleted)})
      q.addBindValue(v);
    if (!q.exec()) return false;
    if (!r.ext) return true;
    QSqlQuery ext(Database());
    ext.prepare(QStringLiteral("INSERT INTO ProjekteExt (DataID, comments) VALUES (?, 'old comment')"));
    ext.addBindValue(r.DataID);
    if (!ext.exec()) return false;
    // Fills the row just inserted; the last bound value is the DataID of the WHERE clause.
    QSqlQuery u(Database());
    u.prepare(QStringLiteral("UPDATE ProjekteExt SET Country = 'CH', SeilSensorType = ?, SafetiesType = ?, "
                             "gewicht_seil = ?, gewicht_spann = ?, messid_puffer = ?, messid_ebrake = ?, "
                             "zeitindextriebEnde = ?, zeitindexpuffer = ?, zeitindexpufferEnde = ?, "
                             "zeitindexebrake = ?, zeitindexebrakeEnde = ?, ZeitIndexFangEnde = ?, "
                             "ZeitIndexTreibEnde = ? WHERE DataID = ?"));
    for (const QVariant& v : {QVariant(r.ropeSensorType), QVariant(r.safetiesType), QVariant(r.chainWeight),
                              QVariant(r.tieDown), QVariant(r.ids[3]), QVariant(r.ids[4]), QVariant(r.ends[2]),
                              QVariant(r.starts[3]), QVariant(r.ends[3]), QVariant(r.starts[4]), QVariant(r.ends[4]),
                              QVariant(r.ends[0]), QVariant(r.ends[1]), QVariant(r.DataID)})
      u.addBindValue(v);
    return u.exec();
  }
  // The query object is gone on return, so this suits statements that change data; the rows of a
  // SELECT can't be read.
  bool Exec(const QString& sql) { return QSqlQuery(Database()).exec(sql); }
  QString File() const { return Path(QStringLiteral("Tessvorn.sqlite")); }
};
