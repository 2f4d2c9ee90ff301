/*
 * Reads projects from the old database in two separate steps: a sorted list for choosing, then one
 * project's full values. Both join a row of Projekte with the row of the same id in ProjekteExt,
 * but the list drops a project without the second row while the single read goes on with defaults.
 * Column values pass through small converters that turn NULL, unreadable or out-of-range content
 * into 0 or an empty text, so a bad field does not fail the read. ReadOldProject expects a record
 * already filled as by NewImportedProjectValues, because some fields are overwritten only under
 * conditions.
 */
#include "nadr/olddb/NadrOldProjects.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>

#include "core/LanguageStrings.h"
#include "nadr/olddb/NadrOldFields.h"
#include "projects/SqlColumn.h"
#include "core/PrintfNumber.h"

namespace {

// Fields as the older program read them: NULL gives 0, a real is cut toward zero, a text is
// read as a decimal number.
int OldIntField(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0;
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
    const double d = v.toDouble();
    // The range is checked before the cast, since converting a double that does not fit an int is
    // undefined. 3.9 gives 3 and -3.9 gives -3; NaN, infinity and magnitudes from 2147483647 up
    // give 0.
    if (!std::isfinite(d) || std::fabs(d) >= 2147483647.0) return 0;
    return static_cast<int>(std::trunc(d));
  }
  if (v.typeId() == QMetaType::QString) {
    // At most nine digits are captured, so toInt cannot overflow. Text after the number is
    // ignored: "12 kg" gives 12, "abc" gives 0, and a ten-digit 1234567890 is cut to 123456789.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d{1,9})"));
    const QRegularExpressionMatch m = leading.match(v.toString());
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }
  bool ok = false;
  // Remaining types go through 64 bits first, so a value outside the int range becomes 0 instead
  // of wrapping.
  const qlonglong n = v.toLongLong(&ok);
  return ok && n >= INT32_MIN && n <= INT32_MAX ? static_cast<int>(n) : 0;
}

double OldRealField(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return 0.0;
  bool ok = false;
  // Texts are read with the C locale, so the decimal mark is a point whatever the user's settings.
  // The whole trimmed text must be a number: "12.5 kg" gives 0 here, while OldIntField would take
  // the leading 12.
  const double d = v.typeId() == QMetaType::QString ? QLocale::c().toDouble(v.toString().trimmed(), &ok) : v.toDouble(&ok);
  return ok && std::isfinite(d) ? d : 0.0;
}

QString OldTextField(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

std::optional<std::vector<OLDNADRLISTROW>> ListOldProjects(const QSqlDatabase& db) {
  if (!db.isOpen()) return std::nullopt;
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT Name,aFabriknummer,DataID, AnlageDatum, messid_fang, messid_treib, messid_trieb "
                             "FROM Projekte WHERE bGeloescht = 0")))
    return std::nullopt;
  std::vector<OLDNADRLISTROW> rows;
  while (q.next()) {
    const QSqlRecord r = q.record();
    OLDNADRLISTROW row;
    row.DataID = OldIntField(r.value(QStringLiteral("DataID")));
    row.Name = OldTextField(r.value(QStringLiteral("Name")));
    row.aFabriknummer = OldTextField(r.value(QStringLiteral("aFabriknummer")));
    row.created = DateTimeFromSql(r.value(QStringLiteral("AnlageDatum")));
    row.ids[OLDTEST_SAFETIES] = OldIntField(r.value(QStringLiteral("messid_fang")));
    row.ids[OLDTEST_TRACTION] = OldIntField(r.value(QStringLiteral("messid_treib")));
    row.ids[OLDTEST_MACHINE_BRAKE] = OldIntField(r.value(QStringLiteral("messid_trieb")));
    // A second query object is needed because q is still being stepped through; reusing it would
    // end the outer loop's result. The lookup runs once per listed project, and a project whose
    // row cannot be selected is left out.
    QSqlQuery ext(db);
    if (!SelectOldRowById(ext, QStringLiteral("messid_puffer, messid_ebrake"), "ProjekteExt", row.DataID)) continue;
    row.ids[OLDTEST_BUFFER] = OldIntField(ext.value(0));
    row.ids[OLDTEST_EMERGENCY_BRAKE] = OldIntField(ext.value(1));
    rows.push_back(std::move(row));
  }
  // The stable sort keeps projects whose names differ only in case, or not at all, in the order
  // the database delivered them.
  std::stable_sort(rows.begin(), rows.end(), [](const OLDNADRLISTROW& a, const OLDNADRLISTROW& b) {
    return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
  });
  return rows;
}

QString OldTestsText(const std::array<int, 5>& ids) {
  QStringList entries;
  // The order is written out because the enum puts the buffer before the emergency brake. The enum
  // value still indexes both ids and kOldNadrTests, so those two must stay in enum order.
  for (const OLDNADRTEST test :
       {OLDTEST_SAFETIES, OLDTEST_TRACTION, OLDTEST_MACHINE_BRAKE, OLDTEST_EMERGENCY_BRAKE, OLDTEST_BUFFER}) {
    if (ids[test] > 0) entries << QStringLiteral("1x %1").arg(UiTextOfId(kOldNadrTests[test].textId));
  }
  return entries.join(QStringLiteral(", "));
}

