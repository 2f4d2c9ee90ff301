/*
 * Gathers a lift's report figures from the cloud on a worker thread, for a report period and a
 * comparison period. StartReportData launches a run that logs in, downloads the device's ini file,
 * checks its settings and the floor labels, then loads rides, KPI series and alerts slice by slice
 * while posting status codes. The loaders fill floor statistics, period results and alert lists
 * held by the object, so these belong to the worker until m_bIdle is set again. m_bRunning marks
 * the run and also carries the stop request: once it is cleared, the worker's next StopChecked
 * call frees the statistics and ends the run.
 */
#include "wearmonitor/CQVReportData.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <memory>
#include <set>
#include <map>
#include <tuple>

#include "core/CIniEx.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/CloudTimes.h"
#include "wearmonitor/OstrelSettings.h"
#include "wearmonitor/QvIniKeys.h"

namespace {
// One KPI: the series name sent to the cloud, and the slot that PeriodResultFloatSlot turns into
// the result field for its mean.
struct QVRKPIDEF {
  const char* name;
  int slot;
};
// The row position is the index QvrKpiName and QvrKpiSlot take, and the order of the requests. The
// slots are independent of it, so moving a row does not change where its mean is stored. A slot of
// -1 is also what QvrKpiSlot gives for an index out of range.
constexpr QVRKPIDEF kQvrKpis[kQvrKpiCount] = {
    {"hoistwayEfficiency", 11},
    {"traction", 20},
    {"emptyCarWeight", 1},
    {"tensioningAlarms", 18},
    {"ratedAlarms", 9},
    {"energyReqForAvgLoadedCarPerAvgFloor", 19},
    {"avgLoadPerTrip", 7},
    {"dutyCycle", 5},
    {"avgDoorCycleTime", 16},
    {"avgTripsPerDay", 6},
    {"emptyCarTrips", 8},
    {"overloadAlarms", 10},
    {"missedLeveling", 17},
    {"ropeTensioningDifferencePercent", 12},
    {"energyLossThroughFrictionPerAvgFloor", 13},
    {"rideQuality", 14},
    {"ropeTensioningDifferenceKilogram", -1},
    {"avgDoorCyclesPerTrip", 15},
};

// Comparing with == is reliable because the value is assigned, never calculated. A real sample of
// exactly -9999 counts as missing too.
constexpr double kReportMissing = -9999.0;
constexpr qint64 kReportHalfSecondMs = 500;
// Ends the paging of one slice even if the server keeps sending full pages.
constexpr int kReportMaxMessagePages = 1000;

// A number of the cloud, sent as a JSON number or as its text (C locale, the whole text).
// Missing, unreadable and non-finite values are -9999.
double CloudNumber(const QJsonValue& value) {
  // Stays in place for null, boolean, array, object and absent values, which neither branch below
  // handles.
  double number = kReportMissing;
  if (value.isDouble()) {
    number = value.toDouble();
  } else if (value.isString()) {
    bool ok = false;
    number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    if (!ok) number = kReportMissing;
  }
  // Texts such as "nan" or "inf" can convert successfully, so the check covers both branches.
  return std::isfinite(number) ? number : kReportMissing;
}

// An integer member; `missing` when absent or not a whole number.
int CloudInt(const QJsonObject& object, const char* name, int missing) {
  const QJsonValue value = object.value(QLatin1String(name));
  if (value.isDouble()) {
    const double number = value.toDouble();
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. 3.0 gives 3, while 3.5 gives `missing`.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 2147483648.0) return static_cast<int>(number);
    return missing;
  }
  if (value.isString()) {
    bool ok = false;
    // Text is read more strictly than a JSON number: "3" is accepted, "3.0" is not.
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : missing;
  }
  return missing;
}

