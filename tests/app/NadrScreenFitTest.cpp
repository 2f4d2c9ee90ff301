// The inspection-system page, the inspection test view and the hydraulic view in a tab as
// narrow as the right pane of a 1366x768 laptop screen, in English and in German: no control
// lies outside the tab and no text is cut, without the tab scrolling sideways.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QSettings>

#include <functional>
#include <memory>
#include <vector>

#include "ScreenTextCheck.h"
#include "charts/CChartCtrl.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/UiTextsForTest.h"
#include "nadr/NadrViewDataFixture.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"
#include "nadr/units/CNadrDOVDlg.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "platform/MessageBox.h"
#include "projects/HydraulicTestSet.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementRef.h"
#include "support/WaitUntil.h"

namespace {
// The room of a tab in the right pane at 1366x768.
const QSize kNadrNarrowTab(690, 650);

MEASUREMENTREF NadrFitMeasurement(const char* path) {
  MEASUREMENTREF ref;
  ref.kind = MEASKIND_NADR;
  ref.path = QLatin1String(path);
  ref.measName = QStringLiteral("0001");
  ref.projectName = QStringLiteral("0815");
  return ref;
}

class NadrScreenFit : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    QSettings().clear();
    ASSERT_TRUE(LoadScreenLanguage(QString::fromLatin1(GetParam()), m_texts));
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().clear();
  }

  // The faults of `page` placed in a window of the narrow tab's size, as a tab holds it: the
  // page gets the tab's room whatever it would like to have.
  QStringList FaultsInNarrowTab(const char* name, std::unique_ptr<QWidget> page, const QSize& tab = kNadrNarrowTab) {
    QWidget window;
    window.setWindowTitle(QString::fromLatin1(name));
    window.setFixedSize(tab);
    QWidget* shown = page.release();  // the window owns it now
    shown->setParent(&window);
    shown->setGeometry(QRect(QPoint(), tab));
    window.show();
    QApplication::processEvents();
    // With QUILLON_SHOT_DIR set, the tab is saved there as <name>-<language>.png for a look.
    if (const QString folder = qEnvironmentVariable("QUILLON_SHOT_DIR"); !folder.isEmpty())
      EXPECT_TRUE(window.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, window.windowTitle(),
                                                                        QString::fromLatin1(GetParam()))));
    return ScreenFaults(&window, m_texts, false);
  }

  SCREENTEXTS m_texts;
};

TEST_P(NadrScreenFit, PageAndViewsFitANarrowTab) {
  const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> pages[] = {
      {"inspection-system page", [] { return std::make_unique<CNadrDOVDlg>(); }},
      {"inspection test view",
       [] { return std::make_unique<CNADRA17ViewDlg>(NadrFitMeasurement("/nonexistent/NADR")); }},
      {"hydraulic view",
       [] {
         auto view = std::make_unique<CNADRHydViewDlg>(NadrFitMeasurement("/nonexistent/NADRHYD"));
         view->SetHydraulicLabels();
         return view;
       }},
  };
  for (const auto& [name, make] : pages) {
    const QStringList faults = FaultsInNarrowTab(name, make());
    EXPECT_TRUE(faults.isEmpty()) << name << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
  }
}

// A traction lift's measurement with a test of every kind, and a hydraulic lift's with the
// kinds of the longest names (statically pressed at 3000 kPa).
void WriteEveryTractionTest(const QString& folder) {
  CSimNadrTestSet set;
  set.SetStandard(NADRSTANDARD_EN81);
  for (std::uint8_t code : {NADRTEST_EMERGENCY_BRAKE, NADRTEST_SAFETIES, NADRTEST_TRACTION, NADRTEST_BUFFER,
                            NADRTEST_MACHINE_BRAKE, NADRTEST_UIM})
    set.AddTest(code, nadrviewtest::ShortRun());
  ASSERT_TRUE(set.Write(folder, folder + QStringLiteral(".truth")));
}
void WriteHydraulicTests(const QString& folder) {
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(WriteHydraulicTestFile(folder, 0x4A3B2C1D, PROJECTRECORD{}, QStringLiteral("Tester"),
                                     COleDateTime(2026, 11, 3, 9, 0, 0)));
  for (std::uint8_t code : {NADRTEST_HAND_PUMP_RELIEF_VALVE, NADRTEST_SYSTEM_PRESSURE, NADRTEST_STATIC_PRESSURE,
                            NADRTEST_WEIGHT_BY_PRESSURE}) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(NadrTestFolder(code).data()) + "/00000000.TML");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    SIMPRESSUREFILE file;
    file.pressure.assign(4000, 3000.0);
    file.withInputs = false;
    ASSERT_TRUE(SimWritePressureFile(path, file));
  }
}

