// The chart window: building the charts, the average tool, print, CSV export from the window
// and the optimal tensioning with the tab closing while it runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#include "ChartEvents.h"
#include "ChartTestFiles.h"
#include "UiTextsForTest.h"
#include "charts/CChartBalloonLabel.h"
#include "charts/CChartViewDlg.h"
#include "charts/ChartLooks.h"
#include "core/Profile.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/ChartPrintRequest.h"
#include "projects/MeasKind.h"
#include "tml/CTMLFileVR3.h"
#include "support/FiguresForUser.h"

namespace {

// Stands in for the main window: answers print requests through the project page's printing
// with a recording printer, and keeps the tab-closed answers.
class CMainStandIn : public QWidget, public IChartReportPrinter {
public:
  // What the last print call saw; the path stays empty and the flag false until a print request
  // has been handled.
  QString printedPicture;
  QSize pictureSize;
  bool pictureExisted = false;
  int tabsClosed = 0;

  // Writes the same few bytes whatever resource is asked for, since the tests look at the picture
  // and not at the report. The answer is false if the file cannot be written.
  bool WriteReportResource(int, const QString&, const QString& path) override {
    return charttest::WriteFile(path, "template");
  }
  // The picture has to be examined during this call: the test expects the file to be gone once the
  // request has been handled. Existence and size are therefore noted here, and the path is kept to
  // check the deletion afterwards.
  void PrintLoadReport(int, const PROJECTRECORD&, const QString&, const QString&, const QString& bitmapPath) override {
    printedPicture = bitmapPath;
    pictureExisted = QFile::exists(bitmapPath);
    pictureSize = QImage(bitmapPath).size();
  }

private:
  // Runs the project page's own printing with this object as the printer, so the call comes back
  // through WriteReportResource and PrintLoadReport. A message whose payload is not of this pair
  // type is answered without printing.
  LRESULT OnPrintChart(PROGRAMMESSAGE& m) {
    if (auto* request = m.Payload<std::pair<QString, MEASUREMENTREF>>()) PrintChartRequest(request->first, request->second, *this);
    return 0;
  }
  LRESULT OnTabClosed(WPARAM, LPARAM) {
    ++tabsClosed;
    return 0;
  }
  // Binds the two messages to the handlers above for this widget. A message the view sends to its
  // parent is seen by the tests only if it has an entry here.
  CMessageMap m_map{this, {{WM_PRINT_CHART, &CMainStandIn::OnPrintChart}, {WM_TAB_CLOSED, &CMainStandIn::OnTabClosed}}};
};

// Opens chart windows on recordings written to a temporary directory, with message boxes and the
// parent window replaced by recorders. Views are locals of the tests, so they are destroyed before
// `main`, which they are constructed with.
class ChartView : public testing::Test {
protected:
  void SetUp() override {
    // The expected axis labels, curve names and balloon texts are put together from these strings:
    // 172 with the unit gives "Load [kg]", and 228 to 230 begin the three figures of a balloon.
    const std::pair<int, const char*> texts[] = {{168, "Total"}, {172, "Load"},      {190, "Time"},  {200, "optimal"},
                                                 {228, "Min."},  {229, "Max."},      {230, "Av."},   {233, "Acceleration"}};
    for (const auto& [id, text] : texts) SetUiText(id, QString::fromUtf8(text));
    // Both settings are written before each test because some tests store other values (load unit
    // 2, legend 0), which would otherwise carry over. Load unit 0 gives kilograms and a factor of
    // 1.
    WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Load"), 0);
    WriteProfileInt(QStringLiteral("ChartingCtrl"), QStringLiteral("ShowLegend"), 1);
    // Keeps the text and answers OK at once, so no box waits for a user. Tests compare `boxes` as
    // a whole, which also shows that no further box came up.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& r) {
      boxes.push_back(r.strText);
      return IDOK;
    });
  }
  void TearDown() override {
    // The handlers capture the fixture or locals of a test body by reference, so neither may stay
    // installed after the test.
    SetMessageBoxHandler({});
    SetFileDialogHandler({});
  }

  // Opens a view and brings it to a finished state before handing it to the test, which owns it. A
  // file that cannot be read or a kind that is not charted still yields a view, without curves.
  std::unique_ptr<CChartViewDlg> Open(int kind, const QString& path) {
    MEASUREMENTREF ref;
    ref.kind = kind;
    ref.path = path;
    ref.measName = QStringLiteral("Recording 7");
    ref.projectName = QStringLiteral("Hall B");
    auto view = std::make_unique<CChartViewDlg>(ref, &main);
    view->resize(1000, 600);
    view->show();
    // The order matters: the layout gives the chart its size, the posted events are delivered
    // without running an event loop, and the replot then works with the final geometry.
    view->layout()->activate();
    QCoreApplication::sendPostedEvents();
    view->GetChart().replot();
    return view;
  }

  // A load recording at 100 samples per second.
  QString LoadFile(const std::vector<int>& active, unsigned samples, const std::function<int(int, unsigned)>& value,
                   int suspension = 0) {
    // The counter gives every recording its own name, so a test can open a second one without
    // overwriting the first.
    const QString path = dir.filePath(QStringLiteral("load%1.TML").arg(++files));
    EXPECT_TRUE(charttest::WriteLoadFile(path, active, samples, value, suspension));
    return path;
  }

  // Curve names in series order, including what the average tool and the tensioning append to
  // them, so one comparison covers number, order and text.
  static QStringList Names(const CChartViewDlg& view) {
    QStringList names;
    for (int i = 0; i < view.GetChart().GetSeriesCount(); ++i) names << view.GetChart().GetSeries(i)->name();
    return names;
  }

  // Finds a button by the object name "ctrl" plus its id. The result is null when there is no such
  // button, and the tests use it without asking.
  static QPushButton* Button(const CChartViewDlg& view, int id) {
    return view.findChild<QPushButton*>(QStringLiteral("ctrl%1").arg(id));
  }

  QTemporaryDir dir;
  CMainStandIn main;
  QStringList boxes;
  int files = 0;
};

}  // namespace

