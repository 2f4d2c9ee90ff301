// The wear report's tables: their declaration, row counts, the safety-related alerts, the
// levelling and door flags per floor, the levelling bins and the design-time declaration.
#include "wearmonitor/WearReportTestSupport.h"

namespace {

// The tables are compared as an ordered list, so a new table has to be added at the same place
// here as in the declaration.
TEST_F(WearReportCallbacks, TablesAndRelationsInTheirOrder) {
  ASSERT_TRUE(WearReportDefineTables(m_job, 0, Context()));
  const CReportJob* job = CReportJob::Find(m_job);
  EXPECT_EQ(job->DeclaredTables(), (std::vector<QString>{"Resultate", "FloorRelated", "DoorStatistics", "SafetyAlertsPeriod",
                                                         "SafetyAlertsCompare", "StopFloors", "MisLevel"}));
  ASSERT_EQ(job->DeclaredRelations().size(), 2u);
  EXPECT_EQ(job->DeclaredRelations()[0].strName, "DoorStatisticsToStopFloor");
  EXPECT_EQ(job->DeclaredRelations()[0].strParent, "DoorStatistics");
  EXPECT_EQ(job->DeclaredRelations()[1].strName, "FloorRelatedToMisLevel");
  EXPECT_EQ(job->DeclaredRelations()[1].strChild, "MisLevel");
  // A refusal stops at once: the tables are declared already.
  EXPECT_FALSE(WearReportDefineTables(m_job, 0, Context()));
  // Job 0 is refused as well.
  EXPECT_FALSE(WearReportDefineTables(0, 0, Context()));
}

TEST_F(WearReportCallbacks, RowCounts) {
  Floors(6, 1);
  // Without a context there are no rows; the same holds for a first argument other than 0.
  EXPECT_EQ(WearReportTableCount(0, nullptr, "Resultate"), 0);
  EXPECT_EQ(WearReportTableCount(1, Context(), "Resultate"), 0);
  // One row for each day of the week, whatever the number of floors.
  EXPECT_EQ(WearReportTableCount(0, Context(), "Resultate"), 7);
  for (const char* perFloor : {"FloorRelated", "DoorStatistics", "StopFloors"}) EXPECT_EQ(WearReportTableCount(0, Context(), perFloor), 6);
  // 6 floors times 7 would also be 42, but these are 21 levelling bins, from -10 to 10, for each
  // of the two directions.
  EXPECT_EQ(WearReportTableCount(0, Context(), "MisLevel"), 42);
  EXPECT_EQ(WearReportTableCount(0, Context(), "Other"), 0);
  EXPECT_EQ(WearReportRecordCount(0, Context()), 6);
  EXPECT_EQ(WearReportRecordCount(0, nullptr), 0);
}

// Ten alerts: three cabin alerts with code 82, two suspension alerts with code 70, and five
// that are never listed (component 5 with a listed code, a tension alert, door alerts).
TEST_F(WearReportCallbacks, SafetyAlertsDependOnTheLoadData) {
  Floors(6, 1);
  // The expected rows below are positions in this list. Without load data only the alerts of
  // component 7 with code 82 count, at 0, 3 and 8; with load data those of component 9 with code
  // 70 join them, at 1 and 6.
  m_tab.m_alertsPeriod = {Alert(7, 82), Alert(9, 70), Alert(5, 82), Alert(7, 82, 3), Alert(9, 69, 2),
                          Alert(1, 33, 4), Alert(9, 70, 1), Alert(1, 34), Alert(7, 82, 5), Alert(5, 67)};
  struct CASE {
    bool withLoad;
    QList<int> rows;
  } cases[] = {{false, {0, 3, 8}}, {true, {0, 1, 3, 6, 8}}};
  for (const CASE& c : cases) {
    m_tab.m_bWithLoadData = c.withLoad;
    EXPECT_EQ(WearReportTableCount(0, Context(), "SafetyAlertsPeriod"), c.rows.size());
    // Asking for the row count also fills the selection, which maps a table row to its alert.
    EXPECT_EQ(m_tab.m_selPeriod, c.rows);
  }
  // Starts with an entry to show that a null context empties the selection instead of leaving old
  // rows in it.
  QList<int> selection{7};
  EXPECT_EQ(SelectSafetyAlerts(nullptr, m_tab.m_alertsPeriod, selection), 0);
  EXPECT_TRUE(selection.isEmpty());

  // The tension alert is counted at its floor, the door alerts at theirs.
  ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 2, 0, Context(), "FloorRelated"));
  EXPECT_EQ(Field("FloorRelated.totalTensionAlerts_period"), "1");
  ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 4, 0, Context(), "DoorStatistics"));
  // The alert with code 33 at floor 4 raises this count alone; the cycle count of that floor stays
  // 0.
  EXPECT_EQ(Field("DoorStatistics.totalDoorRevsionAlerts_period"), "1");
  EXPECT_EQ(Field("DoorStatistics.totalDoorCycleAlerts_period"), "0");
}

