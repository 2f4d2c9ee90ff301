// The variables of the inspection report: lift, test header and lift data by the project
// record, PROJDATA.TML and the units; the equipment list; the rope-tension tables from the
// weighing files; and what the templates print of them.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include "NadrViewReportFixture.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "core/UnitSystem.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/view/NadrReportJob.h"
#include "nadr/report/NadrReportVariables.h"
#include "nadr/files/NadrTestFiles.h"
#include "platform/report/CReportJob.h"
#include "projects/HydraulicTestSet.h"
#include "projects/ProjectRecord.h"
#include "reports/ReportTemplates.h"
#include "sim/SimNadrFileParts.h"
#include "support/PdfText.h"
#include "tml/CTMLFileTAVWeight.h"

namespace {

using namespace nadrviewtest;

// A car weighing file: `weights` (kg) on the first positions, each of them active.
bool WriteCarWeighing(const QString& path, const std::vector<std::int16_t>& weights, int suspensionCode) {
  // Fails if any step fails; the caller asserts the result before it relies on the file. `weights`
  // may hold at most twelve entries, because the loop below writes two bytes for each into a
  // buffer of 24 and checks no bound.
  CTMLFileTAVWeight file;
  // Twelve positions of two bytes each. Zero-filled, so positions beyond `weights` carry a weight
  // of 0.
  std::uint8_t bytes[24] = {};
  for (std::size_t c = 0; c < weights.size(); ++c) {
    // Low byte first, then high: 300 kg is 0x012C and becomes 0x2C, 0x01. A negative weight keeps
    // its two's complement pattern.
    bytes[2 * c] = static_cast<std::uint8_t>(weights[c] & 0xFF);
    bytes[2 * c + 1] = static_cast<std::uint8_t>((weights[c] >> 8) & 0xFF);
  }
  // The chain stops at the first step that returns false, so a half-built file is never saved. The
  // header gets the number of weights as its count, the payload is set before it is decoded, and
  // Save comes last.
  return SimSetLoadHeader(file, 3.67f, static_cast<int>(weights.size()), false, false) &&
         file.m_Suspension.SetSuspension(suspensionCode) && file.m_SingleWeights.SetPayload(bytes, sizeof bytes) &&
         file.m_SingleWeights.Decode() && file.Save(path);
}

// Gives each test a written measurement folder, a project record, an empty sensor list and a
// source that ties them together. A test changes m_project, m_sensors or the files in place, then
// calls Define() to read single variables or Printed() to read the text of the PDF. Both start
// from a new job, so they see the state at the moment of the call.
class NadrReportVariables : public ::testing::Test {
protected:
  // The texts are loaded once for the whole suite, not per test. A test that switches to another
  // catalogue therefore has to load the English one again before it ends, or the tests after it
  // compare against the wrong language.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
  void SetUp() override {
    // Settings outlive the process, so a rope diameter unit or a print switch left by an earlier
    // run would change the expected texts. Both groups are cleared before and after each test.
    QSettings().remove("Units");
    QSettings().remove("Report");
    CSimNadrTestSet set;
    // One short traction run is enough here: the tests look at the lift data and tension tables,
    // not at curves. The written folder also holds the project file and a counterweight weighing
    // file, but tests that need car weights write their own.
    set.AddTest(NADRTEST_TRACTION, ShortRun());
    ASSERT_TRUE(m_measurement.Write(set));
    m_project.Name = "Lift A";
    m_project.aPLZ = "12345";
    m_project.aOrt = "Town";
    // Chosen so that the balancing factor comes out even: (1115 - 800) / 630 = 0.5, the 50 % of
    // the first case below.
    m_project.ratedLoad = 630;
    m_project.weightCar = 800;
    m_project.weightCW = 1115;
    m_source.measurementFolder = m_measurement.m_folder;
    m_source.projectName = "Lift A";
    // The source keeps pointers to the fixture's record and sensor list. Assigning to m_project
    // later is therefore enough; the source needs no update before the next Define() or Printed().
    m_source.project = &m_project;
    m_source.sensors = &m_sensors;
  }
  void TearDown() override { QSettings().remove("Units"); QSettings().remove("Report"); }

