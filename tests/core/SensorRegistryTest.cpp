/*
 * Specifies the sensor registry, a list of sensors keyed by serial number that is fed from files
 * and from database rows. The tests add a sensor through one of four entry points, often add it a
 * second time, and read the result back through Entry and the accessors. The central question is
 * when a second sighting counts as a change and which fields it then replaces. Most tests use a
 * list of their own; those on UpdateSensorRegistry work on the global g_arrSensors and empty it
 * before and after. Results that depend on today's date run under FixedClock.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <functional>
#include <string>

#include "core/SensorRegistry.h"
#include "platform/WallClock.h"

namespace {

// Builds a local time on the full hour, so comparisons in the tests are not disturbed by minutes
// or fractions.
QDateTime Day(int y, int m, int d, int hour = 0) { return QDateTime(QDate(y, m, d), QTime(hour, 0)); }

const QDateTime kCalib = Day(2025, 3, 10);
const QDateTime kProd = Day(2024, 11, 2);
const QDateTime kUse = Day(2025, 6, 1);
const QDateTime kNone;  // no date

// Sets the wall clock for one test and restores the system clock after it.
class FixedClock {
public:
  // The lambda holds its own copy of the time, so it stays usable after the argument is gone.
  // Create the guard before adding sensors, because the weeks until calibration are worked out
  // while adding.
  explicit FixedClock(QDateTime now) { SetWallClock([now] { return now; }); }
  ~FixedClock() { SetWallClock({}); }
};

// Returns a copy, so a test has to fetch the entry again after a change. A missing entry is
// reported as a failure and replaced by a default one, which lets the test go on without reading
// an empty optional.
SENSORREPORTITEM Entry(const CSensorReportList& list, int i) {
  auto item = list.GetAt(i);
  EXPECT_TRUE(item.has_value()) << "no entry " << i;
  return item.value_or(SENSORREPORTITEM{});
}

// The first four characters choose the type, but only in a serial of exactly twelve. Several types
// share a model name, such as 3 and 9 or 7 and 10, so the name does not lead back to the type.
TEST(SensorRegistry, TypeFromTheSerialPrefix) {
  struct Case {
    const char* serial;
    int type;
    const char* model;
  };
  const Case cases[] = {
      {"003600000001", 1, "VR3"},      {"003700000001", 2, "KL2"},
      {"000200000001", 3, "TAV12 V3"}, {"010300000001", 4, "DOV"},
      {"000700000001", 5, "QJX1"},     {"001000000001", 6, "QJX2"},
      {"003500000001", 7, "QJX-XL"},   {"002500000001", 8, "QJX-Belt"},
      {"000300000001", 9, "TAV12 V3"}, {"001200000001", 10, "QJX-XL"},
      {"0116000000AF", 11, "BQ1"},     {"010412345678", 12, "Caldrix"},
      {"000000000001", 13, "KL1"},     {"000500000001", 14, "TAV12 V2 QTN"},
      {"014200000001", 15, "Fenwyn"},  {"014500000001", 16, "CKL1"},
      {"999900000001", 0, ""},         {"00360000001", 0, nullptr},  // 11 characters
      {"0036000000012", 0, nullptr},   {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetSensorTypeFromSerial(QString::fromLatin1(c.serial)), c.type) << c.serial;
    // A null model marks serials of the wrong length, which the list would refuse. The unknown
    // prefix 9999 has the right length and is added, with type 0 and an empty name.
    if (!c.model) continue;
    CSensorReportList list;
    ASSERT_TRUE(AddSensorReportItem(list, c.serial, kCalib, kProd, kUse, "1.00", 365));
    EXPECT_EQ(Entry(list, 0).type, c.type) << c.serial;
    EXPECT_EQ(GetSensorModelName(list, 0), QString::fromLatin1(c.model)) << c.serial;
  }
}

TEST(SensorRegistry, SerialsAreTwelveCharactersWithoutBlanks) {
  struct Case {
    const char* given;
    bool accepted;
    const char* stored;
  };
  // Spaces are taken out before the length is counted: "0036 12345678" has 13 characters and
  // passes as 12. A tab stays in and makes the serial too long.
  const Case cases[] = {
      {"0036 12345678", true, "003612345678"},
      {" 0036 1234 5678 ", true, "003612345678"},
      {"0036\t12345678", false, nullptr},  // only the space character is removed
      {"00361234567", false, nullptr},
      {"0036123456789", false, nullptr},
      {"", false, nullptr},
  };
  for (const Case& c : cases) {
    CSensorReportList list;
    EXPECT_EQ(AddSensorReportItem(list, c.given, kCalib, kProd, kUse, "1.00", 365), c.accepted)
        << c.given;
    EXPECT_EQ(AddSensorReportItemFloatVersion(list, c.given, kCalib, kProd, kUse, 1.0f, 365),
              c.accepted)
        << c.given;
    // Both calls used the same serial, so an accepted one leaves a single entry: the second call
    // found the first one's entry instead of appending another.
    ASSERT_EQ(list.GetSize(), c.accepted ? 1 : 0) << c.given;
    if (c.accepted) {
      EXPECT_EQ(GetSensorSerial(list, 0), QString::fromLatin1(c.stored));
      EXPECT_EQ(Entry(list, 0).type, 1);
    }
  }
}

TEST(SensorRegistry, NewEntryDefaultsAndForcedVersions) {
  CSensorReportList list;
  ASSERT_TRUE(AddSensorReportItem(list, "003500000001", kCalib, kProd, kUse, "3.10", 730));
  ASSERT_TRUE(AddSensorReportItem(list, "001200000001", kCalib, kProd, kUse, "", 365));
  ASSERT_TRUE(AddSensorReportItem(list, "003600000001", kNone, kNone, kUse, "5.5", 365));
  // Prefix 0035 forces version "2.00" and 0012 forces "1.00", whatever text was given. The third
  // sensor has no such rule and keeps "5.5".
  EXPECT_EQ(GetSensorVersion(list, 0), "2.00");
  EXPECT_EQ(GetSensorVersion(list, 1), "1.00");
  EXPECT_EQ(GetSensorVersion(list, 2), "5.5");

  const SENSORREPORTITEM item = Entry(list, 0);
  EXPECT_EQ(item.calibDate, kCalib);
  EXPECT_EQ(item.prodDate, kProd);
  EXPECT_EQ(item.lastUseDate, kUse);
  EXPECT_EQ(item.calibPeriod, 730);
  // This entry point takes no sensorID, so a new entry starts with -1, shown, with warnings on and
  // not uploaded.
  EXPECT_EQ(item.sensorID, -1);
  EXPECT_TRUE(item.bShow);
  EXPECT_TRUE(item.bWarn);
  EXPECT_FALSE(item.uploaded);
  EXPECT_TRUE(item.label.isEmpty());
  EXPECT_FALSE(Entry(list, 2).calibDate.isValid());
  // 999 stands in when there is no calibration date to count from.
  EXPECT_EQ(Entry(list, 2).weeksTillCalib, 999);
}

// A second sighting of a known sensor: which data counts as a change, and what an update takes
// over. The entry starts with uploaded set, so an update shows as uploaded cleared.
TEST(SensorRegistry, UpdateRulesForASensorSeenAgain) {
  struct Case {
    const char* name;
    // The call under test is kept as a function, so one table can compare the three entry points
    // and their different arguments.
    std::function<bool(CSensorReportList&)> add;
    bool updated;
    QDateTime calib, prod, use;
    const char* version;
  };
  const QDateTime later = kUse.addDays(3);
  const QDateTime earlier = kUse.addDays(-3);
  const char* s = "003600000001";
  // A change is a later last use, another version text, or another valid calibration or production
  // date; a shift of 499 ms still counts as equal, and missing dates do not count. Once there is a
  // change, the given dates replace the stored ones together: the older file brings its earlier
  // last use along and even clears the production date.
  const Case cases[] = {
      {"equal data", [&](auto& l) { return AddSensorReportItem(l, s, kCalib, kProd, kUse, "1.00", 365); },
       false, kCalib, kProd, kUse, "1.00"},
      {"equal within half a second",
       [&](auto& l) { return AddSensorReportItem(l, s, kCalib.addMSecs(499), kProd, kUse, "1.00", 365); },
       false, kCalib, kProd, kUse, "1.00"},
      {"no dates given", [&](auto& l) { return AddSensorReportItem(l, s, kNone, kNone, kNone, "1.00", 365); },
       false, kCalib, kProd, kUse, "1.00"},
      {"later last use", [&](auto& l) { return AddSensorReportItem(l, s, kCalib, kProd, later, "1.00", 365); },
       true, kCalib, kProd, later, "1.00"},
      {"earlier last use", [&](auto& l) { return AddSensorReportItem(l, s, kCalib, kProd, earlier, "1.00", 365); },
       false, kCalib, kProd, kUse, "1.00"},
      {"other calibration, older file",
       [&](auto& l) { return AddSensorReportItem(l, s, kCalib.addDays(-365), kNone, earlier, "1.00", 365); },
       true, kCalib.addDays(-365), kNone, earlier, "1.00"},
      {"other production date",
       [&](auto& l) { return AddSensorReportItem(l, s, kCalib, kProd.addDays(1), kUse, "1.00", 365); },
       true, kCalib, kProd.addDays(1), kUse, "1.00"},
      {"other version", [&](auto& l) { return AddSensorReportItem(l, s, kCalib, kProd, kUse, "1.01", 365); },
       true, kCalib, kProd, kUse, "1.01"},
      {"float variant ignores the version",
       [&](auto& l) { return AddSensorReportItemFloatVersion(l, s, kCalib, kProd, kUse, 7.0f, 365); },
       false, kCalib, kProd, kUse, "1.00"},
      {"float variant keeps the version on update",
       [&](auto& l) { return AddSensorReportItemFloatVersion(l, s, kCalib, kProd, later, 7.0f, 365); },
       true, kCalib, kProd, later, "1.00"},
      {"label variant",
       [&](auto& l) { return AddSensorReportItemWithLabel(l, s, kCalib, kProd, later, "1.00", "X", 365); },
       true, kCalib, kProd, later, "1.00"},
  };
  for (const Case& c : cases) {
    CSensorReportList list;
    ASSERT_TRUE(AddSensorReportItem(list, s, kCalib, kProd, kUse, "1.00", 365));
    // Set by hand because the add call leaves it false; without this an update could not be told
    // from no update.
    list.Modify(0, [](SENSORREPORTITEM& item) { item.uploaded = true; });
    // True means that the serial was accepted, not that something changed, so it is expected for
    // the unchanged cases too.
    EXPECT_TRUE(c.add(list)) << c.name;
    ASSERT_EQ(list.GetSize(), 1) << c.name;
    const SENSORREPORTITEM item = Entry(list, 0);
    EXPECT_EQ(item.uploaded, !c.updated) << c.name;
    EXPECT_EQ(item.calibDate, c.calib) << c.name;
    EXPECT_EQ(item.prodDate, c.prod) << c.name;
    EXPECT_EQ(item.lastUseDate, c.use) << c.name;
    EXPECT_EQ(item.version, QString::fromLatin1(c.version)) << c.name;
    EXPECT_EQ(item.type, 1) << c.name;
  }
}

TEST(SensorRegistry, EntryWithoutCalibrationDateTakesAValidOne) {
  CSensorReportList list;
  ASSERT_TRUE(AddSensorReportItem(list, "003600000001", kNone, kProd, kUse, "1.00", 365));
  // The two calls differ in the calibration date alone, so this shows that a valid date against a
  // missing one is enough for an update.
  ASSERT_TRUE(AddSensorReportItem(list, "003600000001", kCalib, kProd, kUse, "1.00", 365));
  EXPECT_EQ(Entry(list, 0).calibDate, kCalib);
}

// An entry whose last use is not known takes any use as a later one; a file without a date of
// use changes nothing.
TEST(SensorRegistry, EntryWithoutLastUseTakesAnyUse) {
  CSensorReportList list;
  ASSERT_TRUE(AddSensorReportItem(list, "003600000001", kCalib, kProd, kNone, "1.00", 365));
  ASSERT_TRUE(AddSensorReportItem(list, "003600000001", kCalib, kProd, kNone, "1.00", 365));
  // Two unknown dates of use compare as no change, and the entry stays without one until the next
  // call brings kUse.
  EXPECT_FALSE(Entry(list, 0).lastUseDate.isValid());
  ASSERT_TRUE(AddSensorReportItem(list, "003600000001", kCalib, kProd, kUse, "1.00", 365));
  EXPECT_EQ(Entry(list, 0).lastUseDate, kUse);
}

TEST(SensorRegistry, FloatVersionTexts) {
  struct Case {
    float version;
    const char* text;
  };
  // Four different serials are needed: a repeated one would meet an existing entry, and the float
  // variant ignores the version there.
  const char* serials[] = {"003600000001", "003600000002", "003600000003", "003600000004"};
  // Zero and negative numbers mean no version and give an empty text. 3.125 is an exact tie in
  // binary and must go up to "3.13", where C's printf with two decimals would write "3.12".
  const Case cases[] = {{0.0f, ""}, {-1.0f, ""}, {1.5f, "1.50"}, {3.125f, "3.13"}};
  CSensorReportList list;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(AddSensorReportItemFloatVersion(list, serials[i], kCalib, kProd, kUse,
                                                cases[i].version, 365));
    EXPECT_EQ(GetSensorVersion(list, i), QString::fromLatin1(cases[i].text)) << cases[i].version;
  }
  // The forced versions win over the given number too.
  ASSERT_TRUE(AddSensorReportItemFloatVersion(list, "003500000009", kCalib, kProd, kUse, 0.0f, 365));
  // New entries go to the end of the list, so after the four above this one has index 4.
  EXPECT_EQ(GetSensorVersion(list, 4), "2.00");
}

TEST(SensorRegistry, LabelVariantTakesAnySerialAndShowsItsLabel) {
  CSensorReportList list;
  // The length rule does not apply here, but spaces are still removed, so "AB 12" is stored as
  // "AB12".
  EXPECT_TRUE(AddSensorReportItemWithLabel(list, "AB 12", kCalib, kProd, kUse, "1", "Probe", 365));
  EXPECT_TRUE(AddSensorReportItemWithLabel(list, "003700000001", kCalib, kProd, kUse, "1", "Probe", 365));
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(GetSensorSerial(list, 0), "AB12");
  // A serial this short has no prefix to cut off, so its short form is the whole text.
  EXPECT_EQ(GetSensorShortSerial(list, 0), "AB12");
  EXPECT_EQ(GetSensorModelName(list, 0), "Probe");
  // Prefix 0037 is a known type, so its own model name wins and the label is not even stored.
  EXPECT_EQ(GetSensorModelName(list, 1), "KL2");
  EXPECT_TRUE(Entry(list, 1).label.isEmpty());

  // An update through the label variant takes the new label.
  EXPECT_TRUE(AddSensorReportItemWithLabel(list, "AB12", kCalib, kProd, kUse, "2", "Gauge", 365));
  // The serial without the space finds the entry made from "AB 12". The new version text makes the
  // call count as a change, and the label comes with it.
  EXPECT_EQ(GetSensorModelName(list, 0), "Gauge");
  EXPECT_EQ(GetSensorVersion(list, 0), "2");
}

TEST(SensorRegistry, RegistryRowsKeepTheirDatabaseFields) {
  // The registry is global and may hold entries from other tests; the RemoveAll at the end leaves
  // it empty for the next one.
  g_arrSensors.RemoveAll();
  const char* s = "010300000007";
  // After the version come the sensorID, two flags that end up in bShow and bWarn, the uploaded
  // flag and the calibration period. The list is not an argument: the call works on g_arrSensors.
  ASSERT_TRUE(UpdateSensorRegistry(s, kCalib, kProd, kUse, "1.00", 12, false, false, true, 365));
  // A serial of the wrong length is refused and must leave the registry as it was, hence the size
  // of 1 below.
  EXPECT_FALSE(UpdateSensorRegistry("0103", kCalib, kProd, kUse, "1.00", 13, true, true, true, 365));
  ASSERT_EQ(g_arrSensors.GetSize(), 1);
  SENSORREPORTITEM item = Entry(g_arrSensors, 0);
  EXPECT_EQ(item.sensorID, 12);
  EXPECT_FALSE(item.bShow);
  EXPECT_FALSE(item.bWarn);
  EXPECT_TRUE(item.uploaded);
  EXPECT_EQ(item.type, 4);

  // Equal data with a sound period: no change.
  ASSERT_TRUE(UpdateSensorRegistry(s, kCalib, kProd, kUse, "1.00", 99, true, true, false, 365));
  // The second call carried sensorID 99 and other flags, but these alone do not count as a change,
  // so 12 remains.
  EXPECT_EQ(Entry(g_arrSensors, 0).sensorID, 12);

  // An entry whose period lies outside 300..800 days counts as changed.
  g_arrSensors.Modify(0, [](SENSORREPORTITEM& e) { e.calibPeriod = 200; });
  // The dates and version are still equal, so the stored period of 200 is what triggers the
  // update. It then takes over the whole row, including sensorID 99, the flags and the period 365.
  ASSERT_TRUE(UpdateSensorRegistry(s, kCalib, kProd, kUse, "1.00", 99, true, true, false, 365));
  item = Entry(g_arrSensors, 0);
  EXPECT_EQ(item.sensorID, 99);
  EXPECT_TRUE(item.bShow);
  EXPECT_TRUE(item.bWarn);
  EXPECT_FALSE(item.uploaded);
  EXPECT_EQ(item.calibPeriod, 365);

  // A file's sighting clears uploaded and keeps the row's identity.
  g_arrSensors.Modify(0, [](SENSORREPORTITEM& e) { e.uploaded = true; });
  // The use one day later makes this a change. Unlike UpdateSensorRegistry, this entry point has
  // no sensorID to give and must keep the one stored.
  ASSERT_TRUE(AddSensorReportItem(g_arrSensors, s, kCalib, kProd, kUse.addDays(1), "1.00", 365));
  item = Entry(g_arrSensors, 0);
  EXPECT_FALSE(item.uploaded);
  EXPECT_EQ(item.sensorID, 99);
  g_arrSensors.RemoveAll();
}

TEST(SensorRegistry, WeeksUntilCalibration) {
  const QDateTime now = Day(2026, 2, 14, 9);
  // Set before the first add, since adding already computes weeksTillCalib from the current time.
  FixedClock clock(now);
  struct Case {
    const char* name;
    QDateTime calib;
    int period;
    int weeks;
  };
  // The time left is calibration date plus period minus now, rounded to whole seconds, then cut to
  // whole weeks towards zero. So 13 days give 1, 3 days overdue still give 0 and 8 days overdue
  // give -1. With 59.6 seconds the time rounds up to a full 7 days and gives 1; with 59.4 it stays
  // below and gives 0.
  const Case cases[] = {
      {"due in 13 days", now.addDays(13 - 365), 365, 1},
      {"due 3 days ago", now.addDays(-3 - 365), 365, 0},
      {"due 8 days ago", now.addDays(-8 - 365), 365, -1},
      {"due in 14 days", now.addDays(14 - 730), 730, 2},
      {"due in 6 days 23:59:59.6", now.addDays(7 - 365).addMSecs(-400), 365, 1},
      {"due in 6 days 23:59:59.4", now.addDays(7 - 365).addMSecs(-600), 365, 0},
      {"no calibration date", kNone, 365, 999},
  };
  for (const Case& c : cases) {
    CSensorReportList list;
    ASSERT_TRUE(AddSensorReportItem(list, "003600000001", c.calib, kNone, kNone, "1", c.period));
    EXPECT_EQ(Entry(list, 0).weeksTillCalib, c.weeks) << c.name;
    // Plants a value that no case expects, so the next check passes only if
    // UpdateWeeksToCalibration really computes it again from the stored date and period.
    list.Modify(0, [](SENSORREPORTITEM& e) { e.weeksTillCalib = 12345; });
    UpdateWeeksToCalibration(list, 0);
    EXPECT_EQ(Entry(list, 0).weeksTillCalib, c.weeks) << c.name << " (recomputed)";
  }
  CSensorReportList empty;
  UpdateWeeksToCalibration(empty, 0);  // out of range: nothing happens
  EXPECT_EQ(empty.GetSize(), 0);
}

// Validity is judged at the last use, not today, so no fixed clock is needed. The limit itself
// still counts as valid: exactly 365 days pass, one hour more does not. If either date is missing
// the answer is true.
TEST(SensorRegistry, CalibrationValidAtTheTimeOfUse) {
  struct Case {
    const char* name;
    const char* serial;
    QDateTime calib, use;
    bool valid;
  };
  const Case cases[] = {
      {"used within the period", "003600000001", kCalib, kCalib.addDays(200), true},
      {"used on the last day", "003600000001", kCalib, kCalib.addDays(365), true},
      {"used an hour late", "003600000001", kCalib, kCalib.addDays(365).addSecs(3600), false},
      {"no calibration date", "003600000001", kNone, kUse, true},
      {"no last use", "003600000001", kCalib, kNone, true},
      {"test-control unit", "010300000001", kCalib, kCalib.addDays(2000), true},
  };
  for (const Case& c : cases) {
    CSensorReportList list;
    ASSERT_TRUE(AddSensorReportItem(list, c.serial, c.calib, kNone, c.use, "1", 365));
    EXPECT_EQ(IsSensorCalibrationValid(list, 0), c.valid) << c.name;
  }
}

TEST(SensorRegistry, AccessorsOutsideTheList) {
  CSensorReportList list;
  ASSERT_TRUE(AddSensorReportItem(list, "003600001234", kCalib, kProd, kUse, "1.00", 365));
  // The short form drops the four characters of the type prefix: "003600001234" becomes
  // "00001234".
  EXPECT_EQ(GetSensorShortSerial(list, 0), "00001234");
  EXPECT_EQ(GetSensorCalibDate(list, 0), kCalib);
  // The list has one entry, so these are the index before it, the first one behind it and one far
  // outside.
  for (int i : {-1, 1, 1000}) {
    EXPECT_EQ(GetSensorSerial(list, i), QString());
    EXPECT_EQ(GetSensorShortSerial(list, i), QString());
    EXPECT_EQ(GetSensorModelName(list, i), QString());
    EXPECT_EQ(GetSensorVersion(list, i), QString());
    EXPECT_EQ(GetSensorCalibDate(list, i), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // The fallback date is a valid one, so a caller cannot detect a bad index with isValid; GetAt
    // tells it by an empty optional.
    EXPECT_TRUE(GetSensorCalibDate(list, i).isValid());
    // A bad index gives false here, whereas an existing sensor with missing dates gives true.
    EXPECT_FALSE(IsSensorCalibrationValid(list, i));
    EXPECT_FALSE(list.GetAt(i).has_value());
  }
}

TEST(SensorRegistry, CopiesOfAListAreIndependent) {
  CSensorReportList list;
  ASSERT_TRUE(AddSensorReportItem(list, "003600000001", kCalib, kProd, kUse, "1.00", 365));
  CSensorReportList copy = list;
  ASSERT_TRUE(AddSensorReportItem(copy, "003700000001", kCalib, kProd, kUse, "1.00", 365));
  // Changes the entry that both lists have in common, to show that the copy owns its entries and
  // does not share them with the original.
  copy.Modify(0, [](SENSORREPORTITEM& e) { e.bWarn = false; });
  EXPECT_EQ(list.GetSize(), 1);
  EXPECT_TRUE(Entry(list, 0).bWarn);
  // Assignment replaces the old content instead of adding to it: one entry before, the two of the
  // copy afterwards.
  list = copy;
  EXPECT_EQ(list.GetSize(), 2);
}

}  // namespace