QString OldCreationText(const QDateTime& created) {
  if (!created.isValid()) return {};
  if (created.time() == QTime(0, 0)) return UiDateText(created.date());
  return UiDateTimeText(created);
}

std::optional<int> OldSuspensionPart(const QString& ratio, bool first) {
  // A text of one or two characters serves as both parts, so "2" gives 2 each time. For "2:1" the
  // first part is "2:" and gives 2; the last is ":1", which starts with no digit and gives
  // nothing, so the caller keeps its value. With at most two characters the number cannot
  // overflow.
  const QString part = ratio.size() <= 2 ? ratio : (first ? ratio.left(2) : ratio.right(2));
  static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
  const QRegularExpressionMatch m = leading.match(part);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toInt();
}

QString OldGraphFolder(const QString& dataFolder, const QString& strProjVerz, const QString& oldDataDir) {
  static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
  // Both slash kinds separate names, and empty parts are skipped so that a trailing separator does
  // not hide the last name: "D:\Data\Old\" gives "Old".
  const QStringList parts = strProjVerz.split(separators, Qt::SkipEmptyParts);
  const QString last = parts.isEmpty() ? QString() : parts.last();
  // The last name must be a plain name: no drive, no "..".
  if (!last.isEmpty() && last != QLatin1String(".") && last != QLatin1String("..") && !last.contains(QLatin1Char(':'))) {
    const QString below = OldRelativePath(dataFolder, {last});
    if (!below.isEmpty() && QFileInfo(below).isDir()) {
      return OldRelativePath(QStringLiteral("/"), {last, oldDataDir}).isEmpty() ? QString()
                                                                                 : last + QLatin1Char('/') + oldDataDir;
    }
  }
  return OldRelativePath(QStringLiteral("/"), {oldDataDir}).isEmpty() ? QString() : oldDataDir;
}

// Several of these values are only starting points: ReadOldProject sets the gear values and
// typeBelt to 0 in every successful read. The rope, tie-down and safeties values survive when the
// old project has no ProjekteExt row.
PROJECTRECORD NewImportedProjectValues() {
  PROJECTRECORD record;
  record.SuspIn = record.SuspOut = record.GearIn = record.GearOut = 1;
  record.ropeDiaNenn = 1;
  record.typeBelt = 255;
  record.tiedownropeDiaNenn = 1;
  record.typeSafeties = 1;
  return record;
}

