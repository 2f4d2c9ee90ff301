// Writing project data: column groups of a record, the page's edited fields read in the
// user's units, and deleting a project with its folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

#include "ProjectDbFixture.h"
#include "core/AppGlobals.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"
#include "projects/ProjectFieldValues.h"
#include "projects/ProjectPageFiles.h"

namespace {
// Gives each test one project row named "Tower" in a database with the current schema; m_id is its
// DataID. SetUp brings the schema up to date before it adds the row, and a negative id stops the
// test there.
class ProjectSave : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    m_id = CProjectTable::CreateProjectRow(m_db, "Tower");
    ASSERT_GE(m_id, 0);
  }
  // Reads the row back from the database, so comparisons see what was really stored and not the
  // record handed to the writer. A failed load is reported with EXPECT, because ASSERT cannot be
  // used in a function that returns a value.
  PROJECTRECORD Stored() {
    PROJECTRECORD r;
    EXPECT_TRUE(CProjectTable::LoadProjectRecord(m_db, m_id, r));
    return r;
  }
  // Every field of the record a value of its own.
  PROJECTRECORD Filled() {
    // Starting from the stored row keeps DataID, limitID and the limit set as they are, so after a
    // full save the whole record can be compared with Stored().
    PROJECTRECORD r = Stored();
    // The apostrophe and the double quotes would break an SQL statement that had the text pasted
    // into it.
    r.Name = "O'Brien \"House\"";
    r.aFabriknummer = "SN-9";
    r.aStrasse = "Main St";
    r.aPLZ = "12345";
    r.aOrt = "Town";
    r.aCountry = "DE";
    r.Bemerkung = "note";
    r.SuspIn = 2, r.SuspOut = 3, r.GearIn = 4, r.GearOut = 5;
    r.DiaTraction = 0.61, r.Dia2Traction = 0.62, r.DiaCWRoller = 0.63, r.DiaCarRoller = 0.64;
    r.DiaOptCar = 0.65, r.DiaOptRope = 0.66, r.ratedSpeed = 1.75, r.ratedLoad = 630.5;
    r.ropeCount = 6, r.typeCompensation = 1, r.typeRope = 8, r.ropeDia_mm = 10.5;
    r.ropeDiaZaehl = 11, r.ropeDiaNenn = 12, r.typeBelt = 13, r.chainWeight = 1.25, r.hoistingHeight = 42.5;
    r.tiedownRopeCount = 14, r.tiedownropeDiaZaehl = 15, r.tiedownropeDiaNenn = 16, r.tiedownropeDia_mm = 17;
    r.typeEmergencyBrake = 18, r.typeSafeties = 19, r.weightCar = 900.5, r.weightCW = 1215.5;
    r.weightTieComp = 55.5, r.stichmass = 1600.5, r.Installation_Type = 1, r.escalator_length = 20.5;
    r.escalator_width = 1.05, r.escalator_angle = 30.5, r.escalator_direction = 2, r.Elevator_Type = 1;
    r.hyd_static_pressure = 2500, r.hyd_static_meas_pressure = 2600, r.hyd_noof_pistons = 2;
    r.hyd_eff_area_piston = 7000, r.hyd_eff_area_total = 14000, r.hyd_dia_piston = 140;
    return r;
  }
  CProjectDatabase m_db{Settings()};
  int m_id = -1;
};

