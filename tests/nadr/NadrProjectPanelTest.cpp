// The project panel's texts, the safety-gear translation between standards, the standard
// written into PROJDATA.TML, and the report's equipment list of a generated measurement.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <set>

#include "../support/FileSizeQuota.h"
#include "NadrViewDataFixture.h"
#include "core/Profile.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/report/NadrReportSensors.h"
#include "nadr/eval/NadrStandardFile.h"
#include "nadr/eval/NadrTestSetup.h"
#include "projects/ProjectRecord.h"
#include "sim/CSimNadrTestSet.h"
#include "sim/SimNadrFileParts.h"
#include "platform/CFileSaver.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordSplice.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVWeight.h"

namespace {

using namespace nadrviewtest;

class NadrProjectPanel : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
};

// A rope lift under EN 81 with a metric parameter block and every option shown.
PROJECTRECORD NadrPanelRecord() {
  PROJECTRECORD record;
  record.typeRope = 0;
  record.ropeDia_mm = 8.0;
  record.ropeCount = 6;
  record.weightCar = 1000.0;
  record.weightCW = 1450.0;
  record.ratedLoad = 1000.0;
  return record;
}
NADRPROJECTFACTS NadrPanelFacts() {
  NADRPROJECTFACTS facts;
  facts.standard = NADRSTANDARD_EN81;
  facts.parametersValid = facts.projectValid = true;
  facts.chainImperial = false;
  facts.optionFlags = NADROPTION_SAFETIES | NADROPTION_EMERGENCY_BRAKE;
  return facts;
}