TEST_F(ChartView, LoadChartShowsEachActiveChannelSmoothedAndTheTotal) {
  // 1000 samples at 100 per second make the 10 s of the time axis. Channel 0 is constant, so
  // smoothing leaves it at 100; channel 2 climbs from 0 to 49 over and over, which makes the
  // smoothing visible.
  const QString path = LoadFile({0, 2}, 1000, [](int ch, unsigned i) { return ch == 0 ? 100 : static_cast<int>(i % 50); });
  auto view = Open(MEASKIND_LOAD_MEAS, path);
  const CChartCtrl& chart = view->GetChart();
  // Channels count from 0 in the file and from 1 in the names, so 2 becomes "CH 03". Channels
  // without a sensor get no curve, and the total follows the channels.
  EXPECT_EQ(Names(*view), (QStringList{"CH 01", "CH 03", "Total"}));
  EXPECT_EQ(view->GetBalloons().size(), 3u);
  EXPECT_EQ(chart.GetBottomAxis()->range(), QCPRange(0, 10));
  EXPECT_EQ(chart.GetTitle(), QStringLiteral("Recording 7"));
  EXPECT_EQ(chart.GetLeftAxis()->label(), QStringLiteral("Load [kg]"));
  EXPECT_EQ(chart.GetBottomAxis()->label(), QStringLiteral("Time  [s]"));
  EXPECT_TRUE(Button(*view, CChartViewDlg::kTensioningId)->isEnabled());
  const auto third = chart.GetSeries(1)->data();
  // Sample 2 has the raw value 2 and its predecessor 1, which gives (1 + 24 × 2) / 25 = 1.96. The
  // raw predecessor counts: carrying on the smoothed 0.96 of sample 1 would give 1.9584 instead.
  EXPECT_DOUBLE_EQ(third->at(2)->value, (1.0 + 24.0 * 2.0) / 25.0);
  // The total is the sum of the smoothed curves at the same sample, here 100 + 1.96 = 101.96.
  EXPECT_DOUBLE_EQ(chart.GetSeries(2)->data()->at(2)->value, 100.0 + (1.0 + 24.0 * 2.0) / 25.0);
  EXPECT_EQ(view->GetBalloons()[0]->GetText(), testsupport::FiguresForUser("Min.: 100.00 Max.: 100.00 Av.: 100.00"));
  // Balloons exist from the start but stay hidden until the curve info box is ticked.
  EXPECT_FALSE(view->GetBalloons()[0]->IsVisible());
  view->findChild<QCheckBox*>(QStringLiteral("ctrl%1").arg(CChartViewDlg::kCurveInfoId))->setChecked(true);
  EXPECT_TRUE(view->GetBalloons()[2]->IsVisible());

  // Curves of the same values get their balloons at different points, not one on another.
  std::set<int> points;
  for (const auto& balloon : view->GetBalloons()) points.insert(balloon->GetPointIndex());
  // The set drops equal indexes, so the two sizes agree only if every balloon sits at its own
  // point.
  EXPECT_EQ(points.size(), view->GetBalloons().size());

  // With a single active channel the total would repeat that curve, and none is drawn.
  auto single = Open(MEASKIND_LOAD_MEAS, LoadFile({4}, 10, [](int, unsigned) { return 5; }));
  EXPECT_EQ(Names(*single), (QStringList{"CH 05"}));
}

