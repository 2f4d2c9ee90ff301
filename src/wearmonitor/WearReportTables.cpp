// The wear report's tables: weekdays, levelling and door statistics per floor with their
// sub-tables, and the safety-related alerts of both periods.
#include <QDate>
#include <QLocale>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"
#include "wearmonitor/CQVReportDlg.h"
#include "wearmonitor/WearReport.h"
#include "core/PrintfNumber.h"

namespace {

// Declares the rows of the wear report's tables and reports how many rows each has. The print job
// first gets the table names and relations from WearReportDefineTables, then asks
// WearReportTableCount for the rows, and WearReportDefineTableFields fills one row at a time. For
// the safety alerts the count call also builds the selection that the row call reads, so it must
// come first. Rows of the floor tables are floor indexes, and sub-table rows take the floor from
// their parent row. Missing statistics give zeros, not an error.
constexpr int kTablesWeekdays = 7;
// Up and down directions follow each other as two blocks of kFloorStatsBins rows, which
// TablesMisLevel splits again by row index.
constexpr int kTablesMisLevelRows = 2 * kFloorStatsBins;
constexpr int kTablesUpTextId = 370;
constexpr int kTablesDownTextId = 371;
constexpr int kComponentCabinDoor = 1;
constexpr int kComponentCabin = 7;
constexpr int kComponentSuspension = 9;
constexpr int kCodeTension = 69;
constexpr int kCodeDoorReversal = 33;
constexpr int kCodeDoorCycle = 34;

// Decides by component first, because a code such as 68 stands in both lists. Suspension alerts
// count only when the report has load data, and alerts of other components are left out whatever
// their code.
bool TablesSafetyRelated(const QVR_ALERTS& a, bool withLoadData) {
  static constexpr int cabin[] = {67, 68, 82, 96, 97, 98, 99};
  static constexpr int suspension[] = {118, 68, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81};
  if (a.nComponent == kComponentCabin) return std::find(std::begin(cabin), std::end(cabin), a.nComponentError) != std::end(cabin);
  if (a.nComponent == kComponentSuspension && withLoadData)
    return std::find(std::begin(suspension), std::end(suspension), a.nComponentError) != std::end(suspension);
  return false;
}

// Adds each comparison as 0 or 1, so an alert counts only when component, code and floor all
// match.
int TablesCountAlerts(const QList<QVR_ALERTS>& alerts, int component, int code, int floor) {
  int n = 0;
  for (const QVR_ALERTS& a : alerts) n += a.nComponent == component && a.nComponentError == code && a.nFloor == floor;
  return n;
}

// Statistics of floor f, or null when the statistics hold no such floor.
const QVR_FLOORSTATS* TablesFloor(const QVR_FLOORSTATS* stats, const CQVReportDlg& tab, int f) {
  // The low byte of the floor count is the bound, and the null test comes first, so callers may
  // pass absent statistics and any row number as long as they test the result.
  return stats && f >= 0 && f < (tab.m_nFloorCount & 0xFF) ? &stats[f] : nullptr;
}

// Labels come from the report period for both sides of a row, so a floor keeps one name even when
// the comparison period has no statistics.
QString TablesLabel(const CQVReportDlg& tab, int f) {
  const QVR_FLOORSTATS* s = TablesFloor(tab.m_pStatsPeriod, tab, f);
  return s ? s->label : QString();
}

template <typename Values>
double TablesSumValid(const Values& values) {
  double sum = 0.0;
  for (double v : values) {
    // kFloorStatsMissing marks an entry without a value. Adding it would distort the total, so it
    // is skipped, and a list of nothing but missing entries gives 0.
    if (v != kFloorStatsMissing) sum += v;
  }
  return sum;
}

template <typename Values>
long long TablesSum(const Values& values) {
  // Summing in long long keeps a total of many int counts from overflowing during the addition.
  long long sum = 0;
  for (auto v : values) sum += v;
  return sum;
}

// 1 when floor f's mislevels per day reach (100 + sc) % of the average floor's.
int TablesMislevelFlag(const QVR_FLOORSTATS* stats, const CQVReportDlg& tab, int f) {
  const int n = tab.m_nFloorCount & 0xFF;
  const QVR_FLOORSTATS* floor = TablesFloor(stats, tab, f);
  if (!floor || n == 0) return 0;
  const double days = floor->days;
  const double m = static_cast<double>(TablesSum(floor->misCount));
  // Without days the division below is impossible. Without mislevels the floor must stay
  // unflagged, yet when no floor has any, 0 >= 0 would flag it.
  if (days == 0 || m == 0) return 0;
  double all = 0.0;
  // Reading stats[i] needs no further null test, since a non-null floor proves that stats is set
  // and n is its bound.
  for (int i = 0; i < n; ++i) all += static_cast<double>(TablesSum(stats[i].misCount));
  // Both sides use this floor's days. With a significant change of 20, 4 floors, 40 mislevels in
  // all and 10 days, the average is 1 per day and the threshold 1.2. A floor with 15 mislevels has
  // 1.5 per day and gives 1.
  return m / days >= (tab.m_dSignificantChange + 100.0) * (all / n / days) / 100.0 ? 1 : 0;
}

// 1 when floor f's door movements per ride reach (100 + sc) % of the main entrance's.
int TablesDoorFlag(const QVR_FLOORSTATS* stats, const CQVReportDlg& tab, int f) {
  const int e = tab.m_nMainEntrance;
  const QVR_FLOORSTATS* floor = TablesFloor(stats, tab, f);
  const QVR_FLOORSTATS* main = TablesFloor(stats, tab, e);
  // The main entrance is the reference, so it is not compared with itself. If its index lies
  // outside the floors there is no reference and no floor is flagged.
  if (!floor || !main || f == e) return 0;
  const double rides = static_cast<double>(TablesSum(floor->ridesPerDay));
  const double mainRides = static_cast<double>(TablesSum(main->ridesPerDay));
  if (rides == 0 || mainRides == 0) return 0;
  // Example: 200 movements in 100 rides at the main entrance make 2.0 per ride, and a significant
  // change of 20 puts the threshold at 2.4. A floor with 75 movements in 30 rides has 2.5 and
  // gives 1.
  return floor->doorMovements / rides >= (tab.m_dSignificantChange + 100.0) * (main->doorMovements / mainRides) / 100.0 ? 1 : 0;
}

// Carries what the row functions share during one call. It keeps only a reference to the dialog,
// so it must not outlive it, and `table` has to be set before a field is declared, as it decides
// where the field goes.
struct TABLESCONTEXT {
  int job;
  const CQVReportDlg& tab;
  WEARREPORTUNITS u;
  QString table;
  bool ok = true;
  // The call stands left of &&, so an earlier failure does not stop the later fields from being
  // declared. Int and Double do the same.
  void Text(const QString& name, const QString& value) { ok = ReportDefineTextVariable(job, table, name, value) && ok; }
  // Takes long long so that TablesSum results can be passed directly. The declared variable is an
  // int, so the value must fit that range.
  void Int(const QString& name, long long value) { ok = ReportDefineIntVariable(job, table, name, static_cast<int>(value)) && ok; }
  // A number as declared ("%f") and, for the template, as "<name>_text" in the locale with
  // `decimals` decimals.
  void Double(const QString& name, double value, int decimals) {
    ok = ReportDefineDoubleVariable(job, table, name, value) && ok;
    ok = ReportDefineTextVariable(job, table, name + QStringLiteral("_text"), PrintfFixedForUser(value, decimals)) && ok;
  }
  // "first" = "1" on a table's first row (the template's summary above the weekday rows).
  void First(int row) {
    if (row == 0) Text("first", QStringLiteral("1"));
  }
};

int DistDec(const TABLESCONTEXT& c) { return GetDistanceUnitDecimals(c.u.nDistance); }
int DiaDec(const TABLESCONTEXT& c) { return GetDiameterUnitDecimals(c.u.nDiameter); }
int LoadDec(const TABLESCONTEXT& c) { return GetLoadUnitDecimals(c.u.nLoad); }

// Adds up one weekday over all floors. Row 0 is Sunday, so row 1 falls on 12 August, a Monday, and
// the weekday arrays are indexed in the same order.
void TablesResultate(TABLESCONTEXT& c, int r) {
  const CQVReportDlg& tab = c.tab;
  const int n = tab.m_nFloorCount & 0xFF;
  long long ridesP = 0, ridesC = 0;
  double distP = 0.0, distC = 0.0;
  // The range test on r sits in the loop condition, so a row outside 0 to 6 reads no array and
  // leaves the sums at 0.
  for (int f = 0; f < n && r >= 0 && r < kTablesWeekdays; ++f) {
    if (tab.m_pStatsPeriod) ridesP += tab.m_pStatsPeriod[f].weekdayRides[r], distP += tab.m_pStatsPeriod[f].weekdayDistance[r];
    if (tab.m_pStatsCompare) ridesC += tab.m_pStatsCompare[f].weekdayRides[r], distC += tab.m_pStatsCompare[f].weekdayDistance[r];
  }
  // 11 August 2019 was a Sunday.
  c.Text("weekday_dayname_period", UiLanguageLocale().dayName(QDate(2019, 8, 11).addDays(r).dayOfWeek(), QLocale::LongFormat));
  c.Int("weekday_value_period", ridesP);
  c.Double("weekday_milage_period", distP * c.u.dDistance, DistDec(c));
  c.Int("weekday_value_compare", ridesC);
  c.Double("weekday_milage_compare", distC * c.u.dDistance, DistDec(c));
  c.First(r);
}

// Parent row p is the start floor from DoorStatistics and s the stop floor. The value is the
// number of rides from p to s in each period.
void TablesStopFloors(TABLESCONTEXT& c, int p, int s) {
  const auto ridesTo = [&](const QVR_FLOORSTATS* stats) -> int {
    const QVR_FLOORSTATS* floor = TablesFloor(stats, c.tab, p);
    // s is checked against the size of ridesTo itself, not the floor count, and a missing floor or
    // entry counts as 0 rides.
    return floor && s >= 0 && s < static_cast<int>(floor->ridesTo.size()) ? floor->ridesTo[s] : 0;
  };
  c.Text("floorLabel", TablesLabel(c.tab, s));
  c.Int("floorIndex", s);
  c.Int("totalRides_period", ridesTo(c.tab.m_pStatsPeriod));
  c.Int("totalRides_compare", ridesTo(c.tab.m_pStatsCompare));
}

void TablesMisLevel(TABLESCONTEXT& c, int p, int i) {
  // In C++ the remainder of a negative row is negative. Adding the bin count and taking the
  // remainder again keeps k a valid array index.
  const int k = ((i % kFloorStatsBins) + kFloorStatsBins) % kFloorStatsBins;
  const bool up = i < kFloorStatsBins;
  // Bin 10 is level and each bin is 1 mm wide, before conversion to the user's unit. Row
  // kFloorStatsBins + 3 gives k = 3, the down direction and -7 mm.
  c.Double("amount", (k - 10) * c.u.dDiameter, DiaDec(c));
  c.Text("direction", UiTextOfId(up ? kTablesUpTextId : kTablesDownTextId));
  for (const QVR_FLOORSTATS* stats : {c.tab.m_pStatsPeriod, c.tab.m_pStatsCompare}) {
    const QVR_FLOORSTATS* floor = TablesFloor(stats, c.tab, p);
    const bool period = stats == c.tab.m_pStatsPeriod;
    const double load = floor ? (up ? floor->upLoad[k] : floor->downLoad[k]) : 0.0;
    const double a95 = floor ? (up ? floor->upA95[k] : floor->downA95[k]) : 0.0;
    const int count = floor ? (up ? floor->upCount[k] : floor->downCount[k]) : 0;
    c.Double(period ? "avgMisLevelledLoadpermm_period" : "avgMisLevelledLoadpermm_compare", load * c.u.dLoad, LoadDec(c));
    c.Double(period ? "a95MisLevelledLoadpermm_period" : "a95MisLevelledLoadpermm_compare", a95 * c.u.dLoad, LoadDec(c));
    c.Int(period ? "avgMisLevelledLoadpermmCounter_period" : "avgMisLevelledLoadpermmCounter_compare", count);
  }
}

// Row i is a position in the selection, which in turn holds a position in the alert list. Both are
// range-checked, so a row without an alert declares nothing, except in the designer, where sample
// texts stand in so that the fields exist.
void TablesAlert(TABLESCONTEXT& c, int i, const QList<int>& selection, const QList<QVR_ALERTS>& alerts, bool designer) {
  if (i >= 0 && i < selection.size() && selection[i] >= 0 && selection[i] < alerts.size()) {
    const QVR_ALERTS& a = alerts[selection[i]];
    c.Text("dateTime", UiDateTimeText(a.dtTimestamp.ToQDateTime()) + QStringLiteral(" (UTC)"));
    c.Text("alertText", GetWearReportMessage(a.nComponent, a.nComponentError));
  } else if (designer) {
    c.Text("dateTime", QStringLiteral("18.02.2019 14:56:21"));
    c.Text("alertText", QStringLiteral("Alert Text "));
  }
}

// One period's side of a per-floor row: its statistics, its alerts and the field suffix.
struct TABLESPERIOD {
  // May be null when the period has no statistics. The per-floor functions then declare zeros, so
  // both suffixes are defined on every row.
  const QVR_FLOORSTATS* stats;
  const QList<QVR_ALERTS>& alerts;
  QString suffix;
};

// Declares floor f's label and index, then calls `side` for the report and the comparison period.
template <typename Side>
void TablesPerFloor(TABLESCONTEXT& c, int f, Side side) {
  c.Text("floorLabel", TablesLabel(c.tab, f));
  c.Int("floorIndex", f);
  side(TABLESPERIOD{c.tab.m_pStatsPeriod, c.tab.m_alertsPeriod, QStringLiteral("_period")});
  side(TABLESPERIOD{c.tab.m_pStatsCompare, c.tab.m_alertsCompare, QStringLiteral("_compare")});
}

// Declares one floor's levelling row, which is also the parent of the MisLevel rows. Lengths are
// scaled from mm and loads from kg, while counts stay as they are.
void TablesFloorRelated(TABLESCONTEXT& c, int f) {
  TablesPerFloor(c, f, [&](const TABLESPERIOD& p) {
    const QVR_FLOORSTATS* floor = TablesFloor(p.stats, c.tab, f);
    const int flag = TablesMislevelFlag(p.stats, c.tab, f);
    c.Int("printinred" + p.suffix, flag);
    c.Int("totalDay" + p.suffix, floor ? floor->days : 0);
    c.Double("totalLevelling" + p.suffix, floor ? TablesSumValid(floor->levelAvg) * c.u.dDiameter : 0.0, DiaDec(c));
    c.Int("totalMislevelling" + p.suffix, floor ? TablesSum(floor->misCount) : 0);
    c.Double("totalMisLevellingLoad" + p.suffix, floor ? TablesSumValid(floor->misLoadAvg) * c.u.dLoad : 0.0, LoadDec(c));
    c.Int("totalTensionAlerts" + p.suffix, TablesCountAlerts(p.alerts, kComponentSuspension, kCodeTension, f));
    // The label as the levelling charts show it.
    c.Text("markedLabel" + p.suffix, (flag ? QStringLiteral("! ") : QString()) + TablesLabel(c.tab, f));
  });
}

// Door counterpart of TablesFloorRelated and parent of the StopFloors rows. The alert counts are
// taken per floor from the full alert list of the period, not from the safety selection.
void TablesDoorStatistics(TABLESCONTEXT& c, int f) {
  TablesPerFloor(c, f, [&](const TABLESPERIOD& p) {
    const QVR_FLOORSTATS* floor = TablesFloor(p.stats, c.tab, f);
    const int flag = TablesDoorFlag(p.stats, c.tab, f);
    c.Int("totalDoorCycles" + p.suffix, floor ? floor->doorMovements : 0);
    c.Int("totalRides" + p.suffix, floor ? TablesSum(floor->ridesPerDay) : 0);
    c.Int("printinred" + p.suffix, flag);
    c.Int("totalDoorRevsionAlerts" + p.suffix, TablesCountAlerts(p.alerts, kComponentCabinDoor, kCodeDoorReversal, f));
    c.Int("totalDoorCycleAlerts" + p.suffix, TablesCountAlerts(p.alerts, kComponentCabinDoor, kCodeDoorCycle, f));
    // The label as the door charts show it: "* " at the main entrance, "! " when flagged.
    c.Text("markedLabel" + p.suffix, (f == c.tab.m_nMainEntrance ? QStringLiteral("* ") : QString()) +
                                         (flag ? QStringLiteral("! ") : QString()) + TablesLabel(c.tab, f));
  });
}

CQVReportDlg* TablesTab(void* context) { return WearReportTab(context); }

}  // namespace

