// The ride view's additional channels: the menu entries with their fixed ids by what the
// engine and the wear-monitor recording hold, the drawing of a chosen entry on chart 0, and
// the loaded-data display (the three axes, the sound level only when there is one).
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "RideTestFiles.h"
#include "RideViewFixture.h"
#include "TestTMLFiles.h"
#include "UiTextsForTest.h"
#include "charts/CChartCtrl.h"

namespace {

// Without QUILLON_TEST_DATA the path starts at "/tml/wearmon/", and the tests that use it fail on
// their id lists instead of being skipped.
QString WearMonitorReference(const char* name) {
  return qEnvironmentVariable("QUILLON_TEST_DATA") + QStringLiteral("/tml/wearmon/") + QLatin1String(name);
}

// A view of 100 samples at 10 ms; counts of further quantities as a test sets them.
struct SENSORMENUVIEW : RIDEVIEWFIXTURE {
  QTemporaryDir dir;
  // Units is removed so that a stored setting cannot change the unit texts compared below. The
  // texts become "t" plus their id, so that an expected label shows which text it was built from.
  SENSORMENUVIEW() {
    QSettings().remove(QStringLiteral("Units"));
    for (int id : {277, 358, 467, 672, 296}) SetUiText(id, QStringLiteral("t%1").arg(id));
    SetUiText(1398, QStringLiteral("Input %1"));
    FillRawAxes(100, 0.01, [](int axis, uint32_t i) { return axis + i * 0.01; });
  }
  // No load step follows: the next AdditionalSensorEntries call has to take up the new kind and
  // path by itself, which lets one view go through several recordings.
  void WearMonitor(const QString& path) {
    view->m_measurement.kind = 17;
    view->m_measurement.path = path;
  }
  // Each call writes a new file, wear1.tml, wear2.tml and so on, because a table of cases holds
  // several paths at once. The files go with dir, so a path must not be used after the fixture is
  // gone. The sample rate record is put ahead of the given records.
  QString Write(const QByteArray& more) {
    const QString path = dir.filePath(QStringLiteral("wear%1.tml").arg(++files));
    const QByteArray rate = tmltest::Record("QV_SampleRate", tmltest::LE32({10}));
    EXPECT_TRUE(tmltest::WriteFile(path, ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3}), rate + more)));
    return path;
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& entry : view->AdditionalSensorEntries()) ids.push_back(entry.nId);
    return ids;
  }
  int files = 0;
};

// Both ends are included: Range(14, 21) gives eight ids.
std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(MorvaskAddSensor, TheEngineOffersSecondZSoundLoadAndRopeLoads) {
  const struct {
    const char* what;
    uint32_t fast, sound, load;
    int ropes;
    std::vector<int> ids;
  } cases[] = {
      {"nothing", 0, 0, 0, 0, {}},
      {"high-rate Z at 6 per sample", 600, 0, 0, 0, {1}},
      {"high-rate Z at 1 per sample", 100, 0, 0, 0, {}},
      {"sound and load", 0, 100, 50, 0, {2, 3}},
      {"rope loads", 0, 0, 0, 2, {4}},
  };
  for (const auto& c : cases) {
    SENSORMENUVIEW f;
    CRideEvaluator& e = f.view->Engine();
    // The count is measured against the fixture's 100 raw samples: 600 / 100 = 6 per sample offers
    // entry 1, while 100 / 100 = 1 does not.
    e.m_nCountZFast = c.fast;
    e.m_nCountSound = c.sound;
    e.m_nCountAux27 = c.load;
    e.m_nLoadChannels = c.ropes;
    // Two ropes give 20 raw values, ten for each channel; without ropes the raw count is 0 as
    // well.
    e.m_nCountLoadRaw = static_cast<uint32_t>(c.ropes) * 10;
    EXPECT_EQ(f.Ids(), c.ids) << c.what;
  }
}

TEST(MorvaskAddSensor, WearMonitorRecordingsOfferTheirRecords) {
  SENSORMENUVIEW f;
  // This count alone offers no inputs. It stays at 100 for the whole table, yet the written files,
  // which have no port record, are expected to give no id from 14 upwards.
  f.view->Engine().m_nCountAux28 = 100;  // digital inputs
  // Four bytes of integer and three floats of four bytes make 16. The case cut to 15 bytes shows
  // that a record one byte short gives no entry.
  const QByteArray compact16 = tmltest::LE32({5}) + tmltest::F32LE({1.0f, 2.0f, 0.0f});
  const struct {
    const char* what;
    QString path;
    std::vector<int> ids;
  } cases[] = {
      // Ropes without sound keep id 4; the one-byte port record gives inputs 1..8.
      {"3.11 reference", WearMonitorReference("QV_311.TML"), Join({4, 5, 6, 7, 8}, Range(14, 21))},
      // The extended port record gives inputs 1..32; doors 1 and 2 have their drive records.
      {"extended ports", WearMonitorReference("QV_D_EXT.TML"), Join({4, 5, 6, 7, 10, 11}, Range(14, 45))},
      // Combined records: 80-byte traction frames, one-byte ports, sample times.
      {"combined", WearMonitorReference("QV_C_5132.TML"), Join({5, 6, 9}, Range(14, 21))},
      {"compact traction of 16 bytes", f.Write(tmltest::Record("QV_TractionData", compact16)), {6}},
      {"compact traction of 15 bytes", f.Write(tmltest::Record("QV_TractionData", compact16.left(15))), {}},
      {"door 3 record", f.Write(tmltest::Record("QV_Door3ACXDataExt", compact16)), {12}},
      {"unreadable", f.dir.filePath(QStringLiteral("none.tml")), {}},
  };
  for (const auto& c : cases) {
    f.WearMonitor(c.path);
    EXPECT_EQ(f.Ids(), c.ids) << c.what;
  }
  // An unreadable recording still offers what the engine holds.
  f.view->Engine().m_nCountSound = 100;
  // The channel count by itself must not bring back entry 4: the raw load count is left alone in
  // this test, and the expected list holds the sound entry and nothing else.
  f.view->Engine().m_nLoadChannels = 2;
  f.WearMonitor(f.dir.filePath(QStringLiteral("none.tml")));
  EXPECT_EQ(f.Ids(), std::vector<int>{2});
}