TEST_F(ChartView, LoadUnitAndSuspensionRatioScaleTheCurves) {
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Load"), 2);
  auto view = Open(MEASKIND_LOAD_MEAS, LoadFile({0}, 5, [](int, unsigned) { return 44; }, 1));  // 2:1
  EXPECT_EQ(view->GetUnitText(), QStringLiteral("lbs"));
  // The unit factor and the suspension ratio are multiplied: 2.20454… × 2 = 4.40909…, so the raw
  // 44 is drawn as 194. The samples are all equal, so smoothing does not alter the figure.
  EXPECT_DOUBLE_EQ(view->GetUnitFactor(), 2.2045454545454546 * 2.0);
  EXPECT_NEAR(view->GetChart().GetSeries(0)->data()->at(0)->value, 194.0, 1e-9);
  EXPECT_EQ(view->GetChart().GetLeftAxis()->label(), QStringLiteral("Load [lbs]"));
}

TEST_F(ChartView, AverageToolAveragesBetweenItsTwoLines) {
  // 30 s: channel 1 steps from 100 to 300 at 15 s, channel 2 is 50 throughout.
  const QString path = LoadFile({0, 1}, 3000, [](int ch, unsigned i) { return ch == 1 ? 50 : i < 1500 ? 100 : 300; });
  auto view = Open(MEASKIND_LOAD_MEAS, path);
  view->OnAverageTool();
  EXPECT_TRUE(view->IsAverageToolOn());
  EXPECT_FALSE(view->IsZoomMode());
  EXPECT_FALSE(view->GetChart().GetZoomEnabled());
  ASSERT_NE(view->GetAverageLine(0), nullptr);
  // The lines start at one third and two thirds of the 30 s. Until the averages are worked out,
  // the names carry a dash in place of a figure.
  EXPECT_DOUBLE_EQ(view->GetAverageLine(0)->GetValue(), 10.0);
  EXPECT_DOUBLE_EQ(view->GetAverageLine(1)->GetValue(), 20.0);
  EXPECT_EQ(Names(*view), (QStringList{"CH 01 Av.: -", "CH 02 Av.: -", "Total Av.: -"}));

  view->GetAverageLine(0)->SetValue(0.0);
  view->GetAverageLine(1)->SetValue(10.0);
  // The averages are refreshed by this message, which names the moved line by its cursor id and
  // arrives when the posted events are sent. From 0 to 10 s lies wholly before the step at 15 s,
  // so channel 1 averages 100 and the total 100 + 50 = 150.
  PostMessage(view.get(), WM_CHART_CURSOR_MOVED, view->GetAverageLine(0)->GetCursorId(), 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Names(*view), testsupport::FiguresForUser(QStringList{"CH 01 Av.: 100.00", "CH 02 Av.: 50.00", "Total Av.: 150.00"}));

  // Both lines now stand at 0, leaving nothing between them to average. The names then end in a
  // bare dash without "Av.:".
  view->GetAverageLine(1)->SetValue(0.0);
  view->UpdateAverages();
  EXPECT_EQ(Names(*view), (QStringList{"CH 01-", "CH 02-", "Total-"}));

  // Zooming and averaging exclude each other: switching to zoom takes the two lines away, restores
  // the plain names and enables zooming again.
  view->OnZoom();
  EXPECT_EQ(Names(*view), (QStringList{"CH 01", "CH 02", "Total"}));
  EXPECT_EQ(view->GetChart().GetCursorCount(), 0u);
  EXPECT_TRUE(view->GetChart().GetZoomEnabled());
  view->OnAverageTool();
  view->OnZoom();
  view->OnAverageTool();
  // After on, off and on again there are two lines, not four, so each switch to zoom removed the
  // earlier pair.
  EXPECT_EQ(view->GetChart().GetCursorCount(), 2u);
}

