// The hydraulic view's live recording as the user sees it: the simulated pressure sensor on
// the simulated USBXpress bus, the fake optical input box, program time sped up. Every wait is
// for what the view shows or for the stored file.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <span>

#include "NadrViewFixture.h"
#include "charts/CChartCtrl.h"
#include "core/DeviceCharTable.h"
#include "core/LanguageStrings.h"
#include "devices/Ombr4/COmbr4.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "projects/HydraulicTestSet.h"
#include "sim/CSimBQ1Sensor.h"
#include "sim/CSimOmbr4Port.h"
#include "sim/CSimSiBus.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/TMLRecordFlags.h"
#include "support/WaitUntil.h"

namespace {

using namespace nadrviewtest;

// Live chart series, in the order the view makes them.
constexpr int kLiveTestPressure = 4;
constexpr int kLiveTestLoad = 5;
constexpr int kLiveTestGiven = 6;
// Entries of the test-kind menu and their kinds: relief valve of the hand pump, re-levelling,
// rupture valve.
struct LIVEKIND {
  int menuId;
  std::uint8_t kind;
};
constexpr LIVEKIND kLiveKinds[] = {
    {3, NADRTEST_HAND_PUMP_RELIEF_VALVE}, {4, NADRTEST_RELEVELLING}, {5, NADRTEST_RUPTURE_VALVE}};

class NadrHydLive : public NadrView {
protected:
  void SetUp() override {
    FillDeviceCharTable();
    NadrView::SetUp();
    CNADRHydViewDlg::SetOpticalBoxMaker([] {
      auto port = std::make_unique<CSimOmbr4Port>();
      port->SetInputs(0x9);
      return std::make_unique<COmbr4>(std::move(port));
    });
    m_sensor.SetFramePeriod(10);
    // A pressure that rises and falls, so that the chart shows a curve.
    m_sensor.SetPressureProfile([](int64_t ms) {
      return static_cast<uint16_t>(4950 + 21000 + 8000 * std::sin(static_cast<double>(ms) / 700.0));
    });
    m_bus.AddDevice(std::string("381926"), &m_sensor);
    ASSERT_TRUE(QDir().mkpath(m_folder));
    ASSERT_TRUE(WriteHydraulicTestFile(m_folder, 0x4A3B2C1D, Stored(), QStringLiteral("Tester"),
                                       COleDateTime(2026, 3, 5, 14, 7, 9)));
  }
  void TearDown() override {
    NadrView::TearDown();
    CNADRHydViewDlg::SetOpticalBoxMaker({});
  }
  CNADRHydViewDlg* OpenLive(int staticPressure, int area = 20000) {
    auto* view = dynamic_cast<CNADRHydViewDlg*>(Open([staticPressure, area](PROJECTRECORD& r) {
      r.hyd_static_pressure = staticPressure;
      r.hyd_static_meas_pressure = 0;
      r.hyd_eff_area_total = area;
    }));
    EXPECT_NE(view, nullptr);
    return view;
  }
  template <class Pred>
  bool WaitFor(Pred pred) {
    return testsupport::WaitUntil(pred);
  }
  static QString Label(CNADRHydViewDlg* view, int id) { return static_cast<QLabel*>(view->HydControl(id))->text(); }
  static QPushButton* Record(CNADRHydViewDlg* view) {
    return static_cast<QPushButton*>(view->HydControl(CNADRHydViewDlg::IDC_RECORD));
  }
  static int Points(CNADRHydViewDlg* view, int series) {
    CChartCtrl* chart = view->TestChart();
    return chart->GetSeriesCount() > series ? chart->GetSeries(series)->dataCount() : 0;
  }
  // Chooses menu entry `id` (1..10) and waits for live points on the chart; false as soon as
  // the recording ends before.
  bool StartRecording(CNADRHydViewDlg* view, int id) {
    view->SetKindMenuRunner([id](QMenu&, const QPoint&) { return id; });
    if (!WaitFor([&] { return Record(view)->isEnabled(); })) return false;
    Record(view)->click();
    const auto shown = [&] { return Points(view, kLiveTestPressure) >= 3; };
    return WaitFor([&] { return shown() || !view->Recording(); }) && shown();
  }
  QStringList Stored(std::uint8_t kind) const {
    return QDir(NadrTestFolderPath(m_folder, kind)).entryList({QStringLiteral("*.TML")}, QDir::Files);
  }
  using NadrView::Stored;
  // The kind's stored files are `names`, each with the frames of the three live points waited
  // for (the frames whose counter is a multiple of ten) and no frame left out between two.
  void ExpectFiledWithLivePoints(std::uint8_t kind, const QStringList& names) {
    const QStringList files = Stored(kind);
    EXPECT_EQ(files, names) << kind;
    for (const QString& name : files) {
      CTMLFileBQ1 file;
      ASSERT_TRUE(file.Load(QDir(NadrTestFolderPath(m_folder, kind)).filePath(name), kTMLAllRecords));
      const std::span<const std::uint8_t> frames(file.m_Measurement.GetData(), file.m_Measurement.GetLength());
      int live = 0;
      for (std::size_t f = 0; f + 45 <= frames.size(); f += 45) live += ((frames[f + 1] << 8 | frames[f + 2]) % 10 == 0);
      EXPECT_GE(live, 3) << kind << " " << name.toStdString();
      EXPECT_EQ(CSimBQ1Sensor::FirstGap(frames), std::nullopt) << kind << " " << name.toStdString();
    }
  }