// The slices of a period [first, last] (UTC ms, whole seconds): each begins where the previous
// ended and is `span` seconds long, the last one cut at the period end.
template <typename Body>
bool ForEachSlice(qint64 first, qint64 last, qint64 spanSeconds, Body&& body) {
  // With first 0, last 25000 and a span of 10 seconds the body gets 0-10000, 10000-20000 and
  // 20000-25000. Neighbouring slices share their boundary, so a body has to drop what lies exactly
  // on `from` unless it is told that the slice is the first. The body runs at least once, even for
  // an empty period, and ends the walk by returning false. The span must be positive, or `from`
  // would never advance.
  qint64 from = first;
  for (;;) {
    const qint64 to = std::min(from + spanSeconds * 1000, last);
    if (!body(from, to, from == first)) return false;
    if (to >= last) return true;
    from = to;
  }
}

// 3 of 8 gives 37. The 64-bit factor keeps the product from overflowing, and a period too short to
// plan a single step divides by 1 instead of 0.
int Percent(int done, int planned) { return static_cast<int>(100LL * done / std::max(planned, 1)); }

// Whole hours of a period, half a second added.
int PeriodWholeHours(qint64 first, qint64 last) { return static_cast<int>((last - first + 500) / 3600000); }
}  // namespace

const char* QvrKpiName(int index) { return index >= 0 && index < kQvrKpiCount ? kQvrKpis[index].name : ""; }
int QvrKpiSlot(int index) { return index >= 0 && index < kQvrKpiCount ? kQvrKpis[index].slot : -1; }

CQVReportData::CQVReportData() {
  m_resPeriod = QVR_PERIODRESULTS{};
  m_resCompare = QVR_PERIODRESULTS{};
}

// The worker writes to the statistics and other members, so it must have ended before anything is
// freed. Destroying a std::thread that is still joinable would also terminate the program.
CQVReportData::~CQVReportData() {
  StopAndJoin();
  FreeStatistics();
}

void CQVReportData::FreeStatistics() {
  FreeFloorStats(m_pStatsPeriod, m_nFloorCount & 0xFF);
  FreeFloorStats(m_pStatsCompare, m_nFloorCount & 0xFF);
}

// Fills the list LoadAlerts checks new alerts against. An alert is left out when its component
// error and floor equal an entry's and the times are less than half a second apart.
void CQVReportData::BuildIgnoredAlerts() {
  struct IGNORED {
    int error, floor, year, month, day, hour, minute, second;
  };
  // The first row means component error 82 on floor 0 at 05:32:31 UTC.
  static constexpr IGNORED kIgnored[] = {
      {82, 0, 2019, 8, 20, 5, 32, 31},  {82, 4, 2019, 8, 20, 11, 59, 5},  {82, 2, 2019, 9, 6, 2, 27, 41},
      {82, 0, 2019, 9, 7, 6, 37, 10},   {82, 0, 2019, 8, 27, 23, 3, 41},  {82, 3, 2019, 8, 29, 12, 43, 35},
      {82, 5, 2019, 9, 9, 0, 13, 27},   {82, 7, 2019, 9, 10, 1, 59, 40},  {82, 9, 2019, 9, 13, 1, 27, 56},
      {82, 6, 2019, 9, 11, 9, 15, 26},  {82, 0, 2019, 9, 12, 13, 37, 34}, {82, 12, 2019, 9, 12, 11, 35, 19},
      {82, 11, 2019, 9, 18, 12, 9, 38}, {82, 0, 2019, 9, 18, 0, 18, 0},   {82, 7, 2019, 9, 19, 1, 19, 54},
      {82, 10, 2019, 9, 17, 12, 33, 14}, {82, 0, 2019, 9, 24, 0, 51, 30}, {70, 0, 2019, 9, 26, 13, 42, 9},
      {70, 7, 2019, 9, 26, 4, 33, 34},  {70, 0, 2019, 9, 24, 10, 21, 58}, {70, 9, 2019, 9, 24, 0, 30, 45},
      {70, 0, 2019, 9, 23, 1, 7, 59},   {70, 0, 2019, 9, 23, 22, 52, 30}, {70, 17, 2019, 10, 14, 11, 58, 24},
  };
  // Starting from an empty list keeps a repeated call from doubling the entries.
  m_alertsIgnored.clear();
  for (const IGNORED& e : kIgnored) {
    QVR_ALERTS alert;
    alert.dtTimestamp = COleDateTime(e.year, e.month, e.day, e.hour, e.minute, e.second);
    // A placeholder: the comparison in LoadAlerts ignores the severity.
    alert.nSeverity = -1;
    alert.nComponentError = e.error;
    alert.nFloor = e.floor;
    m_alertsIgnored.append(alert);
  }
}

