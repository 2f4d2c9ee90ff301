// The hydraulic test view as a tab of the main window: a hydraulic test set made as the
// project page makes one, pressure recordings from the generator, the project page's own
// database receiving the saves.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <tuple>

#include "NadrViewReportFixture.h"
#include "core/DeviceCharTable.h"
#include "core/LanguageStrings.h"
#include "platform/ProgramMessageEvent.h"
#include "projects/MeasurementItemReader.h"
#include "nadr/view/CHydDetailsDlg.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicPanel.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/CClock.h"
#include "projects/HydraulicTestSet.h"
#include "sim/CSimOmbr4Port.h"
#include "sim/CSimSiBus.h"
#include "devices/Ombr4/COmbr4.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"
#include "tml/TMLRecordSplice.h"
#include "platform/CFileSaver.h"
#include "../support/FileSizeQuota.h"
#include "support/FiguresForUser.h"
#include "support/PdfText.h"
#include "support/WaitUntil.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "platform/CPaneContainer.h"
#include "projects/ProjectFieldValues.h"

namespace {

using namespace nadrviewtest;

// Keeps the texts of the tree renames that reach the main window.
class TreeTextCatcher : public QObject {
public:
  explicit TreeTextCatcher(QObject* main) { main->installEventFilter(this); }
  std::vector<std::pair<WPARAM, QString>> texts;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == CProgramMessageEvent::EventType()) {
      const PROGRAMMESSAGE& m = static_cast<CProgramMessageEvent*>(event)->Message();
      if (m.message == WM_TREE_SET_ITEM_TEXT && m.Payload<QString>() != nullptr)
        texts.emplace_back(m.wParam, *m.Payload<QString>());
    }
    return false;
  }
};

class NadrHydView : public NadrView {
protected:
  void SetUp() override {
    FillDeviceCharTable();  // the user ID is stored in the devices' key codes
    NadrView::SetUp();
    // No pressure sensor and no optical box: the live recording searches in vain.
    CNADRHydViewDlg::SetOpticalBoxMaker([] {
      auto port = std::make_unique<CSimOmbr4Port>();
      port->SetOpenFails(true);
      return std::make_unique<COmbr4>(std::move(port));
    });
  }
  void TearDown() override {
    NadrView::TearDown();
    CNADRHydViewDlg::SetOpticalBoxMaker({});
  }
  CSimSiBus m_noSensorBus;
  // A hydraulic test set in the fixture's folder with the user ID "Tester" and the given
  // pressure recordings (path inside the set, constant pressure in kPa).
  void WriteSet(const std::vector<std::pair<QString, double>>& recordings) {
    ASSERT_TRUE(QDir().mkpath(m_folder));
    ASSERT_TRUE(WriteHydraulicTestFile(m_folder, 0x4A3B2C1D, Stored(), QStringLiteral("Tester"),
                                       COleDateTime(2026, 3, 5, 14, 7, 9)));
    for (const auto& [path, kPa] : recordings) WriteRecording(path, kPa);
  }
  void WriteRecording(const QString& path, double kPa) {
    const QString full = QDir(m_folder).filePath(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
    SIMPRESSUREFILE file;
    file.pressure.assign(4000, kPa);
    file.withInputs = false;
    ASSERT_TRUE(SimWritePressureFile(full, file));
  }
  CNADRHydViewDlg* OpenHyd(const std::function<void(PROJECTRECORD&)>& change = {}) {
    auto* view = dynamic_cast<CNADRHydViewDlg*>(Open(change));
    EXPECT_NE(view, nullptr);
    return view;
  }
  // Opens the set of a direct hydraulic lift of 1000 kg rated load on a piston area of
  // 20000 mm² (490 kPa at rated load), documented at 3000 kPa, and waits for its evaluation;
  // null when it did not open or finish.
  CNADRHydViewDlg* OpenEvaluatedLift() {
    CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
      r.Elevator_Type = 1;
      r.ratedLoad = 1000.0;
      r.hyd_static_pressure = 3000;
      r.hyd_eff_area_total = 20000;
    });
    return view != nullptr && WaitForState(NADREVAL_DONE) ? view : nullptr;
  }
  QLineEdit* EditOf(CNADRHydViewDlg* view, int id) { return qobject_cast<QLineEdit*>(view->HydControl(id)); }
  // Types `text` into an edit as the user does (the change handler runs).
  void Type(CNADRHydViewDlg* view, int id, const QString& text) { EditOf(view, id)->setText(text); }
  template <class Pred>
  bool WaitFor(Pred pred) {
    return testsupport::WaitUntil(pred);
  }
  // Closes the program as the user does, with the view still open, and starts it again.
  void CloseProgramAndStartAgain() {
    m_recorder.reset();
    m_view = nullptr;
    m_main->done(QDialog::Rejected);
    ASSERT_EQ(m_main->result(), QDialog::Accepted);  // the close check agreed
    m_main.reset();
    m_main = std::make_unique<CQuillonDlg>();
    m_page = qobject_cast<CProjectDlg*>(m_main->Page(CQuillonDlg::PAGE_PROJECT));
    ASSERT_NE(m_page, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !m_page->IsLoading(); }));
  }
  int TestEvaluatedStates() {
    int n = 0;
    for (const auto& m : m_recorder->Messages())
      if (m.message == WM_NADR_EVAL_STATE && m.lParam == NADREVAL_TEST_EVALUATED) ++n;
    return n;
  }
};

// The UI language of one test: Qt's default locale and the catalogue, English again at its end.
class UiLanguageOfTest {
public:
  UiLanguageOfTest() = default;
  ~UiLanguageOfTest() {
    QLocale::setDefault(QLocale::system());
    EXPECT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  }
  bool Use(bool german) {
    QLocale::setDefault(german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates));
    return LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", german ? ".de.txt" : ".en.txt"));
  }
};

// ---- the scan and the loader

TEST_F(NadrHydView, ScanListsTheRecordingsOfTheTestFoldersAndOnlyItsLoaderLoadsThem) {
  WriteSet({{"REVO/00000000.TML", 2000.0}, {"REVO/00000002.TML", 2500.0}, {"THGIEW/00000000.TML", 3000.0}});
  // Not a pressure recording: not listed, no evaluation.
  QFile broken(QDir(m_folder).filePath("REVO/00000001.tml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("no recording");
  broken.close();

  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) { r.SuspIn = r.SuspOut = 0; });
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));

  const std::vector<SINGLENADRTESTITEM>& tests = view->Runner().Tests();
  ASSERT_EQ(tests.size(), 4u);
  const std::uint8_t codes[] = {'A', 'A', 'A', 'J'};
  const bool valid[] = {true, false, true, true};
  for (std::size_t i = 0; i < tests.size(); ++i) {
    EXPECT_EQ(tests[i].type, codes[i]) << i;
    EXPECT_EQ(tests[i].dataValid, valid[i]) << i;
    EXPECT_EQ(tests[i].chartPicture, QString::asprintf("tmpBMP%02d.bmp", static_cast<int>(i)));
    EXPECT_EQ(view->Runner().Eval(static_cast<int>(i)) != nullptr, valid[i]) << i;
    EXPECT_EQ(tests[i].loaded, valid[i]) << i;
    EXPECT_EQ(tests[i].evaluated, valid[i]) << i;
    EXPECT_TRUE(tests[i].accelFile.isEmpty() && tests[i].loadFile.isEmpty());
  }
  EXPECT_TRUE(tests[1].pressureFile.endsWith("00000001.tml"));
  EXPECT_GT(view->Runner().Eval(0)->channels.rowCount[19], 0);
  // Three rows, the unreadable file left out; grouped by the test name.
  ASSERT_EQ(view->TestList()->GetItemCount(), 3);
  std::vector<std::intptr_t> indices;
  for (int row = 0; row < 3; ++row) {
    indices.push_back(view->TestList()->GetItemData(row));
    EXPECT_FALSE(Cell(row, 0).isEmpty());
    EXPECT_NE(Cell(row, 2), "0 %");  // evaluated
  }
  std::sort(indices.begin(), indices.end());
  EXPECT_EQ(indices, (std::vector<std::intptr_t>{0, 2, 3}));
  // Only the hydraulic loader ran: one loading phase, one evaluation run.
  const std::vector<int> states = States();
  EXPECT_EQ(std::count(states.begin(), states.end(), NADREVAL_LOADING), 1);
  EXPECT_EQ(std::count(states.begin(), states.end(), NADREVAL_NO_TESTS), 0);
  EXPECT_EQ(std::count(states.begin(), states.end(), NADREVAL_EVALUATING), 1);
  // The ratio 0:0 became 1:1 in the view's record and is saved at close.
  EXPECT_EQ(view->Measurement().project.SuspIn, 1);
  EXPECT_EQ(view->Measurement().project.SuspOut, 1);
  CloseTab();
  EXPECT_EQ(Stored().SuspIn, 1);
  EXPECT_EQ(Stored().SuspOut, 1);
}

