/*
 * Keeps lists of sensors keyed by serial number and answers questions about their entries. The add
 * functions pack their arguments into a SensorData and pass it with an AddKind to Add, which
 * strips and checks the serial; AddOrUpdate then changes the matching entry or appends a new one
 * while the list's lock is held. The kind decides which fields are compared and written. Accessors
 * copy one field out under the same lock through ReadEntry. The weeks to calibration are stored in
 * the entry, so they age until a change or UpdateWeeksToCalibration computes them again.
 */
#include "core/SensorRegistry.h"

#include <QLocale>

#include <array>
#include <optional>

#include "platform/WallClock.h"

CSensorReportList g_arrSensors;

namespace {

// 64 bits wide because a product with a number of days leaves the int range from 25 days on
// (2160000000).
constexpr qint64 kMsecsPerDay = 86400000;

struct SensorModel {
  const char* prefix;
  const char* name;
};

// Index = type code - 1.
constexpr std::array<SensorModel, 16> kSensorModels{{
    {"0036", "VR3"},
    {"0037", "KL2"},
    {"0002", "TAV12 V3"},
    {"0103", "DOV"},
    {"0007", "QJX1"},
    {"0010", "QJX2"},
    {"0035", "QJX-XL"},
    {"0025", "QJX-Belt"},
    {"0003", "TAV12 V3"},
    {"0012", "QJX-XL"},
    {"0116", "BQ1"},
    {"0104", "Caldrix"},
    {"0000", "KL1"},
    {"0005", "TAV12 V2 QTN"},
    {"0142", "Fenwyn"},
    {"0145", "CKL1"},
}};

// These codes are positions in kSensorModels counted from 1: "0103" stands fourth, "0035" seventh,
// "0012" tenth. A row inserted above them would shift the codes, so new models belong at the end.
constexpr int kTypeTestControlUnit = 4;
constexpr int kTypeXL2 = 7;   // always version "2.00"
constexpr int kTypeXL1 = 10;  // always version "1.00"

// Milliseconds of a date's wall-clock fields, so that differences ignore time-zone shifts.
qint64 WallClockMsecs(const QDateTime& d) {
  // Reading the fields as UTC makes each day exactly kMsecsPerDay long; in local time a day with a
  // clock change would last 23 or 25 hours and upset the day counts.
  return QDateTime(d.date(), d.time(), Qt::UTC).toMSecsSinceEpoch();
}

// A given date equals an entry's date when both are valid and lie less than half a second apart.
bool SameDate(const QDateTime& given, const QDateTime& entry) {
  if (!given.isValid() || !entry.isValid()) return false;
  const qint64 diff = WallClockMsecs(given) - WallClockMsecs(entry);
  return diff > -500 && diff < 500;
}

// Whether a given date of use is later than an entry's: a use not known is older than any.
bool IsLater(const QDateTime& a, const QDateTime& b) {
  return a.isValid() && (!b.isValid() || WallClockMsecs(a) > WallClockMsecs(b));
}

// Due date minus now, in whole weeks cut toward zero: 20 days ahead gives 2, 10 days overdue gives
// -1, and anything less than a week either way gives 0. Only an invalid date gives 999; the zero
// date is valid and is counted like any other.
void ComputeWeeksToCalibration(SENSORREPORTITEM& item) {
  if (!item.calibDate.isValid()) {
    item.weeksTillCalib = 999;
    return;
  }
  const QDateTime now = CurrentLocalDateTime();
  const qint64 span = WallClockMsecs(item.calibDate) + qint64(item.calibPeriod) * kMsecsPerDay -
                      WallClockMsecs(now);
  // Whole days: half a second added in the direction of the sign, then cut toward zero.
  const qint64 days = span >= 0 ? (span + 500) / kMsecsPerDay : -((-span + 500) / kMsecsPerDay);
  item.weeksTillCalib = static_cast<int>(days / 7);
}

// How the data arrived. FloatVersion leaves an existing entry's version alone, Label also carries
// the typed calibration text and accepts any serial length, and Registry brings the database row's
// number and flags.
enum class AddKind { Plain, Label, FloatVersion, Registry };

// The add functions fill this by position, so the order of the fields matters: swapping
// calibPeriod and sensorID, both int, would still compile. The defaults are what a new entry gets
// when the caller has no database row.
struct SensorData {
  QString serial;
  QDateTime calibDate, prodDate, lastUseDate;
  QString version;
  QString label;
  int calibPeriod = 0;
  int sensorID = -1;
  bool bShow = true;
  bool bWarn = true;
  bool uploaded = false;
  QString calibText;
};

bool HasChanged(const SENSORREPORTITEM& item, const SensorData& d, AddKind kind) {
  // A date missing from the incoming data is not a change by itself, hence the validity test
  // before SameDate, which calls two missing dates unequal.
  if (d.calibDate.isValid() && !SameDate(d.calibDate, item.calibDate)) return true;
  if (d.prodDate.isValid() && !SameDate(d.prodDate, item.prodDate)) return true;
  if (IsLater(d.lastUseDate, item.lastUseDate)) return true;
  if (kind != AddKind::FloatVersion && d.version != item.version) return true;
  if (kind == AddKind::Label && d.calibText != item.calibText) return true;
  // Looks at the interval already in the entry: one outside 300 to 800 days lets the database row
  // replace it even when all else agrees.
  if (kind == AddKind::Registry && (item.calibPeriod < 300 || item.calibPeriod > 800)) return true;
  return false;
}

void AddOrUpdate(std::vector<SENSORREPORTITEM>& items, const SensorData& d, AddKind kind) {
  std::optional<size_t> match;
  bool changed = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].serial != d.serial) continue;
    match = i;  // the last entry with this serial is the one updated
    if (!changed) changed = HasChanged(items[i], d, kind);
  }

  if (match) {
    if (!changed) return;
    SENSORREPORTITEM& item = items[*match];
    item.calibDate = d.calibDate;
    item.prodDate = d.prodDate;
    item.lastUseDate = d.lastUseDate;
    item.calibPeriod = d.calibPeriod;
    if (kind != AddKind::FloatVersion) item.version = d.version;
    // Label adds may also clear the label; the other kinds replace it only with a non-empty text.
    if (kind == AddKind::Label || !d.label.isEmpty()) item.label = d.label;
    if (kind == AddKind::Label) item.calibText = d.calibText;
    // Only a database row may set the row number and the flags; other kinds keep them and just
    // clear the upload mark.
    if (kind == AddKind::Registry) {
      item.sensorID = d.sensorID;
      item.bShow = d.bShow;
      item.bWarn = d.bWarn;
      item.uploaded = d.uploaded;
    } else {
      item.uploaded = false;
    }
    ComputeWeeksToCalibration(item);
    return;
  }

  SENSORREPORTITEM item;
  item.serial = d.serial;
  item.type = GetSensorTypeFromSerial(d.serial);
  item.calibDate = d.calibDate;
  item.prodDate = d.prodDate;
  item.lastUseDate = d.lastUseDate;
  item.version = d.version;
  // GetSensorModelName shows the label only for an unrecognised model, so a known type stores
  // none.
  item.label = item.type == 0 ? d.label : QString();
  item.calibText = d.calibText;
  item.calibPeriod = d.calibPeriod;
  item.sensorID = d.sensorID;
  item.bShow = d.bShow;
  item.bWarn = d.bWarn;
  item.uploaded = d.uploaded;
  if (item.type == kTypeXL2) item.version = QStringLiteral("2.00");
  if (item.type == kTypeXL1) item.version = QStringLiteral("1.00");
  // Needs calibDate and calibPeriod, so it runs after both are set.
  ComputeWeeksToCalibration(item);
  items.push_back(std::move(item));
}