bool WearReportDefineTables(int job, int /*user*/, void* /*context*/) {
  const QString none;
  for (const char* table : {"Resultate", "FloorRelated", "DoorStatistics", "SafetyAlertsPeriod", "SafetyAlertsCompare", "StopFloors"}) {
    if (!ReportJobDefineTable(job, QString::fromLatin1(table), none)) return false;
  }
  // The child table is named first, then its parent. The parent row reaches
  // WearReportDefineTableFields as parentRow and is used there as the floor index.
  if (!ReportJobDefineRelation(job, QStringLiteral("StopFloors"), QStringLiteral("DoorStatistics"), QStringLiteral("DoorStatisticsToStopFloor")))
    return false;
  if (!ReportJobDefineTable(job, QStringLiteral("MisLevel"), none)) return false;
  return ReportJobDefineRelation(job, QStringLiteral("MisLevel"), QStringLiteral("FloorRelated"), QStringLiteral("FloorRelatedToMisLevel"));
}

// Stores positions, not copies, so the alert list must stay unchanged until the rows are printed.
int SelectSafetyAlerts(void* context, const QList<QVR_ALERTS>& alerts, QList<int>& selection) {
  // The selection is cleared first, so that repeated counting does not add the same alerts twice
  // and a null context leaves it empty.
  selection.clear();
  if (!context) return 0;
  const bool withLoad = TablesTab(context)->m_bWithLoadData;
  for (int i = 0; i < alerts.size(); ++i) {
    if (TablesSafetyRelated(alerts[i], withLoad)) selection.append(i);
  }
  return static_cast<int>(selection.size());
}