TEST_F(ProjectSave, NamedColumnsWriteOnlyThemselves) {
  // The view's copy is stale: the page has saved a new name and gear since.
  const PROJECTRECORD stale = Stored();
  PROJECTRECORD page = Stored();
  page.Name = "Renamed";
  page.GearIn = 7;
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, page, PROJSAVE_ALL));
  PROJECTRECORD view = stale;
  view.SuspIn = 1;
  view.SuspOut = 1;
  view.hyd_static_meas_pressure = 2345;
  // The view still holds the old Name and GearIn, so writing any column beyond the named ones
  // would undo the page's save. A name that matches no column is skipped and does not make the
  // call fail.
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectColumns(m_db, view, {"SuspIn", "SuspOut", "hyd_static_meas_pressure",
                                                                    "NoSuchColumn"}));
  PROJECTRECORD expected = page;
  expected.SuspIn = 1;
  expected.SuspOut = 1;
  expected.hyd_static_meas_pressure = 2345;
  EXPECT_EQ(Stored(), expected);
  // No name writes nothing.
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectColumns(m_db, stale, {}));
  EXPECT_EQ(Stored(), expected);
}

TEST_F(ProjectSave, AllWritesEveryFieldAndAQuotedNameSaves) {
  const PROJECTRECORD filled = Filled();
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, filled, PROJSAVE_ALL));
  EXPECT_EQ(Stored(), filled);
  // Neither the save nor the read after it leaves the database open.
  EXPECT_FALSE(m_db.IsOpen());
}

TEST_F(ProjectSave, GroupMasksWriteOnlyTheirColumns) {
  const PROJECTRECORD before = Stored();
  const PROJECTRECORD filled = Filled();
  // 0x12: the ten suspension and diameter columns and ratedLoad.
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, filled, PROJSAVE_SUSPENSION | PROJSAVE_LOAD));
  // The expectation is the old row plus the columns of the two groups. Filled() differs in other
  // fields too, such as ratedSpeed 1.75, so a column written outside the mask makes the comparison
  // of whole records fail.
  PROJECTRECORD expected = before;
  expected.SuspIn = 2, expected.SuspOut = 3, expected.GearIn = 4, expected.GearOut = 5;
  expected.DiaTraction = 0.61, expected.Dia2Traction = 0.62, expected.DiaCWRoller = 0.63;
  expected.DiaCarRoller = 0.64, expected.DiaOptCar = 0.65, expected.DiaOptRope = 0.66;
  expected.ratedLoad = 630.5;
  EXPECT_EQ(Stored(), expected);

  // The expectation grows from save to save, which also shows that a later group leaves the
  // earlier ones alone. weightTieComp keeps its stored value although Filled() sets 55.5, as it is
  // not part of the weights group.
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, filled, PROJSAVE_SPEED | PROJSAVE_WEIGHTS));
  expected.ratedSpeed = 1.75, expected.weightCar = 900.5, expected.weightCW = 1215.5;
  EXPECT_EQ(Stored(), expected);

  // Elevator_Type is written together with the hydraulic columns and not with the groups saved
  // before.
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, filled, PROJSAVE_HYDRAULIC));
  expected.Elevator_Type = 1, expected.hyd_static_pressure = 2500, expected.hyd_static_meas_pressure = 2600;
  expected.hyd_noof_pistons = 2, expected.hyd_eff_area_piston = 7000, expected.hyd_eff_area_total = 14000;
  expected.hyd_dia_piston = 140;
  EXPECT_EQ(Stored(), expected);

  // An empty mask counts as success and writes nothing.
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, filled, 0));
  EXPECT_EQ(Stored(), expected);
}

TEST_F(ProjectSave, LimitSetGroupWritesTheLimitID) {
  ASSERT_TRUE(Exec("INSERT INTO Limits (limitID, name, deleted) VALUES (5, 'Set', 0)"));
  PROJECTRECORD r = Stored();
  r.limitID = 5;
  r.Name = "not written";
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, r, PROJSAVE_LIMITSET));
  EXPECT_EQ(Value("SELECT limitID FROM Projekte WHERE DataID = ?", {m_id}).toInt(), 5);
  EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {m_id}).toString(), "Tower");
}