TEST(MorvaskAddSensor, TextsOfTheEntries) {
  SENSORMENUVIEW f;
  f.view->Engine().m_nCountAux28 = 100;
  f.WearMonitor(WearMonitorReference("QV_311.TML"));
  const auto entries = f.view->AdditionalSensorEntries();
  // Stops the test before the fixed indexes below could reach past the end of a shorter list.
  ASSERT_GE(entries.size(), 6u);
  EXPECT_EQ(entries[0].strText, QStringLiteral("t672"));
  EXPECT_EQ(entries[1].strText, QStringLiteral("t296 (APS)"));
  EXPECT_EQ(entries[2].strText, QStringLiteral("Traction (engine current)"));
  EXPECT_EQ(entries[3].strText, QStringLiteral("Door current"));
  EXPECT_EQ(entries[4].strText, QStringLiteral("VT Counter"));
  // The number is padded to two places, hence the two blanks before a single digit.
  EXPECT_EQ(entries[5].strText, QStringLiteral("Input  1"));
  EXPECT_EQ(entries.back().strText, QStringLiteral("Input  8"));
}

TEST(MorvaskAddSensor, TheChosenEntryIsDrawnOnChartZero) {
  SENSORMENUVIEW f;
  CRideEvaluator& e = f.view->Engine();
  e.m_nCountAux28 = 100;
  for (uint32_t i = 0; i < 100; ++i) e.m_pAux28[i] = static_cast<int32_t>(i);  // bit 2 set in 4..7, 12..15 ...
  e.m_nCountSound = 100;
  f.WearMonitor(WearMonitorReference("QV_311.TML"));
  // The menu: sound (2), rope loads (4), distance, traction, door current, VT counter, inputs 1..8.
  int offered = 0;
  // The answer is a position counted from 1, with 0 for a dismissed menu. If the text is not
  // found, indexOf gives -1 and the answer becomes 0, so a missing entry shows up as an unchanged
  // chart.
  f.view->SetPopupMenuChooser([&](const QStringList& items, QPoint) {
    offered = static_cast<int>(items.size());
    return items.indexOf(QStringLiteral("Input  3")) + 1;
  });
  f.view->OnAddSensor();
  // One sound entry, the five entries 4 to 8 and eight inputs make 14.
  EXPECT_EQ(offered, 14);
  CChartCtrl& top = *f.view->TimeChart(0);
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_AUX28);
  // The input has no unit, but the brackets stay in the label.
  EXPECT_EQ(top.yAxis->label(), QStringLiteral("Input  3 []"));
  ASSERT_EQ(top.GetSeriesCount(), 1);
  // Input 3 is bit 2 of the sample. Sample 3 is binary 011 and gives 0; sample 4 is binary 100 and
  // gives 1.
  EXPECT_EQ(top.GetSeries(0)->data()->at(3)->value, 0.0);
  EXPECT_EQ(top.GetSeries(0)->data()->at(4)->value, 1.0);
  // A dismissed menu changes nothing.
  f.view->SetPopupMenuChooser([](const QStringList&, QPoint) { return 0; });
  f.view->OnAddSensor();
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_AUX28);
  // The sound level.
  EXPECT_TRUE(f.view->DrawAdditionalSensor(2));
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_SOUND);
  EXPECT_EQ(top.yAxis->label(), QStringLiteral("t358 [dB(A)]"));
  // DrawAdditionalSensor takes the entry's id, not its menu position, and refuses an id that no
  // entry has.
  EXPECT_FALSE(f.view->DrawAdditionalSensor(99));
}

TEST(MorvaskAddSensor, LoadedDataShowsTheAxesAndTheSoundOnlyWhenThere) {
  SENSORMENUVIEW f;
  // Chart 0 gets a quantity that loading does not choose, so the check after the first load can
  // tell an untouched chart from a redrawn one.
  f.view->PlotQuantity(0, RIDEQ_SPEED, 2, QStringLiteral("m/s"), 1.0, 0, QStringLiteral("Speed"));
  f.view->OnViewDataLoaded();
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_SPEED);
  for (int chart = 1; chart < kMorvaskTimeCharts; ++chart) {
    // The quantity numbers of the axes equal the chart numbers, so the loop index serves as the
    // expected value.
    EXPECT_EQ(f.view->ChartDef(chart).nQuantity, chart) << chart;
    EXPECT_EQ(f.view->TimeChart(chart)->GetSeries(0)->dataCount(), 100) << chart;
    EXPECT_TRUE(f.view->TimeChart(chart)->IsRefreshEnabled()) << chart;
  }
  EXPECT_EQ(f.view->TimeChart(1)->yAxis->label(), QStringLiteral("X [m/s²]"));
  f.view->Engine().m_nCountSound = 100;
  f.view->OnViewDataLoaded();
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_SOUND);
  EXPECT_EQ(f.view->TimeChart(0)->yAxis->label(), QStringLiteral("t358 [dB(A)]"));
}
