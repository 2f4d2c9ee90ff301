// Writing limit sets into table Limits and the four predefined sets.
#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>

#include "ProjectDbFixture.h"
#include "projects/CLimitTable.h"
#include "projects/CProjectSchema.h"

namespace {
// The position in this list is the index into LIMITSETDEF::limits. It is written out here, so a
// limit that lands in the wrong column is noticed.
const char* const kColumns[20] = {
    "maxhorvib_raw",      "maxvervibconst_raw",  "maxvervibnconst_raw", "maxhora95_raw",  "maxvera95const_raw",
    "maxvera95nconst_raw", "maxhorrms",          "maxverrms",           "maxhorvib_iso",  "maxvervibconst_iso",
    "maxvervibnconst_iso", "maxhora95_iso",      "maxvera95const_iso",  "maxvera95nconst_iso", "maxsound",
    "maxjerk",            "maxacc",              "maxdec",              "minspeedpercent", "maxspeedpercent"};

// Holds only the limits that differ from 0 in at least one predefined set.
struct PREDEFINED {
  const char* name;  // UTF-8
  // maxhorvib_raw, maxvervibconst_raw, maxhorvib_iso, maxvervibconst_iso, maxhora95_iso,
  // maxvera95const_iso, minspeedpercent, maxspeedpercent; every other limit 0
  double values[8];
};
// The order matters: the set at index i is expected under limitID i + 1.
const PREDEFINED kPredefined[] = {
    {"Q标", {0.15, 0.2, 0.15, 0.2, 0.1, 0.15, 92, 105}},
    {"G标", {0, 0, 0.2, 0.3, 0.15, 0.2, 92, 105}},
    {"H标-中低速", {0.15, 0.15, 0.15, 0.15, 0, 0, 92, 105}},
    {"H标-高速", {0.1, 0.1, 0.1, 0.1, 0, 0, 92, 105}},
};
// Gives for each entry of PREDEFINED::values its index in kColumns. The fifth value, for example,
// goes to index 11, maxhora95_iso, so the first set has 0.1 there.
const int kPredefinedColumns[8] = {0, 1, 8, 9, 11, 12, 18, 19};

// Starts with the schema but an empty table Limits, so that each test decides which sets exist and
// the first row gets id 1.
class LimitSets : public ProjectDbFixture {
protected:
  void SetUp() override { ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db)); }
  void TearDown() override { QSettings().remove("Units"); }
  // Writes to the stored settings, which last beyond the test until TearDown removes them.
  static void SetUnits(int acceleration, int jerk) {
    QSettings profile;
    profile.setValue("Units/Acceleration", acceleration);
    profile.setValue("Units/Jerk", jerk);
  }
  // SQL cannot bind a column name as a parameter, so it goes into the statement text; the id is
  // bound.
  double Stored(int limitID, int column) {
    return Value(QString("SELECT %1 FROM Limits WHERE limitID = ?").arg(kColumns[column]), {limitID}).toDouble();
  }
  // Goes through all 20 columns, not just the eight listed ones, so a value written to a wrong
  // column is found as well.
  void ExpectPredefinedValues() {
    for (int set = 0; set < 4; ++set) {
      const int id = set + 1;
      EXPECT_EQ(Value("SELECT name FROM Limits WHERE limitID = ?", {id}).toString(),
                QString::fromUtf8(kPredefined[set].name));
      EXPECT_EQ(Value("SELECT deleted FROM Limits WHERE limitID = ?", {id}).toInt(), 0);
      for (int column = 0; column < 20; ++column) {
        // Stays 0 unless the column is one of the eight listed.
        double expected = 0;
        for (int k = 0; k < 8; ++k)
          if (kPredefinedColumns[k] == column) expected = kPredefined[set].values[k];
        EXPECT_DOUBLE_EQ(Stored(id, column), expected) << kPredefined[set].name << ' ' << kColumns[column];
      }
    }
  }
  CProjectDatabase m_db{Settings()};
};

TEST_F(LimitSets, FreshDatabaseGetsTheFourSetsOnceInOrder) {
  // The result is the number of sets added: four at first, then none, because their names are
  // there already.
  EXPECT_EQ(CLimitTable::AddPredefinedLimitSets(m_db), 4);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 4);
  ExpectPredefinedValues();
  EXPECT_EQ(CLimitTable::AddPredefinedLimitSets(m_db), 0);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 4);
}

TEST_F(LimitSets, PredefinedSetsHoldTheSameSiValuesWhateverTheDisplayUnits) {
  // The predefined values are in SI units already. If they were taken for display units, 0.15
  // would be stored as 0.15 * 9.80665 = 1.4709975.
  SetUnits(2, 1);  // g, ft/s³
  EXPECT_EQ(CLimitTable::AddPredefinedLimitSets(m_db), 4);
  ExpectPredefinedValues();
}