TEST_F(NadrHydView, UnreadableProjectFileShowsNoTestsAndAnEmptyPanel) {
  WriteSet({{"REVO/00000000.TML", 2000.0}});
  CNADRHydViewDlg* view = OpenHyd();
  ASSERT_NE(view, nullptr);
  // Made unreadable after opening picked the hydraulic view.
  QFile::resize(NadrProjectFilePath(m_folder), 10);
  CNADRHydViewDlg second(view->Measurement());
  second.OnInitDialog();
  EXPECT_EQ(second.TestList()->GetItemCount(), 0);
  EXPECT_TRUE(second.Runner().Tests().empty());
  EXPECT_TRUE(EditOf(&second, CNADRHydViewDlg::IDC_USER_ID)->text().isEmpty());
  EXPECT_FALSE(static_cast<QRadioButton*>(second.HydControl(CNADRHydViewDlg::IDC_DIRECT))->isChecked());
}

TEST_F(NadrHydView, NewRecordingsBecomeTestsEvaluatedOnceEach) {
  WriteSet({{"REVO/00000000.TML", 2000.0}});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
    r.SuspIn = 3;
    r.SuspOut = 2;
  });
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  // Counts the evaluations of each evaluation object.
  auto counts = std::make_shared<std::map<const CNadrEval*, int>>();
  auto mutex = std::make_shared<std::mutex>();
  view->Runner().SetEvaluator([counts, mutex](CNadrEval& eval, std::uint8_t code) {
    std::lock_guard<std::mutex> lock(*mutex);
    ++(*counts)[&eval];
    return eval.Evaluate(code);
  });
  m_recorder->Clear();

  // One recording: appended at the end with "0 %", evaluated without reopening.
  WriteRecording("EPIP/00000000.TML", 2200.0);
  PostMessage(view, WM_PRESSURE_FILE, 'G', 0, MakeMessagePayload(QDir(m_folder).filePath("EPIP/00000000.TML")));
  QCoreApplication::sendPostedEvents(view);
  ASSERT_EQ(view->Runner().Tests().size(), 2u);
  const int row = view->TestList()->GetItemCount() - 1;
  EXPECT_EQ(view->TestList()->GetItemData(row), 1);
  EXPECT_EQ(Cell(row, 1), NadrTestListText('G'));
  EXPECT_FALSE(Cell(row, 0).isEmpty());
  EXPECT_TRUE(view->Runner().Tests()[1].loaded);
  // 3:2 is the integer ratio 1, for the scanned test and the new one.
  EXPECT_EQ(view->Runner().Eval(0)->suspensionRatio, 1.0);
  EXPECT_EQ(view->Runner().Eval(1)->suspensionRatio, 1.0);
  ASSERT_TRUE(WaitFor([&] { return TestEvaluatedStates() == 1 && !view->Runner().IsRunning(); }));
  EXPECT_NE(Cell(row, 2), "0 %");

  // Two more while the first of them is evaluated: each evaluated once, none lost.
  WriteRecording("TATS/00000000.TML", 3000.0);
  WriteRecording("TATS/00000001.TML", 3100.0);
  WriteRecording("REVO/00000003.TML", 3200.0);
  PostMessage(view, WM_PRESSURE_FILE, 'I', 0, MakeMessagePayload(QDir(m_folder).filePath("TATS/00000000.TML")));
  PostMessage(view, WM_PRESSURE_FILE, 'I', 0, MakeMessagePayload(QDir(m_folder).filePath("TATS/00000001.TML")));
  PostMessage(view, WM_PRESSURE_FILE, 'A', 0, MakeMessagePayload(QDir(m_folder).filePath("REVO/00000003.TML")));
  ASSERT_TRUE(WaitFor([&] { return TestEvaluatedStates() == 4 && !view->Runner().IsRunning() && view->PendingRecordings() == 0; }));
  ASSERT_EQ(view->Runner().Tests().size(), 5u);
  EXPECT_EQ(view->TestList()->GetItemCount(), 5);
  std::lock_guard<std::mutex> lock(*mutex);
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ((*counts)[view->Runner().Eval(i)], 1) << i;
    EXPECT_TRUE(view->Runner().Tests()[static_cast<std::size_t>(i)].evaluated) << i;
  }
  EXPECT_EQ(counts->count(view->Runner().Eval(0)), 0u);  // evaluated before, not again
}

TEST_F(NadrHydView, UnreadableNewRecordingIsListedAndEndsWithoutResult) {
  WriteSet({});
  CNADRHydViewDlg* view = OpenHyd();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_NO_TESTS));
  const QString path = QDir(m_folder).filePath("REVO/00000000.TML");  // never written
  PostMessage(view, WM_PRESSURE_FILE, 'A', 0, MakeMessagePayload(path));
  ASSERT_TRUE(WaitFor([&] { return TestEvaluatedStates() == 1 && !view->Runner().IsRunning(); }));
  ASSERT_EQ(view->TestList()->GetItemCount(), 1);
  EXPECT_TRUE(Cell(0, 0).isEmpty());
  EXPECT_FALSE(view->Runner().Tests()[0].dataValid);
  EXPECT_FALSE(view->Runner().Tests()[0].hasResult);
  EXPECT_EQ(Cell(0, 2), UiTextOfId(292));
}

TEST_F(NadrHydView, StaticPressureTestSetsTheMeasuredPressureSavedWithTheHydraulicColumns) {
  WriteSet({{"TATS/00000000.TML", 3000.0}});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
    r.ratedLoad = 1000.0;
    r.hyd_eff_area_total = 11349;
    r.SuspIn = r.SuspOut = 1;
    r.Elevator_Type = 2;
  });
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  ASSERT_TRUE(view->Runner().Tests()[0].hasResult);
  EXPECT_NEAR(view->Runner().Eval(0)->hydStaticPressure.mean, 3000.0, 1.0);
  // 1000 kg × g / 11.349 cm²·10 = 864 kPa at rated load, plus the measured 3000.
  EXPECT_EQ(view->Measurement().project.hyd_static_meas_pressure, 3864);
  ASSERT_TRUE(WaitFor([&] { return Stored().hyd_static_meas_pressure == 3864; }));
}