TEST_F(NadrProjectPanel, TextsFollowTheRecordTheFileAndTheUnits) {
  struct CASE {
    const char* what;
    std::function<void(PROJECTRECORD&, NADRPROJECTFACTS&, NADRPANELUNITS&)> change;
    int id;
    const char* text;  // numbers with '.' (in the user's locale); nullptr: the control keeps its text
  };
  const CASE cases[] = {
      {"rope in mm", {}, NADRPANEL_SIZE, "8.0"},
      {"rope in mm, unit", {}, NADRPANEL_SIZE_UNIT, "mm"},
      {"rope in inches", [](auto&, auto&, auto& u) { u.ropeDiameter = 1; }, NADRPANEL_SIZE, "5/16"},
      {"rope in inches, unit", [](auto&, auto&, auto& u) { u.ropeDiameter = 1; }, NADRPANEL_SIZE_UNIT, "in."},
      {"rope count", {}, NADRPANEL_ROPE_COUNT, "6"},
      {"belt", [](auto& r, auto&, auto&) { r.typeRope = 1, r.typeBelt = 3; }, NADRPANEL_SIZE, "Schindler PV30"},
      {"belt kind", [](auto& r, auto&, auto&) { r.typeRope = 1; }, NADRPANEL_SUSPENSION_KIND, "Belt"},
      {"belt past the table", [](auto& r, auto&, auto&) { r.typeRope = 1, r.typeBelt = 7; }, NADRPANEL_SIZE, ""},
      {"negative belt", [](auto& r, auto&, auto&) { r.typeRope = 1, r.typeBelt = -1; }, NADRPANEL_SIZE, ""},
      {"balance", {}, NADRPANEL_WEIGHTS_GROUP, "Weights - Counterweight Balancing: 45 %"},
      // Without a rated load or a counterweight the balancing factor means nothing.
      {"no rated load", [](auto& r, auto&, auto&) { r.ratedLoad = 0; }, NADRPANEL_WEIGHTS_GROUP,
       "Weights - Counterweight Balancing: -"},
      {"no counterweight", [](auto& r, auto&, auto&) { r.weightCW = 0; }, NADRPANEL_WEIGHTS_GROUP,
       "Weights - Counterweight Balancing: -"},
      // Car weight never entered: not (1450 - 0) / 1000 = 145 %.
      {"no car weight", [](auto& r, auto&, auto&) { r.weightCar = 0; }, NADRPANEL_WEIGHTS_GROUP,
       "Weights - Counterweight Balancing: -"},
      // The load report's text: (530 - 300) / 400 is 57 %, a car 1 kg heavier balances by 0 %.
      {"exact half", [](auto& r, auto&, auto&) { r.weightCar = 300, r.weightCW = 530, r.ratedLoad = 400; },
       NADRPANEL_WEIGHTS_GROUP, "Weights - Counterweight Balancing: 57 %"},
      {"car 1 kg heavier", [](auto& r, auto&, auto&) { r.weightCar = 501, r.weightCW = 500, r.ratedLoad = 400; },
       NADRPANEL_WEIGHTS_GROUP, "Weights - Counterweight Balancing: 0 %"},
      {"no rope diameter in mm", [](auto& r, auto&, auto&) { r.ropeDia_mm = 0; }, NADRPANEL_SIZE, "-"},
      {"no rope diameter in inches", [](auto& r, auto&, auto& u) { r.ropeDia_mm = 0, u.ropeDiameter = 1; },
       NADRPANEL_SIZE, "-"},
      {"no rope diameter in mm, no unit", [](auto& r, auto&, auto&) { r.ropeDia_mm = 0; }, NADRPANEL_SIZE_UNIT, ""},
      {"no rope diameter in inches, no unit", [](auto& r, auto&, auto& u) { r.ropeDia_mm = 0, u.ropeDiameter = 1; },
       NADRPANEL_SIZE_UNIT, ""},
      {"car weight in kg", {}, NADRPANEL_CAR_WEIGHT, "1000"},
      {"counterweight in kN", [](auto&, auto&, auto& u) { u.load = 1; }, NADRPANEL_CW_WEIGHT, "14.22"},
      {"load unit", [](auto&, auto&, auto& u) { u.load = 2; }, NADRPANEL_CW_UNIT, "lbs"},
      {"Type B under A17", [](auto& r, auto& f, auto&) { r.typeSafeties = 4, f.standard = NADRSTANDARD_A17; },
       NADRPANEL_SAFETIES_TYPE, "Type B"},
      // A type never named shows "-" on the panel as in the report, not an empty field.
      {"type 4 under EN 81", [](auto& r, auto&, auto&) { r.typeSafeties = 4; }, NADRPANEL_SAFETIES_TYPE, "-"},
      {"instantaneous under SS 550", [](auto& r, auto& f, auto&) { r.typeSafeties = 1, f.standard = NADRSTANDARD_SS550; },
       NADRPANEL_SAFETIES_TYPE, "instantaneous"},
      {"no parameter block", [](auto&, auto& f, auto&) { f.parametersValid = false, f.standard = 255; },
       NADRPANEL_SAFETIES_TYPE, "-"},
      {"safeties not shown", [](auto&, auto& f, auto&) { f.optionFlags = NADROPTION_EMERGENCY_BRAKE; },
       NADRPANEL_SAFETIES_TYPE, "-"},
      {"no project record", [](auto&, auto& f, auto&) { f.projectValid = false; }, NADRPANEL_EMERGENCY_BRAKE, "-"},
      {"no project record, safeties", [](auto&, auto& f, auto&) { f.projectValid = false; }, NADRPANEL_SAFETIES_TYPE, "-"},
      {"rope brake", [](auto& r, auto&, auto&) { r.typeEmergencyBrake = 1; }, NADRPANEL_EMERGENCY_BRAKE, "Rope Brake"},
      {"brake type never named", [](auto& r, auto&, auto&) { r.typeEmergencyBrake = 9; }, NADRPANEL_EMERGENCY_BRAKE, "-"},
      {"chain, metric", [](auto& r, auto&, auto&) { r.typeCompensation = 1, r.chainWeight = 2; },
       NADRPANEL_COMPENSATION_WEIGHT, "2.0"},
      {"chain, imperial", [](auto& r, auto& f, auto&) { r.typeCompensation = 1, r.chainWeight = 2, f.chainImperial = true; },
       NADRPANEL_COMPENSATION_WEIGHT, "1.3"},
      {"chain, imperial unit",
       [](auto& r, auto& f, auto&) { r.typeCompensation = 1, r.chainWeight = 2, f.chainImperial = true; },
       NADRPANEL_COMPENSATION_UNIT, "lbs/ft"},
      {"tie-down in kg", [](auto& r, auto&, auto&) { r.typeCompensation = 2, r.weightTieComp = 250; },
       NADRPANEL_COMPENSATION_WEIGHT, "250"},
      {"no compensation", {}, NADRPANEL_COMPENSATION_KIND, "none"},
      {"no compensation, no weight", {}, NADRPANEL_COMPENSATION_WEIGHT, "-"},
      {"no compensation, no unit", {}, NADRPANEL_COMPENSATION_UNIT, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    PROJECTRECORD record = NadrPanelRecord();
    NADRPROJECTFACTS facts = NadrPanelFacts();
    NADRPANELUNITS units;
    if (c.change) c.change(record, facts, units);
    const std::map<int, QString> texts = NadrProjectPanelTexts(record, facts, units);
    if (c.text == nullptr) {
      EXPECT_EQ(texts.count(c.id), 0u);
    } else {
      ASSERT_EQ(texts.count(c.id), 1u);
      const QString text = QString::fromUtf8(c.text);
      EXPECT_EQ(texts.at(c.id), !text.isEmpty() && text[0].isDigit() ? UiNumberText(text) : text);
    }
  }
}

// The A17 safety gear types are named in the UI language.
TEST_F(NadrProjectPanel, TheA17SafetyTypesAreNamedInTheUiLanguage) {
  ASSERT_TRUE(LoadUiTextsOfLanguage(QStringLiteral("de")));
  EXPECT_EQ(NadrSafetiesTypeText(NADRSTANDARD_A17, true, 0), QStringLiteral("Typ A"));
  EXPECT_EQ(NadrSafetiesTypeText(NADRSTANDARD_A17, true, 4), QStringLiteral("Typ B"));
  EXPECT_EQ(NadrSafetiesTypeText(NADRSTANDARD_A17, true, 2), QStringLiteral("Typ C"));
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  EXPECT_EQ(NadrSafetiesTypeText(NADRSTANDARD_A17, true, 1), QStringLiteral("Type B"));
}

TEST_F(NadrProjectPanel, SafetyGearTypesAreTranslatedIntoTheNewStandardsTerms) {
  struct CASE {
    int from, to, type, expected;
  };
  const CASE cases[] = {
      {NADRSTANDARD_A17, NADRSTANDARD_EN81, 3, 0},     // Tiller -> progressive
      {NADRSTANDARD_EN81, NADRSTANDARD_A17, 0, 1},     // progressive -> Type B, not Tiller
      {NADRSTANDARD_A17, NADRSTANDARD_SS550, 2, 1},    // Type C -> instantaneous
      {NADRSTANDARD_SS550, NADRSTANDARD_A17, 1, 0},    // instantaneous -> Type A
      {NADRSTANDARD_A17, NADRSTANDARD_EN81, 4, 0},
      {NADRSTANDARD_A17, NADRSTANDARD_EN81, 0, 1},
      {NADRSTANDARD_EN81, NADRSTANDARD_SS550, 1, 1},   // between the European standards: kept
      {NADRSTANDARD_A17, NADRSTANDARD_A17, 3, 3},
      {255, NADRSTANDARD_A17, 0, 0},                    // no standard: kept
      {255, NADRSTANDARD_EN81, 3, 3},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(TranslateNadrSafetyGear(c.from, c.to, c.type), c.expected) << c.from << " " << c.to << " " << c.type;
}

class NadrProjectFile : public NadrProjectPanel {
protected:
  void SetUp() override {
    CSimNadrTestSet set;
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, ShortRun());
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, ShortRun());
    set.AddTest(NADRTEST_TRACTION, ShortRun());
    ASSERT_TRUE(m_measurement.Write(set));
  }
  NADRPROJECTFACTS Facts() {
    NADRPROJECTFACTS facts;
    EXPECT_TRUE(ReadNadrProjectFacts(m_measurement.m_folder, facts));
    return facts;
  }
  CNadrMeasurementFolder m_measurement;
  CSensorReportList m_list;
};