QString GetWearReportMessage(int group, int id) {
  // Both parts must fit a byte, otherwise an id of 256 would land in the next group's messages.
  // Group 7 with id 67 reads entry 7 * 256 + 67 = 1859.
  if (group < 0 || group > 255 || id < 0 || id > 255) return QString();
  return g_strWearReportMessages[group * 256 + id];
}

// Not a plain query: for the two safety tables it refills the dialog's selection. Unknown tables,
// a null context and a user value other than 0 have no rows.
int WearReportTableCount(int user, void* context, const QString& table) {
  if (!context || user != 0) return 0;
  CQVReportDlg& tab = *TablesTab(context);
  if (table == QLatin1String("Resultate")) return kTablesWeekdays;
  if (table == QLatin1String("FloorRelated") || table == QLatin1String("DoorStatistics") || table == QLatin1String("StopFloors"))
    return tab.m_nFloorCount;
  if (table == QLatin1String("MisLevel")) return kTablesMisLevelRows;
  if (table == QLatin1String("SafetyAlertsPeriod")) return SelectSafetyAlerts(context, tab.m_alertsPeriod, tab.m_selPeriod);
  if (table == QLatin1String("SafetyAlertsCompare")) return SelectSafetyAlerts(context, tab.m_alertsCompare, tab.m_selCompare);
  return 0;
}