  // The texts of the message boxes shown from now on, answered with OK.
  const QStringList& KeepBoxes() {
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_boxes << request.strText;
      return IDOK;
    });
    return m_boxes;
  }

  QStringList m_boxes;
  CClockSpeedScope m_speed{4.0};
  CSimBQ1Sensor m_sensor;
  CSimSiBus m_bus;
};

TEST_F(NadrHydLive, ARecordingShowsLivePointsAndBecomesAListedTest) {
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  // The idle value: pressure with its unit, the given factor beside it.
  ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled() && Label(view, CNADRHydViewDlg::IDC_LIVE_PRESSURE) != "-/-" &&
                                   !Label(view, CNADRHydViewDlg::IDC_LIVE_PRESSURE).isEmpty(); }));
  EXPECT_TRUE(Label(view, CNADRHydViewDlg::IDC_LIVE_PRESSURE).endsWith(" kPa"));
  EXPECT_TRUE(Label(view, CNADRHydViewDlg::IDC_GIVEN_FACTOR).contains(QLocale().decimalPoint()));
  EXPECT_EQ(Label(view, CNADRHydViewDlg::IDC_MEASURED_FACTOR), "-/-");
  const int rows = view->TestList()->GetItemCount();
  m_main->resize(1900, 1050);
  m_main->show();

  ASSERT_TRUE(StartRecording(view, 5));  // rupture valve
  EXPECT_EQ(Record(view)->text(), "Stop");
  EXPECT_FALSE(view->TestList()->isEnabled());
  EXPECT_EQ(Points(view, kLiveTestLoad), 0);
  EXPECT_GT(Points(view, 0), 0);  // the optical inputs
  const QCPRange factorAxis = view->TestChart()->yAxis2->range();
  EXPECT_DOUBLE_EQ(factorAxis.lower, 0.0);
  EXPECT_DOUBLE_EQ(factorAxis.upper, 2.0);
  const QCPRange window = view->TestChart()->xAxis->range();
  EXPECT_NEAR(window.size(), 10.0, 1e-9);
  Shot(m_main.get());

  Record(view)->click();
  EXPECT_EQ(Record(view)->text(), "New measurement");
  EXPECT_TRUE(view->TestList()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return view->TestList()->GetItemCount() == rows + 1; }));
  EXPECT_EQ(Stored('E'), QStringList{"00000000.TML"});
  // The new test holds every sample of the stored file in its pressure row.
  CTMLFileBQ1 file;
  ASSERT_TRUE(file.Load(QDir(NadrTestFolderPath(m_folder, 'E')).filePath("00000000.TML"), kTMLAllRecords));
  const CNadrEval* eval = view->Runner().Eval(static_cast<int>(view->Runner().Tests().size()) - 1);
  ASSERT_NE(eval, nullptr);
  EXPECT_EQ(eval->channels.rowCount[19], static_cast<int>(file.m_Measurement.GetSampleCount()));
  EXPECT_GE(file.m_Measurement.GetSampleCount(), 3u * 10 * 20);
  EXPECT_DOUBLE_EQ(view->TestChart()->xAxis->range().lower, 0.0);
}

