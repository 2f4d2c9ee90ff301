// The hydraulic tests in the inspection test view: their result panels, their pressure chart,
// their report sections in template 255 and the report's pressure picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <initializer_list>
#include <utility>
#include <vector>

#include "NadrViewReportFixture.h"
#include "charts/CChartCtrl.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/eval/NadrLiftParameters.h"
#include "nadr/view/NadrPressureChart.h"
#include "nadr/view/NadrReportJob.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/report/CReportDocument.h"
#include "projects/CProjectRecordWriter.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"
#include "support/FiguresForUser.h"

namespace {

using namespace nadrviewtest;

// A pressure recording (kPa at 2000 samples/s): up to `top` in one second, held for two,
// down to half of it in half a second and held to the end of 4 s.
std::vector<double> HydRecording(double top) {
  std::vector<double> p(8000);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const double t = static_cast<double>(i) * 0.0005;
    p[i] = t < 1.0 ? top * t : t < 3.0 ? top : t < 3.5 ? top * (1.0 - (t - 3.0)) : top / 2.0;
  }
  return p;
}

// Panel lines as the user reads them.
QStringList HydFiguresForUser(const QStringList& lines) { return testsupport::FiguresForUser(lines); }

class NadrViewHydraulic : public NadrView {
protected:
  // Opens a view of ten tests and makes them the hydraulic tests 'A'..'J' on pressure
  // recordings (optical inputs by `inputs`), evaluated by the evaluation object itself.
  void OpenHydraulic(const std::function<void(PROJECTRECORD&)>& change = {}, bool inputs = true) {
    CSimNadrTestSet set;
    for (int i = 0; i < 10; ++i) set.AddTest(NADRTEST_TRACTION, ShortRun());
    ASSERT_TRUE(Write(set));
    // A direct hydraulic lift of 1000 kg rated load, without the weights of a traction lift:
    // the rated load adds 864 kPa on a piston area of 11349 mm² to the measured static pressure.
    ASSERT_NE(Open([&change](PROJECTRECORD& p) {
                p.weightCar = p.weightCW = 0;
                p.Elevator_Type = 1;
                if (change) change(p);
              }),
              nullptr);
    m_view->Runner().SetEvaluator(KindDoubles(true, true));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));

    // The tests become pressure tests: the view's list rows keep their test indices.
    std::vector<SINGLENADRTESTITEM> tests = m_view->Runner().Tests();
    ASSERT_EQ(tests.size(), 10u);
    for (std::size_t i = 0; i < tests.size(); ++i) {
      tests[i].type = static_cast<std::uint8_t>('A' + i);
      tests[i].accelFile.clear();
      tests[i].loadFile.clear();
      tests[i].pressureFile = QDir(m_folder).filePath(QString::asprintf("P%02d.TML", static_cast<int>(i)));
      tests[i].evaluated = tests[i].hasResult = false;
      tests[i].loaded = true;
      SIMPRESSUREFILE file;
      file.pressure = HydRecording(4567.0);
      file.withInputs = inputs;
      for (std::size_t k = 0; inputs && k < file.pressure.size(); ++k) file.inputs.push_back(k < 4000 ? 0x5u : 0xAu);
      ASSERT_TRUE(SimWritePressureFile(tests[i].pressureFile, file));
    }
    m_view->Runner().SetTests(tests);
    m_view->Runner().SetLiftParameters(NADRLIFTPARAMETERS{});
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(m_view->Runner().Eval(i)->LoadPressureFile(tests[static_cast<std::size_t>(i)].pressureFile, 19));
    m_view->Runner().SetEvaluator([](CNadrEval& eval, std::uint8_t code) { return eval.Evaluate(code); });
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    ASSERT_TRUE(m_view->Runner().StartEvaluation());
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
  CChartCtrl& Chart() const { return *m_view->TestChart(); }
  // Opens the ten kinds without a given static pressure, prints the report of all of them and
  // returns its text; `pictures`: the charts in the job's folder while the report showed.
  QString PrintEveryKind(int* pictures, const testsupport::PDFCHECK& check = {}) {
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    OpenHydraulic([](PROJECTRECORD& p) {
      p.hyd_static_pressure = 0;
      p.hyd_eff_area_total = 11349;
    });
    for (int row = 0; row < 10; ++row) m_view->TestList()->SetCheck(row, true);
    EXPECT_EQ(m_view->ReportTemplateId(), IDR_REPORT_NADR_HYD);
    const QString pdf = QDir(m_folder).filePath("../hydraulic.pdf");
    m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) {
      *pictures = static_cast<int>(QDir(m_view->ReportFolder()).entryList({"tmpBMP*.bmp"}, QDir::Files).size());
      ASSERT_TRUE(document.WritePdf(pdf, "Report"));
    });
    m_view->OnPrintReport();
    SetReportTemplateFolder({});
    if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
      QFile::remove(keep);
      QFile::copy(pdf, keep);
    }
    return testsupport::PdfText(pdf, check);
  }
};

