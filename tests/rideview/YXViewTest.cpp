// The inspection device's ride view: opening its binary recording (means removed, the buttons
// it offers), recordings it does not show, the chart reports' pictures by the view's state,
// the ISO report of an evaluated ride read back from its PDF, and the rows and fields of the
// ISO report with their average slots.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QAbstractButton>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

#include "CaldrixRecordingWriter.h"
#include "RideViewFixture.h"
#include "SyntheticRide.h"
#include "UiTextsForTest.h"
#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportValueFormat.h"
#include "rideview/CYXViewDlg.h"
#include "rideview/RideReportCallbacks.h"
#include "support/PdfText.h"

namespace {

// The rate serves both to synthesise the ride and as the rate written to the file, so the engine's
// sample period has to come out as 1/250 s.
constexpr int kYXTestRate = 250;
// Added to Z and, like the X offset below, expected to disappear when the loader removes the
// means.
constexpr float kYXTestGravity = 9.80665f;
constexpr float kYXTestOffsetX = 0.5f;

// Opens up members the tests need from outside: the double click that maximises a chart, and the
// measurement whose project limits are changed between two report runs.
class CYXViewProbe : public CYXViewDlg {
public:
  using CYXViewDlg::CYXViewDlg;
  using CMorvaskViewDlg::OnChartDblClk;
  using CMorvaskViewDlg::m_measurement;
};

// Uses the application's default locale, whereas the core test's helper asks for the system
// locale.
QString YXTestLocale(const QString& withPoint) {
  return QString(withPoint).replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// The synthetic ride as the device records it: X with an offset, Z with gravity.
caldrixtest::RECORDING SyntheticRecording() {
  const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(kYXTestRate);
  caldrixtest::RECORDING r;
  r.sampleRate = kYXTestRate;
  // The offsets are added after the conversion to float, the type the recording's samples are
  // written in.
  for (size_t i = 0; i < ride.z.size(); ++i)
    r.samples.push_back({static_cast<float>(ride.x[i]) + kYXTestOffsetX, static_cast<float>(ride.y[i]),
                         static_cast<float>(ride.z[i]) + kYXTestGravity});
  return r;
}

// The values are chosen for what the reports print: 1.6 m/s with 90 and 110 % gives the band "86 -
// 106" in m/min, and the empty postal code leaves a leading blank before the city.
PROJECTRECORD YXTestProject() {
  PROJECTRECORD p;
  p.Name = QStringLiteral("Tower A");
  p.aFabriknummer = QStringLiteral("F-1001");
  p.aPLZ = QString();
  p.aOrt = QStringLiteral("Linz");
  p.ratedSpeed = 1.6;
  p.limitSet.name = QStringLiteral("Standard");
  // Limits are found by column name, so the test does not depend on their order in the table.
  for (size_t i = 0; i < p.limitSet.limits.size(); ++i) {
    if (qstrcmp(kLimitColumnNames[i], "minspeedpercent") == 0) p.limitSet.limits[i] = 90.0;
    if (qstrcmp(kLimitColumnNames[i], "maxspeedpercent") == 0) p.limitSet.limits[i] = 110.0;
    if (qstrcmp(kLimitColumnNames[i], "maxhorvib_iso") == 0) p.limitSet.limits[i] = 0.2;
  }
  return p;
}

class YXView : public ::testing::Test {
protected:
  // Runs once per suite, and so again for the derived YXReportFields. Captions are compared with
  // the English catalogue, and the evaluation needs its bodies installed before the first ride is
  // opened.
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
    // Tests change these settings, so each starts from unit 0 everywhere, without average rows and
    // with the unfiltered raw values.
    for (const char* key : {"Acceleration", "Speed", "Jerk", "Distance"}) WriteProfileInt("Units", key, 0);
    WriteProfileInt("Report", "PrintISO18738Averages", 0);
    WriteProfileInt("Report", "Use10LPDataForReport", 0);
    m_main.resize(1200, 900);
  }
  // Also runs after a failed assertion, when the loader may still be at work. The view is asked to
  // close and the loader is waited for before the view is deleted.
  void TearDown() override {
    if (m_view) {
      if (m_view->IsLoaderRunning()) SendMessage(m_view, WM_TAB_CLOSE, 0, 0);
      RunEventsUntil([this] { return !m_view->IsLoaderRunning(); });
      delete m_view;
    }
    // The handler captures this fixture, so it must be gone before the fixture is.
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
  }

  // A view of a recording at path (kind 11 unless said), its window built when init.
  void Open(const QString& path, int kind = 11, bool init = true) {
    // The former view is not deleted here; a test that opens several does that itself. With init
    // false no window is built and no recording is loaded, and the caller fills the engine by
    // hand.
    m_view = new CYXViewProbe(&m_main);
    MEASUREMENTREF ref;
    ref.path = path;
    ref.kind = kind;
    ref.projectName = QStringLiteral("Tower A");
    ref.measName = QStringLiteral("Ride 1");
    ref.project = YXTestProject();
    m_view->SetMeasurement(ref);
    if (init) {
      m_view->OnInitDialog();
      m_view->resize(1200, 900);
      m_main.show();
      QCoreApplication::processEvents();
    }
  }
  QString WriteSynthetic() {
    const QString path = m_dir.filePath(QStringLiteral("ride.yxr"));
    // An empty path reports a failed write, which OpenEvaluated checks.
    return caldrixtest::WriteRecording(path, SyntheticRecording()) ? path : QString();
  }
  // Opens the synthetic ride and lets its evaluation finish.
  void OpenEvaluated() {
    const QString path = WriteSynthetic();
    ASSERT_FALSE(path.isEmpty());
    Open(path);
    // Two waits are needed, as the evaluation follows the loading: first the samples have to be in
    // the engine, then its results.
    ASSERT_TRUE(RunEventsUntil([this] { return m_view->IsDataLoaded(); }));
    ASSERT_TRUE(WaitForRideEvaluation(*m_view));
  }
  // A control that does not exist counts as disabled.
  bool Enabled(int id) const { return m_view->Control(id) && m_view->Control(id)->isEnabled(); }

  // Prints through the view's command; the preview writes the PDF and notes the pictures of
  // the job's folder with their sizes.
  QString Print(bool iso) {
    m_pictures.clear();
    m_folderDuringJob.clear();
    const QString pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    // Removing the previous PDF makes sure that a print that produces nothing is not answered with
    // the text of the one before.
    QFile::remove(pdf);
    // The preview runs in the middle of the job, the only time the picture folder can be
    // inspected, since it is gone once the print command returns. The lambda refers to the local
    // pdf and is replaced on each call, so a test that prints without this helper sets a preview
    // of its own.
    m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) {
      m_folderDuringJob = m_view->ReportFolder();
      for (const QString& name : QDir(m_folderDuringJob).entryList({"*.png"}, QDir::Files))
        m_pictures[name] = QImage(QDir(m_folderDuringJob).filePath(name)).size();
      ASSERT_TRUE(document.WritePdf(pdf, "Report"));
    });
    iso ? m_view->PrintIsoReport() : m_view->PrintReport();
    // With this environment variable set, the ISO report is kept under the given path for viewing.
    // QFile::copy does not overwrite, hence the removal first.
    if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty() && iso) {
      QFile::remove(keep);
      QFile::copy(pdf, keep);
    }
    return testsupport::PdfText(pdf);
  }

  QTemporaryDir m_dir;
  CRideMainStandIn m_main;
  CYXViewProbe* m_view = nullptr;
  QStringList m_boxes;
  // Path noted while the job ran; afterwards it is used to check that the folder has been deleted.
  QString m_folderDuringJob;
  std::map<QString, QSize> m_pictures;
};

