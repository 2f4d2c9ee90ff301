// The ride view's own reports: the synthetic ride recorded by an acceleration device, opened
// in the ride view, evaluated and printed as the ride report (REPORT 4) and the ISO report
// (REPORT 200) through the registered callbacks; the PDFs are read back as text.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include "RideReportViewFixture.h"
#include "RideTestFiles.h"
#include "SyntheticRide.h"
#include "UiTextsForTest.h"
#include "core/Profile.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportDocument.h"
#include "projects/MeasKind.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportValueFormat.h"
#include "rideview/RideReportAddOns.h"
#include "rideview/RideReportCallbacks.h"
#include "support/PdfText.h"

namespace {

PROJECTRECORD MorvaskReportProject() {
  PROJECTRECORD p;
  p.Name = QStringLiteral("Harbour House");
  p.aFabriknummer = QStringLiteral("L-2207");
  p.aStrasse = QStringLiteral("Quay 4");
  p.aPLZ = QStringLiteral("4020");
  p.aOrt = QStringLiteral("Linz");
  p.aCountry = QStringLiteral("Austria");
  p.ratedSpeed = 1.6;
  p.limitSet.name = QStringLiteral("Harbour limits");
  for (size_t i = 0; i < p.limitSet.limits.size(); ++i) {
    if (qstrcmp(kLimitColumnNames[i], "minspeedpercent") == 0) p.limitSet.limits[i] = 90.0;
    if (qstrcmp(kLimitColumnNames[i], "maxspeedpercent") == 0) p.limitSet.limits[i] = 110.0;
    if (qstrcmp(kLimitColumnNames[i], "maxacc") == 0) p.limitSet.limits[i] = 1.2;
  }
  return p;
}

class MorvaskReport : public RideReportViewTest {
protected:
  void SetUp() override {
    RideReportViewTest::SetUp();
    WriteProfileInt("Report", "PrintISO18738Averages", 1);
  }
  void TearDown() override {
    RideReportViewTest::TearDown();
    WriteProfileInt("Report", "PrintISO18738Averages", 0);
  }
  void OpenEvaluated(int escalatorPosition) { RideReportViewTest::OpenEvaluated(escalatorPosition, MorvaskReportProject()); }

  // Prints through the view's command; the preview writes the PDF and notes the pictures of
  // the job's folder with their sizes.
  QString Print(bool iso, const testsupport::PDFCHECK& check = {}) {
    m_pictures.clear();
    const QString pdf = m_dir.filePath(QStringLiteral("ride.pdf"));
    QFile::remove(pdf);
    m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) {
      const QDir folder(m_view->ReportFolder());
      for (const QString& name : folder.entryList({"*.png"}, QDir::Files))
        m_pictures[name] = QImage(folder.filePath(name)).size();
      ASSERT_TRUE(document.WritePdf(pdf, "Report"));
    });
    iso ? m_view->PrintIsoReport() : m_view->PrintReport();
    if (const QString keep = qEnvironmentVariable(iso ? "QUILLON_RIDE_ISO_PDF" : "QUILLON_RIDE_PDF"); !keep.isEmpty()) {
      QFile::remove(keep);
      QFile::copy(pdf, keep);
    }
    return testsupport::PdfText(pdf, check);
  }
  void PrintMaximisedChartReports(bool german);
  std::map<QString, QSize> m_pictures;
};

TEST_F(MorvaskReport, RideReportShowsTheHeaderTheSensorAndFourPictures) {
  OpenEvaluated(1);  // handrail
  const QString text = Print(false);
  ASSERT_FALSE(text.isEmpty()) << m_boxes.join("\n").toStdString();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  // Each value beside its caption.
  EXPECT_TRUE(LineWith(text, "Project").contains("Harbour House")) << text.toStdString();
  EXPECT_TRUE(LineWith(text, "Lift serial no.").contains("L-2207"));
  EXPECT_TRUE(LineWith(text, "ZIP/City").contains("4020 Linz"));
  EXPECT_TRUE(LineWith(text, "Measurement-ID").contains("RIDE"));
  EXPECT_TRUE(text.contains("Escalator/Moving Walk - Handrail"));
  EXPECT_TRUE(LineWith(text, "VR3").contains("0036 01001234"));
  EXPECT_FALSE(text.contains("Calibration expired"));  // calibrated and recorded on 1.1.2024
  EXPECT_TRUE(text.contains("1.99"));
  const RIDEALLCHARTSHEIGHTS h = RideAllChartsPictureHeights(m_view->ChartDef(0).pChart->height(),
                                                            m_view->ChartDef(3).pChart->height());
  EXPECT_EQ(m_pictures, (std::map<QString, QSize>{{"temp1.png", {1397, h.nUpper}},
                                                  {"temp2.png", {1397, h.nUpper}},
                                                  {"temp3.png", {1397, h.nUpper}},
                                                  {"temp4.png", {1397, h.nLowest}}}));
}