// Both flags are needed: after a stop request m_bRunning is already false while the worker may
// still be finishing, and only m_bIdle tells that it is done. Returns false without side effects
// in either case.
bool CQVReportData::StartReportData() {
  if (m_bRunning || !m_bIdle) return false;
  // A thread that has finished stays joinable until it is joined, and assigning a new one over it
  // would terminate the program. m_bIdle is set at the very end of a run, so this wait is short.
  if (m_thread.joinable()) m_thread.join();
  m_bRunning = true;
  m_bIdle = false;
  m_thread = std::thread([this] { ReportDataThread(); });
  return true;
}

// Blocks the caller until the worker has left. The cloud client watches the same flag, so a stop
// also reaches a request in progress. A run that had already completed keeps its statistics.
void CQVReportData::StopAndJoin() {
  m_bRunning = false;
  if (m_thread.joinable()) m_thread.join();
}

// Counts calendar dates with both ends included: 23:00 to 01:00 the next morning is 2 days, and a
// period within one date is 1. The floor statistics are allocated for this many days, and
// LoadSingleRides checks its day index against the same count.
int CQVReportData::PeriodDays(const COleDateTime& start, const COleDateTime& end) {
  return static_cast<int>(start.ToQDateTime().date().daysTo(end.ToQDateTime().date())) + 1;
}

// Gives for example "2 of 40 requests failed", or an empty text when none failed. Only requests
// passed through CountRequest are included; login, ini file and floor labels end the run on
// failure instead.
QString CQVReportData::FailedRequestsText() const {
  if (m_nFailedRequests == 0) return QString();
  return QStringLiteral("%1 of %2 requests failed").arg(m_nFailedRequests.load()).arg(m_nRequests.load());
}

// Hands the code back unchanged so that a loader can wrap its request in the call. A failure is
// only counted here: the loader goes on with the next slice, and the report has a gap there.
int CQVReportData::CountRequest(int code) {
  if (!m_bRunning) return code;  // aborted by a stop request, not failed
  ++m_nRequests;
  if (code != kCloudReadOk) ++m_nFailedRequests;
  return code;
}

// After true the run is over: the statistics are freed, the end is posted and a new run may start
// at once. The caller must therefore return immediately, without touching shared data or calling
// EndWith.
bool CQVReportData::StopChecked() {
  if (m_bRunning) return false;
  // The thread's work ends before it says so: once the end is posted and the idle flag set,
  // the tab (or a new run) may read or replace the statistics at any time.
  FreeStatistics();
  PostReportStatus(QVRS_ENDED, 0);
  m_bIdle = true;
  return true;
}

// The common end of a run that cannot go on. Callers pass QVRS_ENDED instead of a failure code
// when m_bRunning is already false, so an aborted request is not shown as an error.
void CQVReportData::EndWith(int code) {
  PostReportStatus(code, 0);
  // The tab gives its button back only on the ended state, so every end posts it.
  if (code != QVRS_ENDED) PostReportStatus(QVRS_ENDED, kQvrsEndedAfterFailure);
  // m_bIdle is set last because StartReportData accepts a new run from then on, and this one must
  // have nothing left to post.
  m_bRunning = false;
  m_bIdle = true;
}