TEST_F(ChartView, PrintHandsThePictureToTheProjectPageWhichDeletesIt) {
  // The file is made in a lambda called on the spot. It returns a value, so it has to use
  // EXPECT_TRUE: a failing ASSERT leaves its function with a plain return, which does not compile
  // here.
  auto view = Open(MEASKIND_FORCE, [&] {
    const QString path = dir.filePath("force.TML");
    EXPECT_TRUE(charttest::WriteForceFile(path, {1, 2, 3, 2, 1}));
    return path;
  }());
  view->OnPrint();
  QCoreApplication::sendPostedEvents();
  // This was noted while the report was printed; the check below for a missing file looks at the
  // disk after the request is finished.
  EXPECT_TRUE(main.pictureExisted);
  EXPECT_EQ(main.pictureSize, QSize(CChartViewDlg::kPrintWidth, CChartViewDlg::kPrintHeight));
  EXPECT_FALSE(QFile::exists(main.printedPicture));
  const QString first = main.printedPicture;
  view->OnPrint();
  QCoreApplication::sendPostedEvents();
  EXPECT_NE(main.printedPicture, first) << "each print has its own private picture";
}

TEST_F(ChartView, CsvExportAsksForTheFileAndReportsOneThatCannotBeWritten) {
  const QString force = dir.filePath("force.TML");
  ASSERT_TRUE(charttest::WriteForceFile(force, {1, 2}));
  auto view = Open(MEASKIND_FORCE, force);
  QString answer = dir.filePath("out.csv");
  int dialogs = 0;
  // `answer` is captured by reference, so the test changes the user's reply between exports
  // without installing a new handler.
  SetFileDialogHandler([&](const FILEDIALOGREQUEST& r) {
    ++dialogs;
    EXPECT_TRUE(r.bSave);
    EXPECT_EQ(r.strDefaultSuffix, QStringLiteral("csv"));
    return answer;
  });
  EXPECT_TRUE(view->SaveToCSV());
  EXPECT_TRUE(QFile::exists(answer));
  // The directory "missing" does not exist, so the file cannot be created: the export fails and
  // one box names the file.
  answer = dir.filePath("missing/out.csv");
  EXPECT_FALSE(view->SaveToCSV());
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains(QStringLiteral("out.csv")));
  // An empty path is how the dialog reports cancelling. That counts as success, because nothing
  // went wrong that the user would have to be told.
  answer.clear();
  EXPECT_TRUE(view->SaveToCSV()) << "cancelled";
}