TEST_F(NadrViewHydraulic, PanelsShowTheirLinesInTheDisplayUnit) {
  ProfileValues units{{"Units/Pressure", 1}};
  OpenHydraulic([](PROJECTRECORD& p) {
    p.hyd_static_pressure = 0;
    p.hyd_eff_area_total = 11349;
  });
  // The static-pressure test measured the static pressure at rated load: its mean (3567 kPa)
  // and the 864 kPa of the rated load.
  const double mean = m_view->Runner().Eval(IndexOf('I'))->hydStaticPressure.mean;
  const int measured = m_view->Measurement().project.hyd_static_meas_pressure;
  ASSERT_EQ(measured, 864 + static_cast<int>(mean));
  const QString meas = QString::asprintf("%.1f", 4567.0 / measured);
  struct Case {
    std::uint8_t code;
    QStringList panel;
  };
  const Case cases[] = {
      {'A', {"Max. pressure|45.7|bar", "Factor (given)|-|", "Factor (meas.)|" + meas + "|"}},
      {'C', {"Max. pressure|45.7|bar", "Factor (given)|-|", "Factor (meas.)|" + meas + "|"}},
      {'E', {"Min. pressure|0.0|bar", "Factor (given)|-|", "Factor (meas.)|0.0|", "Max. pressure drop|45.7|bar"}},
      {'H', {"Max. pressure|45.7|bar", "Factor (given)|-|", "Factor (meas.)|" + meas + "|", "Min. pressure|22.8|bar",
             "Factor (given)|-|", QString("Factor (meas.)|%1|").arg(QString::asprintf("%.1f", 2283.5 / measured)),
             "Duration|4.0|s"}},
      {'I', {QString("Avg. pressure|%1|bar").arg(QString::asprintf("%.1f", mean / 100.0)),
             QString("Static pressure at rated load (meas.)|%1|bar").arg(QString::asprintf("%.1f", measured / 100.0))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    m_view->OnTestActivate(RowOf(c.code));
    EXPECT_EQ(Panel(), HydFiguresForUser(c.panel));
  }
  // Weight by pressure: the mean pressure on the piston area, in the load unit.
  ProfileValues load{{"Units/Load", 1}};
  m_view->OnTestActivate(RowOf('J'));
  const double weighed = m_view->Runner().Eval(IndexOf('J'))->hydWeightByPressure.mean;
  const QStringList panel = Panel();
  ASSERT_EQ(panel.size(), 2);
  EXPECT_EQ(panel[1], HydFiguresForUser({QString("Avg. measured weight|%1|kN")
                          .arg(QString::asprintf("%.2f", float(weighed * 1000.0 * 0.011349 / 9.80665) * 206.0 / 21.0 / 1000.0))})[0]);
  // The list shows no verdict for a hydraulic test.
  for (int row = 0; row < 10; ++row) EXPECT_EQ(Cell(row, 3), "-") << row;
}

TEST_F(NadrViewHydraulic, AChangeOfStandardChangesNoHydraulicResult) {
  OpenHydraulic();
  const auto results = [&] {
    std::vector<double> values;
    for (int i = 0; i < 10; ++i) {
      const CNadrEval& e = *m_view->Runner().Eval(i);
      values.insert(values.end(), {e.hydOverPressure.peak, e.hydHandPump.peak, e.hydRuptureValve.drop,
                                   e.hydSystemPressure.minimum, e.hydStaticPressure.mean, double(e.verdictA17),
                                   double(e.verdictEN81), double(e.verdictSS550)});
    }
    return values;
  };
  const std::vector<double> before = results();
  m_recorder = std::make_unique<CMessageRecorder>(m_view);
  m_view->SetStandard(NADRSTANDARD_SS550);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(results(), before);
}

// A deleted static-pressure test leaves no figure: its measured static pressure (4431 kPa, the
// mean of its recording, (2283.5 + 9134 + 1712.6 + 1141.75) / 4 s = 3567 kPa, and the 864 kPa
// of the rated load) is taken back from the view's project and the database, so every
// "Factor (meas.)" of the panels and of the report reads "-", and the evaluation that follows a
// change of standard writes nothing of it again.
TEST_F(NadrViewHydraulic, ADeletedStaticPressureTestLeavesNoFigure) {
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  OpenHydraulic([](PROJECTRECORD& p) {
    p.hyd_static_pressure = 0;
    p.hyd_eff_area_total = 11349;
  });
  const int measured = m_view->Measurement().project.hyd_static_meas_pressure;
  ASSERT_EQ(measured, 4431);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Stored().hyd_static_meas_pressure == measured; }));
  // The measured factors of a test's panel.
  const auto measuredFactors = [&](std::uint8_t code) {
    m_view->OnTestActivate(RowOf(code));
    return Panel().filter(QRegularExpression("^Factor \\(meas\\.\\)"));
  };
  EXPECT_EQ(measuredFactors('A'), HydFiguresForUser({"Factor (meas.)|" + QString::asprintf("%.1f", 4567.0 / measured) + "|"}));

  const int index = IndexOf(NADRTEST_STATIC_PRESSURE);
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDYES; });
  m_view->SetTestMenuChooser([](const QStringList&, const std::vector<int>&, QPoint) { return 2; });
  CListCtrl_Category_Groups* list = m_view->TestList();
  list->scrollToItem(list->RowItem(RowOf(NADRTEST_STATIC_PRESSURE)));
  m_view->OnTestListRightClick(list->visualItemRect(list->RowItem(RowOf(NADRTEST_STATIC_PRESSURE))).center());
  ASSERT_EQ(RowOf(NADRTEST_STATIC_PRESSURE), -1);
  EXPECT_EQ(m_view->Measurement().project.hyd_static_meas_pressure, 0);
  EXPECT_TRUE(testsupport::WaitUntil([&] { return Stored().hyd_static_meas_pressure == 0; }));
  EXPECT_EQ(measuredFactors('A'), QStringList({"Factor (meas.)|-|"}));
  EXPECT_EQ(measuredFactors('H'), QStringList({"Factor (meas.)|-|", "Factor (meas.)|-|"}));
  for (int row = 0; row < list->GetItemCount(); ++row) list->SetCheck(row, true);
  const QString pdf = QDir(m_folder).filePath("../deleted.pdf");
  m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
  m_view->OnPrintReport();
  const QString text = testsupport::PdfText(pdf);
  EXPECT_EQ(text.count("Factor (meas.)"), 9) << text.toStdString();
  EXPECT_EQ(text.count(QRegularExpression("Factor \\(meas\\.\\)\\s+-\\s")), 9) << text.toStdString();
  EXPECT_FALSE(text.contains("Static pressure at rated load (meas.)")) << text.toStdString();

  CMessageRecorder mainWindow(m_view->window());
  m_recorder = std::make_unique<CMessageRecorder>(m_view);
  m_view->SetStandard(NADRSTANDARD_SS550);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(m_view->Runner().Eval(index), nullptr);
  EXPECT_FALSE(m_view->Runner().Tests()[static_cast<std::size_t>(index)].evaluated);
  for (const auto& m : mainWindow.Messages())
    EXPECT_FALSE(m.message == WM_SAVE_PROJECT_DATA && m.lParam == PROJSAVE_HYDRAULIC) << "the static pressure was written";
  EXPECT_EQ(m_view->Measurement().project.hyd_static_meas_pressure, 0);
  SetReportTemplateFolder({});
}

