// The ride view's additional sensor series on the top chart, from wear-monitor recordings and
// the engine's load channels.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "RideTestFiles.h"
#include "RideViewFixture.h"
#include "TestTMLFiles.h"
#include "charts/CChartCtrl.h"

namespace {

// A view whose top chart shows the speed, and a folder for recordings at 10 samples per second.
struct SENSORVIEW : RIDEVIEWFIXTURE {
  // Removed with its files when the fixture goes out of scope, so a test needs no cleanup of its
  // own.
  QTemporaryDir dir;
  // The speed gives the top chart one series and a known quantity, the starting state that
  // Unchanged() looks for.
  SENSORVIEW() {
    FillRawAxes(100, 0.01, [](int, uint32_t) { return 0.0; });
    view->PlotQuantity(0, RIDEQ_SPEED, 2, QStringLiteral("m/s"), 1.0, 0, QStringLiteral("Speed"));
  }
  // Puts the sample rate record in front of the given records, so frame i of a recording lies at i
  // / 10 seconds. The check is an EXPECT because the ASSERT macros need a function that returns
  // void.
  QString Write(const QByteArray& more) {
    const QString path = dir.filePath(QStringLiteral("wear.tml"));
    const QByteArray rate = tmltest::Record("QV_SampleRate", tmltest::LE32({10}));
    EXPECT_TRUE(tmltest::WriteFile(path, ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3}), rate + more)));
    return path;
  }
  CChartCtrl& Top() const { return *view->TimeChart(0); }
  // Compares the quantity and the number of series only; the points of the speed are not looked
  // at.
  bool Unchanged() const { return view->ChartDef(0).nQuantity == RIDEQ_SPEED && Top().GetSeriesCount() == 1; }
};

// One frame is 16 bytes: a 32-bit count and three floats, the last left at zero. The count is
// passed as long long so that 0x80000000 stays positive on its way in.
QByteArray DriveFrame(long long cycles, float ac, float dc) {
  return tmltest::LE32({cycles}) + tmltest::F32LE({ac, dc, 0.0f});
}

}  // namespace

TEST(MorvaskSensorSeries, MissingOrShortRecordsLeaveTheChartAlone) {
  SENSORVIEW f;
  const QString bare = f.Write({});
  const QString shortDistance = f.Write(tmltest::Record("QV_DistanceData", QByteArray(3, '\x01')));
  const QString zeroFactor = f.Write(tmltest::Record("QV_DoorCurrent", tmltest::LE16({5, 5, 5, 5})) +
                                     tmltest::Record("QV_DoorCurrentFactor", tmltest::F32LE({0, 1, 1, 1})) +
                                     tmltest::Record("QV_NumOfDoors", QByteArray(1, '\x02')));
  const struct {
    const char* what;
    // Wrapped in a function so that a build runs in the loop below, not while the table is filled,
    // and the chart can be checked after each one.
    std::function<bool()> build;
  } cases[] = {
      {"counter", [&] { return f.view->AddVTCounterSeries(bare); }},
      {"times", [&] { return f.view->AddSampleTimeSeries(bare); }},
      {"doors", [&] { return f.view->AddDoorCurrentSeries(bare); }},
      {"traction", [&] { return f.view->AddTractionCurrentSeries(bare, 0); }},
      {"door record", [&] { return f.view->AddTractionCurrentSeries2(bare, 1); }},
      {"distance", [&] { return f.view->AddSensorQuantitySeries(bare, 2, "m", 1.0, 0, "Distance"); }},
      {"3-byte distance", [&] { return f.view->AddSensorQuantitySeries(shortDistance, 2, "m", 1.0, 0, "Distance"); }},
      {"door 1 factor 0", [&] { return f.view->AddDoorCurrentSeries(zeroFactor); }},
      {"no file", [&] { return f.view->AddVTCounterSeries(f.dir.filePath("none.tml")); }},
      {"no load channels", [&] { return f.view->AddLoadChannelSeries(0, "kg", 1.0, "Loads"); }},
  };
  for (const auto& c : cases) {
    // EXPECT lets the remaining cases run after a failure, and the case's text tells which one
    // failed.
    EXPECT_FALSE(c.build()) << c.what;
    EXPECT_TRUE(f.Unchanged()) << c.what;
  }
}

