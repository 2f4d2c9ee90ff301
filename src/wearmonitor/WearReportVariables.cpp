// The wear report's variables: declared in a fixed order, the same for every print.
#include <QDate>

#include "core/SettingDefaults.h"
#include <QDir>
#include <QLocale>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"
#include "wearmonitor/CQVReportDlg.h"
#include "wearmonitor/WearReport.h"

// Turns the user's unit settings into conversion factors and declares all variables of the report
// with them. Stored values are in kg, m, m/s and mm, and are multiplied by the factor just before
// they are declared, while decimals and unit names go out as separate fields.
// WearReportDefineVariables starts the variable list, then adds formats, pictures, labels, project
// data, the results of both periods, the limits and the finished display texts. A field that fails
// does not stop the rest, but makes the final result false. The table code uses the same units for
// its rows.
WEARREPORTUNITS WEARREPORTUNITS::FromProfile() {
  WEARREPORTUNITS u;
  u.nLoad = ReadSettingInt("Units", "Load");
  u.nDistance = ReadSettingInt("Units", "Distance");
  u.nSpeed = ReadSettingInt("Units", "Speed");
  u.nDiameter = ReadSettingInt("Units", "Diameter");
  u.dLoad = GetLoadUnitFactor(LOAD_KG, u.nLoad);
  u.dDistance = GetDistanceUnitFactor(DIST_M, u.nDistance);
  u.dSpeed = GetSpeedUnitFactor(SPEED_MS, u.nSpeed);
  u.dDiameter = GetDiameterUnitFactor(DIA_MM, u.nDiameter);
  return u;
}