// Every test gives a result; the traction kinds fail under every standard, so that the
// German list shows its longest verdict.
bool NadrFailingResult(CNadrEval& eval, std::uint8_t) {
  eval.traction.valid = eval.safeties.valid = eval.brake.valid = eval.buffer.valid = eval.uim.valid = true;
  eval.hydHandPump.valid = eval.hydSystemPressure.valid = eval.hydStaticPressure.valid = true;
  eval.hydWeightByPressure.valid = true;
  eval.verdictEN81 = eval.verdictA17 = eval.verdictSS550 = false;
  return true;
}

// What of the test list a user cannot read without scrolling it sideways: each column
// reaching beyond the list's visible width, and a horizontal scroll range.
QStringList NadrListBeyondItsPane(const CListCtrl_Category_Groups* list) {
  QStringList faults;
  const QHeaderView* header = list->header();
  for (int column = 0; column < list->GetColumnCount(); ++column) {
    const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
    if (right > list->viewport()->width())
      faults << QStringLiteral("column '%1' ends at %2 px, the list shows %3 px")
                    .arg(list->GetColumnHeading(column))
                    .arg(right)
                    .arg(list->viewport()->width());
  }
  if (list->horizontalScrollBar()->maximum() > 0) faults << QStringLiteral("the list scrolls sideways");
  return faults;
}

// Shows `view` in `window`, as large as the narrow tab, and waits until `start` has had every
// test evaluated.
bool NadrEvaluatedInNarrowTab(QWidget& window, const char* name, CNADRA17ViewDlg* view,
                              const std::function<void()>& start) {
  window.setWindowTitle(QString::fromLatin1(name));
  window.setFixedSize(kNadrNarrowTab);
  view->setParent(&window);
  view->setGeometry(window.rect());
  view->Runner().SetEvaluator(NadrFailingResult);
  start();
  window.show();
  if (!testsupport::WaitUntil([view] { return view->Control(CNADRA17ViewDlg::IDC_PRINT)->isEnabled(); }))
    return false;
  QApplication::processEvents();
  return true;
}

// The faults of a view's test list once every test is evaluated, in the narrow tab: cut
// cells and headers, and columns beyond the list's visible part.
QStringList NadrListFaults(const char* name, CNADRA17ViewDlg* view, const std::function<void()>& start,
                           const SCREENTEXTS& texts, int rows) {
  QWidget window;
  if (!NadrEvaluatedInNarrowTab(window, name, view, start)) return {QStringLiteral("the evaluation did not end")};
  CListCtrl_Category_Groups* list = view->TestList();
  QStringList faults;
  if (list->GetItemCount() != rows) faults << QStringLiteral("%1 rows").arg(list->GetItemCount());
  faults << ScreenFaults(&window, texts, false) << NadrListBeyondItsPane(list);
  // The chart's title of each test: its lines as wide as the chart at most.
  auto* chart = static_cast<CChartCtrl*>(view->Control(CNADRA17ViewDlg::IDC_CHART));
  for (int row = 0; row < list->GetItemCount(); ++row) {
    view->OnTestActivate(row);
    auto* element = qobject_cast<QCPTextElement*>(chart->plotLayout()->element(0, 0));
    if (element == nullptr) {
      faults << QStringLiteral("no chart title");
      continue;
    }
    const QFontMetrics title(element->font());
    for (const QString& line : element->text().split(QLatin1Char('\n')))
      if (title.horizontalAdvance(line) > chart->width())
        faults << QStringLiteral("chart title '%1' needs %2 px, the chart has %3 px")
                      .arg(line)
                      .arg(title.horizontalAdvance(line))
                      .arg(chart->width());
  }
  // With QUILLON_SHOT_DIR set, the tab is saved there with the first row's chart for a look.
  view->OnTestActivate(0);
  QApplication::processEvents();
  if (const QString folder = qEnvironmentVariable("QUILLON_SHOT_DIR"); !folder.isEmpty())
    window.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, window.windowTitle(), QLocale().name()));
  view->Runner().Stop();
  return faults;
}