TEST(MorvaskSensorSeries, DoorSeriesFollowTheNumberOfDoors) {
  SENSORVIEW f;
  // Three frames of four values, one per door. Door 1 in the second frame is -5 with factor 2,
  // drawn as -10; door 2 in the third is 10 with factor 0.5, drawn as 5.
  const QByteArray frames = tmltest::LE16({1, 2, 3, 4, -5, 6, 7, 8, 9, 10, 11, 12});
  const QByteArray factors = tmltest::Record("QV_DoorCurrentFactor", tmltest::F32LE({2, 0.5f, 1, 1}));
  ASSERT_TRUE(f.view->AddDoorCurrentSeries(f.Write(tmltest::Record("QV_DoorCurrent", frames) + factors +
                                                   tmltest::Record("QV_NumOfDoors", QByteArray(1, '\x02')))));
  // The frames have room for four doors, but the count record says 2, and this decides the number
  // of series.
  ASSERT_EQ(f.Top().GetSeriesCount(), 2);
  EXPECT_EQ(f.Top().yAxis->label(), QStringLiteral("Current [A]"));
  EXPECT_EQ(f.Top().GetSeries(1)->name(), QStringLiteral("Door 2"));
  const QCPGraph* door1 = f.Top().GetSeries(0);
  ASSERT_EQ(door1->dataCount(), 3);
  EXPECT_DOUBLE_EQ(door1->data()->at(1)->value, -10.0);
  EXPECT_DOUBLE_EQ(door1->data()->at(1)->key, 0.1);
  EXPECT_DOUBLE_EQ(f.Top().GetSeries(1)->data()->at(2)->value, 5.0);
  // Three frames at 0.1 s end at 0.3, one interval after the last point at 0.2.
  EXPECT_DOUBLE_EQ(f.Top().xAxis->range().upper, 0.3);

  // Without a door count: titled, no series, still drawn.
  ASSERT_TRUE(f.view->AddDoorCurrentSeries(f.Write(tmltest::Record("QV_DoorCurrent", frames))));
  // The two series of the first build must be gone: a build replaces what the chart showed.
  EXPECT_EQ(f.Top().GetSeriesCount(), 0);
  EXPECT_EQ(f.Top().yAxis->label(), QStringLiteral("Current [A]"));
}

TEST(MorvaskSensorSeries, DriveCurrentsWithUnsignedCyclesOnTheRightAxis) {
  SENSORVIEW f;
  // Two whole frames and a cut one, which is not drawn.
  const QByteArray record = DriveFrame(0x80000000LL, 1.5f, -2.5f) + DriveFrame(7, 3.0f, 4.0f) + QByteArray(8, '\x01');
  // Both records hold the same 40 bytes, two frames of 16 and 8 bytes over, so one set of
  // expectations serves both builders.
  const QString path = f.Write(tmltest::Record("QV_TractionData", record) + tmltest::Record("QV_Door2ACXDataExt", record));
  // Two lambdas never share a type, so each is wrapped in the same std::function type to fit in
  // one list.
  for (const auto& build : {std::function<bool()>([&] { return f.view->AddTractionCurrentSeries(path, 0); }),
                            std::function<bool()>([&] { return f.view->AddTractionCurrentSeries2(path, 1); })}) {
    ASSERT_TRUE(build());
    // Still three in the second pass, as the series of the first builder are replaced and not
    // added to.
    ASSERT_EQ(f.Top().GetSeriesCount(), 3);
    EXPECT_EQ(f.Top().yAxis->label(), QStringLiteral("Current"));
    EXPECT_EQ(f.Top().yAxis2->label(), QStringLiteral("Cycles"));
    const QCPGraph* cycles = f.Top().GetSeries(2);
    EXPECT_EQ(cycles->name(), QStringLiteral("Cycles"));
    EXPECT_EQ(cycles->valueAxis(), f.Top().yAxis2);
    ASSERT_EQ(cycles->dataCount(), 2);
    // Read as a signed number, 0x80000000 would come out as -2147483648.
    EXPECT_DOUBLE_EQ(cycles->data()->at(0)->value, 2147483648.0);
    EXPECT_DOUBLE_EQ(f.Top().GetSeries(0)->data()->at(0)->value, 1.5);
    EXPECT_DOUBLE_EQ(f.Top().GetSeries(1)->data()->at(1)->value, 4.0);
    EXPECT_EQ(f.view->ChartDef(0).nQuantity, 0);
  }
}