bool ReadOldProject(const QSqlDatabase& db, int oldId, const QString& dataFolder, PROJECTRECORD& record,
                    OLDNADRPROJECT& out) {
  // Both early returns come before the first assignment, so a failed read leaves record and out
  // untouched.
  if (!db.isOpen()) return false;
  QSqlQuery q(db);
  if (!SelectOldRowById(q,
                     QStringLiteral("AnlageDatum, DataDir, Name, aFabriknummer, aStrasse, aPLZ, aOrt, aufhaengung_verh, "
                                    "grenze4, aNennlast, seil_anz, fahrkorb_gewicht, gegen_gewicht, messid_fang, "
                                    "messid_treib, messid_trieb, zeitindextrieb, ZeitIndexFang, ZeitIndexTreib"),
                     "Projekte", oldId))
    return false;
  const QSqlRecord p = q.record();
  const auto field = [&p](const char* name) { return p.value(QLatin1String(name)); };
  out.created = DateTimeFromSql(field("AnlageDatum"));
  const QString oldDataDir = OldTextField(field("DataDir"));
  // The old id and folder are not carried into the new record; the old folder name is only used
  // below to build out.oldFolder.
  record.DataID = -1;
  record.DataDir.clear();
  record.Name = OldTextField(field("Name"));
  record.aFabriknummer = OldTextField(field("aFabriknummer"));
  record.aStrasse = OldTextField(field("aStrasse"));
  record.aPLZ = OldTextField(field("aPLZ"));
  record.aOrt = OldTextField(field("aOrt"));
  record.Bemerkung.clear();
  const QString ratio = OldTextField(field("aufhaengung_verh"));
  // A part that cannot be read leaves the record's value as it was, which is 1 after
  // NewImportedProjectValues.
  if (const std::optional<int> in = OldSuspensionPart(ratio, true)) record.SuspIn = *in;
  if (const std::optional<int> o = OldSuspensionPart(ratio, false)) record.SuspOut = *o;
  record.GearIn = 0;
  record.GearOut = 0;
  record.DiaTraction = record.Dia2Traction = record.DiaCWRoller = record.DiaCarRoller = 0.0;
  record.DiaOptCar = record.DiaOptRope = 0.0;
  record.ratedSpeed = OldRealField(field("grenze4"));
  record.limitID = -1;
  record.ratedLoad = OldRealField(field("aNennlast"));
  record.ropeCount = OldIntField(field("seil_anz"));
  record.ropeDia_mm = 0.0;
  record.typeBelt = 0;
  record.tiedownropeDia_mm = 0;
  record.typeEmergencyBrake = 3;
  record.weightCar = OldRealField(field("fahrkorb_gewicht"));
  record.weightCW = OldRealField(field("gegen_gewicht"));
  record.stichmass = 0.0;
  out.ids[OLDTEST_SAFETIES] = OldIntField(field("messid_fang"));
  out.ids[OLDTEST_TRACTION] = OldIntField(field("messid_treib"));
  out.ids[OLDTEST_MACHINE_BRAKE] = OldIntField(field("messid_trieb"));
  // Projekte holds start indices for three tests only. The buffer and emergency brake values and
  // all end indices come from ProjekteExt; without that row they keep what the caller's out held.
  out.starts[OLDTEST_MACHINE_BRAKE] = OldRealField(field("zeitindextrieb"));
  out.starts[OLDTEST_SAFETIES] = OldRealField(field("ZeitIndexFang"));
  out.starts[OLDTEST_TRACTION] = OldRealField(field("ZeitIndexTreib"));
  // Without a "ProjekteExt" row the rope and compensation fields keep the new project's
  // values and no graph file can be found.
  out.oldFolder.clear();

  QSqlQuery ext(db);
  if (SelectOldRowById(ext,
                    QStringLiteral("Country,comments,SeilSensorType,SafetiesType, gewicht_seil, gewicht_spann, "
                                   "messid_puffer, messid_ebrake, zeitindextriebEnde, zeitindexpuffer, "
                                   "zeitindexpufferEnde, zeitindexebrake, zeitindexebrakeEnde, ZeitIndexFangEnde, "
                                   "ZeitIndexTreibEnde"),
                    "ProjekteExt", oldId)) {
    const QSqlRecord e = ext.record();
    const auto extField = [&e](const char* name) { return e.value(QLatin1String(name)); };
    record.aCountry = OldTextField(extField("Country"));
    out.ropeSensorType = OldIntField(extField("SeilSensorType"));
    // Sensor type 3 gives rope type 1 with both diameter parts 0; any other type gives rope type 0
    // with parts 1 and 1.
    record.typeRope = out.ropeSensorType == 3 ? 1 : 0;
    record.ropeDiaZaehl = record.ropeDiaNenn = out.ropeSensorType == 3 ? 0 : 1;
    record.typeSafeties = OldIntField(extField("SafetiesType"));
    const double chain = OldRealField(extField("gewicht_seil"));
    const double tieDown = OldRealField(extField("gewicht_spann"));
    record.typeCompensation = 0;
    record.chainWeight = record.hoistingHeight = record.weightTieComp = 0.0;
    record.tiedownRopeCount = record.tiedownropeDiaZaehl = record.tiedownropeDiaNenn = 0;
    // Compensation is cleared first, then at most one kind is set. A positive gewicht_seil wins
    // even when gewicht_spann is positive too; for example 250 and 80 give type 1 with chain
    // weight 250 and height 1, and the 80 is dropped. With neither positive, type 0 and the zeros
    // remain.
    if (chain > 0.0) {
      record.typeCompensation = 1;
      record.chainWeight = chain;
      record.hoistingHeight = 1.0;
    } else if (tieDown > 0.0) {
      record.typeCompensation = 2;
      record.tiedownRopeCount = record.tiedownropeDiaZaehl = record.tiedownropeDiaNenn = 1;
      record.weightTieComp = tieDown;
    }
    out.ids[OLDTEST_BUFFER] = OldIntField(extField("messid_puffer"));
    out.ids[OLDTEST_EMERGENCY_BRAKE] = OldIntField(extField("messid_ebrake"));
    out.ends[OLDTEST_MACHINE_BRAKE] = OldRealField(extField("zeitindextriebEnde"));
    out.starts[OLDTEST_BUFFER] = OldRealField(extField("zeitindexpuffer"));
    out.ends[OLDTEST_BUFFER] = OldRealField(extField("zeitindexpufferEnde"));
    out.starts[OLDTEST_EMERGENCY_BRAKE] = OldRealField(extField("zeitindexebrake"));
    out.ends[OLDTEST_EMERGENCY_BRAKE] = OldRealField(extField("zeitindexebrakeEnde"));
    out.ends[OLDTEST_SAFETIES] = OldRealField(extField("ZeitIndexFangEnde"));
    out.ends[OLDTEST_TRACTION] = OldRealField(extField("ZeitIndexTreibEnde"));

    QSqlQuery version(db);
    version.setForwardOnly(true);
    // When the version table cannot be read, oldFolder stays empty and the project still counts as
    // read.
    if (version.exec(QStringLiteral("SELECT strProjVerz FROM version")) && version.next())
      out.oldFolder = OldGraphFolder(dataFolder, OldTextField(version.value(0)), oldDataDir);
  }
  // The division is done in double, so 1 and 2 give 0.5 rather than 0. A zero SuspOut gives 1.0
  // instead of a division by zero.
  out.suspensionRatio = record.SuspOut != 0 ? static_cast<double>(record.SuspIn) / record.SuspOut : 1.0;
  return true;
}