// A number emptied after the evaluation takes every figure made from it away: with the piston
// area typed away the static pressure at rated load and the measured factors read "-" and name
// the area in the panel and the report, as the weight test beside them does, and the project
// keeps no measured static pressure; typed again, they come back.
TEST_F(NadrHydView, APistonAreaEmptiedAfterTheEvaluationTakesTheMeasuredFiguresAway) {
  CClockSpeedScope fast(50.0);  // the save a second after typing comes in 20 ms
  WriteSet({{"REVO/00000000.TML", 4000.0}, {"TATS/00000000.TML", 3000.0}, {"THGIEW/00000000.TML", 3000.0}});
  CNADRHydViewDlg* view = OpenEvaluatedLift();
  ASSERT_NE(view, nullptr);
  const QString staticLabel = QString("%1 (%2)").arg(UiTextOfId(574), UiTextOfId(1029));
  const QString measuredFactor = NadrPressureFactorLabel(true);
  const QString area = UiTextOfId(1817);
  // Every hydraulic test says first that it is not judged, then what is missing.
  const QString note = UiTextOfId(1861) + '\n' + area;
  // 3000 kPa measured with the car empty and the 490 kPa of 1000 kg on 20000 mm².
  view->OnTestActivate(RowOf('I'));
  EXPECT_EQ(Panel().value(1), staticLabel + "|3490|kPa");
  view->OnTestActivate(RowOf('A'));
  EXPECT_EQ(Panel().value(2), testsupport::FiguresForUser(measuredFactor + "|1.1|"));

  Type(view, CNADRHydViewDlg::IDC_PISTON_AREA, QString());
  ASSERT_EQ(view->Measurement().project.hyd_eff_area_total, 0);
  view->OnTestActivate(RowOf('A'));
  EXPECT_EQ(Panel().value(2), measuredFactor + "|-|");
  EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), note);
  view->OnTestActivate(RowOf('I'));
  EXPECT_EQ(Panel().value(1), staticLabel + "|-|");
  EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), note);
  view->OnTestActivate(RowOf('J'));
  EXPECT_EQ(Panel().value(1), UiTextOfId(1035) + "|-|");
  // Nor does the project keep it, once the area is saved and the set evaluated with it.
  EXPECT_TRUE(WaitFor([&] { return Stored().hyd_eff_area_total == 0 && Stored().hyd_static_meas_pressure == 0; }));
  const QString text = PrintedReportText(view, QDir(m_folder).filePath("../emptied.pdf"));
  const QString printedNote = UiTextOfId(1861) + ' ' + area;
  EXPECT_TRUE(text.contains(staticLabel + " - " + printedNote)) << text.toStdString();
  EXPECT_TRUE(text.contains(measuredFactor + " - " + printedNote)) << text.toStdString();
  EXPECT_EQ(text.count(area), 3) << text.toStdString();
  EXPECT_FALSE(text.contains("3490")) << text.toStdString();

  Type(view, CNADRHydViewDlg::IDC_PISTON_AREA, "20000");
  view->OnTestActivate(RowOf('I'));
  EXPECT_EQ(Panel().value(1), staticLabel + "|3490|kPa");
  EXPECT_TRUE(WaitFor([&] { return Stored().hyd_static_meas_pressure == 3490; }));
}

// A recording too short for its kind's evaluation, two frames of the sensor (20 ms), prints no
// figure: every kind's row ends without a result, its panel and report lines read "-", and the
// note says how long the recording is and how long the kind needs, in English and German.
TEST_F(NadrHydView, ARecordingOfTwoFramesPrintsDashesAndSaysItIsTooShort) {
  WriteSet({});
  SIMPRESSUREFILE frames;
  frames.pressure.assign(40, 3000.0);
  frames.withInputs = false;
  for (char kind = 'A'; kind <= 'J'; ++kind) {
    const QString folder = NadrTestFolderPath(m_folder, static_cast<std::uint8_t>(kind));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(SimWritePressureFile(QDir(folder).filePath("00000000.TML"), frames));
  }
  UiLanguageOfTest ui;
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german);
    ASSERT_TRUE(ui.Use(german));
    CNADRHydViewDlg* view = OpenEvaluatedLift();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->TestList()->GetItemCount(), 10);
    for (int row = 0; row < 10; ++row) EXPECT_EQ(Cell(row, 2), UiTextOfId(292)) << row;
    const auto tooShort = [](const char* needed) {
      return UiTextOfId(1792).arg(testsupport::FiguresForUser("0.02"), testsupport::FiguresForUser(needed));
    };
    // The static-pressure test measured nothing either: no measured factor for the others.
    const QString unmeasured = QLatin1Char('\n') + UiTextOfId(1818);
    view->OnTestActivate(RowOf(NADRTEST_RELEVELLING));
    EXPECT_EQ(Panel(), QStringList({UiTextOfId(1030) + "|-|", NadrPressureFactorLabel(false) + "|-|",
                                    NadrPressureFactorLabel(true) + "|-|"}));
    EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), tooShort("0.10") + unmeasured);
    PanelShot(german ? "short-de" : "short", RowOf(NADRTEST_RELEVELLING));
    view->OnTestActivate(RowOf(NADRTEST_RUPTURE_VALVE));
    EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), tooShort("0.50") + unmeasured);

    const QString text = PrintedReportText(view, QDir(m_folder).filePath("../short.pdf"), {.bGermanTexts = german});
    EXPECT_EQ(text.count(tooShort("0.10")), 6) << text.toStdString();
    EXPECT_EQ(text.count(tooShort("0.50")), 3) << text.toStdString();
    EXPECT_EQ(text.count(tooShort("1.00")), 1) << text.toStdString();
    EXPECT_FALSE(text.contains("3000 kPa")) << text.toStdString();
    EXPECT_TRUE(text.contains(UiTextOfId(1030) + " - " + NadrPressureFactorLabel(false) + " - ")) << text.toStdString();
    CloseTab();
  }
}

TEST_F(NadrHydView, MoreRecordingsThanTestSlotsAreCountedNotListed) {
  std::vector<std::pair<QString, double>> recordings;
  for (int i = 0; i < kNadrMaxTests + 2; ++i) recordings.emplace_back(QString::asprintf("REVO/%08X.TML", i), 1000.0);
  WriteSet(recordings);
  CNADRHydViewDlg* view = OpenHyd();
  ASSERT_NE(view, nullptr);
  view->Runner().SetEvaluator([](CNadrEval&, std::uint8_t) { return false; });
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(view->Runner().Tests().size(), static_cast<std::size_t>(kNadrMaxTests));
  EXPECT_TRUE(view->StatusText().startsWith("Recordings not listed: 2 ")) << view->StatusText().toStdString();
  // A new recording finds no slot either.
  PostMessage(view, WM_PRESSURE_FILE, 'A', 0, MakeMessagePayload(QDir(m_folder).filePath("REVO/00000000.TML")));
  QCoreApplication::sendPostedEvents(view);
  EXPECT_EQ(view->Runner().Tests().size(), static_cast<std::size_t>(kNadrMaxTests));
  EXPECT_TRUE(view->StatusText().startsWith("Recordings not listed: 3 "));
}

// ---- the panel

TEST_F(NadrHydView, PanelShowsAndStoresValuesInTheDisplayUnits) {
  ProfileValues units{{"Units/Pressure", 1}, {"Units/PistonArea", 1}};
  WriteSet({});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
    r.hyd_static_pressure = 4000;
    r.hyd_eff_area_total = 11349;
    r.ratedLoad = 630.0;
  });
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(EditOf(view, CNADRHydViewDlg::IDC_STATIC_PRESSURE)->text(), NadrHydNumberText(40.0, 1));
  EXPECT_EQ(EditOf(view, CNADRHydViewDlg::IDC_PISTON_AREA)->text(), NadrHydNumberText(113.49, 2));
  EXPECT_EQ(EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD)->text(), "630");
  EXPECT_EQ(EditOf(view, CNADRHydViewDlg::IDC_USER_ID)->text(), "Tester");
  EXPECT_TRUE(view->ChangedColumns().isEmpty());  // filling the panel changed nothing

  struct CASE {
    int id;
    const char* text;
    int expected;  // hyd_static_pressure, or the suspension in
  };
  const bool germanPoint = QLocale().decimalPoint() == QStringLiteral(",");
  std::vector<CASE> cases = {
      {CNADRHydViewDlg::IDC_STATIC_PRESSURE, "41.25", 4125},
      {CNADRHydViewDlg::IDC_STATIC_PRESSURE, "abc", 4125},      // no number: unchanged
      {CNADRHydViewDlg::IDC_STATIC_PRESSURE, "inf", 4125},      // not finite
      {CNADRHydViewDlg::IDC_STATIC_PRESSURE, "1e300", 4125},    // beyond the int range
      {CNADRHydViewDlg::IDC_STATIC_PRESSURE, "", 0},            // emptied: not entered
      {CNADRHydViewDlg::IDC_STATIC_PRESSURE, " 12.5 ", 1250},
      {CNADRHydViewDlg::IDC_STATIC_PRESSURE, "-3", 1250},       // negative: unchanged
  };
  if (germanPoint) cases.push_back({CNADRHydViewDlg::IDC_STATIC_PRESSURE, "41,25", 4125});
  for (const CASE& c : cases) {
    Type(view, c.id, QString::fromLatin1(c.text));
    EXPECT_EQ(view->Measurement().project.hyd_static_pressure, c.expected) << c.text;
  }
  const CASE suspension[] = {{CNADRHydViewDlg::IDC_SUSP_IN, "3", 3}, {CNADRHydViewDlg::IDC_SUSP_IN, "0", 3},
                             {CNADRHydViewDlg::IDC_SUSP_IN, "-2", 3}, {CNADRHydViewDlg::IDC_SUSP_IN, "2.5", 3}};
  for (const CASE& c : suspension) {
    Type(view, c.id, QString::fromLatin1(c.text));
    EXPECT_EQ(view->Measurement().project.SuspIn, c.expected) << c.text;
  }
  Type(view, CNADRHydViewDlg::IDC_PISTON_AREA, NadrHydNumberText(200.5, 2));
  EXPECT_EQ(view->Measurement().project.hyd_eff_area_total, 20050);
}