TEST(MorvaskSensorSeries, CountersTimesAndDistance) {
  SENSORVIEW f;
  const QString path = f.Write(tmltest::Record("QV_VTSampleCnt", tmltest::LE16({65535, 1})) +
                               tmltest::Record("QV_DistanceData", tmltest::LE32({1000, 0xFFFFFFFFLL})));
  ASSERT_TRUE(f.view->AddVTCounterSeries(path));
  EXPECT_EQ(f.Top().GetSeries(0)->name(), QStringLiteral("VT Counter"));
  // Bytes FF FF are 65535 as an unsigned 16-bit count and would be -1 as a signed one.
  EXPECT_DOUBLE_EQ(f.Top().GetSeries(0)->data()->at(0)->value, 65535.0);

  ASSERT_TRUE(f.view->AddSensorQuantitySeries(path, 0, QStringLiteral("mm"), 1000.0, 0x004080, QStringLiteral("Distance")));
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_DISTANCE);
  EXPECT_EQ(f.Top().yAxis->label(), QStringLiteral("Distance [mm]"));
  const QCPGraph* distance = f.Top().GetSeries(0);
  ASSERT_EQ(distance->dataCount(), 2);
  // The stored count 1000 is drawn as 1000.0 even though the factor passed is 1000.
  EXPECT_DOUBLE_EQ(distance->data()->at(0)->value, 1000.0);
  // The largest unsigned 32-bit count; a signed reading would give -1.
  EXPECT_DOUBLE_EQ(distance->data()->at(1)->value, 4294967295.0);
}

TEST(MorvaskSensorSeries, LoadChannelsAreDeinterleaved) {
  SENSORVIEW f;
  f.FillRawAxes(200, 0.01, [](int, uint32_t) { return 0.0; });  // room for 9,600 load values
  // Load values come from the engine's own buffer, so this test writes no recording.
  CRideEvaluator& engine = f.view->Engine();
  engine.m_nLoadChannels = 6;
  // 1000 whole frames of six channels and five values over.
  engine.m_nCountLoadRaw = 6005;
  // The tens tell the channel and the units the frame modulo 3, so a value taken from a wrong
  // channel shows up. For i = 15 this is channel index 3 in frame 2: 30 + 2 = 32.
  for (uint32_t i = 0; i < 6005; ++i) engine.m_pLoadRaw[i] = static_cast<int16_t>(i % 6 * 10 + i / 6 % 3);
  ASSERT_TRUE(f.view->AddLoadChannelSeries(0, QStringLiteral("kg"), 2.0, QStringLiteral("Single rope loads")));
  ASSERT_EQ(f.Top().GetSeriesCount(), 6);
  // Channel names count from one and have two digits, so index 3 is 04.
  EXPECT_EQ(f.Top().GetSeries(3)->name(), QStringLiteral("CH: 04"));
  EXPECT_EQ(f.Top().yAxis->label(), QStringLiteral("Single rope loads [kg]"));
  const QCPGraph* ch4 = f.Top().GetSeries(3);
  // The five values of the incomplete last frame give no point, not even to the channels they
  // reach.
  ASSERT_EQ(ch4->dataCount(), 1000);
  EXPECT_DOUBLE_EQ(ch4->data()->at(2)->value, 2.0 * (30 + 2));
}