TEST_F(WearReportCallbacks, AlertRowsShowTimeAndCatalogueText) {
  Floors(2, 1);
  // The catalogue is one flat array with 256 places for each group, so this text sits at 7 * 256 +
  // 82 = 1874. It is global and is emptied again at the end for the other tests.
  g_strWearReportMessages[7 * 256 + 82] = "Car left the door zone";
  m_tab.m_alertsPeriod = {Alert(7, 82)};
  // The count must come first: it makes the selection in which the next call looks up row 0.
  ASSERT_EQ(WearReportTableCount(0, Context(), "SafetyAlertsPeriod"), 1);
  ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 0, 0, Context(), "SafetyAlertsPeriod"));
  EXPECT_EQ(Field("SafetyAlertsPeriod.alertText"), "Car left the door zone");
  EXPECT_TRUE(Field("SafetyAlertsPeriod.dateTime").endsWith(" (UTC)"));
  // A row outside the selection declares nothing.
  CReportJob::Find(m_job)->DefineFieldStart();
  ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 1, 0, Context(), "SafetyAlertsPeriod"));
  EXPECT_EQ(Field("SafetyAlertsPeriod.dateTime"), "<none>");
  g_strWearReportMessages[7 * 256 + 82].clear();
}

TEST_F(WearReportCallbacks, MessagesOnlyInsideTheCatalogue) {
  // Place 511, the last of group 1. Group and id have to be checked separately: group 1 with id
  // 256 would give 512, the first place of group 2, and id -1 would give 255, the last of group 0,
  // both inside the array.
  g_strWearReportMessages[1 * 256 + 255] = "last of group 1";
  struct CASE {
    int group, id;
    const char* text;
  } cases[] = {{1, 255, "last of group 1"}, {256, 0, ""}, {1, 256, ""}, {-1, 255, ""}, {1, -1, ""}};
  for (const CASE& c : cases) EXPECT_EQ(GetWearReportMessage(c.group, c.id), c.text) << c.group << " " << c.id;
  g_strWearReportMessages[1 * 256 + 255].clear();
}