// Without a static pressure, documented or measured by this set, neither factor is shown nor
// drawn: a line at 0 would be a factor nobody measured, and the report's chart draws none.
TEST_F(NadrHydLive, NoStaticPressureShowsNoFactorAndWeighingDrawsTheLoad) {
  CNADRHydViewDlg* view = OpenLive(0);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(StartRecording(view, 10));  // weight measurement by pressure
  EXPECT_EQ(Label(view, CNADRHydViewDlg::IDC_GIVEN_FACTOR), "-/-");
  EXPECT_EQ(Label(view, CNADRHydViewDlg::IDC_MEASURED_FACTOR), "-/-");
  EXPECT_GT(Points(view, kLiveTestLoad), 0);
  EXPECT_EQ(Points(view, kLiveTestGiven), 0);
  EXPECT_EQ(Points(view, kLiveTestGiven + 1), 0);  // the measured factor
  EXPECT_EQ(view->TestChart()->GetSeries(kLiveTestGiven)->valueAxis(), view->TestChart()->yAxis);
  Record(view)->click();
  ASSERT_TRUE(WaitFor([&] { return Stored('J').size() == 1; }));
}

// The live measured factor divides by the static pressure at rated load that this set's own
// static-pressure test measured (3000 kPa empty, and 490 kPa of the 1000 kg rated load on
// 20000 mm²), not by what the project stored from another set.
TEST_F(NadrHydLive, TheMeasuredFactorDividesByTheStaticPressureOfThisSet) {
  SIMPRESSUREFILE file;
  file.pressure.assign(4000, 3000.0);
  file.withInputs = false;
  ASSERT_TRUE(QDir().mkpath(NadrTestFolderPath(m_folder, NADRTEST_STATIC_PRESSURE)));
  ASSERT_TRUE(SimWritePressureFile(QDir(NadrTestFolderPath(m_folder, NADRTEST_STATIC_PRESSURE)).filePath("00000000.TML"), file));
  auto* view = dynamic_cast<CNADRHydViewDlg*>(Open([](PROJECTRECORD& r) {
    r.Elevator_Type = 1;
    r.ratedLoad = 1000.0;
    r.hyd_static_pressure = 0;
    r.hyd_static_meas_pressure = 9999;
    r.hyd_eff_area_total = 20000;
  }));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(view->Measurement().project.hyd_static_meas_pressure, 3490);
  // The pressure label shows whole kPa, the factor comes from the unrounded value.
  const auto agrees = [&] {
    const QString pressure = Label(view, CNADRHydViewDlg::IDC_LIVE_PRESSURE);
    const QString factor = Label(view, CNADRHydViewDlg::IDC_MEASURED_FACTOR);
    if (!pressure.endsWith(" kPa") || factor == "-/-" || factor.isEmpty()) return false;
    bool ok = false;
    const double kPa = QLocale().toDouble(pressure.chopped(4), &ok);
    const double shown = QString(factor).replace(QLocale().decimalPoint(), ".").toDouble();
    return ok && std::fabs(shown - kPa / 3490.0) <= 0.05 + 0.5 / 3490.0 + 1e-9;
  };
  ASSERT_TRUE(WaitFor(agrees)) << Label(view, CNADRHydViewDlg::IDC_LIVE_PRESSURE).toStdString() << " "
                               << Label(view, CNADRHydViewDlg::IDC_MEASURED_FACTOR).toStdString();
  EXPECT_EQ(Label(view, CNADRHydViewDlg::IDC_GIVEN_FACTOR), "-/-");
  // The view alone at the screen's width, for a look at the live labels (QUILLON_SHOT).
  if (qEnvironmentVariableIsSet("QUILLON_SHOT")) {
    ResizeView(1366, 768);
    Shot(view);
  }
}