// --- Opening ----------------------------------------------------------------------------------

TEST_F(YXView, ShowsTheDeviceRecordingWithoutItsMeans) {
  OpenEvaluated();
  const CRideEvaluator& e = m_view->Engine();
  EXPECT_EQ(e.GetCount(RIDEQ_ACC_X), SyntheticRecording().samples.size());
  EXPECT_DOUBLE_EQ(e.m_dSamplePeriod, 1.0 / kYXTestRate);
  // The synthetic ride has one travel in each direction, which is also why its ISO report has no
  // average rows.
  EXPECT_EQ(e.m_nTravels, 2);
  for (int id : {CMorvaskViewDlg::IDC_RAW_DATA, CMorvaskViewDlg::IDC_FILTER, CMorvaskViewDlg::IDC_VECTOR,
                 CMorvaskViewDlg::IDC_ISO_REPORT})
    EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(CMorvaskViewDlg::IDC_ADD_SENSOR));
  EXPECT_EQ(static_cast<QLabel*>(m_view->Control(CMorvaskViewDlg::IDC_STATUS_TEXT))->text(), "Evaluation done");
  ASSERT_NE(m_view->Control(CMorvaskViewDlg::IDC_DEVICE_ALGORITHMS), nullptr);
  // The control is created but stays hidden for this device.
  EXPECT_TRUE(m_view->Control(CMorvaskViewDlg::IDC_DEVICE_ALGORITHMS)->isHidden());
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