  // The option bits and the unit-system byte of PROJDATA.TML.
  bool SetProjectFile(std::uint8_t flags, int unitSystem = 0) {
    // Each block is copied, one byte in it is changed and the whole block is set again, so the
    // other fields, such as the standard, keep what the file held. The result must be checked, as
    // the variables are read from this file afterwards.
    return EditProjectFile(m_measurement.m_folder, [&](CTMLFileDOV& file) {
      DOVPROJECTDATA project = file.m_ProjectData.m_ProjectData;
      project.byFlags = flags;
      file.m_ProjectData.SetProjectData(project);
      DOVPARAMETERS parameters = file.m_Parameters.m_Parameters;
      parameters.byUnitSystem = static_cast<std::uint8_t>(unitSystem);
      file.m_Parameters.SetParameters(parameters);
    });
  }
  // The variables as defined; "<none>" for a name not defined.
  std::function<QString(const QString&)> Define() {
    // The handle replaces the one in m_job without closing it, so each Define() is paired with a
    // Close() before the next.
    m_job = CReportJob::Open();
    EXPECT_TRUE(DefineNadrReportVariables(m_job, m_source));
    // The lambda holds the job's number, not its variables, and looks the job up at each call.
    // Read all values before Close(); afterwards the number no longer belongs to an open job.
    return [job = m_job](const QString& name) { return JobValue(CReportJob::Find(job)->Variables(), name); };
  }
  // The front page and the tension tables printed with the traction template (or `reportId`).
  QString Printed(int reportId = IDR_REPORT_NADR, const testsupport::PDFCHECK& check = {}) {
    // The template folder is a global setting: it is set for this print and put back to empty
    // below, so that it does not reach other tests.
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    // A job of its own, independent of m_job, so a test may print whether or not it has called
    // Define() before.
    const int handle = CReportJob::Open();
    EXPECT_TRUE(DefineNadrReportVariables(handle, m_source));
    // The templates print the front page on this field, and the lift data is read from there.
    CReportJob::Find(handle)->DefineField("shown.front", "1");
    const QString pdf = m_measurement.m_root.filePath("variables.pdf");
    const QString text = PrintOneRecord(handle, reportId, pdf, check);
    SetReportTemplateFolder({});
    // With this variable set, the PDF is also kept outside the temporary folder for a look by eye.
    // QFile::copy does not overwrite, hence the remove; a test that prints several times leaves
    // its last PDF there.
    if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
      QFile::remove(keep);
      QFile::copy(pdf, keep);
    }
    return text;
  }
  void Close() {
    // Ends the job of the last Define(); the function that Define() returned must not be called
    // after this.
    CReportJob::Close(m_job);
    m_job = 0;
  }

  CNadrMeasurementFolder m_measurement;
  PROJECTRECORD m_project;
  CSensorReportList m_sensors;
  NADRREPORTSOURCE m_source;
  int m_job = 0;
};