// The static pressure at rated load is measured with the car empty and the pressure of the
// rated load added on the piston area: without the rated load or the area there is none. The
// static-pressure test names what is missing where its figure would be, the project keeps no
// value (the one an earlier version stored from the mean alone is taken back), and no measured
// factor is shown, drawn or printed. The given factors, which need neither, stay.
TEST_F(NadrViewHydraulic, WithoutRatedLoadOrPistonAreaNoStaticPressureIsMeasured) {
  struct CASE {
    const char* what;
    double ratedLoad;
    int area;
    std::vector<int> named;  // the notes' texts
    bool german;
  };
  const CASE cases[] = {
      {"no rated load", 0.0, 11349, {1632}, false},
      {"no piston area", 1000.0, 0, {1817}, true},
      {"neither", 0.0, 0, {1632, 1817}, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", c.german ? ".de.txt" : ".en.txt")));
    PROJECTRECORD before = Stored();
    before.hyd_static_meas_pressure = 3567;
    ASSERT_TRUE(CProjectRecordWriter::SaveProjectColumns(m_page->Database(), before, {"hyd_static_meas_pressure"}));
    OpenHydraulic([&c](PROJECTRECORD& p) {
      p.ratedLoad = c.ratedLoad;
      p.hyd_eff_area_total = c.area;
      p.hyd_static_pressure = 4000;
    });
    // Every hydraulic test says first that it is not judged, then what is missing.
    QStringList named{UiTextOfId(1861)};
    for (int id : c.named) named << UiTextOfId(id);
    const QString measuredLabel = QString("%1 (%2)").arg(UiTextOfId(574), UiTextOfId(1029));
    const QString measuredFactor = NadrPressureFactorLabel(true);
    // Nothing measured is kept, in the view nor in the database.
    EXPECT_EQ(m_view->Measurement().project.hyd_static_meas_pressure, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Stored().hyd_static_meas_pressure == 0; }));

    m_view->OnTestActivate(RowOf('I'));
    QStringList panel = Panel();
    ASSERT_EQ(panel.size(), 2);
    EXPECT_EQ(panel[1], measuredLabel + "|-|");
    EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), named.join('\n'));
    PanelShot(c.german ? "static-de" : "static", RowOf('I'));
    m_view->OnTestActivate(RowOf('A'));
    panel = Panel();
    ASSERT_EQ(panel.size(), 3);
    EXPECT_EQ(panel[1], HydFiguresForUser({NadrPressureFactorLabel(false) + "|1.1|"})[0]);
    EXPECT_EQ(panel[2], measuredFactor + "|-|");
    EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), named.join('\n'));
    EXPECT_GT(Chart().GetSeries(1)->dataCount(), 0);  // the given factor
    EXPECT_EQ(Chart().GetSeries(2)->dataCount(), 0);  // the measured one

    const QString text =
        PrintedReportText(m_view, QDir(m_folder).filePath("../unmeasured.pdf"), {.bGermanTexts = c.german});
    EXPECT_TRUE(text.contains(measuredLabel + " - " + named.join(' '))) << text.toStdString();
    EXPECT_EQ(text.count(measuredFactor + " - "), 9) << text.toStdString();
    EXPECT_EQ(text.count(measuredFactor), 9) << text.toStdString();
    CloseTab();
  }
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