namespace {

// Pairs a field name with a string id instead of a text, so the text is looked up when the report
// is declared and follows the language in use then.
struct WEARLABEL {
  const char* name;
  int id;
};

// The label texts in declaration order (UI string ids).
constexpr WEARLABEL kWearLabelsHead[] = {{"templ.Header", 680}, {"templ.page", 163}};
// The position in this list is the order of declaration, so entries are not sorted by id. It is
// kept apart from kWearLabelsHead because two picture paths are declared between the two lists.
constexpr WEARLABEL kWearLabels[] = {
    {"templ.elevator.elevator", 154}, {"templ.elevator.project", 139}, {"templ.elevator.serial", 140},
    {"templ.elevator.street", 141}, {"templ.elevator.city", 142}, {"templ.elevator.country", 143},
    {"templ.testHeader.version", 356}, {"templ.testHeader.OstrelSerial", 681}, {"templ.testHeader.timestamp", 682},
    {"templ.testHeader.reportperiod", 676}, {"templ.testHeader.compareperiod", 677}, {"templ.elevator.speed", 348},
    {"templ.elevator.avgspeed", 683}, {"templ.elevator.carweight", 185}, {"templ.liftusage.header", 686},
    {"templ.liftusage.trips", 687}, {"templ.liftusage.milage", 688}, {"templ.liftusage.doorcycles", 689},
    {"templ.liftusage.dutycycle", 696}, {"templ.liftusage.avgtripsday", 690}, {"templ.liftusage.loadpertrip", 691},
    {"templ.liftusage.emptytrips", 692}, {"templ.liftusage.ratedloadtrips", 693}, {"templ.liftusage.overloadtrips", 694},
    {"templ.maintenance.header", 697}, {"templ.maintenance.shaftefficiency", 698}, {"templ.maintenance.ropetension", 699},
    {"templ.maintenance.energyloss", 700}, {"templ.liftperf.header", 709}, {"templ.liftperf.ridequality", 702},
    {"templ.liftperf.doortrip", 703}, {"templ.liftperf.doortime", 704}, {"templ.liftperf.wronglevel", 705},
    {"templ.liftperf.tensionalert", 706}, {"templ.liftperf.avgenergy", 707}, {"templ.liftperf.traction", 708},
    {"templ.liftstats.header", 726}, {"templ.travel.header", 738}, {"templ.travel.startfloor", 739},
    {"templ.travel.stopfloor", 740}, {"templ.level.header", 732}, {"templ.level.load", 731},
    {"templ.level.a95load", 759}, {"templ.level.miss", 730}, {"templ.level.avg", 729},
    {"templ.door.header", 733}, {"templ.tensionperfloor.header", 742}, {"templ.limit.currentthreashold", 743},
    {"templ.limit.commonness", 744}, {"templ.limit.occurenceper", 745}, {"templ.limit.hour", 746},
    {"templ.alert.safety", 747}, {"templ.alert.door", 748}, {"templ.withouttrip", 749},
    {"templ.doorrevision", 750}, {"templ.occurence", 751}, {"templ.withoutdoorclose", 752},
    {"templ.threshold_ucm", 753}, {"templ.misleveled", 754}, {"templ.and", 755},
    {"templ.doorisopen", 756}, {"templ.eventtime", 757}, {"errortext.speedlimit", 684},
    {"errortext.carweight", 685}, {"errortext.overloadcontroller", 695}, {"errortext.tensionerror", 701},
    {"errortext.feyrerinfo", 178}, {"errortext.tractionalert", 710}, {"errortext.tractionlossrisk", 711},
    {"remark.header", 728}, {"remark.doorcycleperfloor", 727}, {"remark.levelling", 734},
    {"remark.levellingload", 735}, {"remark.levellingperfloor", 758}};

// Drops the time of day, so a period's start and end appear as plain dates in the user interface's
// format.
QString WearVarDate(const COleDateTime& value) {
  return UiDateText(value.ToQDateTime().date());
}

// One period's 21 results under `root`, all as doubles; -9999 is converted like any value.
bool WearVarPeriod(int job, const QString& root, const QVR_PERIODRESULTS& r, const WEARREPORTUNITS& u) {
  // Name and converted value stand side by side, so a result is added in one place and appears for
  // both periods. Only speed, load and distance are scaled here; counts, percentages and times
  // pass through unchanged. Trips and door cycles are cast because the list holds doubles.
  const struct {
    const char* name;
    double value;
  } values[] = {
      {"avgspeed", r.avgSpeed * u.dSpeed},
      {"carweight", r.emptyCarWeight * u.dLoad},
      {"liftusage.trips", static_cast<double>(r.trips)},
      {"liftusage.milage", r.milage * u.dDistance},
      {"liftusage.doorcycles", static_cast<double>(r.doorCycles)},
      {"liftusage.dutycycle", r.dutyCycle},
      {"liftusage.avgtripsday", r.avgTripsPerDay},
      {"liftusage.loadpertrip", r.avgLoadPerTrip * u.dLoad},
      {"liftusage.emptytrips", r.emptyCarTrips},
      {"liftusage.ratedloadtrips", r.ratedAlarms},
      {"liftusage.overloadtrips", r.overloadAlarms},
      {"maintenance.shaftefficiency", r.hoistwayEfficiency},
      {"maintenance.ropetension", r.ropeTensioningDifferencePercent},
      {"maintenance.energyloss", r.energyLossThroughFrictionPerAvgFloor},
      {"liftperf.ridequality", r.rideQuality},
      {"liftperf.doortrip", r.avgDoorCyclesPerTrip},
      {"liftperf.doortime", r.avgDoorCycleTime},
      {"liftperf.wronglevel", r.missedLeveling},
      {"liftperf.tensionalert", r.tensioningAlarms},
      {"liftperf.avgenergy", r.energyReqForAvgLoadedCarPerAvgFloor},
      {"liftperf.traction", r.traction},
  };
  bool ok = true;
  // The declaration comes before `&& ok`, so one failed field does not keep the following ones
  // from being declared.
  for (const auto& v : values) ok = ReportDefineDoubleField(job, root, QString::fromLatin1(v.name), v.value) && ok;
  return ok;
}

}  // namespace