TEST_F(NadrProjectFile, TheStandardAndGearTypeAreWrittenWithAValidChecksum) {
  ASSERT_TRUE(EditProjectFile(m_measurement.m_folder, [](CTMLFileDOV& f) {
    DOVPROJECTDATA project = f.m_ProjectData.m_ProjectData;
    project.byTypeSafeties = 3;
    project.byFlags = NADROPTION_SAFETIES;
    f.m_ProjectData.SetProjectData(project);
  }));
  NADRPROJECTFACTS facts = Facts();
  EXPECT_EQ(facts.standard, NADRSTANDARD_EN81);
  EXPECT_EQ(facts.safetyGearType, 3);
  EXPECT_FALSE(facts.chainImperial);
  EXPECT_TRUE(facts.syncCorrectionsApplied == false);

  ASSERT_EQ(WriteNadrStandard(m_measurement.m_folder, NADRSTANDARD_A17, 1), NADRFILEWRITE::Written);
  facts = Facts();
  EXPECT_TRUE(facts.parametersValid);  // the checksum holds
  EXPECT_EQ(facts.standard, NADRSTANDARD_A17);
  EXPECT_EQ(facts.safetyGearType, 1);
  EXPECT_EQ(facts.optionFlags, NADROPTION_SAFETIES);  // the rest of the record as it was
  CTMLFileDOV file;
  ASSERT_TRUE(file.Load(QDir(m_measurement.m_folder).filePath("DOV/PROJDATA.TML"), kTMLAllRecords));
  EXPECT_EQ(file.m_TestData.GetPayload().size(), 27u);
  EXPECT_EQ(file.m_CompanyLine1.Get(), "Simulated Lifts Ltd");
}