TEST_F(NadrViewHydraulic, ThePressureChartByKind) {
  OpenHydraulic([](PROJECTRECORD& p) {
    p.hyd_static_pressure = 4000;
    p.hyd_eff_area_total = 11349;
  });
  // Weight by pressure: the factors on the pressure axis, the load on the right.
  m_view->OnTestActivate(RowOf('J'));
  ASSERT_EQ(Chart().GetSeriesCount(), 8);
  EXPECT_EQ(Chart().GetSeries(0)->name(), "Pressure");
  for (int i : {0, 1, 2}) EXPECT_EQ(Chart().GetSeries(i)->valueAxis(), Chart().yAxis) << i;
  EXPECT_EQ(Chart().GetSeries(3)->valueAxis(), Chart().yAxis2);
  EXPECT_EQ(Chart().GetSeries(3)->name(), "Load");
  EXPECT_EQ(Chart().yAxis->label(), "Pressure [kPa]");
  EXPECT_EQ(Chart().yAxis2->label(), "Load [kg]");
  const auto& weight = *Chart().GetSeries(3)->data();
  EXPECT_NEAR(weight.at(4000)->value, 4567.0 * 1000.0 * 0.011349 / 9.80665, 2.0);
  EXPECT_NEAR(Chart().GetSeries(1)->data()->at(4000)->value, 4567.0 / 4000.0, 0.001);
  EXPECT_DOUBLE_EQ(Chart().xAxis->range().upper, 4.0);

  // Another kind: the right axis holds the factors at 0..2, the weight is a line at 0. The
  // pressure takes the profile's pen style, the other series are solid.
  ProfileValues pens{{"VR3Chart/LineStyle", 1}, {"VR3Chart/LineWidth", 2}};
  m_view->OnTestActivate(RowOf('E'));
  const std::pair<int, QColor> colours[] = {{0, QColor(0, 0, 128)}, {1, QColor(153, 51, 0)}, {2, QColor(0, 176, 80)},
                                            {4, QColor(255, 201, 14)}, {5, QColor(255, 128, 0)},
                                            {6, QColor(255, 0, 128)}, {7, QColor(128, 128, 0)}};
  for (const auto& [series, colour] : colours) {
    EXPECT_EQ(Chart().GetSeries(series)->pen().color(), colour) << series;
    EXPECT_EQ(Chart().GetSeries(series)->pen().width(), 2) << series;
    EXPECT_EQ(Chart().GetSeries(series)->pen().style(), series == 0 ? Qt::DashLine : Qt::SolidLine) << series;
  }
  ASSERT_EQ(Chart().GetSeriesCount(), 8);
  EXPECT_EQ(Chart().GetSeries(1)->valueAxis(), Chart().yAxis2);
  EXPECT_EQ(Chart().GetSeries(3)->valueAxis(), Chart().yAxis);
  for (const QCPGraphData& point : *Chart().GetSeries(3)->data()) ASSERT_EQ(point.value, 0.0);
  EXPECT_EQ(Chart().yAxis2->label(), "Factor");
  EXPECT_EQ(Chart().yAxis2->range(), QCPRange(0.0, 2.0));
  // Optical inputs 1..4 from the words 0x5 then 0xA.
  for (int bit = 0; bit < 4; ++bit) {
    const auto& input = *Chart().GetSeries(4 + bit)->data();
    ASSERT_EQ(input.size(), 8000);
    EXPECT_EQ(input.at(100)->value, (0x5 >> bit) & 1) << bit;
    EXPECT_EQ(input.at(7000)->value, (0xA >> bit) & 1) << bit;
    EXPECT_EQ(Chart().GetSeries(4 + bit)->valueAxis(), Chart().yAxis2);
  }
}