// Weighing by pressure without a piston area draws no load: a line at 0 kg would be a weight
// nobody measured. The pressure is drawn and the recording filed as ever.
TEST_F(NadrHydLive, WeighingWithoutAPistonAreaDrawsNoLoad) {
  CNADRHydViewDlg* view = OpenLive(25000, 0);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(StartRecording(view, 10));  // weight measurement by pressure
  EXPECT_GT(Points(view, kLiveTestPressure), 0);
  EXPECT_EQ(Points(view, kLiveTestLoad), 0);
  Record(view)->click();
  ASSERT_TRUE(WaitFor([&] { return Stored('J').size() == 1; }));
}

TEST_F(NadrHydLive, AnUnpluggedSensorEmptiesTheLabelsAndDisablesTheButton) {
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled(); }));
  m_sensor.Disconnect();
  ASSERT_TRUE(WaitFor([&] { return !Record(view)->isEnabled(); }));
  for (int id : {int(CNADRHydViewDlg::IDC_LIVE_PRESSURE), int(CNADRHydViewDlg::IDC_GIVEN_FACTOR),
                 int(CNADRHydViewDlg::IDC_MEASURED_FACTOR)})
    EXPECT_EQ(Label(view, id), "-/-") << id;
  m_sensor.Reconnect();
  ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled(); }));
}

// The sensor pulled out during a recording: the view ends the recording, says so, and lists
// what came until then; the sensor plugged in again records anew.
TEST_F(NadrHydLive, ASensorPulledOutDuringARecordingEndsItWithAMessageAndListsWhatCame) {
  QStringList boxes;
  QString shownWithTheBox;  // the live pressure while the message is on screen
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  SetMessageBoxHandler([&](const MESSAGEBOXREQUEST& request) {
    boxes << request.strText;
    shownWithTheBox = Label(view, CNADRHydViewDlg::IDC_LIVE_PRESSURE);
    return IDOK;
  });
  const int rows = view->TestList()->GetItemCount();
  ASSERT_TRUE(StartRecording(view, 5));  // rupture valve
  m_sensor.Unplug();
  ASSERT_TRUE(WaitFor([&] { return !boxes.isEmpty(); }));
  EXPECT_EQ(boxes, QStringList{UiTextOfId(806)});
  EXPECT_EQ(shownWithTheBox, "-/-");
  EXPECT_EQ(Record(view)->text(), "New measurement");
  EXPECT_TRUE(view->TestList()->isEnabled());
  ASSERT_TRUE(WaitFor([&] { return view->TestList()->GetItemCount() == rows + 1; }));
  EXPECT_EQ(Stored('E'), QStringList{"00000000.TML"});
  EXPECT_FALSE(Record(view)->isEnabled());
  m_sensor.Reconnect();
  ASSERT_TRUE(StartRecording(view, 5));
  Record(view)->click();
  ASSERT_TRUE(WaitFor([&] { return Stored('E').size() == 2; }));
}

// Closed while recording, or at once after the stop while the recording is still being
// stored: either way it is stored and listed at the next opening.
TEST_F(NadrHydLive, ClosingDuringARecordingStoresItForTheNextOpening) {
  const struct {
    int menuId;
    std::uint8_t kind;
    bool stopFirst;
  } cases[] = {{3, NADRTEST_HAND_PUMP_RELIEF_VALVE, false}, {4, NADRTEST_RELEVELLING, true}};
  for (const auto& c : cases) {
    CNADRHydViewDlg* view = OpenLive(25000);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(StartRecording(view, c.menuId));
    if (c.stopFirst) {
      Record(view)->click();
      EXPECT_FALSE(Record(view)->isEnabled());  // back once the recording is stored
    }
    CloseTab();
    ASSERT_TRUE(WaitFor([&] { return !ViewIsOpen(); }));
    ASSERT_TRUE(WaitFor([&] { return Stored(c.kind).size() == 1; })) << c.kind;
    EXPECT_TRUE(WaitFor([&] { return !m_sensor.Streaming(); }));
  }

  CNADRHydViewDlg* again = OpenLive(25000);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(WaitFor([&] { return again->TestList()->GetItemCount() == 2; }));
}