// Reads all values first and judges them together. -1 marks a missing setting, so a setting whose
// real value is -1 is rejected as well. False covers an unreadable file, a missing setting and a
// floor count out of range.
bool CQVReportData::ReadDeviceSettings(const QString& iniPath) {
  CIniEx ini;
  if (!ini.Open(iniPath)) return false;
  m_nFloorCount = QvIniInt(ini, QVINI_FLOOR_COUNT);
  m_nKpiStatsSpan = QvIniInt(ini, QVINI_KPISTATSSPAN);
  m_fRatedSpeed = QvIniFloat(ini, QVINI_RATED_SPEED_REPORT);
  m_fSpeedLowerLimitPct = QvIniFloat(ini, QVINI_SPEED_LOWER_LIMIT_PERCENTAGE);
  m_fSpeedUpperLimitPct = QvIniFloat(ini, QVINI_SPEED_UPPER_LIMIT_PERCENTAGE);
  m_nCarWeight = QvIniInt(ini, QVINI_REAL_CAR_WEIGHT);
  m_nSuspensionMeans = QvIniInt(ini, QVINI_SUSPENSION);
  m_fTensioningLevel = QvIniFloat(ini, QVINI_LOAD_TENSIONING_LEVEL);
  m_fLevellingMaxDeviation = QvIniFloat(ini, QVINI_LEVELLING_MAX_DEVIATION);
  // Kept as read for the check below, since the member loses the fraction: 2.7 is stored as 2.
  const float mainEntrance = QvIniFloat(ini, QVINI_MAIN_ENTRANCE);
  m_nMainEntrance = static_cast<int>(mainEntrance);
  m_nTensionCommonness = QvIniInt(ini, QVINI_LOAD_TENSIONING_COMMONNESS);
  m_nTensionInterval = QvIniInt(ini, QVINI_LOAD_TENSIONING_COMMONNESS_INTERVAL);
  m_dMaxDoorRevision = QvIniInt(ini, QVINI_MAX_DOOR_REVISION);
  m_nDoorRevisionCommonness = QvIniInt(ini, QVINI_MAX_DOOR_REVISION_COMMONNESS);
  m_nDoorRevisionInterval = QvIniInt(ini, QVINI_MAX_DOOR_REVISION_COMMONNESS_INTERVAL);
  m_dMaxDoorCycles = QvIniInt(ini, QVINI_MAX_DOOR_CYCLES);
  m_nDoorCyclesCommonness = QvIniInt(ini, QVINI_MAX_DOOR_CYCLES_COMMONNESS);
  m_nDoorCyclesInterval = QvIniInt(ini, QVINI_MAX_DOOR_CYCLES_COMMONNESS_INTERVAL);
  m_dUcmMinDistance = QvIniFloat(ini, QVINI_UCM_MIN_DISTANCE);
  m_dUcmMaxTime = QvIniFloat(ini, QVINI_MAX_UCM_TIME);
  // The exact comparisons work because -1 has an exact representation in float and double.
  const bool complete =
      m_nFloorCount != -1 && m_nKpiStatsSpan != -1 && m_fRatedSpeed != -1.0f && m_fSpeedLowerLimitPct != -1.0f &&
      m_fSpeedUpperLimitPct != -1.0f && m_nCarWeight != -1 && m_nSuspensionMeans != -1 && m_fTensioningLevel != -1.0f &&
      m_fLevellingMaxDeviation != -1.0f && mainEntrance != -1.0f && m_nTensionCommonness != -1 &&
      m_nTensionInterval != -1 && m_dMaxDoorRevision != -1.0 && m_nDoorRevisionCommonness != -1 &&
      m_nDoorRevisionInterval != -1 && m_dMaxDoorCycles != -1.0 && m_nDoorCyclesCommonness != -1 &&
      m_nDoorCyclesInterval != -1 && m_dUcmMinDistance != -1.0 && m_dUcmMaxTime != -1.0;
  // The floor statistics and the report tables hold at most 255 floors.
  return complete && m_nFloorCount >= 1 && m_nFloorCount <= kFloorStatsMaxFloors;
}