TEST_F(NadrViewHydraulic, NoOpticalWordsNoOpticalSeries) {
  OpenHydraulic({}, false);
  m_view->OnTestActivate(RowOf('B'));
  EXPECT_EQ(Chart().GetSeriesCount(), 4);
}

// A factor or weight line whose project number is missing (0) is drawn without points: a flat
// line at 0 would show a figure nobody entered. Series 1 and 2 are the given and measured factors,
// series 3 the weight.
TEST_F(NadrViewHydraulic, ALineWhoseProjectNumberIsMissingHasNoPoints) {
  struct CASE {
    const char* what;
    NADRPRESSURECHART settings;
    int given, measured, weight;
  };
  const CASE cases[] = {
      {"every number", {true, 600.0, 3000.0, 3100.0, false}, 100, 100, 100},
      {"no documented pressure", {false, std::nullopt, std::nullopt, 3100.0, false}, 0, 100, 100},
      {"no measured pressure", {false, std::nullopt, 3000.0, std::nullopt, false}, 100, 0, 100},
      {"weight test without piston area", {true, std::nullopt, 3000.0, 3100.0, false}, 100, 100, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    CNadrEval eval;
    ASSERT_TRUE(eval.AllocChannel(20, 100, 0.0005));
    std::fill_n(eval.Row(20), 100, 3000.0);
    CChartCtrl chart;
    ASSERT_TRUE(AddNadrPressureChart(chart, eval, c.settings));
    ASSERT_EQ(chart.GetSeriesCount(), 4);
    EXPECT_EQ(chart.GetSeries(0)->dataCount(), 100);
    EXPECT_EQ(chart.GetSeries(1)->dataCount(), c.given);
    EXPECT_EQ(chart.GetSeries(2)->dataCount(), c.measured);
    EXPECT_EQ(chart.GetSeries(3)->dataCount(), c.weight);
  }
}

// The optical series never get more points than the pressure row has x values; a shorter
// row gives as many as it holds. Without pressure samples nothing is added.
TEST_F(NadrViewHydraulic, OpticalSeriesLengthAndTestsWithoutPressure) {
  CChartCtrl chart;
  for (const auto& [words, points] : {std::pair{150, 100}, std::pair{60, 60}}) {
    SCOPED_TRACE(words);
    CNadrEval eval;
    ASSERT_TRUE(eval.AllocChannel(20, 100, 0.0005));
    ASSERT_TRUE(eval.AllocChannel(23, words, 0.0005));
    std::fill_n(eval.Row(23), words, 1.0);
    chart.clearGraphs();
    ASSERT_TRUE(AddNadrPressureChart(chart, eval, NADRPRESSURECHART{}));
    ASSERT_EQ(chart.GetSeriesCount(), 8);
    EXPECT_EQ(chart.GetSeries(0)->dataCount(), 100);
    EXPECT_EQ(chart.GetSeries(4)->dataCount(), points);
  }
  CNadrEval none;
  chart.clearGraphs();
  EXPECT_FALSE(AddNadrPressureChart(chart, none, NADRPRESSURECHART{}));
  EXPECT_FALSE(NadrReportPressureChart(&chart, nullptr, false, 0.0, 0.0, 0.0));
  EXPECT_EQ(chart.GetSeriesCount(), 0);
}

TEST_F(NadrViewHydraulic, ATractionTestGetsNoPressureSeries) {
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_TRACTION, ShortRun());
  ASSERT_TRUE(Write(set));
  ASSERT_NE(Open(), nullptr);
  m_view->Runner().SetEvaluator(KindDoubles(true, true));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  m_view->OnTestActivate(0);
  const int series = Chart().GetSeriesCount();
  EXPECT_FALSE(m_view->ShowPressureChart(&Chart(), 0, false, 0.0));
  EXPECT_EQ(Chart().GetSeriesCount(), series);
}