// Replaces the text of an edit key by key, as the user does, and ends with Enter; an empty
// text clears it.
void TypeAndEnter(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
  else QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// A field the user leaves without typing keeps the stored value, which its text shows rounded:
// Enter in it and the tab's close store nothing.
TEST_F(NadrHydView, AFieldLeftAsShownKeepsTheStoredValueBehindItsRoundedText) {
  WriteSet({});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
    r.ratedLoad = 630.4;
    r.hyd_static_pressure = 4000;
  });
  ASSERT_NE(view, nullptr);
  QLineEdit* load = EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD);
  ASSERT_EQ(load->text(), "630");
  QTest::keyClick(load, Qt::Key_Return);
  EXPECT_EQ(view->Measurement().project.ratedLoad, 630.4);
  EXPECT_TRUE(view->ChangedColumns().isEmpty());
  // Typed over and back to the text it showed, the field stands for the stored value again.
  load->selectAll();
  QTest::keyClicks(load, "1000");
  EXPECT_EQ(view->Measurement().project.ratedLoad, 1000.0);
  load->selectAll();
  QTest::keyClicks(load, "630");
  EXPECT_EQ(view->Measurement().project.ratedLoad, 630.4);
  QTest::keyClick(load, Qt::Key_Return);
  EXPECT_EQ(view->Measurement().project.ratedLoad, 630.4);
  CloseTab();
  EXPECT_NE(Stored().ratedLoad, 630.0) << "the close stored the rounded text";
}

// A weight typed into the panel as people type it, in each UI language: read as the language
// writes numbers, then in the point form, taken into the record the evaluation and the report
// use and shown as stored; or refused with the field named, the field and the record keeping
// the value from before. An emptied field is a weight not entered.
TEST_F(NadrHydView, TypedWeightsAreReadAsTheUiLanguageWritesThemOrRefusedByName) {
  constexpr int kNoNumber = 1695, kNegative = 1696;
  struct OUTCOME {
    double kg;          // in the record
    const char* shown;  // the field once done
    int refusal;        // the catalogue text of the refusal; 0 when taken
  };
  constexpr auto Kg = [](double kg, const char* shown) { return OUTCOME{kg, shown, 0}; };
  constexpr auto Refused = [](int text) { return OUTCOME{500.0, "500", text}; };
  struct TYPED {
    const char* text;
    OUTCOME english, german;
  } const cases[] = {
      {"1.260", Kg(1.26, "1"), Kg(1260, "1260")},
      {"1,26", Refused(kNoNumber), Kg(1.26, "1")},
      {"1,260", Kg(1260, "1260"), Kg(1.26, "1")},
      {"-400", Refused(kNegative), Refused(kNegative)},
      {"12a", Refused(kNoNumber), Refused(kNoNumber)},
      {"", Kg(0, "0"), Kg(0, "0")},
  };
  struct LANGUAGE {
    bool german;
    const char* ratedLoad;  // the captions that name the fields
    const char* carWeight;
    const char* staticPressure;
  } const languages[] = {{false, "Rated load", "Car weight", "Static pressure at rated load"},
                         {true, "Nennlast", "Kabinengewicht", "Statischer Druck bei Nennlast"}};
  std::vector<QString> boxes;
  SetMessageBoxHandler([&boxes](const MESSAGEBOXREQUEST& request) {
    boxes.push_back(request.strText);
    return IDOK;
  });
  UiLanguageOfTest ui;
  WriteSet({});
  for (const LANGUAGE& language : languages) {
    SCOPED_TRACE(language.ratedLoad);
    ASSERT_TRUE(ui.Use(language.german));
    CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
      r.ratedLoad = 500.0;
      r.weightCar = 800.0;
      r.hyd_static_pressure = 4000;
      r.Elevator_Type = 2;
    });
    ASSERT_NE(view, nullptr);
    QLineEdit* load = EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD);
    for (const TYPED& c : cases) {
      SCOPED_TRACE(std::string("\"") + c.text + "\"");
      const OUTCOME& expected = language.german ? c.german : c.english;
      TypeAndEnter(load, "500");
      boxes.clear();
      TypeAndEnter(load, QString::fromLatin1(c.text));
      EXPECT_FLOAT_EQ(static_cast<float>(view->Measurement().project.ratedLoad), static_cast<float>(expected.kg));
      EXPECT_EQ(load->text(), expected.shown);
      if (expected.refusal == 0) {
        EXPECT_TRUE(boxes.empty());
      } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], UiTextOfId(expected.refusal).arg(language.ratedLoad, QString::fromLatin1(c.text)));
      }
    }
    // The other number fields are refused by their own names.
    struct FIELD {
      int id;
      const char* caption;
      const char* text;
      int refusal;
    } const fields[] = {{CNADRHydViewDlg::IDC_CAR_WEIGHT, language.carWeight, "-1600", kNegative},
                        {CNADRHydViewDlg::IDC_STATIC_PRESSURE, language.staticPressure, "-0.5", kNegative},
                        {CNADRHydViewDlg::IDC_STATIC_PRESSURE, language.staticPressure, "4000 kPa", kNoNumber}};
    for (const FIELD& field : fields) {
      boxes.clear();
      TypeAndEnter(EditOf(view, field.id), QString::fromLatin1(field.text));
      ASSERT_EQ(boxes.size(), 1u) << field.text;
      EXPECT_EQ(boxes[0], UiTextOfId(field.refusal).arg(field.caption, QString::fromLatin1(field.text)));
    }
    EXPECT_EQ(view->Measurement().project.weightCar, 800.0);
    EXPECT_EQ(view->Measurement().project.hyd_static_pressure, 4000);

    // A rated load that is no number, still being typed when the tab closes, is refused and
    // never saved; a recording that comes meanwhile is evaluated with the load taken.
    TypeAndEnter(load, "630");
    boxes.clear();
    QTest::keyClicks(load, "-");  // "630-": no number
    WriteRecording("REVO/00000000.TML", 2000.0);
    PostMessage(view, WM_PRESSURE_FILE, 'A', 0, MakeMessagePayload(QDir(m_folder).filePath("REVO/00000000.TML")));
    QCoreApplication::sendPostedEvents(view);
    ASSERT_TRUE(WaitFor([&] { return TestEvaluatedStates() >= 1 && !view->Runner().IsRunning(); }));
    ASSERT_NE(view->Runner().Eval(0), nullptr);
    EXPECT_EQ(view->Runner().Eval(0)->numbers.ratedLoad, 630.0);
    CloseTab();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], UiTextOfId(kNoNumber).arg(language.ratedLoad, "630-"));
    EXPECT_EQ(Stored().ratedLoad, 630.0);
    QFile::remove(QDir(m_folder).filePath("REVO/00000000.TML"));
  }
}

