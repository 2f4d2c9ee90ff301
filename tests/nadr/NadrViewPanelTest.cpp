// The inspection test view's project panel, its result panel and the activation of a test,
// and the choice of standard with the re-evaluation it starts.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTreeWidgetItem>

#include "../support/FileSizeQuota.h"
#include "NadrViewFixture.h"
#include "controls/CColorStatic.h"
#include "core/LanguageStrings.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/CFileSaver.h"
#include "projects/CDbUse.h"
#include "tml/TMLRecordSplice.h"

namespace {

using namespace nadrviewtest;

class NadrViewPanels : public NadrView {
protected:
  QString Text(int id) const {
    QWidget* control = m_view->Control(id);
    if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    return {};
  }
  QRadioButton* Radio(int standard) const {
    const int ids[] = {CNADRA17ViewDlg::IDC_EN81, CNADRA17ViewDlg::IDC_A17, CNADRA17ViewDlg::IDC_SS550};
    return static_cast<QRadioButton*>(m_view->Control(ids[standard]));
  }
  // The standard whose radio is checked; -1 for none.
  int CheckedRadio() const {
    for (int s = 0; s < 3; ++s)
      if (Radio(s)->isChecked()) return s;
    return -1;
  }
  // Stores the columns in the project's row, as the project page holds them.
  void StoreColumns(int typeSafeties, int suspOut) {
    CDbUse use(m_page->Database());
    QSqlQuery update(use.Connection());
    ASSERT_TRUE(update.prepare("UPDATE Projekte SET typeSafeties = ?, SuspOut = ? WHERE DataID = ?"));
    update.addBindValue(typeSafeties);
    update.addBindValue(suspOut);
    update.addBindValue(m_DataID);
    ASSERT_TRUE(update.exec());
  }
  // A set of three tests under `standard` with the safeties type shown and `gearType`.
  void WriteSet(int standard, int gearType) {
    CSimNadrTestSet set;
    set.SetStandard(static_cast<std::uint8_t>(standard));
    for (std::uint8_t code : {NADRTEST_SAFETIES, NADRTEST_TRACTION, NADRTEST_MACHINE_BRAKE}) set.AddTest(code, ShortRun());
    ASSERT_TRUE(Write(set));
    ASSERT_TRUE(SetProjectSafetyGear(m_folder, gearType));
  }
  // Clicks the radio of `standard` and waits for the evaluation it starts.
  bool Pick(int standard) {
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    Radio(standard)->click();
    return WaitForState(NADREVAL_DONE);
  }
  NADRPROJECTFACTS FileFacts() const {
    NADRPROJECTFACTS facts;
    EXPECT_TRUE(ReadNadrProjectFacts(m_folder, facts));
    return facts;
  }
  QColor LabelColor(int id) const { return static_cast<CColorStatic*>(m_view->Control(id))->TextColor(); }
  int RowOfCode(std::uint8_t code) const {
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row)
      if (m_view->Runner().Tests()[static_cast<std::size_t>(m_view->TestList()->GetItemData(row))].type == code) return row;
    return -1;
  }
  // Whether any control of the result panel is shown.
  bool PanelShown() const {
    for (int id = 1214; id <= 1248; ++id)
      if (!m_view->Control(id)->isHidden()) return true;
    for (int id : {1264, 1265, 1266, 1267})
      if (!m_view->Control(id)->isHidden()) return true;
    return false;
  }
};

TEST_F(NadrViewPanels, TheProjectPanelShowsTheRecordUnderTheFilesStandard) {
  WriteSet(NADRSTANDARD_A17, 0);
  ASSERT_NE(Open([](PROJECTRECORD& r) {
              r.typeRope = 0;
              r.ropeDia_mm = 8.0;
              r.ropeCount = 4;
              r.weightCar = 1000;
              r.weightCW = 1450;
              r.ratedLoad = 1000;
              r.typeSafeties = 4;
            }),
            nullptr);
  EXPECT_EQ(Text(1185), "Suspension Means");
  EXPECT_EQ(Text(1187), "Rope");
  EXPECT_EQ(Text(1189), UiNumberText("8.0"));
  EXPECT_EQ(Text(1192), "mm");
  EXPECT_EQ(Text(1191), "4");
  EXPECT_EQ(Text(1201), "Type B");
  EXPECT_EQ(Text(1209), "1000");
  EXPECT_EQ(Text(1207), "Weights - Counterweight Balancing: 45 %");
  EXPECT_EQ(Text(1205), "Company performing the tests");
  EXPECT_EQ(Text(1256), "People witnessing the tests");
  EXPECT_EQ(static_cast<QLineEdit*>(m_view->Control(1206))->text(), "Simulated Lifts Ltd");
  EXPECT_EQ(m_view->TestList()->headerItem()->text(3), "Results A17");
  EXPECT_EQ(CheckedRadio(), NADRSTANDARD_A17);
  EXPECT_FALSE(Radio(NADRSTANDARD_A17)->isEnabled());  // until the evaluation has finished
  EXPECT_FALSE(PanelShown());
  m_view->Runner().SetEvaluator(KindDoubles(true, true));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
}