// A recording the view cannot show is named in the status line, never a blank view alone.
TEST_F(YXView, RecordingsItDoesNotShowLeaveItEmptyAndSayWhy) {
  const QString valid = WriteSynthetic();
  const QString empty = m_dir.filePath(QStringLiteral("empty.yxr"));
  ASSERT_TRUE(caldrixtest::WriteRecording(empty, caldrixtest::RECORDING{}));
  // The first case uses a readable file, so the kind alone is what stops it; the other two have
  // the right kind and fail on the file.
  const struct {
    const char* name;
    QString path;
    int kind;
  } cases[] = {{"another kind", valid, 7},
               {"missing file", m_dir.filePath(QStringLiteral("none.yxr")), 11},
               {"no samples", empty, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.path, c.kind);
    ASSERT_TRUE(RunEventsUntil([this] { return !m_view->IsLoaderRunning(); }));
    // The status line is set while messages are handled, so those still queued have to be
    // delivered before it is read.
    DeliverPostedMessages();
    EXPECT_FALSE(m_view->IsDataLoaded());
    for (int id : {CMorvaskViewDlg::IDC_RAW_DATA, CMorvaskViewDlg::IDC_FILTER, CMorvaskViewDlg::IDC_VECTOR,
                   CMorvaskViewDlg::IDC_ADD_SENSOR, CMorvaskViewDlg::IDC_ISO_REPORT})
      EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(m_view->Control(CMorvaskViewDlg::IDC_STATUS_TEXT)->isHidden());
    EXPECT_EQ(static_cast<QLabel*>(m_view->Control(CMorvaskViewDlg::IDC_STATUS_TEXT))->text(),
              "The recording cannot be read or is too short to be shown.");
    EXPECT_EQ(m_view->Control(CMorvaskViewDlg::IDC_STATUS_ICON)->property("statusIcon").toInt(),
              CMorvaskViewDlg::kIconError);
    // The tab still closes.
    m_main.closed.reset();
    SendMessage(m_view, WM_TAB_CLOSE, 1, 2);
    ASSERT_TRUE(RunEventsUntil([this] { return m_main.closed.has_value(); }));
    delete m_view;
    // Keeps TearDown from deleting the last view a second time.
    m_view = nullptr;
  }
  EXPECT_TRUE(m_boxes.isEmpty());
}

// --- Chart reports ----------------------------------------------------------------------------