TEST_F(NadrViewHydraulic, TheReportPictureHasALegendUnlessTheProfileSaysNo) {
  OpenHydraulic();
  CChartCtrl& report = *m_view->ReportChart();
  const CNadrEval* eval = m_view->Runner().Eval(IndexOf('J'));
  report.clearGraphs();
  ASSERT_TRUE(NadrReportPressureChart(&report, eval, true, 11349.0, 4000.0, 3000.0));
  EXPECT_TRUE(report.legend->visible());
  QStringList names;
  for (int i = 0; i < report.legend->itemCount(); ++i)
    if (auto* item = qobject_cast<QCPPlottableLegendItem*>(report.legend->item(i))) names << item->plottable()->name();
  EXPECT_EQ(names, QStringList({"Pressure", "Factor (given)", "Factor (meas.)", "Load"}));
  ProfileValues hidden{{"ChartingCtrl/ShowLegend", 0}};
  report.clearGraphs();
  ASSERT_TRUE(NadrReportPressureChart(&report, eval, true, 11349.0, 4000.0, 3000.0));
  EXPECT_FALSE(report.legend->visible());
}

TEST_F(NadrViewHydraulic, TheReportPrintsEachKindsLines) {
  int pictures = 0;
  const QString text = PrintEveryKind(&pictures);
  EXPECT_EQ(pictures, 10);
  // 'A'..'D' one factor pair each, 'E'..'G' one, 'H' two: given factors read "-".
  EXPECT_EQ(text.count("Factor (given)"), 9) << text.toStdString();
  EXPECT_EQ(text.count("Factor (meas.)"), 9);
  EXPECT_EQ(text.count("Max. pressure drop"), 3);
  EXPECT_EQ(text.count("Min. pressure"), 4);
  EXPECT_EQ(text.count("Max. pressure"), 5 + 3);  // with the three drops
  EXPECT_EQ(text.count("Avg. pressure"), 2);
  EXPECT_EQ(text.count("Duration"), 1);
  const QString separator = QRegularExpression::escape(QLocale().decimalPoint());
  EXPECT_TRUE(text.contains(QRegularExpression(QString("Duration\\s+4%1").arg(separator) + "0\\s+s")));
  EXPECT_TRUE(text.contains(QRegularExpression(QString("Factor \\(given\\)\\s+-\\s+Factor \\(meas\\.\\)\\s+1%1\\d\\s").arg(separator))));
  const int measured = m_view->Measurement().project.hyd_static_meas_pressure;
  ASSERT_GT(measured, 3000);
  EXPECT_TRUE(text.contains(QRegularExpression(QString("Static pressure at rated load \\(meas\\.\\)\\s+%1\\s+kPa").arg(measured))))
      << text.toStdString();
  const double mean = m_view->Runner().Eval(IndexOf('J'))->hydWeightByPressure.mean;
  const QString kg = QString::asprintf("%.0f", float(mean * 1000.0 * 0.011349 / 9.80665));
  EXPECT_TRUE(text.contains(QRegularExpression(QString("Avg\\. measured weight\\s+%1\\s+kg").arg(kg))))
      << text.toStdString();
  // Each test with a given factor ('A'..'H') names the static pressure the project lacks.
  EXPECT_EQ(text.count("Static pressure at rated load missing in the project data"), 8) << text.toStdString();
}