// Runs on the worker thread. Each early return goes through EndWith or follows a true StopChecked,
// so the ended state is posted and m_bIdle set on all paths. The stop is checked between the steps
// because each request can take long.
void CQVReportData::ReportDataThread() {
  // m_bRunning and m_bIdle were set by the starter, so that a stop asked for before this
  // line is not lost.
  m_nRequests = 0;
  m_nFailedRequests = 0;
  auto client = std::make_unique<CCloudClient>();
  client->SetRunFlag(&m_bRunning);
  // Declared after the client, so it is destroyed first and the client still exists at that
  // moment.
  const CCloudClient::Session session(*client);
  ResetPeriodResults(m_resPeriod);
  ResetPeriodResults(m_resCompare);

  const int dataId = m_measRef.project.DataID;
  const QString folder = ProjectKindFolder(MEASKIND_OSTREL, dataId, QString());
  const QString iniPath = folder.isEmpty() ? QString() : QDir(folder).filePath(QvIniFileName());

  OSTRELSETTINGS settings;
  if (iniPath.isEmpty() || !ReadOstrelSettings(dataId, *client, settings)) return EndWith(QVRS_NO_SETTINGS);
  if (StopChecked()) return;
  if (!client->Login(settings.strUser, settings.strPassword)) return EndWith(m_bRunning ? QVRS_LOGIN_FAILED : QVRS_ENDED);
  PostReportStatus(QVRS_LOGGED_IN, 0);
  if (StopChecked()) return;
  // The ini file is written into this folder by the request below, so the folder has to exist
  // first.
  QDir().mkpath(folder);
  if (!client->RequestIniFile(settings.strSerial, iniPath)) return EndWith(m_bRunning ? QVRS_INI_FAILED : QVRS_ENDED);
  PostReportStatus(QVRS_INI_ARRIVED, 0);
  if (StopChecked()) return;
  {
    // ReadDeviceSettings returns false both for a file it cannot open and for a missing setting.
    // Opening the file once beforehand lets the two be reported with different codes.
    CIniEx probe;
    if (!probe.Open(iniPath)) return EndWith(QVRS_INI_UNREADABLE);
  }
  m_strDeviceSerial = settings.strSerial;
  if (!ReadDeviceSettings(iniPath)) return EndWith(QVRS_SETTING_MISSING);
  if (StopChecked()) return;

  QStringList labels;
  if (client->GetElevator(labels) != kCloudReadOk) return EndWith(m_bRunning ? QVRS_LABELS_FAILED : QVRS_ENDED);
  // Rides and alerts carry floor indexes that are checked against m_nFloorCount, and the labels
  // are assigned to those floors, so both sources must agree on the number.
  if (labels.size() != m_nFloorCount) return EndWith(QVRS_FLOOR_MISMATCH);
  if (StopChecked()) return;

  // The mask changes nothing here, because ReadDeviceSettings accepted only counts from 1 to 255.
  const int floors = m_nFloorCount & 0xFF;
  const int daysPeriod = PeriodDays(m_dtReportStart, m_dtReportEnd);
  const int daysCompare = PeriodDays(m_dtCompareStart, m_dtCompareEnd);
  FreeStatistics();
  if (!AllocFloorStats(m_pStatsPeriod, floors, labels, daysPeriod, m_dtReportStart.GetDayOfWeek()) ||
      !AllocFloorStats(m_pStatsCompare, floors, labels, daysCompare, m_dtCompareStart.GetDayOfWeek())) {
    // The first allocation may have succeeded when the second one failed.
    FreeStatistics();
    return EndWith(QVRS_NO_MEMORY);
  }
  // The chain stops at the first loader that returns false, which happens on a stop and not on a
  // failed request. The inner function finishes the floor statistics only after the rides of both
  // periods are in, and returns true just to keep the chain going.
  const bool collected =
      LoadSingleRides(*client, m_dtReportStart, m_dtReportEnd, m_pStatsPeriod, QVRS_RIDES_PERIOD) &&
      LoadSingleRides(*client, m_dtCompareStart, m_dtCompareEnd, m_pStatsCompare, QVRS_RIDES_COMPARE) &&
      [&] {
        FinishFloorStats(m_pStatsPeriod, m_resPeriod, floors, daysPeriod);
        FinishFloorStats(m_pStatsCompare, m_resCompare, floors, daysCompare);
        return true;
      }() &&
      LoadKpiSeries(*client, m_dtReportStart, m_dtReportEnd, m_resPeriod, QVRS_KPI_PERIOD) &&
      LoadKpiSeries(*client, m_dtCompareStart, m_dtCompareEnd, m_resCompare, QVRS_KPI_COMPARE) &&
      LoadAlerts(*client, m_dtReportStart, m_dtReportEnd, m_alertsPeriod, QVRS_ALERTS_PERIOD) &&
      LoadAlerts(*client, m_dtCompareStart, m_dtCompareEnd, m_alertsCompare, QVRS_ALERTS_COMPARE);
  if (!collected) return;  // stopped: the statistics were freed before the end was posted
  PostReportStatus(QVRS_PRINT, 0);
  // The 0 distinguishes this end from one after a failure, which EndWith posts with
  // kQvrsEndedAfterFailure. The statistics stay allocated for whoever prints the report.
  PostReportStatus(QVRS_ENDED, 0);
  m_bRunning = false;
  m_bIdle = true;
}