TEST_F(MorvaskReport, IsoReportPrintsEveryTravelAndTheLimits) {
  OpenEvaluated(-1);
  const CRideEvaluator& e = m_view->Engine();
  ASSERT_GE(e.m_nTravels, 1);
  const QString text = Print(true);
  ASSERT_FALSE(text.isEmpty()) << m_boxes.join("\n").toStdString();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  EXPECT_TRUE(m_pictures.empty());
  for (int t = 1; t <= e.m_nTravels; ++t)
    EXPECT_TRUE(text.contains(QStringLiteral("%1. Travel section").arg(t))) << text.toStdString();
  EXPECT_FALSE(text.contains("Averages for"));  // at most one travel each way
  EXPECT_TRUE(text.contains("Harbour limits"));
  const QString band = FormatSpeedValue(1.6 * 0.9, false, true) + " - " + FormatSpeedValue(1.6 * 1.1, false, true);
  EXPECT_TRUE(text.contains(band)) << band.toStdString();
  // Travel 1's maximum speed and acceleration beside their captions.
  const QString speed = FormatSpeedValue(e.GetTravelValue(0, TV_PEAK_SPEED), false, true);
  const QString acc = FormatAccelerationValue(e.GetTravelValue(0, TV_MAX_ACC), false, true);
  ASSERT_NE(speed, "-");
  EXPECT_TRUE(LineWith(text, "Speed (").contains(speed)) << speed.toStdString();
  EXPECT_TRUE(LineWith(text, "Acceleration (").contains(acc)) << acc.toStdString();
  EXPECT_TRUE(LineWith(text, "VR3").contains("0036 01001234"));
  EXPECT_TRUE(text.contains("Elevator installation"));
  // The evaluated frame in seconds to the millisecond; the angle in degrees, or "-" for none.
  const QString frame = RideReportNumber(3, e.m_dStart) + " s - " + RideReportNumber(3, e.m_dEnd) + " s";
  EXPECT_TRUE(LineWith(text, "Evaluation frame").contains(frame)) << frame.toStdString();
  const QString angle = LineWith(text, "in moving direction").simplified();
  EXPECT_TRUE(angle.endsWith(e.m_dInclination < 0 ? QStringLiteral(" -") : RideReportNumber(1, e.m_dInclination) + "°"))
      << angle.toStdString();
}

TEST_F(MorvaskReport, WithTheGermanTextsTheIsoAndRideReportsPrintInGerman) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QString::fromUtf8(QUILLON_EN_CATALOGUE).replace(".en.txt", ".de.txt")));
  OpenEvaluated(-1);
  // The check of the printed report finds any English text of the catalogue in it.
  const QString text = Print(true, {.bGermanTexts = true});
  ASSERT_FALSE(text.isEmpty()) << m_boxes.join("\n").toStdString();
  EXPECT_TRUE(text.contains("Spitze-Spitze")) << text.toStdString();
  EXPECT_TRUE(text.contains("0-Spitze"));
  EXPECT_FALSE(text.contains("Pk to Pk"));
  EXPECT_FALSE(text.contains("0 to Pk"));
  const QString ride = Print(false, {.bGermanTexts = true});
  EXPECT_TRUE(ride.contains("Auswertebereich")) << ride.toStdString();
}