// A negative rated load refused in the program window of 1366 x 768, for a look at the view
// and the box (QUILLON_SHOT, QUILLON_SHOT_BOX); German with QUILLON_SHOT_GERMAN.
TEST_F(NadrHydView, ShowsARefusedRatedLoadAt1366x768) {
  UiLanguageOfTest ui;
  ASSERT_TRUE(ui.Use(qEnvironmentVariableIsSet("QUILLON_SHOT_GERMAN")));
  WriteSet({{"REVO/00000000.TML", 2000.0}});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
    r.ratedLoad = 1260.0;
    r.weightCar = 1600.0;
    r.hyd_static_pressure = 3900;
    r.hyd_eff_area_total = 11349;
    r.Elevator_Type = 2;
  });
  ASSERT_NE(view, nullptr);
  m_main->show();
  m_main->resize(1366, 768);
  QCoreApplication::processEvents();
  QLineEdit* load = EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD);
  QStringList boxes;
  SetMessageBoxHandler([&](const MESSAGEBOXREQUEST& request) {
    boxes << request.strText;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quillon"), request.strText, QMessageBox::Ok, m_main.get());
    box.show();
    QCoreApplication::processEvents();
    if (const QString path = qEnvironmentVariable("QUILLON_SHOT_BOX"); !path.isEmpty()) EXPECT_TRUE(box.grab().save(path));
    Shot(m_main.get());
    return IDOK;
  });
  load->setFocus();
  TypeAndEnter(load, "-400");
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(load->text(), "1260");
  EXPECT_EQ(view->Measurement().project.ratedLoad, 1260.0);
  Shot(m_main.get());
}

// One second after the last change the columns changed since the last save are saved, the
// rated load typed as well as the hydraulic columns; the tab's close saves what changed after.
TEST_F(NadrHydView, TimerSavesTheChangedColumnsAndTheCloseWhatChangedSince) {
  CClockSpeedScope fast(50.0);  // the second after the last change passes in 20 ms
  WriteSet({});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) { r.Elevator_Type = 1; });
  ASSERT_NE(view, nullptr);
  auto* direct = static_cast<QRadioButton*>(view->HydControl(CNADRHydViewDlg::IDC_DIRECT));
  auto* indirect = static_cast<QRadioButton*>(view->HydControl(CNADRHydViewDlg::IDC_INDIRECT));
  EXPECT_TRUE(direct->isChecked());
  EXPECT_FALSE(view->HydControl(CNADRHydViewDlg::IDC_SUSP_IN)->isEnabled());

  indirect->click();
  EXPECT_TRUE(view->HydControl(CNADRHydViewDlg::IDC_SUSP_IN)->isEnabled());
  EXPECT_TRUE(view->HydControl(CNADRHydViewDlg::IDC_SUSP_OUT)->isEnabled());
  Type(view, CNADRHydViewDlg::IDC_RATED_LOAD, "1250");
  EXPECT_EQ(view->Measurement().project.ratedLoad, 1250.0);  // at once
  Type(view, CNADRHydViewDlg::IDC_CAR_WEIGHT, "800");
  Type(view, CNADRHydViewDlg::IDC_STATIC_PRESSURE, "4200");
  EXPECT_TRUE(view->SaveTimerPending());
  ASSERT_TRUE(WaitFor([&] { return Stored().hyd_static_pressure == 4200; }));
  const PROJECTRECORD timed = Stored();
  EXPECT_EQ(timed.Elevator_Type, 2);
  EXPECT_EQ(timed.weightCar, 800.0);
  EXPECT_EQ(timed.ratedLoad, 1250.0);
  EXPECT_TRUE(view->ChangedColumns().isEmpty());

  direct->click();
  EXPECT_FALSE(view->HydControl(CNADRHydViewDlg::IDC_SUSP_IN)->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return Stored().Elevator_Type == 1; }));

  Type(view, CNADRHydViewDlg::IDC_CAR_WEIGHT, "900");
  CloseTab();
  EXPECT_FALSE(ViewIsOpen());
  EXPECT_EQ(Stored().ratedLoad, 1250.0);
  EXPECT_EQ(Stored().weightCar, 900.0);
}

// A rated load typed into the panel is kept when the program is closed with the view open
// before the save's second is up: the main window ends its views while the project page still
// takes their saves. Started again, the view shows it.
TEST_F(NadrHydView, ARatedLoadTypedIsKeptWhenTheProgramClosesWithTheViewOpen) {
  struct LANGUAGE {
    bool german;
    const char* typed;
    double kg;
  } const languages[] = {{false, "1,250", 1250.0}, {true, "1.300", 1300.0}};
  UiLanguageOfTest ui;
  WriteSet({});
  for (const LANGUAGE& language : languages) {
    SCOPED_TRACE(language.typed);
    ASSERT_TRUE(ui.Use(language.german));
    CNADRHydViewDlg* view = OpenHyd();
    ASSERT_NE(view, nullptr);
    TypeAndEnter(EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD), QString::fromLatin1(language.typed));
    ASSERT_EQ(view->Measurement().project.ratedLoad, language.kg);
    ASSERT_TRUE(view->SaveTimerPending());  // the close, not the timer, saves it
    CloseProgramAndStartAgain();
    EXPECT_EQ(Stored().ratedLoad, language.kg);
    view = OpenHyd();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD)->text(), QString::number(language.kg));
  }
}

// A column the view has saved is not sent again: a rated load saved on the project page since
// stays in the database and on the page when the view's tab closes; what the view changed
// after it is saved.
TEST_F(NadrHydView, ARatedLoadSavedOnTheProjectPageSinceIsKeptWhenTheViewCloses) {
  CClockSpeedScope fast(50.0);  // the second after the last change passes in 20 ms
  WriteSet({});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) { r.ratedLoad = 630.0; });
  ASSERT_NE(view, nullptr);
  Type(view, CNADRHydViewDlg::IDC_RATED_LOAD, "1000");
  ASSERT_TRUE(WaitFor([&] { return Stored().ratedLoad == 1000.0; }));

  m_page->OnTreeSelectProject(0, m_DataID);
  QLineEdit* pageLoad = m_page->Edit(CProjectDlg::IDC_RATED_LOAD);
  ASSERT_EQ(pageLoad->text(), "1000");
  pageLoad->setText("1200");
  static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE))->click();
  ASSERT_EQ(Stored().ratedLoad, 1200.0);

  Type(view, CNADRHydViewDlg::IDC_CAR_WEIGHT, "900");
  CloseTab();
  EXPECT_EQ(Stored().ratedLoad, 1200.0);
  EXPECT_EQ(Stored().weightCar, 900.0);
  EXPECT_EQ(pageLoad->text(), "1200");
}

// The view and the project page hold one copy of the project's numbers: a rated load typed in
// the view (1250, then Tab) and within its second a rated load saved on the page (800, 0.3 s
// of the view's clock later) leaves 800 in the database, on the page and in the view: the
// view's timer, when its second is up, and its close write nothing older over it, and the
// program started again shows 800. In either UI language.
TEST_F(NadrHydView, ALoadSavedOnThePageWithinTheViewsSecondStays) {
  UiLanguageOfTest ui;
  WriteSet({});
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    ASSERT_TRUE(ui.Use(german));
    CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) { r.ratedLoad = 1000.0; });
    ASSERT_NE(view, nullptr);
    std::int64_t now = 0;
    view->SetSaveClock([&now] { return now; });
    m_main->show();
    m_main->resize(1366, 768);
    QApplication::setActiveWindow(m_main.get());
    QLineEdit* viewLoad = EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD);
    viewLoad->setFocus();
    viewLoad->selectAll();
    QTest::keyClicks(viewLoad, "1250");
    QTest::keyClick(viewLoad, Qt::Key_Tab);
    EXPECT_EQ(view->Measurement().project.ratedLoad, 1250.0);
    ASSERT_TRUE(view->SaveTimerPending());

    now = 300;
    EXPECT_FALSE(view->SaveIfDue());  // its second is not up yet
    m_page->OnTreeSelectProject(0, m_DataID);
    QLineEdit* pageLoad = m_page->Edit(CProjectDlg::IDC_RATED_LOAD);
    EXPECT_EQ(pageLoad->text(), "1250");  // the one copy
    pageLoad->setFocus();
    pageLoad->selectAll();
    QTest::keyClicks(pageLoad, "800");
    QTest::mouseClick(m_page->Control(CProjectDlg::IDC_SAVE), Qt::LeftButton);
    EXPECT_EQ(Stored().ratedLoad, 800.0);
    EXPECT_EQ(viewLoad->text(), "800");
    KeepShot(m_main.get(), german ? "hydraulic-page-save-de" : "hydraulic-page-save-en");

    now = 1300;
    EXPECT_TRUE(view->SaveIfDue());
    EXPECT_EQ(Stored().ratedLoad, 800.0);
    EXPECT_EQ(pageLoad->text(), "800");
    EXPECT_EQ(view->Measurement().project.ratedLoad, 800.0);
    CloseTab();
    EXPECT_EQ(Stored().ratedLoad, 800.0);
    EXPECT_EQ(pageLoad->text(), "800");

    CloseProgramAndStartAgain();
    EXPECT_EQ(Stored().ratedLoad, 800.0);
    m_page->OnTreeSelectProject(0, m_DataID);
    EXPECT_EQ(m_page->Edit(CProjectDlg::IDC_RATED_LOAD)->text(), "800");
    m_page->OnTreeSelectProject(0, -1);
  }
}