// The print buttons wait for the engine as the base view's commands do: a click while it
// works prints nothing, the same click once it is free prints.
TEST_F(YXView, PrintButtonsPrintNothingWhileTheEngineWorks) {
  OpenEvaluated();
  int printed = 0;
  m_view->SetReportPreview([&](const CReportDocument&, QWidget*) { ++printed; });
  const auto clickBoth = [this] {
    for (int id : {CMorvaskViewDlg::IDC_PRINT, CMorvaskViewDlg::IDC_ISO_REPORT}) {
      auto* button = qobject_cast<QAbstractButton*>(m_view->Control(id));
      ASSERT_NE(button, nullptr);
      // click() does nothing on a disabled button, so both are enabled by force. Otherwise the
      // busy case could pass without the command ever being reached.
      button->setEnabled(true);
      button->click();
    }
  };
  // The flag is set by hand, which puts the view in the busy state without a real evaluation and
  // its timing.
  m_view->Engine().m_bBusy = true;
  clickBoth();
  m_view->Engine().m_bBusy = false;
  EXPECT_EQ(printed, 0);
  clickBoth();
  // One print for each of the two buttons.
  EXPECT_EQ(printed, 2);
}

// The three upper pictures share one height and the lowest has its own, in the proportion of the
// charts on screen with fractions dropped. Heights 100 and 130 give 3 × 187 + 244 = 805 pixels in
// all, equal ones 4 × 201 = 804. Two zero heights are treated as equal charts; if only the upper
// ones are zero, the lowest picture takes the whole 807.
TEST(YXChartPictures, HeightsFollowTheChartsOnScreen) {
  const struct {
    int h0, h3, upper, lowest;
  } cases[] = {{100, 130, 187, 244}, {150, 150, 201, 201}, {0, 0, 201, 201}, {0, 200, 0, 807}};
  for (const auto& c : cases) {
    const RIDEALLCHARTSHEIGHTS h = RideAllChartsPictureHeights(c.h0, c.h3);
    EXPECT_EQ(h.nUpper, c.upper) << c.h0 << " " << c.h3;
    EXPECT_EQ(h.nLowest, c.lowest) << c.h0 << " " << c.h3;
  }
}