TEST_F(LimitSets, ADeletedSetCountsAsPresentARenamedOneComesBack) {
  ASSERT_EQ(CLimitTable::AddPredefinedLimitSets(m_db), 4);
  // Presence goes by name, even in a row marked as deleted, so a predefined set the user deleted
  // does not return. Renaming set 2 frees its name, and that set alone is added again, as the
  // fifth row.
  ASSERT_TRUE(Exec("UPDATE Limits SET deleted = 1 WHERE limitID = 1"));
  ASSERT_TRUE(Exec("UPDATE Limits SET name = 'Mine' WHERE limitID = 2"));
  EXPECT_TRUE(CLimitTable::LimitSetExists(m_db, QString::fromUtf8("Q标")));
  EXPECT_FALSE(CLimitTable::LimitSetExists(m_db, QString::fromUtf8("G标")));
  EXPECT_EQ(CLimitTable::AddPredefinedLimitSets(m_db), 1);
  EXPECT_EQ(Value("SELECT limitID FROM Limits WHERE name = ?", {QString::fromUtf8("G标")}).toInt(), 5);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 5);
}

TEST_F(LimitSets, SetsInDisplayUnitsAreStoredInSiUnits) {
  SetUnits(2, 1);  // g, ft/s³
  LIMITSETDEF set;
  set.name = "O'Brien's \"limits\"";
  // Twenty different values, 0.5 to 19.5, so that two swapped columns cannot go unnoticed.
  for (int i = 0; i < 20; ++i) set.limits[i] = 0.5 + i;
  // -1 asks for a new row; the call puts the new id in its place.
  int id = -1;
  ASSERT_TRUE(CLimitTable::AddLimitSet(m_db, id, set));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Value("SELECT name FROM Limits WHERE limitID = 1").toString(), set.name);
  for (int i = 0; i < 20; ++i) {
    double factor = 9.80665;                         // g to m/s²
    // 15.5 ft/s³ for example are stored as about 4.7244 m/s³.
    if (i == 15) factor = 1.0 / 3.2808399;           // ft/s³ to m/s³
    if (i == 14 || i == 18 || i == 19) factor = 1.0;  // dB(A) and percent
    // The tolerance grows with the value, as the expected numbers run from 0.5 to about 170.
    EXPECT_NEAR(Stored(1, i), (0.5 + i) * factor, 1e-9 * (0.5 + i) * factor) << kColumns[i];
  }
}

TEST_F(LimitSets, AnExistingSetIsOverwrittenInItsRow) {
  LIMITSETDEF set;
  set.name = "First";
  int id = -1;
  ASSERT_TRUE(CLimitTable::WriteLimitSet(m_db, id, set));
  // Writing to the row again must also take back this mark.
  ASSERT_TRUE(Exec("UPDATE Limits SET deleted = 1 WHERE limitID = ?", {id}));
  set.name.clear();
  set.limits[17] = -1.25;
  ASSERT_TRUE(CLimitTable::WriteLimitSet(m_db, id, set));
  EXPECT_EQ(id, 1);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 1);
  // An empty name is stored as NULL and reads back as empty, so the set that is read equals the
  // one written.
  EXPECT_TRUE(Value("SELECT name FROM Limits WHERE limitID = 1").isNull());
  EXPECT_EQ(Value("SELECT deleted FROM Limits WHERE limitID = 1").toInt(), 0);
  EXPECT_DOUBLE_EQ(Stored(1, 17), -1.25);
  LIMITSETDEF read;
  ASSERT_TRUE(CLimitTable::ReadLimitSet(m_db, 1, read));
  EXPECT_EQ(read, set);
}

TEST_F(LimitSets, ARowThatIsNotThereIsNeitherWrittenNorAdded) {
  LIMITSETDEF set;
  set.name = "Nowhere";
  // Neither -1 nor the id of a row. An update that meets no row has to be reported as a failure
  // and must not turn into an insert.
  int id = 42;
  EXPECT_FALSE(CLimitTable::WriteLimitSet(m_db, id, set));
  EXPECT_EQ(id, 42);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 0);
}

TEST_F(LimitSets, AFailedWriteLeavesNoHalfRow) {
  // The trigger lets the insert of a row pass and refuses the update that fills in its sound
  // limit. The count of 0 therefore shows that the row already inserted was taken back.
  ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE UPDATE OF maxsound ON Limits "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_EQ(CLimitTable::AddPredefinedLimitSets(m_db), 0);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), 0);
}
}  // namespace