TEST_F(NadrViewPanels, ActivatingATestHandsThePanelToItsKindOrClearsIt) {
  struct CASE {
    std::uint8_t code;
    CNADRA17ViewDlg::PanelFunction function;
  };
  const CASE cases[] = {
      {NADRTEST_EMERGENCY_BRAKE, &CNADRA17ViewDlg::ShowBrakeResult},
      {NADRTEST_MACHINE_BRAKE, &CNADRA17ViewDlg::ShowBrakeResult},
      {NADRTEST_SAFETIES, &CNADRA17ViewDlg::ShowSafetiesResult},
      {NADRTEST_TRACTION, &CNADRA17ViewDlg::ShowTractionResult},
      {NADRTEST_BUFFER, &CNADRA17ViewDlg::ShowBufferResult},
      {NADRTEST_UIM, &CNADRA17ViewDlg::ShowUimResult},
      {NADRTEST_OVER_PRESSURE_SWITCH, &CNADRA17ViewDlg::ShowOverPressureSwitchResult},
      {NADRTEST_WEIGHT_BY_PRESSURE, &CNADRA17ViewDlg::ShowWeightByPressureResult},
      {0, nullptr},
      {NADRTEST_WEIGHT_BY_PRESSURE + 1, nullptr},
  };
  for (const CASE& c : cases) EXPECT_TRUE(CNADRA17ViewDlg::PanelFunctionOf(c.code) == c.function) << int(c.code);

  ASSERT_TRUE(Write(FullTractionSet()));
  ASSERT_NE(Open(), nullptr);
  m_view->Runner().SetEvaluator(KindDoubles(true, false, {NADRTEST_BUFFER, NADRTEST_MACHINE_BRAKE}));
  // Before its result has arrived a test shows the cleared panel.
  m_view->OnTestActivate(0);
  EXPECT_FALSE(PanelShown());
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));

  // A previous test's failing line, then the activation of tests whose evaluation failed:
  // their kind's lines with "-" for every figure, nothing red, and the reason below.
  const int buffer = RowOfCode(NADRTEST_BUFFER);
  ASSERT_EQ(Cell(buffer, 2), "Error");
  for (std::uint8_t code : {NADRTEST_BUFFER, NADRTEST_MACHINE_BRAKE}) {
    SCOPED_TRACE(int(code));
    m_view->ShowPanelText(1214, "Stopping distance");
    m_view->ShowPanelText(1215, "1.25");
    m_view->SetPanelLabelColor(1214, CNADRA17ViewDlg::FailColor());
    emit m_view->TestList()->RowActivated(RowOfCode(code));
    EXPECT_TRUE(PanelShown());
    EXPECT_NE(Text(1214), "Stopping distance");
    EXPECT_EQ(Text(1215), "-");
    EXPECT_TRUE(m_view->Control(1216)->isHidden());
    EXPECT_EQ(LabelColor(1214), m_view->palette().color(QPalette::WindowText));
    EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), UiTextOfId(1692));
  }
  // Rows and data out of range change nothing.
  m_view->ShowPanelText(1214, "kept");
  for (int row : {-1, m_view->TestList()->GetItemCount()}) m_view->OnTestActivate(row);
  EXPECT_TRUE(PanelShown());
}