TEST_F(ProjectSave, EmptyTextsAreStoredAsNull) {
  PROJECTRECORD r = Stored();
  r.aFabriknummer.clear();
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, r, PROJSAVE_ALL));
  // The question is put in SQL because QString compares a null and an empty string as equal, so a
  // loaded record could not show the difference.
  EXPECT_TRUE(Value("SELECT aFabriknummer IS NULL FROM Projekte WHERE DataID = ?", {m_id}).toBool());
}

TEST_F(ProjectSave, AFailedStatementLeavesTheRowAsItWasAndReportsFailure) {
  // The trigger fires for an UPDATE that sets ratedSpeed and aborts it. Both writers must then
  // return false and leave no other column changed, whichever columns they had to write in the
  // same save.
  ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE UPDATE OF ratedSpeed ON Projekte "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  const PROJECTRECORD before = Stored();
  EXPECT_FALSE(CProjectRecordWriter::SaveProjectRecord(m_db, Filled(), PROJSAVE_ALL));
  EXPECT_EQ(Stored(), before);
  PROJECTEDITS edits;
  // The name is valid by itself; it goes along with the refused speed so that a partly stored edit
  // would show up as "Changed".
  edits.Name = "Changed";
  edits.ratedSpeed = 2.0f;
  EXPECT_FALSE(CProjectRecordWriter::SaveEditedFields(m_db, m_id, edits));
  EXPECT_EQ(Stored(), before);
}