TEST_F(ChartView, CsvExportThatCannotRunTellsTheUserAndFails) {
  // The path of the recording takes the place of %s, written with the platform's own separators as
  // the expected messages show.
  SetUiText(805, QStringLiteral("Not readable: %s"));
  SetUiText(941, QStringLiteral("kind not exported"));
  const QString force = dir.filePath("force.TML");
  ASSERT_TRUE(charttest::WriteForceFile(force, {1, 2}));
  const QString garbage = dir.filePath("garbage.TML");
  ASSERT_TRUE(charttest::WriteFile(garbage, "not a recording"));
  const QString none = dir.filePath("none.TML");
  struct Case {
    int kind;
    QString path;
    QString message;
  };
  // The first two kinds are refused for the kind itself, although their file can be read. The
  // other three have a kind that can be exported but a file that is absent or holds no recording.
  const Case cases[] = {
      {MEASKIND_RIDE, force, QStringLiteral("kind not exported")},
      {MEASKIND_LOAD_SINGLE, force, QStringLiteral("kind not exported")},
      {MEASKIND_SOUND, none, QStringLiteral("Not readable: ") + QDir::toNativeSeparators(none)},
      {MEASKIND_FORCE, garbage, QStringLiteral("Not readable: ") + QDir::toNativeSeparators(garbage)},
      {MEASKIND_LOAD_MEAS, garbage, QStringLiteral("Not readable: ") + QDir::toNativeSeparators(garbage)},
  };
  int dialogs = 0;
  SetFileDialogHandler([&](const FILEDIALOGREQUEST&) {
    ++dialogs;
    return dir.filePath("out.csv");
  });
  for (const Case& c : cases) {
    auto view = Open(c.kind, c.path);
    // Opening the view may already have put up a box of its own, so the list is emptied to leave
    // just what the export reports.
    boxes.clear();
    EXPECT_FALSE(view->SaveToCSV()) << c.kind;
    EXPECT_EQ(boxes, QStringList{c.message}) << c.kind;
  }
  // The export checks kind and recording before it asks for a file name, so a user is not made to
  // choose a file for nothing.
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(QFile::exists(dir.filePath("out.csv")));
}

TEST_F(ChartView, OptimalTensioningNamesTheRopesWithTheirDeviation) {
  // The ropes carry 100 and 300, on average 200. The first lacks (200 - 100) / 200 = 50 % and the
  // second has 50 % too much, hence the signs expected below.
  auto view = Open(MEASKIND_LOAD_MEAS, LoadFile({0, 1}, 200, [](int ch, unsigned) { return ch == 0 ? 100 : 300; }));
  QPushButton* button = Button(*view, CChartViewDlg::kTensioningId);
  button->click();
  // The button stays disabled while the worker runs, so a second run cannot be started beside the
  // first.
  EXPECT_FALSE(button->isEnabled());
  // The wait keeps processing events, which lets the result of the worker reach the view; a plain
  // sleep would block it.
  QTRY_VERIFY_WITH_TIMEOUT(!view->IsTensioningRunning(), 5000);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(Names(*view), testsupport::FiguresForUser(QStringList{"CH 01 (optimal: 50.0 %)", "CH 02 (optimal: -50.0 %)", "Total"}));
  button->click();
  QTRY_VERIFY_WITH_TIMEOUT(!view->IsTensioningRunning(), 5000);
  // A second run replaces the appended text. If it were added to the existing name, the deviation
  // would stand there twice.
  EXPECT_EQ(Names(*view), testsupport::FiguresForUser(QStringList{"CH 01 (optimal: 50.0 %)", "CH 02 (optimal: -50.0 %)", "Total"}));
}

TEST_F(ChartView, TensioningOfOneRopeShowsTheLegendAndChangesNothingElse) {
  // Has to be stored before Open, over the value 1 from SetUp, for the view to start without its
  // legend.
  WriteProfileInt(QStringLiteral("ChartingCtrl"), QStringLiteral("ShowLegend"), 0);
  auto view = Open(MEASKIND_LOAD_MEAS, LoadFile({3}, 50, [](int, unsigned) { return 70; }));
  EXPECT_FALSE(view->GetChart().legend->visible());
  Button(*view, CChartViewDlg::kTensioningId)->click();
  EXPECT_TRUE(view->GetChart().legend->visible());
  QTRY_VERIFY_WITH_TIMEOUT(!view->IsTensioningRunning(), 5000);
  // A single rope has nothing to be compared with, so its name gets no deviation, while the legend
  // has still been switched on by the click.
  EXPECT_EQ(Names(*view), QStringList{"CH 04"});
  EXPECT_TRUE(Button(*view, CChartViewDlg::kTensioningId)->isEnabled());
}