// Record pressed again as soon as the button allows it, round after round: each recording is
// filed on its own, under the kind chosen for it, with what it recorded.
TEST_F(NadrHydLive, RecordingsStartedAsSoonAsTheButtonAllowsAreEachFiledUnderTheirKind) {
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  const int rows = view->TestList()->GetItemCount();
  for (int round = 0; round < 3; ++round)
    for (const LIVEKIND& k : kLiveKinds) {
      ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled() && Record(view)->text() == "New measurement"; }));
      view->SetKindMenuRunner([&k](QMenu&, const QPoint&) { return k.menuId; });
      Record(view)->click();
      ASSERT_EQ(Record(view)->text(), "Stop") << round << " " << k.kind;
      ASSERT_TRUE(WaitFor([&] { return Points(view, kLiveTestPressure) >= 3; }));
      Record(view)->click();
    }
  ASSERT_TRUE(WaitFor([&] { return view->TestList()->GetItemCount() == rows + 9; }));
  for (const LIVEKIND& k : kLiveKinds)
    ExpectFiledWithLivePoints(k.kind, {"00000000.TML", "00000001.TML", "00000002.TML"});
}

// The sensor gone while the test-kind menu is open: the choice starts nothing, and the view
// says why.
TEST_F(NadrHydLive, ASensorGoneWhileTheMenuIsOpenRecordsNothingAndSaysWhy) {
  const QStringList& boxes = KeepBoxes();
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled(); }));
  view->SetKindMenuRunner([&](QMenu&, const QPoint&) {
    m_sensor.Disconnect();
    EXPECT_TRUE(WaitFor([&] { return !Record(view)->isEnabled(); }));
    return 4;
  });
  Record(view)->click();
  EXPECT_EQ(boxes, QStringList{UiTextOfId(807)});
  EXPECT_FALSE(view->Recording());
  EXPECT_EQ(Record(view)->text(), "New measurement");
  EXPECT_FALSE(Record(view)->isEnabled());
  EXPECT_TRUE(view->TestList()->isEnabled());
  m_sensor.Reconnect();
  ASSERT_TRUE(StartRecording(view, 4));
  Record(view)->click();
  ASSERT_TRUE(WaitFor([&] { return Stored(NADRTEST_RELEVELLING).size() == 1; }));
  EXPECT_EQ(boxes.size(), 1);
}

// A recording that never began files nothing: a sensor that does not take the start command,
// a sensor pulled out before it sent a value, and a Stop at once after Record. The view ends
// the recording, says why, lists nothing, and Record comes back for a recording that is filed.
TEST_F(NadrHydLive, ARecordingThatNeverBeganFilesNothingAndSaysWhy) {
  enum class Cause { StartRefused, PulledOut, StoppedAtOnce };
  const struct {
    Cause cause;
    int menuId;
    std::uint8_t kind;
    int text;
  } cases[] = {{Cause::StartRefused, 4, NADRTEST_RELEVELLING, 1831},
               {Cause::PulledOut, 3, NADRTEST_HAND_PUMP_RELIEF_VALVE, 1833},
               {Cause::StoppedAtOnce, 5, NADRTEST_RUPTURE_VALVE, 1830}};
  const QStringList& boxes = KeepBoxes();
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  for (const auto& c : cases) {
    m_boxes.clear();
    const int rows = view->TestList()->GetItemCount();
    ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled(); })) << c.text;
    // The sensor leaves every start unanswered, so that no value can come, however late the
    // test pulls it out or stops.
    m_sensor.SetIgnoreStart(true);
    const int before = m_sensor.CommandCount('S');
    view->SetKindMenuRunner([&c](QMenu&, const QPoint&) { return c.menuId; });
    Record(view)->click();
    if (c.cause == Cause::StoppedAtOnce) Record(view)->click();
    if (c.cause == Cause::PulledOut) {
      ASSERT_TRUE(WaitFor([&] { return m_sensor.CommandCount('S') > before; }));
      m_sensor.Unplug();
    }
    // A test listed instead fails at once.
    ASSERT_TRUE(WaitFor([&] { return !boxes.isEmpty() || view->TestList()->GetItemCount() > rows; })) << c.text;
    EXPECT_EQ(boxes, QStringList{UiTextOfId(c.text)});
    EXPECT_EQ(view->TestList()->GetItemCount(), rows);
    EXPECT_TRUE(Stored(c.kind).isEmpty()) << c.text;
    EXPECT_FALSE(view->Recording());
    EXPECT_EQ(Record(view)->text(), "New measurement");
    EXPECT_TRUE(view->TestList()->isEnabled());
    m_sensor.SetIgnoreStart(false);
    if (c.cause == Cause::PulledOut) m_sensor.Reconnect();
    ASSERT_TRUE(StartRecording(view, c.menuId)) << c.text;
    Record(view)->click();
    ASSERT_TRUE(WaitFor([&] { return view->TestList()->GetItemCount() == rows + 1; })) << c.text;
    EXPECT_EQ(Stored(c.kind), QStringList{"00000000.TML"});
    EXPECT_EQ(boxes.size(), 1);
  }
}