// Returns false at once without a context or when the list cannot be started. After that it runs
// to the end and reports through `ok` whether every declaration succeeded.
bool WearReportDefineVariables(int job, int /*user*/, void* context) {
  if (!context) return false;
  const CQVReportDlg& tab = *WearReportTab(context);
  const WEARREPORTUNITS u = WEARREPORTUNITS::FromProfile();
  // Has to come before the first field, as it begins the list that all the following calls add to.
  if (!ReportJobDefineVariableStart(job)) return false;
  const QString none;
  bool ok = true;
  // The three helpers take the full dotted name, such as "data.elevator.city", while WearVarPeriod
  // passes its root separately. Each records a failure in `ok` and carries on.
  const auto text = [&](const char* name, const QString& value) { ok = ReportDefineTextField(job, none, QString::fromLatin1(name), value) && ok; };
  const auto integer = [&](const char* name, int value) { ok = ReportDefineIntField(job, none, QString::fromLatin1(name), value) && ok; };
  const auto number = [&](const char* name, double value) { ok = ReportDefineDoubleField(job, none, QString::fromLatin1(name), value) && ok; };

  // Numbers are declared unrounded, so the decimals that fit each chosen unit are passed along for
  // formatting.
  integer("format.decimal.load", GetLoadUnitDecimals(u.nLoad));
  integer("format.decimal.distance", GetDistanceUnitDecimals(u.nDistance));
  integer("format.decimal.speed", GetSpeedUnitDecimals(u.nSpeed));
  integer("format.decimal.diameter", GetDiameterUnitDecimals(u.nDiameter));
  text("format.unit.speed", GetSpeedUnitName(u.nSpeed));
  text("format.unit.load", GetLoadUnitName(u.nLoad));
  text("format.unit.distance", GetDistanceUnitName(u.nDistance));
  text("format.unit.diameter", GetDiameterUnitName(u.nDiameter));

  // QDir only joins the paths and does not check that the pictures exist. These icons lie below
  // the data root, unlike the two bitmaps further down, which come from another folder.
  const QDir reportFolder(QDir(g_strDataRoot).filePath(QStringLiteral("QVReport")));
  text("icon.error", reportFolder.filePath(QStringLiteral("icons_error.png")));
  text("icon.maintenancerecommended", reportFolder.filePath(QStringLiteral("icons_recommended.png")));
  // Flags are declared as the integers 1 and 0, so a template can test them like any other number.
  integer("content.withLoadData", tab.m_bWithLoadData ? 1 : 0);
  integer("content.withAPSData", tab.m_bWithApsData ? 1 : 0);

  // The head labels, the two bitmaps and the remaining labels keep this sequence on each print.
  // Moving one of the loops would change the order of declaration.
  for (const WEARLABEL& l : kWearLabelsHead) text(l.name, UiTextOfId(l.id));
  const QDir dovedi(QDir(g_strNADRFolder).filePath(QStringLiteral("Dovedi")));
  text("templ.ThumpUp", dovedi.filePath(QStringLiteral("thump_up.bmp")));
  text("templ.ThumpDown", dovedi.filePath(QStringLiteral("thump_down.bmp")));
  for (const WEARLABEL& l : kWearLabels) text(l.name, UiTextOfId(l.id));
  text("templ.logofile", ReportLogoFileSetting());

  // A reference is enough, since the record belongs to the dialog and is only read here. The
  // project name comes from the measurement reference, not from this record.
  const PROJECTRECORD& project = tab.m_measRef.project;
  text("data.elevator.project", tab.m_measRef.projectName);
  text("data.elevator.serial", project.aFabriknummer);
  text("data.elevator.street", project.aStrasse);
  // The blank is added only when aPLZ is filled. "1010" and "Wien" give "1010 Wien", and without
  // aPLZ the line is just "Wien" with no leading blank.
  text("data.elevator.city", project.aPLZ.isEmpty() ? project.aOrt : project.aPLZ + QLatin1Char(' ') + project.aOrt);
  text("data.elevator.country", project.aCountry);
  text("data.testHeader.version", PrintfFixed(1.985, 2));
  text("data.testHeader.OstrelSerial", tab.m_strDeviceSerial);
  // This is the day on which the variables are declared, not a date from the measurement, so
  // printing again on a later day shows a new date.
  text("data.testHeader.timestamp", UiDateText(QDate::currentDate()));
  text("data.testHeader.reportperiod_start", WearVarDate(tab.m_dtReportStart));
  text("data.testHeader.compareperiod_start", WearVarDate(tab.m_dtCompareStart));
  text("data.testHeader.reportperiod_end", WearVarDate(tab.m_dtReportEnd));
  text("data.testHeader.compareperiod_end", WearVarDate(tab.m_dtCompareEnd));
  // Rated speed and car weight use the same factors as the measured results, so that both can be
  // compared directly in the printed unit. The three integers after them have no unit.
  number("data.elevator.ratedspeed", tab.m_fRatedSpeed * u.dSpeed);
  number("data.elevator.carweight", tab.m_nCarWeight * u.dLoad);
  integer("data.elevator.suspension", tab.m_nSuspensionMeans);
  integer("data.elevator.mainentrance", tab.m_nMainEntrance);
  integer("data.elevator.floorcount", tab.m_nFloorCount);

  // Both periods go through the same function and differ only in the root, so each result has a
  // counterpart with the same name. The call stands before `&& ok`, so the comparison is declared
  // even if the report period failed.
  ok = WearVarPeriod(job, QStringLiteral("data.periodresults"), tab.m_resPeriod, u) && ok;
  ok = WearVarPeriod(job, QStringLiteral("data.compareresults"), tab.m_resCompare, u) && ok;

  // Passed on as the plain percentage that the tables add to 100 when they flag a floor: 20 means
  // from 120 % of the reference upwards.
  number("data.limits.significantchange", tab.m_dSignificantChange);
  number("data.limits.lowerspeedlimit", tab.m_fSpeedLowerLimitPct);
  number("data.limits.upperspeedlimit", tab.m_fSpeedUpperLimitPct);
  number("data.limits.tension", tab.m_fTensioningLevel);
  // Levelling deviation and the distance below are held in mm, so they take the diameter factor,
  // not the distance factor, which starts from metres. The event time that follows is not scaled.
  number("data.limits.levelling", tab.m_fLevellingMaxDeviation * u.dDiameter);
  number("data.limits.ucmmisleveled", tab.m_dUcmMinDistance * u.dDiameter);
  number("data.limits.ucmmaxeventtime", tab.m_dUcmMaxTime);
  // From here the prefix is "data.limit", without the "s" of the lines above. Both spellings are
  // part of the field names, so changing one would break a template that uses it. Whole numbers
  // are declared as doubles here too.
  number("data.limit.tension.commonness", tab.m_nTensionCommonness);
  number("data.limit.tension.occurenceper", tab.m_nTensionInterval);
  number("data.limit.doorrevision.limit", tab.m_dMaxDoorRevision);
  number("data.limit.doorrevision.commonness", tab.m_nDoorRevisionCommonness);
  number("data.limit.doorrevision.occurenceper", tab.m_nDoorRevisionInterval);
  number("data.limit.doorcycles.limit", tab.m_dMaxDoorCycles);
  number("data.limit.doorcycles.commonness", tab.m_nDoorCyclesCommonness);
  number("data.limit.doorcycles.occurenceper", tab.m_nDoorCyclesInterval);

  // The display texts the template shows instead of the raw numbers.
  const QMap<QString, QString> shown = WearReportShownTexts(tab, u);
  // QMap iterates in key order, so these fields keep the same sequence however the map was filled.
  // They go under their own root, "shown", which keeps a text apart from a raw number of the same
  // name.
  for (auto it = shown.begin(); it != shown.end(); ++it) ok = ReportDefineTextField(job, QStringLiteral("shown"), it.key(), it.value()) && ok;
  return ok;
}