TEST_P(NadrScreenFit, EveryTestOfAMeasurementIsListedWholeWithItsVerdictInView) {
  const QString failed = UiTextOfId(424);
  // The UI language gives the dates; with the automatic language on a system without one,
  // the texts are English and the dates take Qt's C form ("3 Nov 2026 09:00:00").
  const QLocale language;
  std::vector<QLocale> dateForms{language};
  if (language.language() == QLocale::English) dateForms.push_back(QLocale::c());
  for (const QLocale& dates : dateForms) {
    QLocale::setDefault(dates);
    nadrviewtest::CNadrMeasurementFolder traction(7, QStringLiteral("4A3B2C1D"));
    WriteEveryTractionTest(traction.m_folder);
    MEASUREMENTREF ref = NadrFitMeasurement("");
    ref.path = traction.m_folder;
    ref.project.DataID = 7;
    auto* view = new CNADRA17ViewDlg(ref);
    QStringList faults = NadrListFaults("inspection test list", view, [] {}, m_texts, 6);
    EXPECT_TRUE(faults.isEmpty()) << dates.name().toStdString() << ":\n" << faults.join('\n').toStdString();

    const QString hydraulic = QDir(traction.m_root.path()).filePath(QStringLiteral("Projects/projdt7/NADR/4A3B2C1E"));
    WriteHydraulicTests(hydraulic);
    ref.path = hydraulic;
    auto* hydView = new CNADRHydViewDlg(ref);
    hydView->SetHydraulicLabels();
    hydView->LoadHydraulicPanel();
    faults = NadrListFaults("hydraulic test list", hydView, [hydView] { hydView->ScanHydraulicTests(); }, m_texts, 4);
    EXPECT_TRUE(faults.isEmpty()) << dates.name().toStdString() << ":\n" << faults.join('\n').toStdString();
  }
  QLocale::setDefault(language);
}

// The height of the plot of a view's chart with its first test shown, in the narrow tab.
int NadrPlotHeight(const char* name, CNADRA17ViewDlg* view, const std::function<void()>& start) {
  QWidget window;
  if (!NadrEvaluatedInNarrowTab(window, name, view, start)) return -1;
  view->OnTestActivate(0);
  auto* chart = static_cast<CChartCtrl*>(view->Control(CNADRA17ViewDlg::IDC_CHART));
  chart->replot();
  const int height = chart->axisRect()->rect().height();
  view->Runner().Stop();
  return height;
}

// The chart of each view keeps a plot a user can read curves in, its legend row, title and
// axes besides, while the lift data, the results and the buttons stay reachable.
TEST_P(NadrScreenFit, ChartKeepsAUsablePlotHeightInView) {
  constexpr int kLeastPlotHeight = 160;
  nadrviewtest::CNadrMeasurementFolder traction(7, QStringLiteral("4A3B2C1D"));
  WriteEveryTractionTest(traction.m_folder);
  MEASUREMENTREF ref = NadrFitMeasurement("");
  ref.path = traction.m_folder;
  ref.project.DataID = 7;
  EXPECT_GE(NadrPlotHeight("inspection test view", new CNADRA17ViewDlg(ref), [] {}), kLeastPlotHeight);

  ref.path = QDir(traction.m_root.path()).filePath(QStringLiteral("Projects/projdt7/NADR/4A3B2C1E"));
  WriteHydraulicTests(ref.path);
  auto* hydView = new CNADRHydViewDlg(ref);
  hydView->SetHydraulicLabels();
  hydView->LoadHydraulicPanel();
  EXPECT_GE(NadrPlotHeight("hydraulic view", hydView, [hydView] { hydView->ScanHydraulicTests(); }), kLeastPlotHeight);
}

INSTANTIATE_TEST_SUITE_P(Languages, NadrScreenFit, ::testing::Values("en", "de"));

}  // namespace