TEST_F(ChartView, TabClosingWhileTensioningRunsAnswersAndEndsTheWorker) {
  // Four channels of 40000 samples give the worker enough to do that the close message meets it
  // still running.
  auto view = Open(MEASKIND_LOAD_MEAS, LoadFile({0, 1, 2, 3}, 40000, [](int ch, unsigned i) { return ch * 10 + static_cast<int>(i % 7); }));
  Button(*view, CChartViewDlg::kTensioningId)->click();
  PostMessage(view.get(), WM_TAB_CLOSE, 3, 4);
  // The first round delivers the close message, the second picks up what its handling may have
  // posted in turn, such as the answer to the parent.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(main.tabsClosed, 1);
  EXPECT_FALSE(view->IsTensioningRunning());
  // Events are processed once more after the view is gone, so that a late message from the worker
  // would show up here if it were still aimed at the destroyed window.
  view.reset();
  QCoreApplication::processEvents();
}

TEST_F(ChartView, SoundAndAccelerationAndUnknownKinds) {
  const QString sound = dir.filePath("sound.TML");
  ASSERT_TRUE(charttest::WriteSoundFile(sound, charttest::SoundRecord(0, "60.0") + charttest::SoundRecord(2500, "64.0")));
  auto view = Open(MEASKIND_SOUND, sound);
  ASSERT_EQ(view->GetChart().GetSeriesCount(), 1);
  EXPECT_EQ(view->GetChart().GetSeries(0)->dataCount(), 2);
  // The records lie 0 and 2500 ms from the start, and the axis is in seconds.
  EXPECT_EQ(view->GetChart().GetBottomAxis()->range(), QCPRange(0, 2.5));
  EXPECT_FALSE(Button(*view, CChartViewDlg::kTensioningId)->isEnabled());

  SetUiText(919, QStringLiteral("kind not shown"));
  auto unknown = Open(MEASKIND_LOAD_SINGLE, sound);
  // A kind the window does not chart is reported in one box and leaves the chart empty. The whole
  // list is compared, so the sound chart opened before must not have reported anything.
  EXPECT_EQ(boxes, QStringList{QStringLiteral("kind not shown")});
  EXPECT_EQ(unknown->GetChart().GetSeriesCount(), 0);

  auto broken = Open(MEASKIND_RIDE, dir.filePath("none.TML"));
  EXPECT_EQ(broken->GetChart().GetSeriesCount(), 0);
}

// The legend names the sound curve; a recording that cannot be read leaves no curve and shows
// no legend rather than an empty box. With QUILLON_SHOT set, the sound chart is saved there.
TEST_F(ChartView, SoundLegendNamesItsCurveAndIsHiddenWithoutOne) {
  SetUiText(358, QStringLiteral("Sound level"));
  const QString sound = dir.filePath("sound.TML");
  ASSERT_TRUE(charttest::WriteSoundFile(sound, charttest::SoundRecord(0, "60.0") + charttest::SoundRecord(2500, "64.0")));
  auto view = Open(MEASKIND_SOUND, sound);
  EXPECT_EQ(Names(*view), QStringList{"Sound level"});
  EXPECT_TRUE(view->GetChart().legend->visible());
  EXPECT_TRUE(LegendHasEntries(view->GetChart()));
  if (const QString shot = qEnvironmentVariable("QUILLON_SHOT"); !shot.isEmpty()) view->grab().save(shot);

  auto unreadable = Open(MEASKIND_SOUND, dir.filePath("none.TML"));
  EXPECT_EQ(unreadable->GetChart().GetSeriesCount(), 0);
  EXPECT_FALSE(unreadable->GetChart().legend->visible());
}