// The page has no field for the direct or indirect kind: "indirect" clicked in the view and
// within its second a Save on the page leaves the view's choice in the copy, the view and,
// once the view's second is up, the database.
TEST_F(NadrHydView, ThePagesSaveLeavesTheViewsHydraulicKind) {
  WriteSet({});
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
    r.Elevator_Type = 1;
    r.ratedLoad = 1000.0;
  });
  ASSERT_NE(view, nullptr);
  std::int64_t now = 0;
  view->SetSaveClock([&now] { return now; });
  ASSERT_EQ(Stored().Elevator_Type, 1);
  auto* indirect = static_cast<QRadioButton*>(view->HydControl(CNADRHydViewDlg::IDC_INDIRECT));
  QTest::mouseClick(indirect, Qt::LeftButton);
  ASSERT_EQ(view->Measurement().project.Elevator_Type, 2);

  now = 300;
  m_page->OnTreeSelectProject(0, m_DataID);
  QLineEdit* pageLoad = m_page->Edit(CProjectDlg::IDC_RATED_LOAD);
  pageLoad->setText("800");
  QTest::mouseClick(m_page->Control(CProjectDlg::IDC_SAVE), Qt::LeftButton);
  EXPECT_EQ(Stored().ratedLoad, 800.0);
  EXPECT_EQ(view->Measurement().project.Elevator_Type, 2);
  EXPECT_TRUE(indirect->isChecked());

  now = 1300;
  EXPECT_TRUE(view->SaveIfDue());
  EXPECT_EQ(Stored().Elevator_Type, 2);
  EXPECT_EQ(Stored().ratedLoad, 800.0);
  m_page->OnTreeSelectProject(0, -1);
}

// A number typed in the view and typed back to the text it showed is no edit: nothing is left
// to save, and the tab's close keeps the load the page saved meanwhile.
TEST_F(NadrHydView, ANumberTypedBackToItsTextIsNoEdit) {
  UiLanguageOfTest ui;
  WriteSet({});
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    ASSERT_TRUE(ui.Use(german));
    CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) { r.ratedLoad = 1000.0; });
    ASSERT_NE(view, nullptr);
    QLineEdit* load = EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD);
    load->selectAll();
    QTest::keyClicks(load, "10000");
    EXPECT_EQ(view->ChangedColumns(), QStringList{"ratedLoad"});
    TypeAndEnter(load, "1000");
    EXPECT_TRUE(view->ChangedColumns().isEmpty());

    m_page->OnTreeSelectProject(0, m_DataID);
    QLineEdit* pageLoad = m_page->Edit(CProjectDlg::IDC_RATED_LOAD);
    pageLoad->selectAll();
    QTest::keyClicks(pageLoad, "1200");
    static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE))->click();
    ASSERT_EQ(Stored().ratedLoad, 1200.0);
    EXPECT_EQ(load->text(), "1200");
    CloseTab();
    EXPECT_EQ(Stored().ratedLoad, 1200.0);
    EXPECT_EQ(pageLoad->text(), "1200");
    m_page->OnTreeSelectProject(0, -1);
  }
}

// A rated load saved on the project page reaches the open view: its field, the measured static
// pressure at rated load of its static-pressure test (1400 kg × g / 11.349 cm²·10 = 1209 kPa
// plus the measured 3000) and its report follow it, as in a view opened afresh.
TEST_F(NadrHydView, ALoadSavedOnThePageIsWhatTheOpenViewEvaluatesAndPrints) {
  UiLanguageOfTest ui;
  WriteSet({{"TATS/00000000.TML", 3000.0}});
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  const QString pdf = QDir(m_folder).filePath("../copy.pdf");
  const auto printed = [&](bool german) {
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) m_view->TestList()->SetCheck(row, true);
    m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
    QFile::remove(pdf);
    m_view->OnPrintReport();
    return testsupport::PdfText(pdf, {.bGermanTexts = german}).simplified();
  };
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    ASSERT_TRUE(ui.Use(german));
    CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
      r.ratedLoad = 1000.0;
      r.weightCar = 900.0;
      r.hyd_static_pressure = 4000;
      r.hyd_eff_area_total = 11349;
      r.SuspIn = r.SuspOut = 1;
      r.Elevator_Type = 2;
    });
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    ASSERT_TRUE(WaitFor([&] { return Stored().hyd_static_meas_pressure == 3864; }));
    EXPECT_TRUE(printed(german).contains("1000 kg"));
    // The static-pressure test's panel, in front while the page saves.
    const auto panelShows = [&](const QString& figure) {
      for (int id = CNADRA17ViewDlg::IDC_RESULT_LINE1; id <= CNADRA17ViewDlg::ResultId(7, 4); ++id)
        if (auto* value = qobject_cast<QLineEdit*>(view->Control(id)); value && !value->isHidden() && value->text() == figure)
          return true;
      return false;
    };
    view->OnTestActivate(0);
    EXPECT_TRUE(panelShows("3864"));

    m_page->OnTreeSelectProject(0, m_DataID);
    QLineEdit* pageLoad = m_page->Edit(CProjectDlg::IDC_RATED_LOAD);
    pageLoad->selectAll();
    QTest::keyClicks(pageLoad, "1400");
    m_recorder = std::make_unique<CMessageRecorder>(view);
    static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE))->click();
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    EXPECT_EQ(EditOf(view, CNADRHydViewDlg::IDC_RATED_LOAD)->text(), "1400");
    ASSERT_TRUE(WaitFor([&] { return Stored().hyd_static_meas_pressure == 4209; }));
    EXPECT_TRUE(panelShows("4209"));
    const QString after = printed(german);
    EXPECT_TRUE(after.contains("1400 kg")) << after.toStdString();
    EXPECT_FALSE(after.contains("1000 kg")) << after.toStdString();
    EXPECT_TRUE(after.contains("4209")) << after.toStdString();
    EXPECT_FALSE(after.contains("3864")) << after.toStdString();
    KeepFile(pdf, german ? "hydraulic-after-page-save-de.pdf" : "hydraulic-after-page-save-en.pdf");

    CloseTab();
    ASSERT_NE(OpenHyd(), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    EXPECT_EQ(printed(german), after);
    CloseTab();
    m_page->OnTreeSelectProject(0, -1);
    PROJECTRECORD reset = Stored();
    reset.ratedLoad = 1000.0;
    ASSERT_TRUE(m_page->SaveProjectRecord(reset, PROJSAVE_ALL));
  }
  SetReportTemplateFolder({});
}