// The ISO report of a recording with fixed results (four travels and the averages of both
// directions, a page each) reads exactly as recorded in the test data, the version aside:
// a change in how reports are laid out or painted must not change what they say.
TEST_F(MorvaskReport, IsoReportOfFixedResultsReadsAsRecorded) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_CATALOGUE)));
  const QString path = m_dir.filePath(QStringLiteral("Fixed.TML"));
  ASSERT_TRUE(ridetest::WriteVR3File(path, {.records = 2000}));
  m_view = new CRideViewProbe(&m_main);
  MEASUREMENTREF ref;
  ref.path = path;
  ref.kind = MEASKIND_RIDE;
  ref.project = MorvaskReportProject();
  m_view->SetMeasurement(ref);
  CRideEvaluator& e = m_view->Engine();
  e.m_nTravels = 4;
  for (int value : {TV_PEAK_SPEED, TV_V95, TV_PEAK_JERK, TV_MAX_ACC, TV_A95_ACC, TV_MEAN_ACC, TV_MAX_DEC, TV_A95_DEC,
                    TV_MEAN_DEC, TV_TRAVEL_DISTANCE}) {
    double* values = TravelValueArray(e.m_stats, value);
    for (int slot = 0; slot < kMaxTravels; ++slot) values[slot] = (slot % 2 ? -1.0 : 1.0) * (1.0 + slot / 8.0 + value / 64.0);
  }
  for (auto& block : e.m_vibration)
    for (int slot = 0; slot < kMaxTravels; ++slot) block.dMaxPkPk[slot] = block.dA95PkPk[slot] = 0.1 + slot / 100.0;
  e.m_bValid = true;
  QString text = Print(true);
  ASSERT_FALSE(text.isEmpty()) << m_boxes.join("\n").toStdString();
  EXPECT_EQ(text.count(QChar('\f')), 6);
  text.replace(QRegularExpression(QStringLiteral("(Quillon \\S+) [0-9]+[.,][0-9]+")), QStringLiteral("\\1 <version>"));
  QFile expected(qEnvironmentVariable("QUILLON_TEST_DATA") + QStringLiteral("/rideview/iso_report_of_fixed_results.txt"));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << expected.fileName().toStdString();
  const QStringList want = QString::fromUtf8(expected.readAll()).split(QChar('\n'));
  const QStringList got = text.split(QChar('\n'));
  for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
    ASSERT_EQ(got.value(i).toStdString(), want.value(i).toStdString()) << "line " << i + 1;
}

// The ride report of the maximised Z chart (REPORT 198), then with its spectrum (REPORT 199):
// the pictures of each and the evaluated frame beside its caption. The view is opened with
// the texts of the language it prints in, as the program starts with them.
void MorvaskReport::PrintMaximisedChartReports(bool german) {
  SCOPED_TRACE(german ? "German" : "English");
  const QString english = QStringLiteral(QUILLON_EN_CATALOGUE);
  ASSERT_TRUE(LoadUiTextsFromCatalogue(german ? QString(english).replace(".en.txt", ".de.txt") : english));
  OpenEvaluated(-1);
  CRideViewProbe& view = *m_view;
  const CRideEvaluator& e = view.Engine();
  const QString frame = RideReportNumber(3, e.m_dStart) + " s - " + RideReportNumber(3, e.m_dEnd) + " s";
  view.OnChartDblClk(view.ChartDef(3).pChart->GetCtrlId());
  ASSERT_TRUE(view.IsChartMaximised());
  const struct {
    bool spectrum;
    std::map<QString, QSize> pictures;
  } cases[] = {
      {false, {{"temp1.png", {1397, 808}}}},
      {true, {{"temp1.png", {1397, 485}}, {"temp2.png", {1397, 323}}}},
  };
  for (const auto& c : cases) {
    if (view.IsSpectrumShown() != c.spectrum) view.OnFrequencyAnalysis();
    // The check of the printed report finds any English catalogue text in the German one, and
    // in a comma locale any decimal point.
    const QString text = Print(false, {.bGermanTexts = german});
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
    EXPECT_EQ(m_pictures, c.pictures) << c.spectrum;
    EXPECT_TRUE(LineWith(text, "Harbour House").contains("Harbour House")) << text.toStdString();
    EXPECT_TRUE(LineWith(text, german ? "Auswertebereich" : "Evaluation frame").contains(frame))
        << text.toStdString();
  }
  ASSERT_TRUE(LoadUiTextsFromCatalogue(english));
}

TEST_F(MorvaskReport, TheMaximisedChartAndItsSpectrumPrintInEnglish) { PrintMaximisedChartReports(false); }

TEST_F(MorvaskReport, TheMaximisedChartAndItsSpectrumPrintInGerman) { PrintMaximisedChartReports(true); }

}  // namespace