TEST_F(NadrViewPanels, PickingAStandardTranslatesTheGearTypeAndEvaluatesAgain) {
  struct STEP {
    int standard;
    int gearType;
    const char* text;
  };
  struct CASE {
    int standard;
    int gearType;
    std::vector<STEP> steps;
  };
  const CASE cases[] = {
      {NADRSTANDARD_A17, 3, {{NADRSTANDARD_EN81, 0, "progressive"}, {NADRSTANDARD_A17, 1, "Type B"}}},
      {NADRSTANDARD_A17, 2, {{NADRSTANDARD_SS550, 1, "instantaneous"}, {NADRSTANDARD_A17, 0, "Type A"}}},
      {NADRSTANDARD_EN81, 1, {{NADRSTANDARD_SS550, 1, "instantaneous"}, {NADRSTANDARD_SS550, 1, "instantaneous"}}},
  };
  const char* headings[] = {"Results EN81", "Results A17", "Results SS550"};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.gearType);
    QDir(m_folder).removeRecursively();
    WriteSet(c.standard, c.gearType);
    StoreColumns(c.gearType, 0);
    ASSERT_NE(Open(), nullptr);
    m_view->Runner().SetEvaluator(KindDoubles(true, false));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    for (const STEP& step : c.steps) {
      SCOPED_TRACE(step.standard);
      ASSERT_TRUE(Pick(step.standard));
      EXPECT_EQ(m_view->Standard(), step.standard);
      EXPECT_EQ(m_view->SafetyGearType(), step.gearType);
      EXPECT_EQ(Text(1201), step.text);
      EXPECT_EQ(m_view->TestList()->headerItem()->text(3), headings[step.standard]);
      EXPECT_EQ(CheckedRadio(), step.standard);
      EXPECT_TRUE(Radio(step.standard)->isEnabled());
      // Every test evaluated again; the verdicts read for the new standard (EN 81 passes).
      const std::vector<int> states = States();
      EXPECT_EQ(std::count(states.begin(), states.end(), int(NADREVAL_TEST_EVALUATED)), 3);
      const char* verdict = step.standard == NADRSTANDARD_EN81 ? "passed" : "failed";
      for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell(row, 2), "100 %");
        if (Cell(row, 3) != "-") EXPECT_EQ(Cell(row, 3), verdict) << row;
      }
      // The file and the project's row agree; SuspOut 0 was stored as 1.
      const NADRPROJECTFACTS facts = FileFacts();
      EXPECT_EQ(facts.standard, step.standard);
      EXPECT_EQ(facts.safetyGearType, step.gearType);
      EXPECT_TRUE(facts.parametersValid);
      EXPECT_EQ(Stored().typeSafeties, step.gearType);
      EXPECT_EQ(Stored().SuspOut, 1);
      for (int s = 0; s < 3; ++s)
        if (m_view->Runner().Eval(s) != nullptr) EXPECT_EQ(m_view->Runner().Eval(s)->safetyGearType, step.gearType);
    }
    // Reopened, the view reads the last choice back.
    CloseTab();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(m_view->Standard(), c.steps.back().standard);
    EXPECT_EQ(CheckedRadio(), c.steps.back().standard);
    EXPECT_EQ(Text(1201), c.steps.back().text);
    m_view->Runner().SetEvaluator(KindDoubles(true, false));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    CloseTab();
  }
}

// Assistive tools check a radio without clicking it: the standard follows the check all the
// same, so the radios never show a standard the verdicts are not read under.
TEST_F(NadrViewPanels, ARadioCheckedWithoutAClickTakesItsStandard) {
  WriteSet(NADRSTANDARD_EN81, 0);
  ASSERT_NE(Open(), nullptr);
  m_view->Runner().SetEvaluator(KindDoubles(true, false));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  m_recorder = std::make_unique<CMessageRecorder>(m_view);
  Radio(NADRSTANDARD_A17)->toggle();
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(m_view->Standard(), NADRSTANDARD_A17);
  EXPECT_EQ(CheckedRadio(), NADRSTANDARD_A17);
  EXPECT_EQ(m_view->TestList()->headerItem()->text(3), "Results A17");
  EXPECT_EQ(FileFacts().standard, NADRSTANDARD_A17);
}

