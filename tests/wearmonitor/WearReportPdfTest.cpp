// The wear report printed to PDF from a lift behind the mock cloud and read back as text: the
// header, both periods, the marked floors, the traction advice, alerts, no raw missing values.
#include <QRegularExpression>
#include <QFile>

#include "platform/report/CReportDocument.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"
#include "wearmonitor/ReportDataFixture.h"
#include "wearmonitor/WearReport.h"
#include "core/UiTextsForTest.h"
#include "core/PrintfNumber.h"

namespace {

QString g_wearPdfPath;

void WearPdfToFile(CReportPrinter& printer) {
  printer.SetPreview([](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(g_wearPdfPath, "Wear report")); });
}

class WearReportPdf : public ReportDataTest {
protected:
  void SetUp() override {
    ReportDataTest::SetUp();
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    g_wearPdfPath = m_dir.filePath("wear.pdf");
    RegisterWearReportPrinter(&WearPdfToFile);
    g_strWearReportMessages[7 * 256 + 82] = "Car moved out of the door zone";
  }
  void TearDown() override {
    CQVReportDlg::SetPrintHook({});
    SetReportTemplateFolder({});
    g_strWearReportMessages[7 * 256 + 82].clear();
    ReportDataTest::TearDown();
  }
  // The week of the reference fixture, with floor 4 (label "3") opening its doors far more
  // often than the main entrance, a traction of 1.2 and one safety alert.
  void AddScenario() {
    ASSERT_TRUE(m_lift.LoadFixture(qEnvironmentVariable("QUILLON_TEST_DATA") + "/wearmonitor/wear_week_rides.json"));
    for (int i = 0; i < 20; ++i) {
      SIMWEARRIDE ride;
      ride.utcMs = CSimWearLift::UtcMs(2026, 3, 8, 12, i, 0);
      ride.fields = QJsonObject{{"startFloor", 4}, {"stopFloor", 0}, {"numberOfDoorMovements", 9}, {"leveledPrecision", "1.5"},
                                {"currentLoad", 300}, {"speed", "1.55"}, {"distance", "12.0"}};
      m_lift.rides.append(ride);
    }
    m_lift.series["traction"] = {{CSimWearLift::UtcMs(2026, 3, 5, 6, 0, 0), 1.2}, {CSimWearLift::UtcMs(2026, 3, 8, 6, 0, 0), 1.2}};
    SIMWEARMESSAGE alert;
    alert.utcMs = CSimWearLift::UtcMs(2026, 3, 8, 10, 15, 0);
    alert.component = "CABIN";
    alert.componentError = 82;
    alert.floor = 2;
    m_lift.messages.append(alert);
  }
  // The report of the scenario's lift for 7 to 10 March against 4 to 6 March, printed and
  // read back.
  QString PrintScenario(const testsupport::PDFCHECK& check = {}) {
    AddScenario();
    CQVReportDlg tab(m_report.m_measRef);
    tab.m_measRef.projectName = "Tower 7";
    tab.m_measRef.project.aPLZ = "12345";
    tab.m_measRef.project.aOrt = "Springfield";
    tab.BuildIgnoredAlerts();
    tab.m_dtReportStart = COleDateTime(2026, 3, 7, 0, 0, 0);
    tab.m_dtReportEnd = COleDateTime(2026, 3, 10, 23, 59, 59);
    tab.m_dtCompareStart = COleDateTime(2026, 3, 4, 0, 0, 0);
    tab.m_dtCompareEnd = COleDateTime(2026, 3, 6, 23, 59, 59);
    m_lift.InstallOn(m_cloud);
    RunHere(tab);
    if (tab.m_pStatsPeriod == nullptr) {
      ADD_FAILURE() << tab.FailedRequestsText().toStdString();
      return QString();
    }
    tab.OnReportStatus(QVRS_PRINT, 0);
    EXPECT_EQ(tab.m_pStatsPeriod, nullptr);
    EXPECT_EQ(tab.StatusText(), "");
    return testsupport::PdfText(g_wearPdfPath, check);
  }
};

TEST_F(WearReportPdf, WithTheGermanTextsTheReportPrintsInGerman) {
  const TimeZoneScope tz("UTC");
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  // The check of the printed report finds any English catalogue text, and in a comma locale
  // any decimal point.
  const QString text = PrintScenario({.bGermanTexts = true});
  EXPECT_TRUE(text.contains("Vergleichszeitraum")) << text.toStdString();
}

TEST_F(WearReportPdf, AReportFromTheMockCloud) {
  const TimeZoneScope tz("UTC");
  const QString text = PrintScenario();
  ASSERT_FALSE(text.isEmpty());
  const QString plain = text.simplified();
  const auto date = [&](int y, int m, int d) { return UiDateText(QDate(y, m, d)); };
  for (const QString& expected : {QString("Ostrel Period Report"), QString("12345 Springfield"), date(2026, 3, 7) + " - " + date(2026, 3, 10),
                                  date(2026, 3, 4) + " - " + date(2026, 3, 6), QString("* -1"),
                                  QString("Caution: Traction is very low. Possible safety issue!"),
                                  QString("Car moved out of the door zone"), QString("DOWN travels"), QString("Door Statistics")}) {
    EXPECT_TRUE(plain.contains(expected)) << expected.toStdString();
  }
  // The flagged floor; pdftotext may drop the narrow blank after the mark.
  EXPECT_TRUE(plain.contains(QRegularExpression("(^| )! ?3 "))) << plain.toStdString();
  EXPECT_FALSE(plain.contains("-9999")) << plain.toStdString();
  // Column heads and units break between words, never inside one.
  EXPECT_FALSE(text.contains(QRegularExpression("Compariso *\n"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QRegularExpression("\\bk *\n *g\\b"))) << text.toStdString();
  const QString keep = qEnvironmentVariable("QUILLON_KEEP_WEAR_REPORT");
  if (!keep.isEmpty()) QFile::copy(g_wearPdfPath, keep);
}

}  // namespace