TEST_F(ChartView, AccelerationChartShowsTheChannelsOfTheChannelMask) {
  CTMLFileVR3 file;
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  VR3CONFIGBLOCK block;
  // 0x05 sets bits 0 and 2, one bit for each axis from X on. Y is recorded with the constant 9 but
  // its bit is clear, so it must not appear as a curve.
  block.wReserved64 = 0x05;  // byte 64: X and Z
  ASSERT_TRUE(file.m_Parameters.SetParameters(block));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 6, 1, 10, 30, 15)));
  const std::int16_t x[] = {1, 2, 3, 4};
  const std::int16_t y[] = {9, 9, 9, 9};
  const std::int16_t z[] = {1, 1, 1, 1};
  ASSERT_TRUE(file.m_Measurement.SetData(x, y, z, nullptr, 4));
  const QString path = dir.filePath("ride.TML");
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();
  SetUiText(274, QStringLiteral("X axis"));
  SetUiText(276, QStringLiteral("Z axis"));
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Acceleration"), 0);

  auto view = Open(MEASKIND_RIDE, path);
  EXPECT_EQ(Names(*view), (QStringList{"X axis", "Z axis"}));
  // Gain 0 reads as 1 and an axis matrix of zeros as the identity: 2 × 9.80665 per count.
  const auto xs = view->GetChart().GetSeries(0)->data();
  // The second sample of X is 2 counts: 2 × 2 × 9.80665 = 39.2266.
  EXPECT_NEAR(xs->at(1)->value, 2 * 2 * 9.80665, 1e-6);
  // Samples are 1 ms apart, so four of them make the axis end at 0.004 s.
  EXPECT_NEAR(xs->at(1)->key, 0.001, 1e-12);
  // Gravity is taken off the Z axis: one count gives 2 × 9.80665, less 9.80665 leaves 9.80665. X
  // has no such deduction.
  EXPECT_NEAR(view->GetChart().GetSeries(1)->data()->at(0)->value, 2 * 9.80665 - 9.80665, 1e-6);
  EXPECT_EQ(view->GetChart().GetBottomAxis()->range(), QCPRange(0, 0.004));
}

// A legend outside its plot draws its entries over its box: each entry's place shows more
// than the box's own colour.
TEST_F(ChartView, LoadLegendShowsEveryChannelOverItsBox) {
  auto view = Open(MEASKIND_LOAD_MEAS, LoadFile({0, 1, 2, 3, 4}, 50, [](int ch, unsigned) { return 70 + ch; }));
  CChartCtrl& chart = view->GetChart();
  ASSERT_TRUE(chart.legend->visible());
  ASSERT_EQ(chart.legend->itemCount(), 6);
  const QImage picture = chart.grab().toImage();
  const QColor box = chart.legend->brush().color();
  for (int i = 0; i < chart.legend->itemCount(); ++i) {
    // Entry rectangles are in the chart's own coordinates, the same as those of the grabbed
    // picture, so pixels can be looked up directly.
    const QRect entry = chart.legend->item(i)->outerRect();
    int drawn = 0;
    for (int y = entry.top(); y <= entry.bottom(); ++y)
      for (int x = entry.left(); x <= entry.right(); ++x)
        if (picture.pixelColor(x, y) != box) ++drawn;
    // A few stray pixels are not enough to count as a drawn entry, so more than 20 must differ
    // from the box.
    EXPECT_GT(drawn, 20) << "entry " << i << " (" << chart.GetSeries(i)->name().toStdString() << ") not drawn";
  }
}

// A shown legend without entries (nothing drawn yet) takes no room above the plot and draws
// no empty box; the first curve brings it out with its frame and fill.
TEST_F(ChartView, AnEmptyLegendTakesNoRoomAndDrawsNoBox) {
  CChartCtrl chart;
  chart.resize(400, 300);
  ApplyLegendLooks(chart, true);
  chart.replot();
  const int plotTopWithoutEntries = chart.axisRect()->outerRect().top();
  EXPECT_EQ(chart.legend->borderPen().style(), Qt::NoPen);
  EXPECT_EQ(chart.legend->brush().style(), Qt::NoBrush);

  chart.CreateLineSeries(QStringLiteral("CH 01"), 0x0000FF, 1, 0);
  // The looks were applied once, before there was a curve. Frame, fill and room for the legend
  // have to come with this replot, without another call.
  chart.replot();
  EXPECT_TRUE(chart.legend->visible());
  // The plot must have moved down by at least the height of one entry; the -1 turns "greater than"
  // into "at least" for whole pixels.
  EXPECT_GT(chart.axisRect()->outerRect().top(), plotTopWithoutEntries + chart.legend->item(0)->outerRect().height() - 1);
  EXPECT_NE(chart.legend->borderPen().style(), Qt::NoPen);
  EXPECT_NE(chart.legend->brush().style(), Qt::NoBrush);
}