// A sensor that lags behind sends a tail after every stop (also after each idle reading): a
// backlog of frames, or seconds of frames at the usual pace. Record pressed during a tail, and
// again at once after a stop, records and files each time, without a gap in what is filed.
TEST_F(NadrHydLive, ASensorStillSendingAfterAStopCostsNoRecording) {
  const QStringList& boxes = KeepBoxes();
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  const int rows = view->TestList()->GetItemCount();
  const std::span<const LIVEKIND> kinds = std::span(kLiveKinds).first(2);
  const struct {
    const char* tail;
    int frames;       // back to back
    std::int64_t ms;  // at the frame period
  } tails[] = {{"a backlog of 150 frames", 150, 0}, {"2.5 s at the frame period", 0, 2500}};
  for (const auto& t : tails) {
    m_sensor.SetFramesAfterStop(t.frames);
    m_sensor.SetSendingAfterStop(t.ms);
    for (const LIVEKIND& k : kinds) {
      ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled() && Record(view)->text() == "New measurement"; }));
      ASSERT_TRUE(StartRecording(view, k.menuId)) << t.tail << " " << k.kind << " " << boxes.join('\n').toStdString();
      Record(view)->click();
    }
  }
  ASSERT_TRUE(WaitFor([&] { return view->TestList()->GetItemCount() == rows + 4; }));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
  for (const LIVEKIND& k : kinds) ExpectFiledWithLivePoints(k.kind, {"00000000.TML", "00000001.TML"});
}

// A sensor that never falls quiet after a stop: the recording is filed with what came until
// its tail was cut off, and the view shows no pressure, offers no new measurement and says why
// beneath the button. Quiet again, the sensor records.
TEST_F(NadrHydLive, ASensorThatKeepsSendingIsShownAndRecordsOnceQuiet) {
  const QStringList& boxes = KeepBoxes();
  CNADRHydViewDlg* view = OpenLive(25000);
  ASSERT_NE(view, nullptr);
  const QWidget* note = view->HydControl(CNADRHydViewDlg::IDC_SENSOR_NOTE);
  const int rows = view->TestList()->GetItemCount();
  ASSERT_TRUE(StartRecording(view, 5));  // rupture valve
  EXPECT_TRUE(note->isHidden());
  m_sensor.SetSendingAfterStop(CSimBQ1Sensor::kSendsOn);
  Record(view)->click();
  ASSERT_TRUE(WaitFor([&] { return view->TestList()->GetItemCount() == rows + 1; }));
  ExpectFiledWithLivePoints(NADRTEST_RUPTURE_VALVE, {"00000000.TML"});
  ASSERT_TRUE(WaitFor([&] { return !note->isHidden(); }));
  EXPECT_EQ(static_cast<const QLabel*>(note)->text(), UiTextOfId(1872));
  EXPECT_FALSE(Record(view)->isEnabled());
  EXPECT_EQ(Label(view, CNADRHydViewDlg::IDC_LIVE_PRESSURE), "-/-");
  Shot(m_main.get());

  m_sensor.SetSendingAfterStop(0);
  ASSERT_TRUE(WaitFor([&] { return Record(view)->isEnabled(); }));
  EXPECT_TRUE(note->isHidden());
  ASSERT_TRUE(StartRecording(view, 5));
  Record(view)->click();
  ASSERT_TRUE(WaitFor([&] { return view->TestList()->GetItemCount() == rows + 2; }));
  ExpectFiledWithLivePoints(NADRTEST_RUPTURE_VALVE, {"00000000.TML", "00000001.TML"});
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}
}  // namespace