// Adds the rides of one period to `stats` and returns false only when the run was stopped. Rides
// without a readable time, with an unknown floor or outside the period's days are skipped.
bool CQVReportData::LoadSingleRides(CCloudClient& client, const COleDateTime& start, const COleDateTime& end,
                                    QVR_FLOORSTATS* stats, int code) {
  const qint64 first = LocalToUtcMs(start);
  const qint64 last = LocalToUtcMs(end);
  const QDate firstDay = start.ToQDateTime().date();
  const int days = PeriodDays(start, end);
  const int planned = PeriodWholeHours(first, last);
  int done = 0;
  return ForEachSlice(first, last, kRideSliceSeconds, [&](qint64 from, qint64 to, bool firstSlice) {
    QJsonObject reply;
    if (CountRequest(client.GetSingleRides(UtcMsToRequestTime(from), UtcMsToRequestTime(to), reply)) == kCloudReadOk) {
      const QJsonArray rides = reply.value(QLatin1String("_embedded")).toObject().value(QLatin1String("collectionEntry")).toArray();
      for (const QJsonValue& element : rides) {
        const QJsonObject ride = element.toObject();
        qint64 at = 0;
        if (!ParseCloudTimestamp(ride.value(QLatin1String("timestamp")), at)) continue;
        // A ride at exactly 11:00:00 can be in the reply for the slice ending then and in the one
        // for the slice starting then; it is taken from the earlier slice.
        if (!firstSlice && at <= from) continue;  // the previous slice has it
        const int startFloor = CloudInt(ride, "startFloor", -1);
        const int stopFloor = CloudInt(ride, "stopFloor", -1);
        // Also makes the narrowing to 8 bits below lossless, as the floor count is at most 255.
        if (startFloor < 0 || startFloor >= m_nFloorCount || stopFloor < 0 || stopFloor >= m_nFloorCount) continue;
        // Days are local dates, not UTC dates: at two hours ahead of UTC, a ride at 23:30 UTC
        // belongs to the following day.
        const qint64 day = firstDay.daysTo(LocalDateOfUtcMs(at));
        if (day < 0 || day >= days) continue;
        // Clamped before it is narrowed to 16 bits: 70000 becomes 65535 instead of wrapping to
        // 4464.
        const int doors = CloudInt(ride, "numberOfDoorMovements", 0);
        const int load = CloudInt(ride, "currentLoad", static_cast<int>(kReportMissing));
        AddRideToFloorStats(m_nFloorCount, static_cast<std::uint8_t>(startFloor), static_cast<std::uint8_t>(stopFloor),
                            CloudNumber(ride.value(QLatin1String("leveledPrecision"))),
                            CloudNumber(ride.value(QLatin1String("distance"))),
                            static_cast<std::uint16_t>(std::clamp(doors, 0, 65535)), load,
                            CloudNumber(ride.value(QLatin1String("speed"))), stats, static_cast<std::uint16_t>(day),
                            m_fLevellingMaxDeviation, m_fRatedSpeed);
      }
    }
    // Comes after the reply is used, because a stop frees the statistics the rides are added to.
    if (StopChecked()) return false;
    PostReportStatus(code, Percent(++done, planned));
    return true;
  });
}