// A piston area never entered: the weight by pressure reads "-" without a unit in the panel
// and the report, and its note names the area; the pressure it was measured from stays. The
// measured static pressure needs the area too: every test names it once.
TEST_F(NadrViewHydraulic, WithoutAPistonAreaTheWeightReadsDashAndTheAreaIsNamed) {
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german);
    if (german) ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
    OpenHydraulic([](PROJECTRECORD& p) {
      p.hyd_static_pressure = 4000;
      p.hyd_eff_area_total = 0;
    });
    const QString named = UiTextOfId(1817);
    m_view->OnTestActivate(RowOf('J'));
    const QStringList panel = Panel();
    ASSERT_EQ(panel.size(), 2) << panel.join(" / ").toStdString();
    EXPECT_TRUE(panel[0].endsWith("|kPa")) << panel[0].toStdString();
    EXPECT_EQ(panel[1], UiTextOfId(1035) + "|-|");
    EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), UiTextOfId(1861) + '\n' + named);
    PanelShot(german ? "area-de" : "area", RowOf('J'));

    m_view->TestList()->SetCheck(RowOf('J'), true);
    const QString text = PrintedReportText(m_view, QDir(m_folder).filePath("../area.pdf"), {.bGermanTexts = german});
    EXPECT_TRUE(text.contains(UiTextOfId(1035) + " - " + UiTextOfId(1861) + ' ' + named)) << text.toStdString();
    EXPECT_EQ(text.count(named), 10) << text.toStdString();
    CloseTab();
  }
}

TEST_F(NadrViewHydraulic, WithTheGermanTextsTheReportPrintsInGerman) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  // The check of the printed report finds any English catalogue text, and in a comma locale
  // any decimal point.
  int pictures = 0;
  const QString text = PrintEveryKind(&pictures, {.bGermanTexts = true});
  EXPECT_EQ(pictures, 10);
  EXPECT_EQ(text.count("Faktor (gegeben)"), 9) << text.toStdString();
  EXPECT_EQ(text.count("Faktor (gem.)"), 9);
  EXPECT_EQ(text.count("Max. Druckabfall"), 3);
  EXPECT_EQ(text.count("Mittl. Druck"), 2);
  const QString separator = QRegularExpression::escape(QLocale().decimalPoint());
  EXPECT_TRUE(text.contains(QRegularExpression(QString("Dauer\\s+4%1").arg(separator) + "0\\s+s")));
  EXPECT_TRUE(text.contains("Mittl. gemessenes Gewicht"));
  EXPECT_EQ(text.count("Statischer Druck bei Nennlast fehlt in den Projektdaten"), 8) << text.toStdString();
  // Measured, never judged: no verdict under the measurement's standard.
  EXPECT_FALSE(text.contains("bestanden")) << text.toStdString();
}

TEST_F(NadrViewHydraulic, ShotOfASystemPressureTest) {
  m_main->resize(1600, 1000);
  m_main->show();
  OpenHydraulic([](PROJECTRECORD& p) {
    p.hyd_static_pressure = 4000;
    p.hyd_eff_area_total = 11349;
  });
  ResizeView(1300, 820);
  m_view->OnTestActivate(RowOf('H'));
  QCoreApplication::processEvents();
  Shot(m_view);
}

}  // namespace