TEST_F(NadrHydView, UserIdGoesIntoTheProjectFileAndTheTreeText) {
  WriteSet({});
  CNADRHydViewDlg* view = OpenHyd();
  ASSERT_NE(view, nullptr);
  TreeTextCatcher catcher(m_main.get());
  view->SetTreeItem(77);
  const QString typed = QStringLiteral("ABCDEFGHIJKLMNOPQRST");  // 20 characters
  Type(view, CNADRHydViewDlg::IDC_USER_ID, typed);
  EXPECT_EQ(EditOf(view, CNADRHydViewDlg::IDC_USER_ID)->text(), typed);
  CTMLFileDOV file;
  ASSERT_TRUE(file.Load(NadrProjectFilePath(m_folder), kTMLAllRecords));
  EXPECT_EQ(file.m_ProjectData.GetProjectName(), typed.left(16));
  EXPECT_TRUE(file.IsHydraulicLift());
  QCoreApplication::sendPostedEvents(m_main.get());
  ASSERT_EQ(catcher.texts.size(), 1u);
  EXPECT_EQ(catcher.texts[0].first, 77u);
  const QString date = FormatCaptionDateTime(COleDateTime(2026, 3, 5, 14, 7, 9).ToQDateTime());
  EXPECT_EQ(catcher.texts[0].second, date + " " + typed.left(16));
}

// The user ID goes into the project record and nowhere else: a record this program does not
// know stays in the file. A disk that refuses the save leaves the file and says why.
TEST_F(NadrHydView, UserIdKeepsTheOtherRecordsAndAFailedSaveSaysWhy) {
  WriteSet({});
  const QString path = NadrProjectFilePath(m_folder);
  QByteArray withUnknown;
  const QByteArray unknown = TMLRecordBytes("NewerUnitRecord", QByteArray("newer", 5));
  ASSERT_TRUE(SpliceTMLRecord(FileBytes(path), "NewerUnitRecord", unknown, withUnknown));
  ASSERT_TRUE(SaveFileBytes(path, withUnknown));
  CNADRHydViewDlg* view = OpenHyd();
  ASSERT_NE(view, nullptr);
  Type(view, CNADRHydViewDlg::IDC_USER_ID, QStringLiteral("Tester 2"));
  const QByteArray saved = FileBytes(path);
  EXPECT_TRUE(saved.contains(unknown));
  EXPECT_EQ(saved.size(), withUnknown.size());
  {
    ASSERT_GT(saved.size(), 64);
    CFileSizeQuota quota(64);
    Type(view, CNADRHydViewDlg::IDC_USER_ID, QStringLiteral("Tester 3"));
  }
  EXPECT_EQ(FileBytes(path), saved);
  EXPECT_EQ(view->StatusText(), "The user ID could not be saved:\n" + FileNotWrittenText(path, SaveFailureReason(EFBIG)));
}

TEST_F(NadrHydView, NewSetOfTheProjectPageOpensAnEmptyHydraulicView) {
  QStringList boxes;
  SetMessageBoxHandler([&boxes](const MESSAGEBOXREQUEST& request) {
    boxes << request.strText;
    return IDNO;
  });
  ASSERT_TRUE(QDir().mkpath(QFileInfo(m_folder).path()));  // the project's inspection folder
  PostMessage(m_page, WM_OPEN_NADR_HYD_VIEW, 0, m_DataID);
  auto* view = static_cast<CNADRHydViewDlg*>(nullptr);
  ASSERT_TRUE(WaitFor([&] {
    QTabWidget* pane = m_main->RightPane();
    view = pane != nullptr ? dynamic_cast<CNADRHydViewDlg*>(CPaneContainer::CurrentWindow(pane)) : nullptr;
    return view != nullptr || !boxes.isEmpty();
  })) << boxes.join("|").toStdString();
  ASSERT_NE(view, nullptr) << boxes.join("|").toStdString();
  m_view = view;
  m_recorder = std::make_unique<CMessageRecorder>(view);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
  EXPECT_TRUE(QFile::exists(NadrProjectFilePath(view->Measurement().path)));
  EXPECT_EQ(view->Measurement().project.Elevator_Type, 1);
  EXPECT_TRUE(static_cast<QRadioButton*>(view->HydControl(CNADRHydViewDlg::IDC_DIRECT))->isChecked());
  EXPECT_FALSE(EditOf(view, CNADRHydViewDlg::IDC_USER_ID)->text().isEmpty());
  EXPECT_EQ(view->TestList()->GetItemCount(), 0);
  EXPECT_FALSE(view->HydControl(CNADRHydViewDlg::IDC_RECORD)->isEnabled());
  EXPECT_EQ(qobject_cast<QPushButton*>(view->HydControl(CNADRHydViewDlg::IDC_RECORD))->text(), "New measurement");
  // Its first recording becomes its first test.
  m_folder = view->Measurement().path;
  WriteRecording("REVO/00000000.TML", 2000.0);
  PostMessage(view, WM_PRESSURE_FILE, 'A', 0, MakeMessagePayload(QDir(m_folder).filePath("REVO/00000000.TML")));
  // The evaluated state the view was sent, then the test's flag (no thread writes it then).
  ASSERT_TRUE(WaitFor([&] { return TestEvaluatedStates() >= 1; }));
  ASSERT_EQ(view->Runner().Tests().size(), 1u);
  EXPECT_TRUE(view->Runner().Tests()[0].evaluated);
  EXPECT_EQ(view->TestList()->GetItemCount(), 1);
}

// Next year's inspection of a hydraulic lift: "Create new hydraulic elevator test" again keeps
// the lift's numbers (rated load, piston area, documented static pressure), and the first set's
// report prints as before, with the static pressure at rated load its own test measured.
TEST_F(NadrHydView, ASecondNewTestKeepsTheLiftsNumbersAndTheFirstReportUnchanged) {
  CClockSpeedScope fast(50.0);  // the save a second after typing comes in 20 ms
  QStringList boxes;
  SetMessageBoxHandler([&boxes](const MESSAGEBOXREQUEST& request) {
    boxes << request.strText;
    return IDNO;
  });
  const QString nadr = QFileInfo(m_folder).path();
  ASSERT_TRUE(QDir().mkpath(nadr));  // the project's inspection folder
  // The menu item of the project tree, and the view it opens on the new set `name`.
  const auto createTest = [&](const QString& name) {
    PostMessage(m_page, WM_OPEN_NADR_HYD_VIEW, 0, m_DataID);
    CNADRHydViewDlg* view = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      QTabWidget* pane = m_main->RightPane();
      view = pane != nullptr ? dynamic_cast<CNADRHydViewDlg*>(CPaneContainer::CurrentWindow(pane)) : nullptr;
      return (view != nullptr && QFileInfo(view->Measurement().path).fileName() == name) || !boxes.isEmpty();
    })) << boxes.join("|").toStdString();
    if (view != nullptr && QFileInfo(view->Measurement().path).fileName() != name) view = nullptr;
    m_view = view;
    if (view != nullptr) m_recorder = std::make_unique<CMessageRecorder>(view);
    return view;
  };

  CNADRHydViewDlg* view = createTest("00000000");
  ASSERT_NE(view, nullptr);
  Type(view, CNADRHydViewDlg::IDC_RATED_LOAD, "1000");
  Type(view, CNADRHydViewDlg::IDC_PISTON_AREA, "20000");
  Type(view, CNADRHydViewDlg::IDC_STATIC_PRESSURE, "3000");
  ASSERT_TRUE(WaitFor([&] { return Stored().ratedLoad == 1000.0 && Stored().hyd_static_pressure == 3000; }));
  m_folder = view->Measurement().path;
  std::size_t tests = 0;
  for (const auto& [kind, path, kPa] : {std::tuple{'A', "REVO/00000000.TML", 4000.0}, std::tuple{'I', "TATS/00000000.TML", 3000.0}}) {
    WriteRecording(path, kPa);
    PostMessage(view, WM_PRESSURE_FILE, kind, 0, MakeMessagePayload(QDir(m_folder).filePath(path)));
    ++tests;
    ASSERT_TRUE(WaitFor([&] { return view->Runner().Tests().size() == tests; }));
  }
  ASSERT_TRUE(WaitFor([&] { return Stored().hyd_static_meas_pressure == 3490 && !view->Runner().IsRunning(); }));
  const QString before = PrintedReportText(view, QDir(nadr).filePath("before.pdf"));
  // 3000 kPa measured with the car empty and the 490 kPa of 1000 kg on 20000 mm².
  EXPECT_TRUE(before.contains(QString("%1 (%2) 3490 kPa").arg(UiTextOfId(574), UiTextOfId(1029)))) << before.toStdString();
  EXPECT_TRUE(before.contains(testsupport::FiguresForUser(NadrPressureFactorLabel(true) + " 1.1"))) << before.toStdString();
  CloseTab();

  ASSERT_NE(createTest("00000001"), nullptr);
  const PROJECTRECORD kept = Stored();
  EXPECT_EQ(kept.ratedLoad, 1000.0);
  EXPECT_EQ(kept.hyd_eff_area_total, 20000);
  EXPECT_EQ(kept.hyd_static_pressure, 3000);
  EXPECT_EQ(kept.hyd_static_meas_pressure, 3490);
  EXPECT_EQ(EditOf(static_cast<CNADRHydViewDlg*>(m_view), CNADRHydViewDlg::IDC_PISTON_AREA)->text(), "20000");
  CloseTab();

  // The first set opened again from the project.
  ASSERT_NE(OpenHyd([this](PROJECTRECORD& r) { r = Stored(); }), nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(PrintedReportText(m_view, QDir(nadr).filePath("after.pdf")), before);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
}