// Table test: each case changes one aspect of the record, the option bits or the units and names
// just the variables that it should affect. A new case needs no values for the others.
TEST_F(NadrReportVariables, LiftHeaderAndLiftDataFollowTheRecordTheFileAndTheUnits) {
  struct CASE {
    const char* what;
    // Applied to the fixture's record, which the loop restores afterwards; an empty lambda means
    // the record of SetUp.
    std::function<void(PROJECTRECORD&)> record;
    std::uint8_t flags;
    // The byte written to PROJDATA.TML: 0 gives kg in these cases, 1 gives lbs/ft.
    int unitSystem;
    // Comes from the user's settings, not from the project file, so the loop writes it separately.
    int ropeDiameterUnit;
    std::vector<std::pair<QString, QString>> expected;
  };
  // Two figures by hand: a rope of 8 mm is 8 / 25.4 = 0.315 in, shown as the fraction 5/16
  // (0.3125); a chain of 2.0 kg/m is 2.0 * 0.672 = 1.34 lbs/ft, shown as 1.3.
  const CASE cases[] = {
      {"zip and city", [](PROJECTRECORD&) {}, 0, 0, 0,
       {{"data.elevator.city", "12345 Town"}, {"data.elevator.project", "Lift A"},
        {"data.testHeader.version", "1.99"}, {"data.testHeader.Code", "EN 81"},
        {"data.elevatorData.Weights.Balance.value", "50"}, {"data.elevatorData.Weights.Balance.unit", "%"},
        {"data.elevatorData.SafetyComponents.Safeties", "-"}, {"data.elevatorData.SafetyComponents.EBrake", "-"},
        {"templ.elevatorData.Weights.Header", "Weights"}}},
      {"no zip", [](PROJECTRECORD& r) { r.aPLZ.clear(); }, 0, 0, 0, {{"data.elevator.city", "Town"}}},
      {"rope diameter in inches",
       [](PROJECTRECORD& r) { r.ropeDia_mm = 8.0; }, 0, 0, ROPEDIA_IN,
       {{"data.elevatorData.Suspension.DiaType", "5/16 " + GetRopeDiaUnitName(ROPEDIA_IN)},
        {"data.elevatorData.Suspension.MeansType", "Rope"}}},
      {"no rope diameter in inches", [](PROJECTRECORD& r) { r.ropeDia_mm = 0.0; }, 0, 0, ROPEDIA_IN,
       {{"data.elevatorData.Suspension.DiaType", "-"}}},
      {"no rope diameter in mm", [](PROJECTRECORD& r) { r.ropeDia_mm = 0.0; }, 0, 0, 0,
       {{"data.elevatorData.Suspension.DiaType", "-"}}},
      {"belt of a direct hydraulic lift",
       [](PROJECTRECORD& r) {
         // A belt is set as well, to show that the lift type wins: a direct hydraulic lift gets
         // empty texts for the suspension means, not the "-" of a value never entered.
         r.typeRope = 1;
         r.Elevator_Type = 1;
       },
       0, 0, 0,
       {{"data.elevatorData.Suspension.MeansType", ""}, {"data.elevatorData.Suspension.DiaType", ""},
        {"data.elevatorData.InstallationDetails.Type", "direct hydraulic"}}},
      {"belt outside the table",
       [](PROJECTRECORD& r) {
         // An index without a table entry must not read past the table. The kind of means is still
         // known, so "Belt" stays and just the type is empty.
         r.typeRope = 1;
         r.typeBelt = 9;
       },
       0, 0, 0, {{"data.elevatorData.Suspension.MeansType", "Belt"}, {"data.elevatorData.Suspension.DiaType", ""}}},
      {"compensation 5",
       [](PROJECTRECORD& r) {
         // Type 5 takes its figure from the tie-down weight in kg, while type 1 in the next case
         // takes it from the chain weight per length.
         r.typeCompensation = 5;
         r.weightTieComp = 350;
       },
       0, 0, 0,
       {{"data.elevatorData.Compensation.Type", "Tie-Down"}, {"data.elevatorData.Compensation.Weight.value", "350"},
        {"data.elevatorData.Compensation.Weight.unit", "kg"}}},
      {"chain in lbs/ft",
       [](PROJECTRECORD& r) {
         r.typeCompensation = 1;
         r.chainWeight = 2.0;
       },
       0, 1, 0,
       {{"data.elevatorData.Compensation.Weight.value", UiNumberText("1.3")},
        {"data.elevatorData.Compensation.Weight.unit", "lbs/ft"}}},
      // Without a rated load or a counterweight the balancing factor means nothing.
      {"rated load 0", [](PROJECTRECORD& r) { r.ratedLoad = 0; }, 0, 0, 0,
       {{"data.elevatorData.Weights.Balance.value", "-"}, {"data.elevatorData.Weights.Balance.unit", ""}}},
      {"counterweight 0", [](PROJECTRECORD& r) { r.weightCW = 0; }, 0, 0, 0,
       {{"data.elevatorData.Weights.Balance.value", "-"}, {"data.elevatorData.Weights.Balance.unit", ""}}},
      // A car weight never entered: not (1115 - 0) / 630 = 177 %; entered, (1115 - 800) / 630 = 50 %.
      {"car weight 0", [](PROJECTRECORD& r) { r.weightCar = 0; }, 0, 0, 0,
       {{"data.elevatorData.Weights.Balance.value", "-"}, {"data.elevatorData.Weights.Balance.unit", ""}}},
      // (530 - 300) / 400: 57 %, as the load report prints it; a car 1 kg heavier than the
      // counterweight balances by 0 %, not "-0".
      {"exact half", [](PROJECTRECORD& r) { r.weightCar = 300, r.weightCW = 530, r.ratedLoad = 400; }, 0, 0, 0,
       {{"data.elevatorData.Weights.Balance.value", "57"}, {"data.elevatorData.Weights.Balance.unit", "%"}}},
      {"car 1 kg heavier", [](PROJECTRECORD& r) { r.weightCar = 501, r.weightCW = 500, r.ratedLoad = 400; }, 0, 0, 0,
       {{"data.elevatorData.Weights.Balance.value", "0"}, {"data.elevatorData.Weights.Balance.unit", "%"}}},
      {"suspension 2:1", [](PROJECTRECORD& r) { r.SuspIn = 2, r.SuspOut = 1; }, 0, 0, 0,
       {{"data.elevatorData.Suspension.Ratio", "2:1"}}},
      // A suspension never entered is no ratio "0:0".
      {"suspension never entered", [](PROJECTRECORD& r) { r.SuspIn = r.SuspOut = 0; }, 0, 0, 0,
       {{"data.elevatorData.Suspension.Ratio", "-"}}},
      {"suspension out never entered", [](PROJECTRECORD& r) { r.SuspIn = 2, r.SuspOut = 0; }, 0, 0, 0,
       {{"data.elevatorData.Suspension.Ratio", "-"}}},
      {"no compensation", [](PROJECTRECORD& r) { r.typeCompensation = 0; }, 0, 0, 0,
       {{"data.elevatorData.Compensation.Weight.value", "-"}, {"data.elevatorData.Compensation.Weight.unit", ""}}},
      // Types the unit's project never named: "-", as the panel shows them.
      {"types never named", [](PROJECTRECORD& r) { r.typeEmergencyBrake = 9; r.typeSafeties = 4; },
       NADROPTION_EMERGENCY_BRAKE | NADROPTION_SAFETIES, 0, 0,
       {{"data.elevatorData.SafetyComponents.EBrake", "-"}, {"data.elevatorData.SafetyComponents.Safeties", "-"}}},
      {"emergency brake and safeties reported", [](PROJECTRECORD& r) { r.typeEmergencyBrake = 1; r.typeSafeties = 1; },
       NADROPTION_EMERGENCY_BRAKE | NADROPTION_SAFETIES | NADROPTION_WEIGHING, 0, 0,
       {{"data.elevatorData.SafetyComponents.EBrake", "Rope Brake"},
        {"data.elevatorData.SafetyComponents.Safeties", "instantaneous"},
        {"templ.elevatorData.Weights.Header", "Weights (Measured)"}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // The record is copied and put back after each case, so the cases do not build on each other
    // and their order does not matter.
    PROJECTRECORD original = m_project;
    c.record(m_project);
    // Flags, unit system and rope unit are written for each case, also when they are 0; otherwise
    // a case would inherit the bytes of the one before it.
    ASSERT_TRUE(SetProjectFile(c.flags, c.unitSystem));
    WriteProfileInt("Units", "RopeDiameter", c.ropeDiameterUnit);
    const auto value = Define();
    for (const auto& [name, expected] : c.expected) EXPECT_EQ(value(name), expected) << name.toStdString();
    Close();
    m_project = original;
  }
}

// Car 300 kg, counterweight 530 kg, rated load 400 kg: the printed report balances by 57 %,
// as the load report prints it (not 58 % from a single-precision 57.5).
TEST_F(NadrReportVariables, TheBalancingLinePrintsTheLoadReportsFigure) {
  // (530 - 300) / 400 = 0.575. In double precision 0.575 * 100 lies just below 57.5 and rounds to
  // 57; in single precision it becomes 57.5 and would round to 58.
  m_project.weightCar = 300;
  m_project.weightCW = 530;
  m_project.ratedLoad = 400;
  ASSERT_TRUE(SetProjectFile(0));
  // simplified() turns line breaks and runs of blanks into one blank, so caption and figure can be
  // compared as one string wherever the PDF puts them.
  const QString text = Printed().simplified();
  EXPECT_TRUE(text.contains("Counterweight Balancing 57 %")) << text.toStdString();
  EXPECT_FALSE(text.contains("58 %")) << text.toStdString();
}

TEST_F(NadrReportVariables, TheStandardNamesTheCodeAndTheSafeties) {
  // The same number means different things by standard: 4 is "Type B" under A17 here, but has no
  // name in the case "types never named" above, which runs under EN 81.
  m_project.typeSafeties = 4;
  ASSERT_TRUE(SetProjectFile(NADROPTION_SAFETIES));
  // Done after SetProjectFile, which has no parameter for the standard. Again the block is copied
  // and set as a whole, so the unit system stays.
  ASSERT_TRUE(EditProjectFile(m_measurement.m_folder, [](CTMLFileDOV& file) {
    DOVPARAMETERS parameters = file.m_Parameters.m_Parameters;
    parameters.byStandard = NADRSTANDARD_A17;
    file.m_Parameters.SetParameters(parameters);
  }));
  auto value = Define();
  EXPECT_EQ(value("data.testHeader.Code"), "A17.1/B44");
  EXPECT_EQ(value("data.elevatorData.SafetyComponents.Safeties"), "Type B");
  Close();

  // A block that says no standard, as the program writes one before the user picks: none was
  // chosen.
  ASSERT_TRUE(EditProjectFile(m_measurement.m_folder, [](CTMLFileDOV& file) {
    DOVPARAMETERS parameters = file.m_Parameters.m_Parameters;
    parameters.byStandard = NADRSTANDARD_NONE;
    file.m_Parameters.SetParameters(parameters);
  }));
  EXPECT_EQ(Define()("data.testHeader.Code"), UiTextOfId(1815));
  Close();

  // Without a parameter block (the file of a hydraulic test the program made): no standard was
  // chosen, no safeties; the chain counts in lbs/ft.
  ASSERT_TRUE(SimRemoveRecord(NadrProjectFilePath(m_measurement.m_folder), "Parameters"));
  // A chain makes the unit visible: its weight is per length, so its unit tells which unit system
  // is used when the file names none.
  m_project.typeCompensation = 1;
  m_project.chainWeight = 2.0;
  value = Define();
  EXPECT_EQ(value("data.testHeader.Code"), UiTextOfId(1815));
  EXPECT_EQ(value("data.elevatorData.SafetyComponents.Safeties"), "-");
  EXPECT_EQ(value("data.elevatorData.Compensation.Weight.unit"), "lbs/ft");
  Close();

  // Without the project file nothing is defined.
  QFile::remove(NadrProjectFilePath(m_measurement.m_folder));
  // The job is opened by hand because Define() expects success. One name is looked up to show that
  // the failure leaves no variables behind in the job.
  const int job = CReportJob::Open();
  EXPECT_FALSE(DefineNadrReportVariables(job, m_source));
  EXPECT_EQ(CReportJob::Find(job)->Variables().Find("templ.Header"), nullptr);
  CReportJob::Close(job);
}

// The project file of a new hydraulic test, as the program writes it before any standard is
// picked: the report's code says that none was chosen, in the user's language.
TEST_F(NadrReportVariables, ANewHydraulicTestsReportSaysNoStandardWasChosen) {
  // The folder's traction project goes first, so that the report can only read the file written in
  // the next step.
  ASSERT_TRUE(QFile::remove(NadrProjectFilePath(m_measurement.m_folder)));
  ASSERT_TRUE(WriteHydraulicTestFile(m_measurement.m_folder, 0, m_project, "USER1", COleDateTime(2026, 11, 3, 10, 0, 0)));
  const std::pair<const char*, const char*> languages[] = {
      {".en.txt", "Code - (no standard was chosen for this measurement)"},
      {".de.txt", "Code - (für diese Messung wurde keine Norm gewählt)"}};
  for (const auto& [catalogue, code] : languages) {
    SCOPED_TRACE(catalogue);
    // The catalogues lie side by side and differ in the ending, so the German path is made from
    // the English one by exchanging ".en.txt".
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", catalogue)));
    // The check of the printed text is told the language too, since it has to accept German texts
    // in one pass and English ones in the other.
    const QString text = Printed(IDR_REPORT_NADR_HYD, {.bGermanTexts = QString(catalogue) == ".de.txt"});
    EXPECT_TRUE(text.contains(QString::fromUtf8(code))) << text.toStdString();
    EXPECT_FALSE(text.contains(UiTextOfId(1693))) << text.toStdString();
  }
  // Back to English for the tests that follow in this suite.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

TEST_F(NadrReportVariables, TheRopeTensionsOfTheWeighingFiles) {
  const QString car = m_measurement.File("Load/MEAS/carweigh.tml");
  // At 2:1 each rope value is twice the weight read: 200, 220, 180, 200, 200 kg. Mean 1000 / 5 =
  // 200; deviations 0, 20, 20, 0, 0, on average 8 kg or 4 %, at most 20 kg or 10 %. The spread is
  // 220 - 180 = 40 kg and is taken against the largest rope, not the mean: 40 / 220 = 18.18 %.
  ASSERT_TRUE(WriteCarWeighing(car, {100, 110, 90, 100, 100}, 1));  // 2:1
  ASSERT_TRUE(SetProjectFile(NADROPTION_WEIGHING));
  auto value = Define();
  EXPECT_EQ(value("data.tensionCar.bPrint"), "1");
  const char* values[] = {"200", "220", "180", "200", "200", "0"};
  // The sixth position lies past the five weights: it still has its number as a name and a value
  // of 0. What the table prints for it is the separate variable shown.tensionCar.6, a dash.
  for (int k = 1; k <= 6; ++k) {
    // The variables hold six decimals as text, so "200" is brought to "200.000000" before the
    // comparison.
    EXPECT_EQ(value(QStringLiteral("data.tensionCar.%1.value").arg(k)), QString::number(atof(values[k - 1]), 'f', 6)) << k;
    EXPECT_EQ(value(QStringLiteral("data.tensionCar.%1.name").arg(k)), QString::number(k));
  }
  EXPECT_EQ(value("shown.tensionCar.6"), "-");
  EXPECT_EQ(value("data.tensionCar.avdev.value"), "8.000000");
  EXPECT_EQ(value("data.tensionCar.avdev.percent"), "4.000000");
  EXPECT_EQ(value("data.tensionCar.maxdev.value"), "20.000000");
  EXPECT_EQ(value("data.tensionCar.maxdev.percent"), "10.000000");
  EXPECT_EQ(value("data.tensionCar.a17dev.value"), "40.000000");
  EXPECT_EQ(value("data.tensionCar.a17dev.percent"), "18.181818");
  EXPECT_EQ(value("data.tensionCar.unit"), "kg");
  EXPECT_EQ(value("data.tensionCar.Header"), "Rope tensions above the car");
  // The generated counterweight file is there too.
  EXPECT_EQ(value("data.tensionCW.bPrint"), "1");
  Close();

  const QString text = Printed();
  EXPECT_TRUE(text.contains("Rope tensions above the car")) << text.toStdString();
  // UiNumberText writes the number as the program shows it to the user, so the test does not fix
  // the decimal separator itself.
  EXPECT_TRUE(text.contains(UiNumberText("18.18"))) << text.toStdString();
  EXPECT_TRUE(text.contains("220")) << text.toStdString();

  // No counterweight file: only the car table.
  QFile::remove(m_measurement.File("Load/MEAS/cw_weigh.tml"));
  value = Define();
  EXPECT_EQ(value("data.tensionCar.bPrint"), "1");
  EXPECT_EQ(value("data.tensionCW.bPrint"), "0");
  EXPECT_EQ(value("data.tensionCW.1.name"), "");
  EXPECT_EQ(value("data.tensionCW.unit"), "");
  EXPECT_EQ(value("data.tensionCW.Header"), "Rope tensions above the counterweight");
  Close();
  EXPECT_FALSE(Printed().contains("Rope tensions above the counterweight"));

  // Not printed by the setting, or without the weighing option: no tables.
  for (const auto& [setting, flags] : {std::pair{0, NADROPTION_WEIGHING}, std::pair{1, std::uint8_t{0}}}) {
    SCOPED_TRACE(setting);
    WriteProfileInt("Report", "PrintTensioninNADR", setting);
    ASSERT_TRUE(SetProjectFile(flags));
    value = Define();
    EXPECT_EQ(value("data.tensionCar.bPrint"), "0");
    EXPECT_EQ(value("data.tensionCar.1.value"), "0.000000");
    Close();
    EXPECT_FALSE(Printed().contains("Rope tensions"));
  }
}

// SINGLE.TML holds twelve single weights (480, 487, ... 557 kg) and a suspension factor of 10;
// only positions 1, 2, 6 and 12 are active: 480, 487, 515 and 557 kg, on the ropes 4800, 4870,
// 5150 and 5570 kg. By hand over those four: mean 2039 / 4 = 509.75; deviations 29.75, 22.75,
// 5.25 and 47.25, their mean 105 / 4 = 26.25 (262.5 kg, printed "262": printf rounds the tie to
// the even digit), 26.25 / 509.75 = 5.15 %; the largest 47.25 (472.5 kg, printed "472"),
// 9.27 %; the spread 557 - 480 = 77 (770 kg), 77 / 557 = 13.82 %. (The file's total of all
// twelve, 6222, would make the mean 1555.5 and every rope a deviation of some 67 %.)
TEST_F(NadrReportVariables, TheRopeTensionsCountTheActiveRopesOnlyAndPrintEveryKgFigure) {
  const QString car = m_measurement.File("Load/MEAS/carweigh.tml");
  // QFile::copy fails if the target exists, so any car file is removed first.
  QFile::remove(car);
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/SINGLE.TML", car));
  // With just the car table on the page, the patterns below cannot match a counterweight line by
  // chance.
  QFile::remove(m_measurement.File("Load/MEAS/cw_weigh.tml"));
  ASSERT_TRUE(SetProjectFile(NADROPTION_WEIGHING));
  auto value = Define();
  EXPECT_EQ(value("data.tensionCar.1.value"), "4800.000000");
  // Position 3 is inactive. Its weight in the file, 494 kg, would be 4940 on the rope, but it must
  // be reported as 0.
  EXPECT_EQ(value("data.tensionCar.3.value"), "0.000000");
  EXPECT_EQ(value("data.tensionCar.12.value"), "5570.000000");
  EXPECT_EQ(value("data.tensionCar.avdev.value"), "262.500000");
  EXPECT_EQ(value("data.tensionCar.avdev.percent"), "5.149583");
  EXPECT_EQ(value("data.tensionCar.maxdev.value"), "472.500000");
  EXPECT_EQ(value("data.tensionCar.maxdev.percent"), "9.269250");
  EXPECT_EQ(value("data.tensionCar.a17dev.value"), "770.000000");
  EXPECT_EQ(value("data.tensionCar.a17dev.percent"), "13.824057");
  Close();

  // The labels are spelled out here and not taken from the catalogue, so a wrong text in the
  // catalogue or the template also fails the test.
  struct LANGUAGE {
    const char* catalogue;
    bool german;
    const char* average;
    const char* largest;
    const char* spread;
  };
  const LANGUAGE languages[] = {
      {".en.txt", false, "Average deviation", "Max. deviation", "Max. deviation between two suspension means"},
      {".de.txt", true, "Mittlere Abweichung", "Max. Abweichung", "Max. Abweichung zwischen zwei Tragmitteln"},
  };
  for (const LANGUAGE& language : languages) {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", language.catalogue)));
    // The traction and the hydraulic template each have this table, so a change to one has to be
    // made in the other.
    for (const int report : {IDR_REPORT_NADR, IDR_REPORT_NADR_HYD}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(language.catalogue).arg(report).toStdString());
      const QString text = Printed(report, {.bGermanTexts = language.german});
      // All twelve positions in order: the inactive ones, 3 to 5 and 7 to 11, print a dash and not
      // the 0 of their variables.
      EXPECT_TRUE(text.contains(QRegularExpression("4800\\s+4870\\s+-\\s+-\\s+-\\s+5150\\s+-\\s+-\\s+-\\s+-\\s+-\\s+5570")))
          << text.toStdString();
      const std::pair<const char*, const char*> lines[] = {
          {language.average, "262 kg\\s+5[.,]15 %"},
          {language.largest, "472 kg\\s+9[.,]27 %"},
          {language.spread, "770 kg\\s+13[.,]82 %"},
      };
      for (const auto& [label, figures] : lines) {
        // The figures must follow the label directly. That keeps "Max. deviation" from matching
        // the longer "Max. deviation between two suspension means", which starts with the same
        // words.
        const QRegularExpression line("(^|\\n)\\s*" + QRegularExpression::escape(QString::fromUtf8(label)) + "\\s+" + figures);
        EXPECT_TRUE(text.contains(line)) << label << "\n" << text.toStdString();
      }
    }
  }
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

// A weighing file without an active rope has no deviation, and unloaded ropes deviate by 0 kg
// but by no percentage of a mean of 0: each figure without meaning prints "-" alone, in both
// languages (the report check also refuses "- kg" and "999.99").
TEST_F(NadrReportVariables, RopeTensionsWithoutMeaningPrintADashAlone) {
  const QString car = m_measurement.File("Load/MEAS/carweigh.tml");
  // As above, one table on the page, so a dash found behind a label belongs to the car.
  QFile::remove(m_measurement.File("Load/MEAS/cw_weigh.tml"));
  ASSERT_TRUE(SetProjectFile(NADROPTION_WEIGHING));
  // The two cases differ in the count of active ropes, not in the weights: an empty list writes a
  // header with count 0, three zeros write three active ropes that carry nothing.
  struct CASE {
    const char* what;
    std::vector<std::int16_t> weights;  // each of them active
    const char* figures;                // behind each deviation's label
  } const cases[] = {
      {"no active rope", {}, "-\\s+-"},
      {"unloaded ropes", {0, 0, 0}, "0 kg\\s+-"},
  };
  const std::pair<const char*, bool> languages[] = {{".en.txt", false}, {".de.txt", true}};
  for (const CASE& c : cases) {
    ASSERT_TRUE(WriteCarWeighing(car, c.weights, 1));
    for (const auto& [catalogue, german] : languages) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.what, catalogue).toStdString());
      ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", catalogue)));
      const QString text = Printed(IDR_REPORT_NADR, {.bGermanTexts = german});
      // The captions of the average deviation, the largest deviation and the spread, taken by text
      // number so that one pattern serves both languages.
      for (const int label : {169, 170, 655}) {
        // The pattern runs to the end of the line: a unit or a number left behind the dash makes
        // it fail.
        const QRegularExpression line("(^|\\n)\\s*" + QRegularExpression::escape(UiTextOfId(label)) + "\\s+" +
                                      c.figures + "[ \\t]*(\\n|$)");
        EXPECT_TRUE(text.contains(line)) << UiTextOfId(label).toStdString() << "\n" << text.toStdString();
      }
      // 999.99 is what NadrTensions returns for a percentage that cannot be formed; it must not
      // reach the page as if it were measured.
      EXPECT_FALSE(text.contains("999")) << text.toStdString();
    }
  }
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

// Calls the calculation directly, without files or a job. The average percentage divides by the
// mean and the spread percentage by the largest weight; where that divisor is 0 or no sensor is
// active, the result is 999.99 instead of a division by 0.
TEST(NadrReportTensions, PercentagesWithoutAnActiveSensorOrWeightAreDefined) {
  struct CASE {
    std::array<std::int16_t, 12> weights;
    std::array<bool, 12> active;
    // The spread is in the unit of the weights; the two percentages follow in this order in each
    // case.
    double spread, spreadPercent, averagePercent;
  };
  // With -50 and 50 the two divisors part: the spread is 100 against a largest weight of 50, so
  // 200 %, while the mean is 0 and leaves the average at 999.99. Positions not listed are 0 and
  // inactive.
  const CASE cases[] = {
      {{100, 110, 90, 100, 100}, {true, true, true, true, true}, 20, 100.0 * 20 / 110, 4},
      {{}, {}, 0, 999.99, 999.99},                              // no active sensor
      {{0, 0}, {true, true}, 0, 999.99, 999.99},                // all weights 0
      {{-50, 50}, {true, true}, 100, 200, 999.99},              // mean 0
      // An inactive position's weight counts nowhere: mean 100, deviations 10, 10.
      {{90, 700, 110}, {true, false, true}, 20, 100.0 * 20 / 110, 10},
  };
  for (const CASE& c : cases) {
    const NADRTENSIONS t = NadrTensions(c.weights, c.active);
    EXPECT_DOUBLE_EQ(t.spread, c.spread);
    EXPECT_NEAR(t.spreadPercent, c.spreadPercent, 1e-9);
    EXPECT_NEAR(t.averagePercent, c.averagePercent, 1e-9);
  }
}

// Lift data the user never entered is stored as 0, where 0 is no real value: the view's panel
// and the report show "-" with no unit after it, in either language, and an entered figure
// keeps its number and unit.
TEST_F(NadrReportVariables, UnsetLiftFiguresShowADashWithoutAUnitOnThePanelAndInTheReport) {
  // One row per figure, used three times: for the entered value, for the unset value on panel and
  // in the variables, and for the printed line.
  struct FIGURE {
    const char* what;
    // Sets just this figure to 0. The rows are later applied together to one record, so a row must
    // not touch another's field.
    std::function<void(PROJECTRECORD&)> unset;
    int panelId;                 // 0: not on the panel
    int panelUnitId;             // 0: the panel has no unit control for it
    const char* reportValue;
    const char* reportUnit;      // nullptr: the unit is part of the report value
    int caption;                 // the report line's caption
    const char* entered;         // the report value of the entered figure
  };
  const FIGURE figures[] = {
      {"rope count", [](PROJECTRECORD& r) { r.ropeCount = 0; }, NADRPANEL_ROPE_COUNT, 0,
       "data.elevatorData.Suspension.Quantity", nullptr, 404, "6"},
      {"suspension ratio", [](PROJECTRECORD& r) { r.SuspIn = r.SuspOut = 0; }, 0, 0,
       "data.elevatorData.Suspension.Ratio", nullptr, 161, "2:1"},
      {"car weight", [](PROJECTRECORD& r) { r.weightCar = 0; }, NADRPANEL_CAR_WEIGHT, NADRPANEL_CAR_UNIT,
       "data.elevatorData.Weights.Car.value", "data.elevatorData.Weights.Car.unit", 185, "800"},
      {"counterweight", [](PROJECTRECORD& r) { r.weightCW = 0; }, NADRPANEL_CW_WEIGHT, NADRPANEL_CW_UNIT,
       "data.elevatorData.Weights.CW.value", "data.elevatorData.Weights.CW.unit", 186, "1115"},
      {"tie-down weight", [](PROJECTRECORD& r) { r.weightTieComp = 0; }, NADRPANEL_COMPENSATION_WEIGHT,
       NADRPANEL_COMPENSATION_UNIT, "data.elevatorData.Compensation.Weight.value",
       "data.elevatorData.Compensation.Weight.unit", 407, "250"},
      {"rated speed", [](PROJECTRECORD& r) { r.ratedSpeed = 0; }, 0, 0, "data.elevator.speed", nullptr, 348,
       "1.60 m/s"},
      {"rated load", [](PROJECTRECORD& r) { r.ratedLoad = 0; }, 0, 0, "data.elevator.load", nullptr, 187, "630 kg"},
      {"guide-rail distance", [](PROJECTRECORD& r) { r.stichmass = 0; }, 0, 0,
       "data.elevatorData.SafetyComponents.DBG.value", "data.elevatorData.SafetyComponents.DBG.unit", 443, "1600"},
  };
  m_project.ratedSpeed = 1.6;
  m_project.ropeCount = 6;
  m_project.SuspIn = 2;
  m_project.SuspOut = 1;
  // A compensation type has to be set, and it stays set in the unset record. The dash then comes
  // from the weight of 0 and not from a lift without compensation, which shows a dash as well.
  m_project.typeCompensation = 2;
  m_project.weightTieComp = 250;
  m_project.stichmass = 1600;
  const PROJECTRECORD entered = m_project;
  // All figures are cleared in a single record, so one job and one print per language cover every
  // row.
  PROJECTRECORD unset = entered;
  for (const FIGURE& figure : figures) figure.unset(unset);
  ASSERT_TRUE(SetProjectFile(0));

  const std::pair<const char*, bool> languages[] = {{".en.txt", false}, {".de.txt", true}};
  for (const auto& [catalogue, german] : languages) {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", catalogue)));
    m_project = entered;
    auto value = Define();
    for (const FIGURE& figure : figures) {
      SCOPED_TRACE(QStringLiteral("%1 entered, %2").arg(figure.what, catalogue).toStdString());
      // The expected number passes through UiNumberText, so "1.60 m/s" is compared in the form of
      // the language now loaded.
      EXPECT_EQ(value(figure.reportValue), UiNumberText(figure.entered));
      if (figure.reportUnit != nullptr) EXPECT_FALSE(value(figure.reportUnit).isEmpty());
    }
    Close();

    m_project = unset;
    value = Define();
    // The panel texts are made from the record alone, with default facts and units; neither the
    // job nor the project file takes part.
    const std::map<int, QString> panel = NadrProjectPanelTexts(unset, NADRPROJECTFACTS{}, NADRPANELUNITS{});
    for (const FIGURE& figure : figures) {
      SCOPED_TRACE(QStringLiteral("%1 unset, %2").arg(figure.what, catalogue).toStdString());
      EXPECT_EQ(value(figure.reportValue), "-");
      if (figure.reportUnit != nullptr) EXPECT_EQ(value(figure.reportUnit), "");
      // at() throws for an id that the panel does not fill, so a control dropped from the panel
      // fails the test too.
      if (figure.panelId != 0) EXPECT_EQ(panel.at(figure.panelId), "-");
      if (figure.panelUnitId != 0) EXPECT_EQ(panel.at(figure.panelUnitId), "");
    }
    Close();

    // m_project still holds the unset record here, and the print reads it through the source's
    // pointer.
    const QString text = Printed(IDR_REPORT_NADR, {.bGermanTexts = german});
    for (const FIGURE& figure : figures) {
      const QRegularExpression line("(^|\\n)\\s*" + QRegularExpression::escape(UiTextOfId(figure.caption)) +
                                    "\\s+-[ \\t]*(\\n|$)");
      EXPECT_TRUE(text.contains(line)) << figure.what << " " << catalogue << "\n" << text.toStdString();
    }
  }
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

TEST_F(NadrReportVariables, TheEquipmentListShowsItsSensorsAndTheirExpiredCalibrations) {
  const QDateTime longAgo(QDate(2019, 1, 1), QTime(0, 0));
  const QDateTime recent(QDate(2026, 6, 1), QTime(0, 0));
  // With an interval of 365 days, a calibration of January 2019 had run out long before this use
  // in July 2026, while one of June 2026 was a month old.
  const QDateTime used(QDate(2026, 7, 1), QTime(0, 0));
  // The list is filled before Define(), which reads it through the pointer in the source. The
  // order of adding is the order of the numbers: this one becomes data.Sensor1.
  ASSERT_TRUE(AddSensorReportItem(m_sensors, "003700001122", recent, recent, used, "1.20", 365));
  ASSERT_TRUE(AddSensorReportItem(m_sensors, "000700003001", longAgo, longAgo, used, "", 365));
  ASSERT_TRUE(AddSensorReportItem(m_sensors, "000700003002", recent, recent, used, "", 365));
  auto value = Define();
  // Fifteen places are defined whatever the number of sensors; the unused ones say "0" and have an
  // empty serial.
  for (int k = 1; k <= 15; ++k) EXPECT_EQ(value(QStringLiteral("data.Sensor%1.Installed").arg(k)), k <= 3 ? "1" : "0") << k;
  // The twelve-digit number is shown by its last eight digits: 003700001122 becomes 00001122.
  EXPECT_EQ(value("data.Sensor1.Serial"), "00001122");
  EXPECT_EQ(value("data.Sensor2.CalibValid"), "0");
  EXPECT_EQ(value("data.Sensor3.CalibValid"), "1");
  EXPECT_EQ(value("data.Sensor9.Serial"), "");
  Close();

  const QString text = Printed();
  // Exactly one: the mark has to appear for the second sensor and must not be printed for the two
  // valid ones.
  EXPECT_EQ(text.count("Calibration expired"), 1) << text.toStdString();
  // The count of line breaks before the mark is the index of its line, and section() with that
  // index as start and end cuts out this one line. With four breaks before it, that is field 4,
  // counted from 0.
  const QString expiredLine = text.section('\n', text.left(text.indexOf("Calibration expired")).count('\n'),
                                           text.left(text.indexOf("Calibration expired")).count('\n'));
  // The serial must stand on the same line as the mark, so the mark is tied to the right sensor
  // and not merely present on the page.
  EXPECT_TRUE(expiredLine.contains("00003001")) << expiredLine.toStdString();
  EXPECT_TRUE(text.contains("00003002"));
}

}  // namespace