// Floors with 4 mislevels a day; floor 3 with `floor3`.
TEST_F(WearReportCallbacks, MislevelFlagAtTenPercentAboveTheAverageFloor) {
  // With 5 a day, floor 3 has 10 mislevels in two days. The six floors together have 50, on
  // average 8.33, and ten percent more is 9.17, so the floor is flagged. With 4 a day every floor
  // has 8, below the limit of 8.8.
  struct CASE {
    int floor3;
    const char* flag;
  } cases[] = {{5, "1"}, {4, "0"}};
  for (const CASE& c : cases) {
    // Sets up the floors anew, so that no case sees the numbers of the one before.
    Floors(6, 2);
    for (int f = 0; f < 6; ++f) m_tab.m_pStatsPeriod[f].misCount = {4, 4};
    m_tab.m_pStatsPeriod[3].misCount = {c.floor3, c.floor3};
    ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 3, 0, Context(), "FloorRelated"));
    EXPECT_EQ(Field("FloorRelated.printinred_period"), c.flag) << c.floor3;
    EXPECT_EQ(Field("FloorRelated.totalMislevelling_period"), QString::number(2 * c.floor3));
    EXPECT_EQ(Field("FloorRelated.markedLabel_period"), c.floor3 == 5 ? "! F3" : "F3");
    // The flag belongs to the floor and not to the report: floor 0 stays unmarked even when floor
    // 3 is flagged.
    ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 0, 0, Context(), "FloorRelated"));
    EXPECT_EQ(Field("FloorRelated.printinred_period"), "0");
  }
}

// Main entrance floor 0: 100 rides, 220 door movements (2.2 per ride, so the limit is 2.42).
TEST_F(WearReportCallbacks, DoorFlagAgainstTheMainEntrance) {
  // 25 movements in 10 rides are 2.5 per ride, above the limit; 24 are 2.4 and pass. The main
  // entrance gets "* " and is not flagged. A floor without rides has no ratio and is not flagged
  // either. With 6 or -1 as main entrance, which is none of the floors 0 to 5, there is nothing to
  // compare with, so no flag is set.
  struct CASE {
    int mainEntrance, floor, rides, movements;
    const char* flag;
    const char* label;
  } cases[] = {
      {0, 4, 10, 25, "1", "! F4"}, {0, 5, 10, 24, "0", "F5"}, {0, 0, 100, 220, "0", "* F0"},
      {0, 4, 0, 25, "0", "F4"},    {6, 4, 10, 25, "0", "F4"}, {-1, 4, 10, 25, "0", "F4"},
  };
  for (const CASE& c : cases) {
    Floors(6, 1);
    m_tab.m_nMainEntrance = c.mainEntrance;
    m_tab.m_pStatsPeriod[0].ridesPerDay = {100};
    m_tab.m_pStatsPeriod[0].doorMovements = 220;
    // In the case of the main entrance itself, the numbers set just above have to stay.
    if (c.floor != 0) {
      m_tab.m_pStatsPeriod[c.floor].ridesPerDay = {c.rides};
      m_tab.m_pStatsPeriod[c.floor].doorMovements = c.movements;
    }
    ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, c.floor, 0, Context(), "DoorStatistics"));
    EXPECT_EQ(Field("DoorStatistics.printinred_period"), c.flag) << c.mainEntrance << " " << c.floor;
    EXPECT_EQ(Field("DoorStatistics.markedLabel_period"), c.label) << c.mainEntrance << " " << c.floor;
    EXPECT_EQ(Field("DoorStatistics.totalRides_period"), QString::number(c.rides));
  }
}

TEST_F(WearReportCallbacks, MisLevelRowsAreBinsOfBothDirections) {
  Floors(3, 1);
  m_tab.m_pStatsPeriod[2].downCount[10] = 7;
  m_tab.m_pStatsPeriod[2].downLoad[10] = 512.5;
  m_tab.m_pStatsPeriod[2].upCount[0] = 3;
  struct CASE {
    // Rows 0 to 20 are the bins for up travels and 21 to 41 those for down travels. Row 31 is thus
    // down bin 31 - 21 = 10, the middle one with amount 0, and row 41 is down bin 20 with amount
    // 10.
    int row;
    const char* amount;
    const char* direction;
    const char* count;
  } cases[] = {{31, "0.000000", "DOWN travels", "7"}, {0, "-10.000000", "UP travels", "3"}, {41, "10.000000", "DOWN travels", "0"}};
  for (const CASE& c : cases) {
    // The second argument is the floor whose bins are listed. The tables with one row per floor
    // pass -1 and take the floor from the row.
    ASSERT_TRUE(WearReportDefineTableFields(m_job, 2, c.row, 0, Context(), "MisLevel"));
    EXPECT_EQ(Field("MisLevel.amount"), c.amount) << c.row;
    EXPECT_EQ(Field("MisLevel.direction"), c.direction) << c.row;
    EXPECT_EQ(Field("MisLevel.avgMisLevelledLoadpermmCounter_period"), c.count) << c.row;
  }
  // The loop ended with row 41, so row 31 is declared again before its load is read.
  ASSERT_TRUE(WearReportDefineTableFields(m_job, 2, 31, 0, Context(), "MisLevel"));
  EXPECT_EQ(Field("MisLevel.avgMisLevelledLoadpermm_period"), "512.500000");
}