TEST_F(YXView, ChartReportsSaveThePicturesOfTheViewState) {
  OpenEvaluated();
  // All four charts: in their on-screen proportions, with the sensor of the recording.
  QString text = Print(false);
  // Computed from the charts as laid out now, because their heights depend on the window; the
  // calculation itself is checked in HeightsFollowTheChartsOnScreen.
  const RIDEALLCHARTSHEIGHTS h =
      RideAllChartsPictureHeights(m_view->ChartDef(0).pChart->height(), m_view->ChartDef(3).pChart->height());
  EXPECT_EQ(m_pictures, (std::map<QString, QSize>{{"temp1.png", {1397, h.nUpper}},
                                                  {"temp2.png", {1397, h.nUpper}},
                                                  {"temp3.png", {1397, h.nUpper}},
                                                  {"temp4.png", {1397, h.nLowest}}}));
  EXPECT_TRUE(text.contains("Caldrix")) << text.toStdString();
  EXPECT_TRUE(text.contains("010401234567"));
  EXPECT_TRUE(text.contains("Tower A"));
  // The folder existed during the job, and afterwards both the folder and the view's note of it
  // are gone.
  EXPECT_FALSE(m_folderDuringJob.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(m_folderDuringJob));
  EXPECT_TRUE(m_view->ReportFolder().isEmpty());

  // The X chart maximised with its spectrum: the chart and the spectrum in 60 : 40.
  m_view->OnChartDblClk(CMorvaskViewDlg::IDC_CHART_X);
  m_view->ShowFrequencyAnalysis(true);
  ASSERT_TRUE(m_view->IsChartMaximised());
  ASSERT_TRUE(m_view->IsSpectrumShown());
  Print(false);
  // The two pictures share 808 pixels: 60 % is 484.8, rounded to 485, and 40 % is 323.2, rounded
  // to 323. Without the spectrum the chart gets all 808.
  EXPECT_EQ(m_pictures, (std::map<QString, QSize>{{"temp1.png", {1397, 485}}, {"temp2.png", {1397, 323}}}));
  m_view->ShowFrequencyAnalysis(false);
  Print(false);
  EXPECT_EQ(m_pictures, (std::map<QString, QSize>{{"temp1.png", {1397, 808}}}));
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

// --- ISO report -------------------------------------------------------------------------------

TEST_F(YXView, IsoReportShowsEachTravelInTheDisplayUnits) {
  // Written before the ride is opened, over the zeros from SetUp.
  WriteProfileInt("Units", "Acceleration", 1);  // mg
  WriteProfileInt("Units", "Speed", 2);         // m/min
  WriteProfileInt("Report", "PrintISO18738Averages", 1);
  OpenEvaluated();
  const QString text = Print(true);
  ASSERT_FALSE(text.isEmpty());
  // The ISO report consists of text and tables and saves no chart pictures.
  EXPECT_TRUE(m_pictures.empty());
  const CRideEvaluator& e = m_view->Engine();
  EXPECT_TRUE(text.contains("1. Travel section")) << text.toStdString();
  EXPECT_TRUE(text.contains("2. Travel section"));
  EXPECT_FALSE(text.contains("Averages for"));  // one travel each way: no average rows
  // Values of travel 1 as the view's units print them.
  const QString isoX = FormatAccelerationValue(e.m_vibration[VIB_WEIGHTED_X].dMaxPkPk[0], false, true);
  const QString speed = FormatSpeedValue(e.GetTravelValue(0, TV_PEAK_SPEED), false, true);
  // "-" stands for a missing value and would be found in the text anyway, for example in "86 -
  // 106", so the search below would prove nothing.
  ASSERT_NE(isoX, "-");
  EXPECT_TRUE(text.contains(isoX)) << isoX.toStdString();
  EXPECT_TRUE(text.contains(speed)) << speed.toStdString();
  EXPECT_TRUE(text.contains("mg"));
  EXPECT_TRUE(text.contains("m/min"));
  EXPECT_TRUE(text.contains("86 - 106"));  // 1.6 m/s × 90 % and 110 % in m/min
  EXPECT_TRUE(text.contains("Standard"));
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

// --- Rows and fields --------------------------------------------------------------------------

class YXReportFields : public YXView {
protected:
  // A view of a recording (no window) whose engine holds travels with the given directions
  // (+1 up, -1 down); every slot's peak speed is 1 + slot / 100 m/s in its direction.
  void OpenWithTravels(std::initializer_list<int> directions) {
    // One sample is enough: the engine is filled by hand below, but the report callbacks read the
    // recording's file themselves and need it on disk.
    const QString path = m_dir.filePath(QStringLiteral("short.yxr"));
    caldrixtest::RECORDING r;
    r.samples = {{0.1f, 0.2f, 9.8f}};
    ASSERT_TRUE(caldrixtest::WriteRecording(path, r));
    Open(path, 11, false);
    CRideEvaluator& e = m_view->Engine();
    e.m_nTravels = static_cast<int32_t>(directions.size());
    double* speed = TravelValueArray(e.m_stats, TV_PEAK_SPEED);
    // Slots beyond the travels are filled too, so that a printed speed names the slot it was read
    // from: 1.04 can only be slot 4.
    for (int slot = 0; slot < kMaxTravels; ++slot) speed[slot] = 1.0 + slot / 100.0;
    int slot = 0;
    // The sign of the peak speed carries the direction; a down travel in slot 1 holds -1.01.
    for (int direction : directions) speed[slot++] *= direction;
    // Different values in the raw and the 10 Hz block show which of the two a report took.
    e.m_vibration[VIB_RAW_X].dMaxPkPk[0] = 0.25;
    e.m_vibration[VIB_FIR10_X].dMaxPkPk[0] = 0.125;
    e.m_bValid = true;
    m_job = CReportJob::Open();
  }
  void TearDown() override {
    // The job is closed before the base class deletes the view.
    if (m_job) CReportJob::Close(m_job);
    YXView::TearDown();
  }
  QString Field(const char* name) const {
    const REPORTVALUE* value = CReportJob::Find(m_job)->Fields().Find(QLatin1String(name));
    return value ? value->strContents : QStringLiteral("<none>");
  }
  QString Variable(const char* name) const {
    const REPORTVALUE* value = CReportJob::Find(m_job)->Variables().Find(QLatin1String(name));
    return value ? value->strContents : QStringLiteral("<none>");
  }
  int m_job = 0;
};

TEST_F(YXReportFields, AverageRowsReadTheirOwnSlots) {
  WriteProfileInt("Report", "PrintISO18738Averages", 1);
  // The last row is the one that shows a wrong slot. For {1, -1, -1} it is row 3 of 4 but reads
  // slot 4, because slot 3 stays reserved for the up average; for {-1, -1} there is no up travel
  // and row 2 reads slot 2. A single travel has no average and prints its own slot 0.
  const struct {
    std::initializer_list<int> directions;
    int rows;
    const char* lastTitle;
    const char* lastSpeed;  // m/s, from the slot the last row reads
  } cases[] = {
      {{1, 1, -1}, 4, "Averages for 2 UP travels", "1.03"},
      {{1, -1, -1}, 4, "Averages for 2 DOWN travels", "1.04"},  // slot 4, not the single up travel's 3
      {{-1, -1}, 3, "Averages for 2 DOWN travels", "1.02"},
      {{1, 1, -1, -1}, 6, "Averages for 2 DOWN travels", "1.05"},
      {{1}, 1, "1. Travel section", "1.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastTitle);
    OpenWithTravels(c.directions);
    ASSERT_EQ(GetRideReportRecordCount(RIDEREPORT_ISO, m_view), c.rows);
    ASSERT_TRUE(DefineRideReportFieldsVR3(m_job, c.rows - 1, RIDEREPORT_ISO, m_view));
    EXPECT_EQ(Field("Fahrabschnitt.Head.GesamtErgebnis"), c.lastTitle);
    EXPECT_EQ(Field("Fahrabschnitt.Performance.Speed.Max"), YXTestLocale(c.lastSpeed));
    CReportJob::Close(m_job);
    // OpenWithTravels opens a new job for each case, and 0 keeps TearDown from closing this one
    // again.
    m_job = 0;
    delete m_view;
    m_view = nullptr;
  }
  // Averages off: one row per travel; no travel: none.
  WriteProfileInt("Report", "PrintISO18738Averages", 0);
  OpenWithTravels({1, 1, -1});
  EXPECT_EQ(GetRideReportRecordCount(RIDEREPORT_ISO, m_view), 3);
  // The count is taken from the engine at the time of the call, so changing it here is enough.
  m_view->Engine().m_nTravels = 0;
  EXPECT_EQ(GetRideReportRecordCount(RIDEREPORT_ISO, m_view), 0);
}

TEST_F(YXReportFields, TheIsoReportDefinesItsAxisCaptionsAndColumnHeads) {
  OpenWithTravels({1});
  // These captions are variables of the whole report, so no row has to be defined first.
  ASSERT_TRUE(DefineRideReportVariablesVR3(m_job, RIDEREPORT_ISO, m_view));
  const std::pair<const char*, const char*> captions[] = {
      {"Label.xAxis", "X axis"}, {"Label.yAxis", "Y axis"}, {"Label.zAxis", "Z axis"},
      {"Head.Pk2Pk", "Pk to Pk"}, {"Head.02Pk", "0 to Pk"}};
  for (const auto& [name, text] : captions) EXPECT_EQ(Variable(name), text) << name;
}

TEST_F(YXReportFields, RawValuesComeFromTheChosenBlocks) {
  OpenWithTravels({1, -1});
  ASSERT_TRUE(DefineRideReportVariablesVR3(m_job, RIDEREPORT_ISO, m_view));
  ASSERT_TRUE(DefineRideReportFieldsVR3(m_job, 0, RIDEREPORT_ISO, m_view));
  EXPECT_EQ(Variable("Special.rawflag"), "");
  EXPECT_EQ(Field("Fahrabschnitt.RawX.Pk2Pk"), YXTestLocale("0.250"));
  WriteProfileInt("Report", "Use10LPDataForReport", 1);
  // The job keeps the values it was given, so both variables and fields have to be defined again
  // before the changed setting shows.
  ASSERT_TRUE(DefineRideReportVariablesVR3(m_job, RIDEREPORT_ISO, m_view));
  ASSERT_TRUE(DefineRideReportFieldsVR3(m_job, 0, RIDEREPORT_ISO, m_view));
  EXPECT_EQ(Variable("Special.rawflag"), "(10 Hz LP)");
  EXPECT_EQ(Field("Fahrabschnitt.RawX.Pk2Pk"), YXTestLocale("0.125"));
  // The largest horizontal raw value has to follow the same block as the single axis, or the table
  // and its check would disagree.
  EXPECT_EQ(Field("Fahrabschnitt.Analyse.maxrawhor.value"), YXTestLocale("0.125"));
  EXPECT_EQ(Variable("Special.Seitenumbruch"), "{\\rtf1{page}}");
  EXPECT_EQ(CReportJob::Find(m_job)->Variables().Find("Special.Seitenumbruch")->nType, unsigned{REPORT_TYPE_RTF});
  EXPECT_EQ(Variable("sensor.model"), "Caldrix");
  EXPECT_EQ(Variable("data.city"), " Linz");  // no postal code: the blank stays
}

// A limit of 0 and a speed band without rated speed or percentage are no limits: nothing is
// checked, no verdict is printed beside the empty limit.
TEST_F(YXReportFields, WithoutALimitThereIsNoCheck) {
  OpenWithTravels({1, -1});
  // Looks among the row's fields first and then among the variables, so the checks below do not
  // depend on where a value is defined.
  const auto value = [this](const char* name) {
    const QString field = Field(name);
    return field == "<none>" ? Variable(name) : field;
  };
  // With 1.0 m/s, 95 and 105 % give 0.95 to 1.05, and travel 1 peaks at 1.00, inside the band.
  // Taking away the rated speed or the lower percentage removes the band, its text and the
  // verdict.
  const struct {
    double ratedSpeed, minPercent;
    const char* speedLimit;
    const char* speedDeviation;
  } cases[] = {{1.0, 95.0, "0.95 - 1.05", "OK"}, {0.0, 95.0, "", ""}, {1.0, 0.0, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speedLimit);
    // Changed in place in the open view; the callbacks use the new limits at the next definition,
    // so one view serves all cases.
    PROJECTRECORD& project = m_view->m_measurement.project;
    project.ratedSpeed = c.ratedSpeed;
    for (size_t i = 0; i < project.limitSet.limits.size(); ++i) {
      if (qstrcmp(kLimitColumnNames[i], "minspeedpercent") == 0) project.limitSet.limits[i] = c.minPercent;
      if (qstrcmp(kLimitColumnNames[i], "maxspeedpercent") == 0) project.limitSet.limits[i] = 105.0;
      if (qstrcmp(kLimitColumnNames[i], "maxjerk") == 0) project.limitSet.limits[i] = 0.0;
    }
    ASSERT_TRUE(DefineRideReportVariablesVR3(m_job, RIDEREPORT_ISO, m_view));
    ASSERT_TRUE(DefineRideReportFieldsVR3(m_job, 0, RIDEREPORT_ISO, m_view));
    EXPECT_EQ(value("Fahrabschnitt.Analyse.Speed.limit"), YXTestLocale(c.speedLimit));
    EXPECT_EQ(value("Fahrabschnitt.Analyse.Speed.deviation"), c.speedDeviation);
    // The result stays "1" even where nothing was checked, so a missing limit never counts as a
    // failure.
    EXPECT_EQ(value("Fahrabschnitt.Analyse.Speed.result"), "1");
    EXPECT_EQ(value("Fahrabschnitt.Analyse.Jerk.limit"), "");
    EXPECT_EQ(value("Fahrabschnitt.Analyse.Jerk.deviation"), "");
    EXPECT_EQ(value("Fahrabschnitt.Analyse.Jerk.result"), "1");
  }
}

TEST_F(YXReportFields, WhatTheCallbacksRefuse) {
  OpenWithTravels({1, -1});
  // Results not valid: no row.
  m_view->Engine().m_bValid = false;
  EXPECT_FALSE(DefineRideReportFieldsVR3(m_job, 0, RIDEREPORT_ISO, m_view));
  m_view->Engine().m_bValid = true;
  // An unknown kind: no record, no picture, the variables after the common ones refused.
  EXPECT_EQ(GetRideReportRecordCount(7, m_view), 0);
  EXPECT_FALSE(SaveRideReportCharts(7, m_view));
  EXPECT_FALSE(DefineRideReportFieldsVR3(m_job, 0, 7, m_view));
  // Without a view.
  EXPECT_EQ(GetRideReportRecordCount(RIDEREPORT_ISO, nullptr), 0);
  EXPECT_FALSE(DefineRideReportVariablesVR3(m_job, RIDEREPORT_ISO, nullptr));
  EXPECT_FALSE(SaveRideReportCharts(RIDEREPORT_ISO, nullptr));
  // With no view there is nothing to delete, which counts as success, unlike the other callbacks.
  EXPECT_TRUE(DeleteRideReportCharts(RIDEREPORT_ISO, nullptr));
}

// Follows the order of a print job: save the charts, define the variables, define the rows, delete
// the charts. The recording is read for the variables and kept until the charts are deleted. Row 3
// is the up average, which can be defined even though the averages are switched off, since that
// setting only limits the row count.
TEST_F(YXReportFields, TheRecordingIsReadOncePerJob) {
  OpenWithTravels({1, 1, -1});
  SaveRideReportCharts(RIDEREPORT_ISO, m_view);
  ASSERT_TRUE(DefineRideReportVariablesVR3(m_job, RIDEREPORT_ISO, m_view));
  ASSERT_TRUE(QFile::remove(m_view->Measurement().path));
  // The rows of the job keep the recording read for its variables.
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(DefineRideReportFieldsVR3(m_job, row, RIDEREPORT_ISO, m_view)) << row;
  // Ends the job and drops the recording kept for it; without this step the next job would not
  // notice that the file is gone.
  DeleteRideReportCharts(RIDEREPORT_ISO, m_view);
  // The next job reads it anew, and a recording that is gone stops it.
  SaveRideReportCharts(RIDEREPORT_ISO, m_view);
  EXPECT_FALSE(DefineRideReportVariablesVR3(m_job, RIDEREPORT_ISO, m_view));
  EXPECT_FALSE(DefineRideReportFieldsVR3(m_job, 0, RIDEREPORT_ISO, m_view));
}

}  // namespace

// --- Test report -----------------------------------------------------------------------------

TEST_F(YXView, TestReportCommandPrintsTheFileFromDisk) {
  OpenEvaluated();
  // The button is found by its object name, "ctrl" followed by the command id.
  auto* button = m_view->findChild<QPushButton*>(QStringLiteral("ctrl%1").arg(CYXViewDlg::IDC_TEST_REPORT));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Test report");
  const QString pdf = m_dir.filePath(QStringLiteral("test-report.pdf"));
  int previews = 0;
  m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) {
    ++previews;
    ASSERT_TRUE(document.WritePdf(pdf, "Report"));
  });
  button->click();
  ASSERT_EQ(previews, 1);
  const QString text = testsupport::PdfText(pdf);
  EXPECT_TRUE(text.contains("Caldrix Report")) << text.toStdString();
  EXPECT_TRUE(text.contains("Tower A")) << text.toStdString();

  // A file gone from disk: no report, no message, the view as it was.
  ASSERT_TRUE(QFile::remove(m_view->Measurement().path));
  button->click();
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(m_view->IsDataLoaded());
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}