// A measurement made without the unit (a hydraulic test) has no parameter block: the standard
// picked gets a block of its own, which names no unit in the equipment and takes the unit
// system of the user's load unit.
TEST_F(NadrProjectFile, AFileWithoutParameterBlockGetsOneForTheStandard) {
  struct CASE {
    int loadUnit;
    bool imperial;
  } const cases[] = {{0, false}, {1, false}, {2, true}, {4, true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.loadUnit);
    ASSERT_TRUE(SimRemoveRecord(QDir(m_measurement.m_folder).filePath("DOV/PROJDATA.TML"), "Parameters"));
    ASSERT_EQ(Facts().standard, 255);
    WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Load"), c.loadUnit);
    ASSERT_EQ(WriteNadrStandard(m_measurement.m_folder, NADRSTANDARD_A17, 0), NADRFILEWRITE::Written);
    QSettings().remove(QStringLiteral("Units/Load"));
    NADRPROJECTFACTS facts = Facts();
    EXPECT_EQ(facts.standard, NADRSTANDARD_A17);
    EXPECT_TRUE(facts.parametersValid);
    EXPECT_EQ(facts.chainImperial, c.imperial);
    // The next pick changes the block now there.
    ASSERT_EQ(WriteNadrStandard(m_measurement.m_folder, NADRSTANDARD_SS550, 0), NADRFILEWRITE::Written);
    facts = Facts();
    EXPECT_EQ(facts.standard, NADRSTANDARD_SS550);
    EXPECT_EQ(facts.chainImperial, c.imperial);
    // No test-control unit of serial 0000 00000000 in the report's equipment.
    CSensorReportList list;
    CollectNadrReportSensors(list, m_measurement.m_folder, {}, facts, 0);
    EXPECT_EQ(list.GetSize(), 0);
  }
}

TEST_F(NadrProjectFile, AFileThatCannotBeReadOrSavedIsLeftAsItWas) {
  const QString path = QDir(m_measurement.m_folder).filePath("DOV/PROJDATA.TML");
  const QByteArray before = FileBytes(path);
  {
    CFileSizeQuota quota(512);  // PROJDATA.TML is larger
    EXPECT_EQ(WriteNadrStandard(m_measurement.m_folder, NADRSTANDARD_A17, 1), NADRFILEWRITE::NotSaved);
  }
  EXPECT_EQ(FileBytes(path), before);
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(WriteNadrStandard(m_measurement.m_folder, NADRSTANDARD_A17, 1), NADRFILEWRITE::NotLoaded);
  NADRPROJECTFACTS facts;
  facts.standard = 7;
  EXPECT_FALSE(ReadNadrProjectFacts(m_measurement.m_folder, facts));
  EXPECT_EQ(facts.standard, 7);
}