// Without a parameter block no standard is set and no test is judged; the standard the user
// picks is stored all the same (the file gets a block), and the verdicts follow it.
TEST_F(NadrViewPanels, WithoutParameterBlockThePickedStandardIsStoredAndTaken) {
  WriteSet(NADRSTANDARD_EN81, 0);
  ASSERT_TRUE(SimRemoveRecord(QDir(m_folder).filePath("DOV/PROJDATA.TML"), "Parameters"));
  ASSERT_NE(Open(), nullptr);
  m_view->Runner().SetEvaluator(KindDoubles(true, true));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(CheckedRadio(), -1);
  EXPECT_EQ(m_view->TestList()->headerItem()->text(3), "Results");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(row, 3), "-") << row;
  ASSERT_TRUE(Pick(NADRSTANDARD_A17));
  EXPECT_EQ(m_view->Standard(), NADRSTANDARD_A17);
  EXPECT_EQ(CheckedRadio(), NADRSTANDARD_A17);
  EXPECT_TRUE(Radio(NADRSTANDARD_A17)->isEnabled());
  EXPECT_EQ(m_view->TestList()->headerItem()->text(3), "Results A17");
  EXPECT_EQ(FileFacts().standard, NADRSTANDARD_A17);
  const std::vector<int> states = States();
  EXPECT_EQ(std::count(states.begin(), states.end(), int(NADREVAL_TEST_EVALUATED)), 3);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Cell(row, 3), "passed") << row;
}

TEST_F(NadrViewPanels, AStandardThatCannotBeStoredIsReportedAndChangesNothing) {
  std::vector<QString> boxes;
  SetMessageBoxHandler([&](const MESSAGEBOXREQUEST& request) {
    boxes.push_back(request.strText);
    return IDOK;
  });
  WriteSet(NADRSTANDARD_EN81, 0);
  ASSERT_NE(Open(), nullptr);
  // While the threads run a pick is refused.
  const QString file = QDir(m_folder).filePath("DOV/PROJDATA.TML");
  m_view->SetStandard(NADRSTANDARD_A17);
  EXPECT_EQ(m_view->Standard(), NADRSTANDARD_EN81);
  m_view->Runner().SetEvaluator(KindDoubles(true, false));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(FileFacts().standard, NADRSTANDARD_EN81);
  EXPECT_TRUE(boxes.empty());

  // A file that cannot be read, a disk that refuses the save, a parameter block whose checksum
  // does not hold and a file with two parameter blocks: each box names the file and why, the
  // file stays as it was.
  enum class FAULT { Unreadable, DiskFull, DamagedBlock, TwoBlocks };
  struct CASE {
    FAULT fault;
    QString says;
  } const cases[] = {
      {FAULT::Unreadable, QDir::toNativeSeparators(file) + " could not be read."},
      {FAULT::DiskFull, QDir::toNativeSeparators(file) + " could not be written: " + SaveFailureReason(EFBIG)},
      {FAULT::DamagedBlock, QDir::toNativeSeparators(file) + " is damaged (its parameter block"},
      {FAULT::TwoBlocks, QDir::toNativeSeparators(file) +
                             " could not be written: it holds the record to be changed more than once"},
  };
  const QByteArray intact = FileBytes(file);
  for (const CASE& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    boxes.clear();
    if (c.fault == FAULT::DamagedBlock) {
      QByteArray damaged = intact;
      const qsizetype block = damaged.indexOf("Parameters>") + 11;
      ASSERT_GT(block, 11);
      damaged[block + 231] = static_cast<char>(damaged[block + 231] ^ 0x5A);  // a serial byte
      ASSERT_TRUE(SaveFileBytes(file, damaged));
    }
    if (c.fault == FAULT::TwoBlocks) {
      QByteArray twice = intact;
      const std::optional<QByteArray> block = TMLRecordPayload(intact, "Parameters");
      ASSERT_TRUE(block.has_value());
      twice.insert(twice.indexOf("EndOfFile>") - 5, TMLRecordBytes("Parameters", *block));
      ASSERT_TRUE(SaveFileBytes(file, twice));
    }
    const QByteArray before = FileBytes(file);
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    {
      std::unique_ptr<CFileSizeQuota> quota;
      if (c.fault == FAULT::Unreadable) ASSERT_TRUE(QFile::rename(file, file + ".away"));
      if (c.fault == FAULT::DiskFull) quota = std::make_unique<CFileSizeQuota>(512);
      Radio(NADRSTANDARD_A17)->click();
    }
    if (c.fault == FAULT::Unreadable) ASSERT_TRUE(QFile::rename(file + ".away", file));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.back().startsWith("The standard could not be changed")) << boxes.back().toStdString();
    EXPECT_TRUE(boxes.back().contains(c.says)) << boxes.back().toStdString();
    EXPECT_EQ(CheckedRadio(), NADRSTANDARD_EN81);
    EXPECT_TRUE(Radio(NADRSTANDARD_A17)->isEnabled());
    EXPECT_EQ(m_view->Standard(), NADRSTANDARD_EN81);
    EXPECT_EQ(FileBytes(file), before);
    QCoreApplication::processEvents();
    EXPECT_TRUE(States().empty());  // nothing evaluated again
    EXPECT_EQ(Cell(0, 2), "100 %");
  }
}