bool Add(CSensorReportList& list, SensorData d, AddKind kind) {
  // Blanks go before the length test: "0036 1234 5678" passes as "003612345678".
  d.serial.remove(QLatin1Char(' '));
  if (kind != AddKind::Label && d.serial.size() != 12) return false;
  // Search and change happen under one lock; otherwise two threads adding the same new serial
  // could both append it. The result is true even when the entry was already up to date.
  list.WithEntries([&](std::vector<SENSORREPORTITEM>& items) { AddOrUpdate(items, d, kind); });
  return true;
}

// Checks the index and reads the field under one lock, and returns a T by value, so nothing refers
// into the list once the lock is released.
template <class T, class F>
T ReadEntry(const CSensorReportList& list, int i, T fallback, F read) {
  return list.WithEntries([&](const std::vector<SENSORREPORTITEM>& items) {
    if (i < 0 || i >= static_cast<int>(items.size())) return fallback;
    return T(read(items[static_cast<size_t>(i)]));
  });
}

}  // namespace

bool UpdateSensorRegistry(const QString& serial, const QDateTime& calibDate,
                          const QDateTime& prodDate, const QDateTime& lastUseDate,
                          const QString& version, int sensorID, bool bShow, bool bWarn,
                          bool uploaded, int calibPeriod) {
  SensorData d{serial,  calibDate, prodDate, lastUseDate, version, QString(), calibPeriod,
               sensorID, bShow,    bWarn,    uploaded};
  return Add(g_arrSensors, std::move(d), AddKind::Registry);
}