// The pick changes the standard byte of the parameter block with its checksum and the gear
// byte of the project record, and nothing else: a record this program does not know (as a
// newer unit writes) and every other byte stay where and as they were.
TEST_F(NadrProjectFile, ThePickChangesOnlyTheStandardAndGearBytes) {
  const QString path = QDir(m_measurement.m_folder).filePath("DOV/PROJDATA.TML");
  QByteArray withUnknown;
  ASSERT_TRUE(SpliceTMLRecord(FileBytes(path), "NewerUnitRecord",
                              TMLRecordBytes("NewerUnitRecord", QByteArray("\x01\x02newer\x00", 9)), withUnknown));
  ASSERT_TRUE(SaveFileBytes(path, withUnknown));
  const QByteArray before = FileBytes(path);
  const qsizetype block = before.indexOf("Parameters>") + 11;
  const qsizetype project = before.indexOf("ProjectData>") + 12;
  ASSERT_GT(block, 11);
  ASSERT_GT(project, 12);

  ASSERT_EQ(WriteNadrStandard(m_measurement.m_folder, NADRSTANDARD_A17, 4), NADRFILEWRITE::Written);
  const QByteArray after = FileBytes(path);
  ASSERT_EQ(after.size(), before.size());
  const std::set<qsizetype> changed{block + 223, block + 1554, block + 1555, project + 65};
  for (qsizetype i = 0; i < before.size(); ++i) {
    if (!changed.contains(i)) ASSERT_EQ(after[i], before[i]) << "byte " << i;
  }
  EXPECT_EQ(after[block + 223], char(NADRSTANDARD_A17));
  EXPECT_EQ(after[project + 65], char(4));
  const NADRPROJECTFACTS facts = Facts();
  EXPECT_TRUE(facts.parametersValid);  // the checksum holds
  EXPECT_EQ(facts.standard, NADRSTANDARD_A17);
  EXPECT_EQ(facts.safetyGearType, 4);
}

// A parameter block that is there but does not check out (its checksum, or cut short) still
// holds the unit's serial and settings: the pick refuses and the file stays byte for byte.
TEST_F(NadrProjectFile, APickRefusesADamagedParameterBlockAndLeavesTheFile) {
  const QString path = QDir(m_measurement.m_folder).filePath("DOV/PROJDATA.TML");
  const QByteArray intact = FileBytes(path);
  const qsizetype block = intact.indexOf("Parameters>") + 11;
  ASSERT_GT(block, 11);
  QByteArray badSum = intact;
  badSum[block + 231] = static_cast<char>(badSum[block + 231] ^ 0x5A);
  QByteArray cut;
  ASSERT_TRUE(SpliceTMLRecord(intact, "Parameters", TMLRecordBytes("Parameters", intact.mid(block, 1000)), cut));
  for (const QByteArray& damaged : {badSum, cut}) {
    ASSERT_TRUE(SaveFileBytes(path, damaged));
    EXPECT_EQ(WriteNadrStandard(m_measurement.m_folder, NADRSTANDARD_A17, 1), NADRFILEWRITE::Damaged);
    EXPECT_EQ(FileBytes(path), damaged);
    EXPECT_FALSE(Facts().parametersValid);
  }
}

