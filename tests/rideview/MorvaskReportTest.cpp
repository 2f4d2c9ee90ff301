// The ride view's own reports: the synthetic ride recorded by an acceleration device, opened
// in the ride view, evaluated and printed as the ride report (REPORT 4) and the ISO report
// (REPORT 200) through the registered callbacks; the PDFs are read back as text.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <map>

#include "RideTestFiles.h"
#include "RideViewFixture.h"
#include "SyntheticRide.h"
#include "UiTextsForTest.h"
#include "core/Profile.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportDocument.h"
#include "projects/MeasKind.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportValueFormat.h"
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

class MorvaskReport : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_CATALOGUE));
    InstallEvaluationBodies();
  }
  void SetUp() override {
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
    for (const char* key : {"Acceleration", "Speed", "Jerk", "Distance"}) WriteProfileInt("Units", key, 0);
    WriteProfileInt("Report", "PrintISO18738Averages", 1);
    RegisterRideReportCallbacks();
    m_main.resize(1200, 900);
  }
  void TearDown() override {
    if (m_view) {
      if (m_view->IsLoaderRunning()) SendMessage(m_view, WM_TAB_CLOSE, 0, 0);
      RunEventsUntil([this] { return !m_view->IsLoaderRunning(); });
      delete m_view;
    }
    for (int code : {kRideReportOtherFileTypes, 17, 21, 22, 23}) SetRideReportCallbacks(code, {});
    WriteProfileInt("Report", "PrintISO18738Averages", 0);
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
  }

  // The synthetic ride (1000 Hz) recorded by the acceleration device (as a lift ride, or at an
  // escalator measuring position), opened and evaluated in the ride view.
  void OpenEvaluated(int escalatorPosition) {
    const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(1000);
    std::vector<double> z(ride.z.size());
    for (size_t i = 0; i < z.size(); ++i) z[i] = ride.z[i] + ridetest::kGravity;
    const QString path = m_dir.filePath(QStringLiteral("Ride 7.TML"));
    const std::vector<double> fast(6 * z.size(), ridetest::kGravity);
    ASSERT_TRUE(ridetest::WriteVR3Samples(path, 0x7, ride.x, ride.y, z, fast, escalatorPosition));
    m_view = new CRideViewProbe(&m_main);
    MEASUREMENTREF ref;
    ref.path = path;
    ref.kind = MEASKIND_RIDE;
    ref.project = MorvaskReportProject();
    m_view->SetMeasurement(ref);
    m_view->SetProjectRowReader([](int) { return std::optional<PROJECTRECORD>(); });
    m_view->OnInitDialog();
    m_view->resize(1200, 900);
    m_main.show();
    ASSERT_TRUE(RunEventsUntil([this] { return m_view->IsDataLoaded(); }));
    ASSERT_TRUE(WaitForRideEvaluation(*m_view));
  }

  // Prints through the view's command; the preview writes the PDF and notes the pictures of
  // the job's folder with their sizes.
  QString Print(bool iso) {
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
    return testsupport::PdfText(pdf);
  }
  // The line of the text that holds the caption.
  static QString LineWith(const QString& text, const QString& caption) {
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (line.contains(caption)) return line.simplified();
    return QString();
  }

  QTemporaryDir m_dir;
  CRideMainStandIn m_main;
  CRideViewProbe* m_view = nullptr;
  QStringList m_boxes;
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
}

}  // namespace