bool AddSensorReportItem(CSensorReportList& list, const QString& serial,
                         const QDateTime& calibDate, const QDateTime& prodDate,
                         const QDateTime& lastUseDate, const QString& version, int calibPeriod) {
  SensorData d{serial, calibDate, prodDate, lastUseDate, version, QString(), calibPeriod};
  return Add(list, std::move(d), AddKind::Plain);
}

bool AddSensorReportItemWithLabel(CSensorReportList& list, const QString& serial,
                                  const QDateTime& calibDate, const QDateTime& prodDate,
                                  const QDateTime& lastUseDate, const QString& version,
                                  const QString& label, int calibPeriod, const QString& calibText) {
  SensorData d{serial, calibDate, prodDate, lastUseDate, version, label, calibPeriod};
  // Set by name because calibText comes last in SensorData, behind flags that should keep their
  // defaults.
  d.calibText = calibText;
  return Add(list, std::move(d), AddKind::Label);
}

bool AddSensorReportItemFloatVersion(CSensorReportList& list, const QString& serial,
                                     const QDateTime& calibDate, const QDateTime& prodDate,
                                     const QDateTime& lastUseDate, float version,
                                     int calibPeriod, const QString& label) {
  // The C locale keeps the decimal point in every UI language: 1.5 becomes "1.50". 0 and -1 are
  // exact as floats, so comparing with == is reliable.
  const QString text = (version == 0.0f || version == -1.0f)
                           ? QString()
                           : QLocale::c().toString(double(version), 'f', 2);
  SensorData d{serial, calibDate, prodDate, lastUseDate, text, label, calibPeriod};
  return Add(list, std::move(d), AddKind::FloatVersion);
}

int GetSensorTypeFromSerial(const QString& serial) {
  if (serial.size() != 12) return 0;
  const QStringView prefix = QStringView(serial).left(4);
  for (size_t i = 0; i < kSensorModels.size(); ++i) {
    if (prefix == QLatin1String(kSensorModels[i].prefix)) return static_cast<int>(i) + 1;
  }
  return 0;
}

QString GetSensorSerial(const CSensorReportList& list, int i) {
  return ReadEntry(list, i, QString(), [](const SENSORREPORTITEM& item) { return item.serial; });
}

QString GetSensorShortSerial(const CSensorReportList& list, int i) {
  return ReadEntry(list, i, QString(),
                   [](const SENSORREPORTITEM& item) { return item.serial.right(8); });
}

QString GetSensorModelName(const CSensorReportList& list, int i) {
  return ReadEntry(list, i, QString(), [](const SENSORREPORTITEM& item) {
    if (item.type < 1 || item.type > static_cast<int>(kSensorModels.size())) return item.label;
    return QString::fromLatin1(kSensorModels[static_cast<size_t>(item.type - 1)].name);
  });
}

QString GetSensorVersion(const CSensorReportList& list, int i) {
  return ReadEntry(list, i, QString(), [](const SENSORREPORTITEM& item) { return item.version; });
}

// The fallback is a valid date, whereas a listed entry without a calibration returns an invalid
// one.
QDateTime GetSensorCalibDate(const CSensorReportList& list, int i) {
  return ReadEntry(list, i, SensorZeroDate(),
                   [](const SENSORREPORTITEM& item) { return item.calibDate; });
}

QString GetSensorCalibText(const CSensorReportList& list, int i) {
  return ReadEntry(list, i, QString(), [](const SENSORREPORTITEM& item) { return item.calibText; });
}

bool IsSensorCalibrationValid(const CSensorReportList& list, int i) {
  return ReadEntry(list, i, false, [](const SENSORREPORTITEM& item) {
    if (item.type == kTypeTestControlUnit) return true;
    if (!item.calibDate.isValid() || !item.lastUseDate.isValid()) return true;
    // With an interval of 365 days, a use exactly 365 days after the calibration still counts as
    // valid and one a millisecond later does not. A use before the calibration gives a negative
    // span and is valid too.
    const qint64 used = WallClockMsecs(item.lastUseDate) - WallClockMsecs(item.calibDate);
    return used <= qint64(item.calibPeriod) * kMsecsPerDay;
  });
}

void UpdateWeeksToCalibration(CSensorReportList& list, int i) {
  // Modify runs the calculation under the lock and ignores an index outside the list.
  list.Modify(i, ComputeWeeksToCalibration);
}