bool WearReportDefineTableFields(int job, int parentRow, int row, int /*user*/, void* context, const QString& table) {
  if (!context) return false;
  const CQVReportDlg& tab = *TablesTab(context);
  // Units are read again for each row, so the factors match the current settings.
  const WEARREPORTUNITS u = WEARREPORTUNITS::FromProfile();
  // A negative parent row is treated as floor 0, which gives the sub-tables a floor to show when
  // no parent row is given.
  const int parent = parentRow < 0 ? 0 : parentRow;
  // This name stands for all tables at once: every block below then runs and declares its fields
  // for the same row number.
  const bool designer = table == QLatin1String("allForDesigner");
  const auto in = [&](const char* name) { return designer || table == QLatin1String(name); };
  TABLESCONTEXT c{job, tab, u, QString()};
  const auto use = [&](const char* name) { c.table = QString::fromLatin1(name); };
  if (in("Resultate")) {
    // A weekday row starts the fields afresh, so that "first" is defined on row 0 only (a
    // template section shows for any defined value). No other table's row is printing then.
    if (!designer) ReportJobDefineFieldStart(job);
    use("Resultate");
    TablesResultate(c, row);
  }
  // The comma makes `use` run first, so the row function already writes to the right table. The
  // lines below rely on the same order.
  if (in("StopFloors")) use("StopFloors"), TablesStopFloors(c, parent, row);
  if (in("MisLevel")) use("MisLevel"), TablesMisLevel(c, parent, row);
  if (in("SafetyAlertsPeriod")) use("SafetyAlertsPeriod"), TablesAlert(c, row, tab.m_selPeriod, tab.m_alertsPeriod, designer);
  if (in("SafetyAlertsCompare")) use("SafetyAlertsCompare"), TablesAlert(c, row, tab.m_selCompare, tab.m_alertsCompare, designer);
  if (in("FloorRelated")) use("FloorRelated"), TablesFloorRelated(c, row);
  if (in("DoorStatistics")) use("DoorStatistics"), TablesDoorStatistics(c, row);
  return true;
}

// Record numbers are floor indexes here, matching WearReportRecordCount, so each record carries
// the label of its floor.
bool WearReportDefineFields(int job, int record, int user, void* context) {
  if (!context || user != 0) return false;
  ReportDefineTextVariable(job, QStringLiteral("fieldresults"), QStringLiteral("floorLabel"), TablesLabel(*TablesTab(context), record));
  return true;
}

int WearReportRecordCount(int user, void* context) {
  return context && user == 0 ? TablesTab(context)->m_nFloorCount : 0;
}