// Gives a load-device file of the set its device serial (last byte `device`), four rope
// sensors and the two-year calibration flag when asked.
template <class FILE>
bool NadrGiveLoadSensors(const QString& path, std::uint8_t device, bool twoYears) {
  FILE file;
  if (!file.Load(path, kTMLAllRecords) || !SimSetLoadHeader(file, file.m_Version.GetVersion(), 4, false, true))
    return false;
  TAVPARAMETERS block = file.m_Parameters.m_Block;
  block.data[TAVPARAMETERS::kSerial + TAVPARAMETERS::kSerialSize - 1] = device;
  if (twoYears) block.data[TAVPARAMETERS::kFlagWord] |= TAVPARAMETERS::kFlagTwoYearCalibration;
  return file.m_Parameters.SetParameters(block) && file.Save(path);
}

TEST_F(NadrProjectFile, EquipmentIsListedOnceAndWeighingDevicesOnlyWithTheirOption) {
  const NADRTESTSETUP setup = PrepareNadrTests(m_measurement.m_folder, m_measurement.m_DataID, true);
  ASSERT_EQ(setup.tests.size(), 3u);
  ASSERT_TRUE(NadrGiveLoadSensors<CTMLFileTAVContinousData>(setup.tests[2].loadFile, 0x99, true));
  // The weighing files: another load device, whose rope sensors are the same four.
  for (const char* name : {"carweigh.tml", "cw_weigh.tml", "tieweigh.tml"}) {
    const QString path = m_measurement.File(QStringLiteral("Load/MEAS/") + name);
    if (!QFile::exists(path)) ASSERT_TRUE(QFile::copy(m_measurement.File("Load/MEAS/carweigh.tml"), path));
    ASSERT_TRUE(NadrGiveLoadSensors<CTMLFileTAVWeight>(path, name[0] == 't' ? 0x77 : 0x88, false));
  }
  const QString sensorUnit = "003700001122", control = "003100000007", device = "000200000099",
                weighing = "000200000088", tieDown = "000200000077";
  const QStringList ropes = {"000700003001", "000700003002", "000700003003", "000700003004"};
  struct CASE {
    const char* what;
    std::uint8_t flags;
    bool projectValid;
    int typeCompensation;
    QStringList serials;
  };
  // The two emergency-brake tests share the sensor unit.
  const CASE cases[] = {
      {"no weighing option", 0, true, 2, QStringList{sensorUnit, device} + ropes + QStringList{control}},
      {"no project record", NADROPTION_WEIGHING, false, 2, QStringList{sensorUnit, device} + ropes + QStringList{control}},
      {"weighing", NADROPTION_WEIGHING, true, 1, QStringList{sensorUnit, device} + ropes + QStringList{control, weighing}},
      {"weighing with tie-down", NADROPTION_WEIGHING, true, 2,
       QStringList{sensorUnit, device} + ropes + QStringList{control, weighing, tieDown}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    NADRPROJECTFACTS facts = Facts();
    facts.optionFlags = c.flags;
    facts.projectValid = c.projectValid;
    CSensorReportList list;
    AddSensorReportItem(list, "0001 00000001", {}, {}, {}, "stale", 365);  // emptied first
    CollectNadrReportSensors(list, m_measurement.m_folder, setup.tests, facts, c.typeCompensation);
    QStringList serials;
    for (const SENSORREPORTITEM& item : list.Snapshot()) serials << item.serial;
    EXPECT_EQ(serials.join(' ').toStdString(), c.serials.join(' ').toStdString());
  }
  NADRPROJECTFACTS facts = Facts();
  CollectNadrReportSensors(m_list, m_measurement.m_folder, setup.tests, facts, 0);
  const std::vector<SENSORREPORTITEM> items = m_list.Snapshot();
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0].calibPeriod, 730);  // the sensor unit
  EXPECT_EQ(items[1].calibPeriod, 730);  // the load device with its two-year flag
  EXPECT_EQ(items[2].calibPeriod, 730);  // and its rope sensors
  EXPECT_EQ(items[2].version, "");
  // Every row of the used equipment that has a serial names its model too.
  for (int i = 0; i < static_cast<int>(items.size()); ++i) EXPECT_FALSE(GetSensorModelName(m_list, i).isEmpty()) << i;
  EXPECT_EQ(items[6].calibPeriod, 365);  // the test-control unit without its two-year option
  EXPECT_EQ(items[6].version, "1.22");
}

}  // namespace