// Stands in for an acceleration kind that rescales its rows (0, 6, 7, 8) in place: it
// evaluates, sums what it sees with the lift data, then changes those rows.
bool NadrInPlaceKind(CNadrEval& eval, std::uint8_t code) {
  eval.Evaluate(code);
  double sum = 0.0;
  for (const std::vector<double>& row : eval.channels.rows)
    for (double x : row) sum += x;
  for (int r : {0, 6, 7, 8})
    for (double& x : eval.channels.rows[static_cast<std::size_t>(r)]) x = x * 2.0 + 1.0;
  eval.brake.valid = true;
  eval.brake.brakeForce = {sum, eval.numbers.weightCar.value_or(0.0), eval.numbers.weightCW.value_or(0.0),
                           eval.suspensionRatio, eval.testLoadFactor};
  return true;
}

TEST_F(NadrViewPanels, ReEvaluationGivesTheNumbersOfTheFirstEvaluation) {
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_EMERGENCY_BRAKE, ShortRun());
  set.AddTest(NADRTEST_MACHINE_BRAKE, ShortRun());
  ASSERT_TRUE(Write(set));
  ASSERT_NE(Open([](PROJECTRECORD& r) {
              r.weightCar = 1000;
              r.weightCW = 1450;
              r.SuspIn = 2;
              r.SuspOut = 0;
            }),
            nullptr);
  m_view->Runner().SetEvaluator(&NadrInPlaceKind);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  const std::vector<double> first = m_view->Runner().Eval(1)->brake.brakeForce;
  ASSERT_EQ(first.size(), 5u);
  EXPECT_NE(first[0], 0.0);
  EXPECT_EQ(first[3], 2.0);  // SuspOut 0 taken as 1
  for (int standard : {NADRSTANDARD_A17, NADRSTANDARD_A17}) {
    ASSERT_TRUE(Pick(standard));
    EXPECT_EQ(m_view->Runner().Eval(1)->brake.brakeForce, first);
  }
}

// With QUILLON_SHOT set, the view with its project panel and a filled result panel is saved
// there as a picture.
TEST_F(NadrViewPanels, ShotOfThePanels) {
  WriteSet(NADRSTANDARD_A17, 3);
  m_main->resize(1600, 1000);
  m_main->show();
  ASSERT_NE(Open([](PROJECTRECORD& r) {
              r.ropeDia_mm = 10.0;
              r.ropeCount = 6;
              r.typeCompensation = 1;
              r.chainWeight = 2.0;
              r.weightCar = 1000;
              r.weightCW = 1450;
              r.ratedLoad = 1000;
              r.typeSafeties = 3;
            }),
            nullptr);
  m_view->Runner().SetEvaluator(KindDoubles(true, false));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  // A kind's panel as it fills the frame: a title, lines with one or two values, a red line.
  m_view->ClearResultPanel();
  m_view->ShowPanelText(1264, "Machine brake");
  m_view->ShowPanelText(1265, "1");
  m_view->ShowPanelText(1266, "run");
  m_view->ShowPanelText(1214, "Speed at braking start");
  m_view->SetPanelLabelColor(1214, CNADRA17ViewDlg::HeadingColor());
  m_view->ShowPanelText(1215, "1.02");
  m_view->ShowPanelText(1216, "m/s");
  m_view->ShowPanelText(1219, "Stopping distance");
  m_view->ShowPanelText(1220, "0.31");
  m_view->ShowPanelText(1221, "m");
  m_view->ShowPanelText(1222, "0.39");
  m_view->ShowPanelText(1223, "m");
  m_view->SetPanelLabelColor(1219, CNADRA17ViewDlg::FailColor());
  m_view->ShowPanelText(1224, "Remark");
  m_view->SetPanelLabelColor(1224, CNADRA17ViewDlg::RemarkColor());
  Shot(m_main.get());
}

}  // namespace