// Walks the whole period once per KPI and stores the plain mean of its samples: 2 and 4 in one
// slice and 9 in the next give 5. Slices have no weight of their own.
bool CQVReportData::LoadKpiSeries(CCloudClient& client, const COleDateTime& start, const COleDateTime& end,
                                  QVR_PERIODRESULTS& results, int code) {
  const qint64 first = LocalToUtcMs(start);
  const qint64 last = LocalToUtcMs(end);
  // Plans one request per KPI and day. Multiplying before dividing lets parts of a day count, so
  // seven and a half days plan 7.5 times kQvrKpiCount steps, rounded down.
  const int planned = static_cast<int>((last - first) * kQvrKpiCount / 86400000);
  int done = 0;
  KPISERIES series[kQvrKpiCount];
  for (int k = 0; k < kQvrKpiCount; ++k) {
    KPISERIES& kpi = series[k];
    kpi.strName = QString::fromLatin1(QvrKpiName(k));
    const bool walked = ForEachSlice(first, last, kKpiSliceSeconds, [&](qint64 from, qint64 to, bool firstSlice) {
      QJsonObject reply;
      if (CountRequest(client.GetTimeSeries(UtcMsToRequestTime(from), UtcMsToRequestTime(to), kpi.strName, reply)) ==
          kCloudReadOk) {
        const QJsonObject samples = reply.value(QLatin1String("series")).toObject();
        for (auto it = samples.begin(); it != samples.end(); ++it) {
          const QJsonValue value = it.value();
          // An empty value ends the samples of this slice, whereas an unreadable one further down
          // is skipped alone. QJsonObject iterates in key order.
          if (value.isNull() || value.isUndefined() || (value.isString() && value.toString().isEmpty())) break;
          qint64 at = 0;
          // A sample whose key cannot be read as a time is kept; only one known to lie on or
          // before the boundary is dropped.
          if (!firstSlice && ParseCloudTimestamp(QJsonValue(it.key()), at) && at <= from) continue;
          const double number = CloudNumber(value);
          // Adding the marker to the sum would pull the mean far down.
          if (number == kReportMissing) continue;
          kpi.dValue += number;
          ++kpi.nCount;
        }
      }
      if (StopChecked()) return false;
      PostReportStatus(code, Percent(++done, planned));
      return true;
    });
    if (!walked) return false;
    // dValue holds the sum up to here and the mean from here on; without samples the division is
    // avoided.
    kpi.dValue = kpi.nCount > 0 ? kpi.dValue / kpi.nCount : kReportMissing;
    // Without a field for the slot the mean is not stored.
    if (float* slot = PeriodResultFloatSlot(results, QvrKpiSlot(k))) *slot = static_cast<float>(kpi.dValue);
  }
  return true;
}

