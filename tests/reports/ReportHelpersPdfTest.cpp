// A report whose callbacks define their values through the definition helpers prints the
// formatted values: exported as PDF and read back as text.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "ReportLocaleTestSupport.h"
#include "ReportTestCallbacks.h"
#include "core/UiTextsForTest.h"
#include "core/UnitSystem.h"
#include "platform/MailSettings.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportJob.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportAxisDefinitions.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportLimitDefinitions.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportValueFormat.h"
#include "support/PdfText.h"

using namespace reporttest;

namespace {

// What the callbacks print: a limit set, one ride's Z block with two travels.
struct RIDEREPORT {
  LIMITSETDEF limits;
  // The block starts out value-initialised. The test fills only slots 0 and 1 and leaves the A95
  // of slot 1 at zero, which prints as "-".
  std::unique_ptr<VIBRATIONRESULT> pZ = std::make_unique<VIBRATIONRESULT>();
};
// The callbacks are plain functions and reach the report data through this pointer. It must be set
// before Print and stay valid until Print returns.
RIDEREPORT* g_pReport = nullptr;

// Gives records 0 and 1, the two slots the test fills.
int CountTravels(int, void*) { return 2; }

// Defines what belongs to the whole ride. Each call stands before "&& ok", so a failed definition
// does not keep the later ones from running but still makes the result false.
bool DefineRideVariables(int job, int, void*) {
  ReportJobDefineVariableStart(job);
  bool ok = ReportDefineTextField(job, "data", "project", "Lift 7");
  ok = ReportDefineLimitFields(job, "Ride", "Limits", g_pReport->limits) && ok;
  ok = ReportDefineValueUnitField(job, "data", "rated", FormatSpeedValue(1.6), GetSpeedUnitName(GetReportUnit(RQ_SPEED).nUnit)) && ok;
  // The band runs from 1.472 to 1.68 m/s, so 1.7 is 0.02 too fast.
  ok = ReportDefineSpeedDeviation(job, "Ride", "Speed", 1.7, 1.6 * 0.92, 1.6 * 1.05) && ok;
  return ReportDefineAxisResultFields(job, "Ride.Z", *g_pReport->pZ) && ok;
}

// The record number counts from 0 and doubles as the slot in the block, while the printed travel
// number counts from 1.
bool DefineTravelFields(int job, int record, int, void*) {
  bool ok = ReportDefineIntVariable(job, "Travel", "Nr", record + 1);
  ok = ReportDefineAxisResultVariables(job, record, "Travel", "Z", *g_pReport->pZ) && ok;
  const double limit = g_pReport->limits.limits[9];  // the vertical ISO limit at constant speed
  return ReportDefineAccelDeviation(job, "Travel", "Z.Limit", g_pReport->pZ->dMaxPkPk[record], limit, false) && ok;
}

class ReportHelpersPdf : public ReportUnitsTest {
protected:
  void SetUp() override {
    ReportUnitsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetReportTemplateFolder(TemplateFolder());
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
    MAILSETTINGS mail;
    // This program does nothing and reports success, so the mail step after the export passes
    // without sending anything.
    mail.strProgram = QStringLiteral("/bin/true");
    mail.Save();
    SetUiText(261, QStringLiteral("OK"));
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
    MAILSETTINGS().Save();
    ReportUnitsTest::TearDown();
  }
  QTemporaryDir m_work;
  QStringList m_boxes;
};

TEST_F(ReportHelpersPdf, ThePrintedReportShowsTheFormattedValues) {
  SetUnit("Acceleration", 1);  // mg
  SetUnit("Jerk", 0);
  SetUnit("Speed", 0);
  RIDEREPORT report;
  report.limits.name = "Test limits";
  report.limits.limits[9] = 0.5;   // maxvervibconst_iso
  report.limits.limits[15] = 1.5;  // maxjerk
  report.pZ->dMaxPkPk[0] = 0.5;
  report.pZ->dMax0Pk[0] = -0.3;
  report.pZ->dA95PkPk[0] = 0.4;
  report.pZ->dMaxPkPk[1] = 0.6;
  report.pZ->dMax0Pk[1] = 0.35;
  g_pReport = &report;

  QWidget parent;
  // Begin and End are left out here, so the report has to print without them.
  CReportPrinter printer(0, 9004, &parent, DefineTravelFields, CountTravels, DefineRideVariables, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
  printer.SetPdfExport("ride.pdf", m_work.path(), "Ride report", "", "");
  EXPECT_TRUE(printer.Print());
  // The report is a local object, so the pointer is cleared before it can dangle.
  g_pReport = nullptr;
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();

  const QString text = testsupport::PdfText(m_work.filePath("ride.pdf"));
  // Each line as printed; its decimal points are the user's separator.
  const auto shows = [&text](const char* line) {
    // Every point in the line is replaced, so an expected line may contain points only inside
    // numbers.
    const QString expected = QString::fromUtf8(line).replace('.', UiSeparator());
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  };
  shows("Project: Lift 7 Limit set: Test limits");
  shows("Rated speed: 1.60 m/s");
  shows("Speed check: +0.02 result 0");  // 1.70 above 1.68
  // The template's brackets make an empty value visible: a limit left at zero prints nothing
  // between them.
  shows("Vertical limit: 51.0 Jerk limit: 1.50 Empty limit: []");
  // Equals the line of travel 1, because the figures for the whole ride come from slot 0 as well.
  shows("Whole ride Pk2Pk: 51.0 0-Pk: 30.6 A95: 40.8");
  shows("Travel 1 Pk2Pk: 51.0 0-Pk: 30.6 A95: 40.8");
  shows("Travel 1 deviation: [] result 1");  // exactly at the limit
  shows("Travel 2 Pk2Pk: 61.2 0-Pk: 35.7 A95: -");
  shows("Travel 2 deviation: [+10.2] result 0");
}

}  // namespace