// ---- the standard

// The project file the program writes for a hydraulic measurement has no parameter block.
// Each standard the user picks in turn is stored all the same, stays checked, names the
// list's results, is printed as the report's code, and is the one checked when the view is
// opened again. A hydraulic test is measured, never judged: under no standard do the list or
// the report give it a verdict.
TEST_F(NadrHydView, EachStandardPickedIsStoredShownPrintedAndKept) {
  WriteSet({{"REVO/00000000.TML", 2000.0}, {"TATS/00000000.TML", 3000.0}});
  {
    CTMLFileDOV file;
    ASSERT_TRUE(file.Load(NadrProjectFilePath(m_folder), kTMLAllRecords));
    ASSERT_FALSE(file.m_Parameters.IsValid());
  }
  const int radioIds[] = {CNADRA17ViewDlg::IDC_EN81, CNADRA17ViewDlg::IDC_A17, CNADRA17ViewDlg::IDC_SS550};
  const auto radio = [&](int standard) { return static_cast<QRadioButton*>(m_view->Control(radioIds[standard])); };
  const auto checked = [&] {
    for (int s = 0; s < 3; ++s)
      if (radio(s)->isChecked()) return s;
    return -1;
  };
  // The report of every test, as text.
  const auto printed = [&] {
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) m_view->TestList()->SetCheck(row, true);
    const QString pdf = QDir(m_folder).filePath("../standard.pdf");
    m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
    m_view->OnPrintReport();
    SetReportTemplateFolder({});
    return testsupport::PdfText(pdf).simplified();
  };

  ASSERT_NE(OpenHyd(), nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(m_view->Standard(), 255);
  EXPECT_EQ(checked(), -1);
  EXPECT_FALSE(printed().contains("passed"));  // no standard, no verdict

  struct PICK {
    int standard;
    const char* code;
    const char* heading;
  } const picks[] = {{NADRSTANDARD_EN81, "Code EN 81", "Results EN81"},
                     {NADRSTANDARD_A17, "Code A17.1/B44", "Results A17"},
                     {NADRSTANDARD_SS550, "Code SS 550", "Results SS550"}};
  for (const PICK& pick : picks) {
    SCOPED_TRACE(pick.code);
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    radio(pick.standard)->click();
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    EXPECT_EQ(m_view->Standard(), pick.standard);
    EXPECT_EQ(checked(), pick.standard);
    EXPECT_TRUE(radio(pick.standard)->isEnabled());
    EXPECT_EQ(m_view->TestList()->headerItem()->text(3), pick.heading);
    NADRPROJECTFACTS facts;
    ASSERT_TRUE(ReadNadrProjectFacts(m_folder, facts));
    EXPECT_EQ(facts.standard, pick.standard);
    // Both tests evaluated again; neither the list nor the report shows a verdict.
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(Cell(row, 2), "100 %") << row;
      EXPECT_EQ(Cell(row, 3), "-") << row;
    }
    const QString text = printed();
    EXPECT_TRUE(text.contains(pick.code)) << text.toStdString();
    EXPECT_FALSE(text.contains("passed")) << text.toStdString();
    EXPECT_FALSE(text.contains("failed")) << text.toStdString();

    // Closed and opened again: the same standard.
    CloseTab();
    ASSERT_NE(OpenHyd(), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    EXPECT_EQ(m_view->Standard(), pick.standard);
    EXPECT_EQ(checked(), pick.standard);
    EXPECT_EQ(m_view->TestList()->headerItem()->text(3), pick.heading);
  }
  // The equipment names the pressure sensor only: no test-control unit without a serial.
  EXPECT_FALSE(printed().contains("0000 00000000"));
}

// A hydraulic set with a pressure chart, for a look at the view (QUILLON_SHOT); the details
// dialog beside it (QUILLON_SHOT_DETAILS).
TEST_F(NadrHydView, ShowsASetWithItsPressureChart) {
  ProfileValues units{{"Units/Pressure", 1}};
  WriteSet({{"REVO/00000000.TML", 2000.0}, {"TATS/00000000.TML", 3000.0}, {"THGIEW/00000000.TML", 3100.0}});
  // A recording with a rise and a fall for the chart.
  SIMPRESSUREFILE file;
  for (int i = 0; i < 8000; ++i) {
    const double t = i * 0.0005;
    file.pressure.push_back(t < 1.0 ? 2500.0 + 2000.0 * t : t < 3.0 ? 4500.0 : 4500.0 - 1500.0 * (t - 3.0));
  }
  file.withInputs = false;
  ASSERT_TRUE(QDir(m_folder).mkpath("EPIP"));
  ASSERT_TRUE(SimWritePressureFile(QDir(m_folder).filePath("EPIP/00000000.TML"), file));
  CNADRHydViewDlg* view = OpenHyd([](PROJECTRECORD& r) {
    r.ratedLoad = 1000.0;
    r.weightCar = 800.0;
    r.hyd_static_pressure = 3900;
    r.hyd_eff_area_total = 11349;
    r.Elevator_Type = 2;
    r.SuspIn = 2;
    r.SuspOut = 1;
  });
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  m_main->resize(1900, 1050);
  m_main->show();
  int row = -1;
  for (int r = 0; r < view->TestList()->GetItemCount(); ++r)
    if (view->Runner().Tests()[static_cast<std::size_t>(view->TestList()->GetItemData(r))].type == 'G') row = r;
  ASSERT_GE(row, 0);
  view->TestList()->setCurrentItem(view->TestList()->topLevelItem(0));
  view->OnTestActivate(row);
  const SINGLENADRTESTITEM& shown = view->Runner().Tests()[static_cast<std::size_t>(view->TestList()->GetItemData(row))];
  EXPECT_TRUE(shown.dataValid && shown.loaded && shown.evaluated) << shown.pressureFile.toStdString();
  EXPECT_TRUE(view->ShowTestChart(static_cast<int>(view->TestList()->GetItemData(row))));
  Shot(m_main.get());
  if (const QString path = qEnvironmentVariable("QUILLON_SHOT_DETAILS"); !path.isEmpty()) {
    view->SetDetailsRunner([&path](CHydDetailsDlg& dlg) {
      qobject_cast<QLineEdit*>(dlg.Control(CHydDetailsDlg::IDC_JACKS))->setText("2");
      static_cast<QRadioButton*>(dlg.Control(CHydDetailsDlg::IDC_SELECT_PISTON))->click();
      static_cast<QComboBox*>(dlg.Control(CHydDetailsDlg::IDC_CATALOGUE))->setCurrentIndex(42);
      dlg.show();
      QCoreApplication::processEvents();
      EXPECT_TRUE(dlg.grab().save(path));
      dlg.reject();
      return dlg.result();
    });
    view->OnHydDetails();
  }
}

}  // namespace