// Replaces the list with the alerts of one period, leaving out repeated and ignored ones. `kept`
// spans all slices, so a repetition across a slice boundary is found too. A stop returns false and
// leaves the list partly filled.
bool CQVReportData::LoadAlerts(CCloudClient& client, const COleDateTime& start, const COleDateTime& end,
                               QList<QVR_ALERTS>& alerts, int code) {
  alerts.clear();
  const qint64 first = LocalToUtcMs(start);
  const qint64 last = LocalToUtcMs(end);
  // One step per six hours: a full day plans 4.
  const int planned = PeriodWholeHours(first, last) / 6;
  int done = 0;
  // The times of the alerts kept so far, per equal fields, for the half-second dedupe.
  std::map<std::tuple<int, int, int, int, int>, std::set<qint64>> kept;
  // Only the first kept time after at - 500 ms needs a look, because the set is sorted. Both
  // limits are exclusive: with 10000 kept, 10499 is a repetition and 10500 is not.
  auto within = [](const std::set<qint64>& times, qint64 at) {
    const auto it = times.lower_bound(at - kReportHalfSecondMs + 1);
    return it != times.end() && *it < at + kReportHalfSecondMs;
  };
  // m_dt counts days, with 25569 as the day of the Unix epoch, so 25569.5 becomes 43200000 ms.
  // Rounding is needed because a fraction of a day rarely gives whole milliseconds.
  auto ignored = [this](const QVR_ALERTS& alert, qint64 at) {
    for (const QVR_ALERTS& entry : m_alertsIgnored) {
      if (!entry.dtTimestamp.IsValid() || entry.nComponentError != alert.nComponentError || entry.nFloor != alert.nFloor)
        continue;
      // The entries' times are UTC wall-clock values.
      const qint64 entryMs = qRound64((entry.dtTimestamp.m_dt - 25569.0) * 86400000.0);
      if (std::llabs(entryMs - at) < kReportHalfSecondMs) return true;
    }
    return false;
  };
  return ForEachSlice(first, last, kAlertSliceSeconds, [&](qint64 from, qint64 to, bool firstSlice) {
    // A failed page ends this slice but keeps the alerts of its earlier pages; the next slice is
    // still requested.
    for (int page = 0; page < kReportMaxMessagePages; ++page) {
      QJsonObject reply;
      if (CountRequest(client.GetMessages(UtcMsToRequestTime(from), UtcMsToRequestTime(to), reply, page)) != kCloudReadOk) break;
      const QJsonArray messages = reply.value(QLatin1String("_embedded")).toObject().value(QLatin1String("messages")).toArray();
      for (const QJsonValue& element : messages) {
        const QJsonObject message = element.toObject();
        const QJsonObject properties = message.value(QLatin1String("properties")).toObject();
        qint64 at = 0;
        if (!ParseCloudTimestamp(message.value(QLatin1String("timestamp")), at)) continue;
        if (!firstSlice && at <= from) continue;  // the previous slice has it
        QVR_ALERTS alert;
        alert.nFloor = CloudInt(properties, "floor", -1);
        // A message without a readable floor gets -1 and is dropped here.
        if (alert.nFloor < 0 || alert.nFloor >= m_nFloorCount) continue;
        alert.nComponentError = CloudInt(properties, "componentError", 0);
        alert.nComponent = QvrComponentOf(properties.value(QLatin1String("component")).toString());
        alert.nDrivingSituation = QvrDrivingSituationOf(properties.value(QLatin1String("drivingSituation")).toString());
        alert.nSeverity = QvrSeverityOf(message.value(QLatin1String("severity")).toString());
        // Alerts that differ in any of these fields are never repetitions of each other, even at
        // the same moment.
        auto& times = kept[{alert.nSeverity, alert.nComponent, alert.nComponentError, alert.nFloor, alert.nDrivingSituation}];
        if (within(times, at) || ignored(alert, at)) continue;
        // Dropped alerts leave no time behind, so they do not extend the window: of equal alerts
        // at 10000, 10400 and 10800 the first and the third are kept.
        times.insert(at);
        alert.dtTimestamp = UtcMsToDate(at);
        alerts.append(alert);
      }
      // A full page may have a successor.
      if (messages.size() < kMessagesPerPage || !m_bRunning) break;
    }
    if (StopChecked()) return false;
    PostReportStatus(code, Percent(++done, planned));
    return true;
  });
}