// ----- the page's fields -----
class FieldValues : public ::testing::Test {
protected:
  // The default locale decides how numbers are read and written, so it is fixed here: the C locale
  // has a decimal point, and a comma separates groups of three digits.
  void SetUp() override { QLocale::setDefault(QLocale::c()); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(FieldValues, NumbersReadWholeAsTheUiLanguageWritesThemThenWithAPoint) {
  EXPECT_EQ(ParseFieldNumber("1.6"), 1.6f);
  EXPECT_EQ(ParseFieldNumber(" 315 "), 315.0f);
  EXPECT_EQ(ParseFieldNumber("1,260"), 1260.0f);
  EXPECT_EQ(ParseFieldNumber("-0.5"), -0.5f);
  // The whole text has to be a number: "315 fps" is not cut to 315, and "1,6" is no group of three
  // digits. 1e40 exceeds the range of a float, about 3.4e38.
  for (const char* text : {"", "abc", ".", "315 fps", "12a", "1,6", "1e40", "nan"})
    EXPECT_FALSE(ParseFieldNumber(text)) << text;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ParseFieldNumber("1,6"), 1.6f);
  // German reading comes first. "1.6" is no valid German number, as a point separates three digits
  // there, so the second reading with a decimal point gives 1.6. "1.260" is valid German and
  // already gives 1260.
  EXPECT_EQ(ParseFieldNumber("1.6"), 1.6f);
  EXPECT_EQ(ParseFieldNumber("1.260"), 1260.0f);
  EXPECT_EQ(ParseFieldNumber("1,260"), 1.26f);
  EXPECT_FALSE(ParseFieldNumber("1,6 m"));
  EXPECT_EQ(FormatFieldNumber(1234.5, 1), "1234,5");
}

TEST_F(FieldValues, InchFractions) {
  // The result is in millimetres: 3/8 inch is 0.375 * 25.4 = 9.525. Blanks around the slash and a
  // leading minus are accepted; a missing part, a denominator of 0, a plain number or trailing
  // text gives no value.
  struct Case {
    const char* text;
    std::optional<float> mm;
  } const cases[] = {
      {"3 / 8", 9.525f}, {"3/8", 9.525f}, {"1/2", 12.7f}, {"-3/8", -9.525f}, {"3/0", std::nullopt},
      {"3", std::nullopt}, {"/8", std::nullopt}, {"", std::nullopt}, {"3/x", std::nullopt}, {"3/8 in", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInchFractionMm(c.text), c.mm) << c.text;
}

TEST_F(FieldValues, UnitChangeConvertsTheNumberAndLeavesOtherTextAlone) {
  // 1.60 * 3.2808399 = 5.249, shown with one decimal as 5.2. In the next line the factor is about
  // 101.94, so 2.50 becomes 254.85 and is shown without decimals as 255.
  EXPECT_EQ(ConvertFieldText("1.60", 3.2808399, 1), "5.2");
  EXPECT_EQ(ConvertFieldText("2.50", 1000.0 / (206.0 / 21.0), 0), "255");
  EXPECT_EQ(ConvertFieldText("", 2.0, 2), "");
  EXPECT_EQ(ConvertFieldText("n/a", 2.0, 2), "n/a");
}

TEST_F(ProjectSave, EditedFieldsAreStoredInBaseUnits) {
  QLocale::setDefault(QLocale::c());
  // These values tell the cases apart: the load must be overwritten with 0, while limit set,
  // elevator type and rail distance must survive the save.
  ASSERT_TRUE(Exec("UPDATE Projekte SET ratedLoad = 630, limitID = 3, Elevator_Type = 2, stichmass = 1500 "
                   "WHERE DataID = ?", {m_id}));
  PROJECTFIELDTEXTS f;
  f.Name = "It's new";
  f.ratedSpeed = "315";   // fps
  f.ratedLoad = "";       // emptied: not entered
  f.stichmass = "x";      // a hidden lift field of an escalator: left as stored
  f.ropeDia = "3 / 8";    // inch fraction
  f.escalatorButton = true;
  f.escalatorAngle = "30";
  f.escalatorLength = "10";  // ft
  PROJECTFIELDUNITS units;
  units.speed = 1;
  units.ropeDiameter = 1;
  units.distance = 1;
  PROJECTFIELDSREAD read = ProjectEditsFromFields(f, units);
  ASSERT_FALSE(read.refused);
  ASSERT_TRUE(CProjectRecordWriter::SaveEditedFields(m_db, m_id, read.edits));
  const PROJECTRECORD r = Stored();
  EXPECT_EQ(r.Name, "It's new");
  // 315 ft/s * 0.3048 = 96.012 m/s; the nearest single-precision value is about 96.012001, which
  // is why the expectation has that last digit.
  EXPECT_NEAR(r.ratedSpeed, 96.012001, 1e-6);
  EXPECT_NEAR(r.ropeDia_mm, 9.525, 1e-5);
  EXPECT_EQ(r.ratedLoad, 0.0);
  EXPECT_EQ(r.stichmass, 1500.0);
  // No limit set was chosen in the fields, so the stored one stays. Once f.limitID is 7 below, it
  // is written.
  EXPECT_EQ(r.limitID, 3);
  EXPECT_EQ(r.Elevator_Type, 2);
  EXPECT_EQ(r.Installation_Type, 1);
  EXPECT_NEAR(r.escalator_length, 3.048, 1e-5);
  EXPECT_EQ(r.escalator_width, 0.0);
  // With no direction button marked the direction is stored as 0; the button for both directions
  // gives 2 further down.
  EXPECT_EQ(r.escalator_direction, 0);
  EXPECT_TRUE(Value("SELECT aFabriknummer IS NULL FROM Projekte WHERE DataID = ?", {m_id}).toBool());

  f.limitID = 7;
  f.bothButton = true;
  ASSERT_TRUE(CProjectRecordWriter::SaveEditedFields(m_db, m_id, ProjectEditsFromFields(f, units).edits));
  EXPECT_EQ(Stored().limitID, 7);
  EXPECT_EQ(Stored().escalator_direction, 2);

  // As a lift the same fields are shown: the rail distance is refused, and so is a fraction
  // with no denominator (no division by zero); the first of them is named.
  f.liftButton = true;
  f.escalatorButton = false;
  f.ropeDia = "3/0";
  read = ProjectEditsFromFields(f, units);
  ASSERT_TRUE(read.refused);
  EXPECT_EQ(read.refused->field, PROJECTFIELD::RopeDiameter);
  EXPECT_EQ(read.refused->reason, PROJECTFIELDREFUSAL::NotANumber);
  EXPECT_EQ(read.refused->text, "3/0");
  // With a readable rope diameter the check gets as far as the rail distance, whose "x" was
  // ignored while the project was an escalator.
  f.ropeDia = "3/8";
  read = ProjectEditsFromFields(f, units);
  ASSERT_TRUE(read.refused);
  EXPECT_EQ(read.refused->field, PROJECTFIELD::RailDistance);
  f.stichmass = "-1500";
  EXPECT_EQ(ProjectEditsFromFields(f, units).refused->reason, PROJECTFIELDREFUSAL::Negative);
  // ProjectSave has no TearDown of its own that resets the default locale, as FieldValues has, so
  // the test does it.
  QLocale::setDefault(QLocale::system());
}

// ----- deleting -----
class ProjectDelete : public ProjectSave {
protected:
  void SetUp() override {
    ProjectSave::SetUp();
    m_savedRoot = g_strDataRoot;
    // DeleteProjectData is given no path and finds the folder through this global, so it points
    // into the test's own directory until TearDown puts the old root back.
    g_strDataRoot = m_dir.filePath("root");
    m_folder = g_strDataRoot + "/Projects/projdt" + QString::number(m_id);
    ASSERT_TRUE(QDir().mkpath(m_folder + "/Load/SINGLE"));
    QFile file(m_folder + "/Load/SINGLE/00000001.TML");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QFile outside(m_dir.filePath("outside.txt"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    // The link leads out of the project folder; deleting must remove the link itself and leave its
    // target.
    ASSERT_TRUE(QFile::link(m_dir.filePath("outside.txt"), m_folder + "/link.txt"));
  }
  void TearDown() override { g_strDataRoot = m_savedRoot; }
  // Deleting a project keeps its row and only sets bGeloescht to 1.
  bool Deleted() { return Value("SELECT bGeloescht FROM Projekte WHERE DataID = ?", {m_id}).toInt() == 1; }
  QString m_savedRoot, m_folder;
};

TEST_F(ProjectDelete, MarksTheRowRemovesTheNodeAndTheFolderWithoutFollowingLinks) {
  int nodeRemovals = 0;
  // The callback succeeds on its first call only, so a second call would make the deletion fail.
  ASSERT_TRUE(DeleteProjectData(m_db, m_id, [&] { return ++nodeRemovals == 1; }));
  EXPECT_TRUE(Deleted());
  EXPECT_EQ(nodeRemovals, 1);
  EXPECT_FALSE(QFileInfo::exists(m_folder));
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("outside.txt")));
}

TEST_F(ProjectDelete, StopsAtTheFirstFailedStep) {
  // The steps run in the order row, tree node, folder. When the node cannot be removed the folder
  // stays, but the mark on the row is not taken back.
  EXPECT_FALSE(DeleteProjectData(m_db, m_id, [] { return false; }));
  EXPECT_TRUE(Deleted());
  EXPECT_TRUE(QFileInfo::exists(m_folder));

  bool asked = false;
  // The assignment inside the callback records a call and returns true. It must not be reached,
  // because marking a row that does not exist already fails.
  EXPECT_FALSE(DeleteProjectData(m_db, m_id + 100, [&] { return asked = true; }));  // no such row
  EXPECT_FALSE(asked);
  EXPECT_FALSE(DeleteProjectData(m_db, -1, [&] { return asked = true; }));
  EXPECT_FALSE(asked);
}

TEST_F(ProjectDelete, AMissingFolderIsReportedAfterTheRowIsMarked) {
  ASSERT_TRUE(QDir(m_folder).removeRecursively());
  // The folder is the last step, so its failure turns the result to false when the row is already
  // marked.
  EXPECT_FALSE(DeleteProjectData(m_db, m_id, [] { return true; }));
  EXPECT_TRUE(Deleted());
}
}  // namespace