TEST_F(WearReportCallbacks, WeekdaysSumAllFloors) {
  Floors(3, 1);
  // Index 2 is Tuesday, as in Qt's numbering with Monday as 1. The rides of floors 0 and 2 add up
  // to 5 + 6 = 11.
  m_tab.m_pStatsPeriod[0].weekdayRides[2] = 5;
  m_tab.m_pStatsPeriod[2].weekdayRides[2] = 6;
  m_tab.m_pStatsCompare[1].weekdayDistance[2] = 12.5;
  ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 2, 0, Context(), "Resultate"));
  EXPECT_EQ(Field("Resultate.weekday_dayname_period"), QLocale().dayName(2));  // Tuesday
  EXPECT_EQ(Field("Resultate.weekday_value_period"), "11");
  EXPECT_EQ(Field("Resultate.weekday_milage_compare"), "12.500000");
  // The compare period has a distance but no rides on that day, so the rides of the report period
  // must not show up here.
  EXPECT_EQ(Field("Resultate.weekday_value_compare"), "0");
}

// The first print declares every field before any row count was asked: empty selections give
// the sample alert, and a lift without floors declares empty floor values.
TEST_F(WearReportCallbacks, DesignTimeDeclarationOfEveryTable) {
  struct CASE {
    int floors;
    const char* label;
  } cases[] = {{3, "F0"}, {0, ""}};
  for (const CASE& c : cases) {
    m_tab.FreeStatistics();
    if (c.floors) Floors(c.floors, 1);
    // Set by hand because the case without floors does not call Floors.
    m_tab.m_nFloorCount = c.floors;
    // This alert would be listed, but no row count has been asked for, so the selection is empty
    // and the sample appears instead.
    m_tab.m_alertsPeriod = {Alert(7, 82)};
    // Clears the fields of the case before, which could otherwise satisfy the checks.
    CReportJob::Find(m_job)->DefineFieldStart();
    ASSERT_TRUE(WearReportDefineTableFields(m_job, -1, 0, 0, Context(), "allForDesigner"));
    EXPECT_EQ(Field("SafetyAlertsPeriod.dateTime"), "18.02.2019 14:56:21");
    EXPECT_EQ(Field("SafetyAlertsCompare.alertText"), "Alert Text ");
    for (const char* name : {"FloorRelated.floorLabel", "DoorStatistics.floorLabel", "StopFloors.floorLabel"})
      EXPECT_EQ(Field(name), c.label) << name;
    EXPECT_EQ(Field("MisLevel.direction"), "UP travels");
    EXPECT_EQ(Field("Resultate.weekday_value_period"), "0");
    ASSERT_TRUE(WearReportDefineFields(m_job, 0, 0, Context()));
    EXPECT_EQ(Field("fieldresults.floorLabel"), c.label);
  }
  // A null context is refused, and so is a third argument other than 0 in the call below.
  EXPECT_FALSE(WearReportDefineTableFields(m_job, -1, 0, 0, nullptr, "allForDesigner"));
  EXPECT_FALSE(WearReportDefineFields(m_job, 0, 1, Context()));
}

}  // namespace
