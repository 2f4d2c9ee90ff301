// The ride view's loaders: the scaling of each file family, the refusal of files without a
// usable sample rate, the gravity turn of acceleration-device recordings, the choice between
// two vertical axes, and the merge of synchronised sound and load recordings.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "ChartTestFiles.h"
#include "RideTestFiles.h"
#include "TestTMLFiles.h"
#include "evaluation/CRideEvaluator.h"
#include "rideview/RideLoaders.h"
#include "rideview/RideQuantityWriter.h"
#include "rideview/RideSyncMerge.h"
#include "support/ProcessBytesRead.h"

using tmltest::Record;

namespace {

QString WriteBytes(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  return tmltest::WriteFile(path, bytes) ? path : QString();
}

std::vector<double> Values(const CRideEvaluator& engine, int quantity) {
  std::vector<double> values;
  for (uint32_t i = 0; i < engine.GetCount(quantity); ++i) values.push_back(engine.GetValue(quantity, i));
  return values;
}

double Mean(const CRideEvaluator& engine, int quantity) {
  const std::vector<double> values = Values(engine, quantity);
  double sum = 0.0;
  for (double v : values) sum += v;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

QByteArray RideAnalyserFile(const QByteArray& more) {
  return Record("GK_Version", "GK V1.05\r\n") + Record("GK_Serial", "GK-1") + Record("GK_Date", tmltest::LE32({0})) +
         Record("GK_RawData", tmltest::LE16({100, -50, 0, -100, 50, 0})) + Record("GK_OFFSET", tmltest::LE16({0, 0, 0})) +
         Record("GK_FACTOR", tmltest::LE32({8192, 8192, 8192})) + more + tmltest::kEndRecord;
}

QByteArray BufferFile(const QByteArray& more) {
  return Record("Version", "Buffer V1.0203") + Record("Accel", tmltest::F64LE({1.0, 2.0, 3.0})) +
         Record("Speed", tmltest::F64LE({0.5})) + Record("Force", tmltest::F64LE({10.0, 20.0, 30.0})) + more +
         tmltest::kEndRecord;
}

}  // namespace

// A raw count of 65535 is 19.6133 m/s² in files from version 3.11 on and 2.0 before.
TEST(RideLoaders, WearMonitorScalesCountsByItsVersion) {
  const struct {
    const char* version;
    double full;
  } cases[] = {{"QV V3.11", 19.6133}, {"QV V3.10", 2.0}};
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = WriteBytes(dir, "wear.tml", ridetest::OstrelFile(c.version, tmltest::LE16({32768, 32768, 32768, 65535, 65535, 65535}),
                                                                          Record("QV_SampleRate", tmltest::LE32({100}))));
    CRideEvaluator engine;
    const RIDELOADRESULT result = LoadOstrelRecording(engine, path, {});
    ASSERT_TRUE(result.bLoaded) << c.version;
    EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod, 0.01);
    for (int q : {RIDEQ_ACC_X, RIDEQ_ACC_Y, RIDEQ_ACC_Z}) EXPECT_NEAR(engine.GetValue(q, 1), c.full, 1e-4) << c.version;
  }
}

TEST(RideLoaders, WearMonitorFillsRopesInputsDistanceAndTravelIndices) {
  QTemporaryDir dir;
  QByteArray indices;
  for (int k = 1; k <= 13; ++k) indices += tmltest::LE16({k * 10});
  const QByteArray more = Record("QV_SampleRate", tmltest::LE32({100})) + Record("QV_NumOfRopes", tmltest::Bytes({2})) +
                          Record("QV_SingleRopeLoad", tmltest::LE16({100, 200, 300, 400})) +
                          Record("QV_WeightData", tmltest::LE16({-5, 7})) + Record("QV_StatusIO", tmltest::Bytes({5, 7})) +
                          Record("QV_DistanceData", tmltest::LE32({1000, 2500})) + Record("QV_VTIndices", indices);
  const QString path = WriteBytes(dir, "wear.tml", ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3, 4, 5, 6}), more));
  CRideEvaluator engine;
  const RIDELOADRESULT result = LoadOstrelRecording(engine, path, {});
  ASSERT_TRUE(result.bLoaded);
  EXPECT_EQ(engine.m_nLoadChannels, 2);
  EXPECT_EQ(Values(engine, RIDEQ_LOAD_CHANNELS), (std::vector<double>{100, 200, 300, 400}));
  EXPECT_EQ(Values(engine, RIDEQ_AUX27), (std::vector<double>{-5, 7}));
  EXPECT_EQ(Values(engine, RIDEQ_AUX28), (std::vector<double>{5, 7}));
  EXPECT_EQ(Values(engine, RIDEQ_AUX32), (std::vector<double>{1.0, 2.5}));
  ASSERT_TRUE(result.vtIndices.has_value());
  EXPECT_EQ((*result.vtIndices)[0], 10);
  EXPECT_EQ((*result.vtIndices)[12], 130);

  // Twelve entries leave the ride monitor's words alone.
  const QString twelve = WriteBytes(dir, "twelve.tml", ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3}),
                                                                            Record("QV_SampleRate", tmltest::LE32({100})) +
                                                                                Record("QV_VTIndices", indices.left(24))));
  CRideEvaluator other;
  EXPECT_FALSE(LoadOstrelRecording(other, twelve, {}).vtIndices.has_value());
}

// Without a sample rate the period would be 1 / -1 s: the file is refused with a status text
// and the engine is not touched.
TEST(RideLoaders, RecordingsWithoutSampleRateAreRefused) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    RIDELOADRESULT (*load)(CRideEvaluator&, const QString&, const RIDELOADHOST&);
  } cases[] = {
      {"wear.tml", ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3}), {}), LoadOstrelRecording},
      {"analyser.tml", RideAnalyserFile({}), LoadFenwynRecording},
      {"buffer.tml", BufferFile({}), LoadBufferSimulationRecording},
      {"buffer0.tml", BufferFile(Record("Samplerate", tmltest::F64LE({0.0}))), LoadBufferSimulationRecording},
  };
  for (const auto& c : cases) {
    CRideEvaluator engine;
    const RIDELOADRESULT result = c.load(engine, WriteBytes(dir, c.name, c.bytes), {});
    EXPECT_FALSE(result.bLoaded) << c.name;
    EXPECT_FALSE(result.strError.isEmpty()) << c.name;
    EXPECT_EQ(engine.m_nAllocated, 0u) << c.name;
  }
}

// Sound values of 0 are skipped, not held; a recording too short for the gravity turn is
// taken as it is.
TEST(RideLoaders, RideAnalyserSkipsSilentSoundValues) {
  QTemporaryDir dir;
  const QString path = WriteBytes(dir, "analyser.tml",
                                  RideAnalyserFile(Record("GK_SampleRate", tmltest::LE32({500})) +
                                                   Record("GK_SndData", tmltest::F32LE({0.0f, 61.5f}))));
  CRideEvaluator engine;
  const RIDELOADRESULT result = LoadFenwynRecording(engine, path, {});
  ASSERT_TRUE(result.bLoaded);
  EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod, 0.002);
  EXPECT_EQ(Values(engine, RIDEQ_SOUND), (std::vector<double>{61.5}));
  EXPECT_NEAR(engine.GetValue(RIDEQ_ACC_X, 0), 100 * 19.6133 / 8192, 1e-9);
}

TEST(RideLoaders, BufferSimulationFillsMissingValuesWithZero) {
  QTemporaryDir dir;
  const QString path = WriteBytes(dir, "buffer.tml", BufferFile(Record("Samplerate", tmltest::F64LE({1000.0}))));
  CRideEvaluator engine;
  const RIDELOADRESULT result = LoadBufferSimulationRecording(engine, path, {});
  ASSERT_TRUE(result.bLoaded);
  EXPECT_TRUE(result.bSpeedAndDistance);
  EXPECT_FALSE(result.bShowStatus);
  EXPECT_EQ(Values(engine, RIDEQ_ACC_Z), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(Values(engine, RIDEQ_ACC_X), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Values(engine, RIDEQ_SPEED), (std::vector<double>{0.5, 0, 0}));
  EXPECT_EQ(Values(engine, RIDEQ_DISTANCE), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Values(engine, RIDEQ_AUX27), (std::vector<double>{10, 20, 30}));
}

// Offsets 0, gains 1: a = raw × 2 × 9.80665, less the channel's mean; the constant Y gives
// zeros, and the inspection device's rides are evaluated without an inclination.
TEST(RideLoaders, InspectionRawTextRemovesEachChannelsMean) {
  QTemporaryDir dir;
  const QString path = WriteBytes(dir, "raw.txt", QByteArray("0\n240229\n240301\n0\n0\n0\n1\n1\n1\n123456789012\n") +
                                                      "0.01;1;1900;5\n0.02;2;1900;5\n0.03;3;1900;5\n");
  CRideEvaluator engine;
  RIDELOADHOST host;
  host.dInclination = 12.0;
  const RIDELOADRESULT result = LoadCaldrixRawRecording(engine, path, host);
  ASSERT_TRUE(result.bLoaded);
  EXPECT_EQ(result.dInclination, -1.0);
  EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod, 0.01);
  EXPECT_EQ(Values(engine, RIDEQ_ACC_Y), (std::vector<double>{0, 0, 0}));
  const double step = 2 * ridetest::kGravity;
  const std::vector<double> x = Values(engine, RIDEQ_ACC_X);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], -step, 1e-9);
  EXPECT_NEAR(x[2], step, 1e-9);
}

// A sensor tilted by 30° about Y: the loader measures gravity over 0.15 .. 0.3 s and turns it
// onto Z, so X and Z rest at 0; 0.1 s are dropped at both ends and n = count − 0.2 s.
TEST(RideLoaders, AccelerationRecordingIsTurnedOntoGravity) {
  QTemporaryDir dir;
  ridetest::VR3SPEC spec;
  spec.x = ridetest::kGravity * 0.5;
  spec.z = ridetest::kGravity * std::sqrt(0.75);
  const QString path = dir.filePath("ride.tml");
  ASSERT_TRUE(ridetest::WriteVR3File(path, spec));
  CRideEvaluator engine;
  const RIDELOADRESULT result = LoadVR3Recording(engine, path, {});
  ASSERT_TRUE(result.bLoaded);
  EXPECT_EQ(result.nMode, RIDEEVAL_RIDE);
  EXPECT_EQ(engine.m_nAllocated, 800u);
  EXPECT_EQ(engine.m_nCountX, 800u);
  EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod, 0.001);
  EXPECT_NEAR(Mean(engine, RIDEQ_ACC_X), 0.0, 0.01);
  EXPECT_NEAR(Mean(engine, RIDEQ_ACC_Z), 0.0, 0.01);
}

// On an escalator the recorder's own orientation stands, and the ISO weighting of the
// position is evaluated.
TEST(RideLoaders, EscalatorPositionsKeepTheRecordersOrientation) {
  QTemporaryDir dir;
  ridetest::VR3SPEC spec;
  spec.x = ridetest::kGravity * 0.5;
  spec.z = ridetest::kGravity * std::sqrt(0.75);
  const QString path = dir.filePath("steps.tml");
  ASSERT_TRUE(ridetest::WriteVR3File(path, spec));
  for (auto [position, mode] : {std::pair{1, RIDEEVAL_ISO_WH}, std::pair{2, RIDEEVAL_ISO_WM}}) {
    CRideEvaluator engine;
    RIDELOADHOST host;
    host.nEscalatorPosition = position;
    const RIDELOADRESULT result = LoadVR3Recording(engine, path, host);
    ASSERT_TRUE(result.bLoaded);
    EXPECT_EQ(result.nMode, mode);
    EXPECT_NEAR(Mean(engine, RIDEQ_ACC_X), spec.x, 0.01);
  }
}

// With both vertical axes the user chooses; the second gives raw Z as block means of the
// high-rate channel (which steps by 2 m/s² at 0.5 s), the first or a cancel keeps Z.
TEST(RideLoaders, TwoVerticalAxesAskWhichToEvaluate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("twoz.tml");
  ASSERT_TRUE(ridetest::WriteVR3File(path, ridetest::TwoVerticalAxes(1000, 2.0)));
  for (int choice : {-1, 0, 1}) {
    CRideEvaluator engine;
    RIDELOADHOST host;
    QStringList asked;
    host.chooseAxis = [&](const QString& first, const QString& second) {
      asked << first << second;
      return choice;
    };
    ASSERT_TRUE(LoadVR3Recording(engine, path, host).bLoaded);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("(±2 g, 1000 Hz)"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral("(±5 g, 6000 Hz)"))) << asked[1].toStdString();
    EXPECT_EQ(engine.m_nCountZFast, 6u * 800u);
    // Raw Z sample 700 lies at 0.8 s of the recording, after the step.
    EXPECT_NEAR(engine.GetValue(RIDEQ_ACC_Z, 700), choice == 1 ? 2.0 : 0.0, 0.01) << choice;
  }
}

// Without the Z channel the second Z is the vertical axis at 6000 Hz, and X and Y enter six
// times each.
TEST(RideLoaders, SecondZAloneIsTheVerticalAxis) {
  QTemporaryDir dir;
  ridetest::VR3SPEC spec;
  spec.mask = 0xB;
  const QString path = dir.filePath("fast.tml");
  ASSERT_TRUE(ridetest::WriteVR3File(path, spec));
  CRideEvaluator engine;
  ASSERT_TRUE(LoadVR3Recording(engine, path, {}).bLoaded);
  EXPECT_EQ(engine.m_nAllocated, 4800u);
  EXPECT_EQ(engine.m_nCountX, 4800u);
  EXPECT_EQ(engine.m_nCountZ, 4800u);
  EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod, 1.0 / 6000.0);
}

TEST(RideLoaders, TheKindAndTheFileChooseTheLoader) {
  QTemporaryDir dir;
  const QString vr3 = dir.filePath("ride.tml");
  ASSERT_TRUE(ridetest::WriteVR3File(vr3, {}));
  const QString wear = WriteBytes(dir, "wear.tml", ridetest::OstrelFile("QV V3.11", tmltest::LE16({1, 2, 3}), {}));
  const QString junk = WriteBytes(dir, "junk.tml", "not a recording");
  const struct {
    int kind;
    QString path;
    RIDELOADER loader;
  } cases[] = {
      {11, junk, RIDELOADER_CALDRIX_RAW}, {17, wear, RIDELOADER_OSTREL}, {17, vr3, RIDELOADER_VR3},
      {7, vr3, RIDELOADER_VR3},          {7, junk, RIDELOADER_NONE},    {23, vr3, RIDELOADER_VR3},
  };
  for (const auto& c : cases) {
    const RIDELOADERCHOICE choice = ChooseRideLoader(c.kind, c.path);
    EXPECT_EQ(choice.loader, c.loader) << c.kind << " " << c.path.toStdString();
  }
  EXPECT_TRUE(ChooseRideLoader(7, vr3).bVR3Parameters);
}

// The choice is made on the user-interface thread: it reads a recording's header records,
// not its samples, which are the loader's on its own thread.
TEST(RideLoaders, ChoosingTheLoaderOfARideReadsNoSamples) {
  QTemporaryDir dir;
  const QString path = dir.filePath("minute.tml");
  const std::vector<double> axis(60000, 1.0);
  ASSERT_TRUE(ridetest::WriteVR3Samples(path, 0x7, axis, axis, axis, std::vector<double>(6 * axis.size(), 0.0)));
  ASSERT_GT(QFileInfo(path).size(), 1000000);
  const std::uint64_t before = BytesReadByProcess();
  const RIDELOADERCHOICE choice = ChooseRideLoader(7, path);
  EXPECT_LT(BytesReadByProcess() - before, 4096u);
  EXPECT_EQ(choice.loader, RIDELOADER_VR3);
  EXPECT_TRUE(choice.bVR3Parameters);
}

// --- Synchronised recordings ----------------------------------------------------------------

namespace {

CRideEvaluator& GridOf(CRideEvaluator& engine, uint32_t n, double dt) {
  engine.Allocate(n);
  engine.m_nCountZ = n;
  engine.m_dSamplePeriod = dt;
  return engine;
}

}  // namespace

// Grid every 0.25 s. A meter that started 0.5 s later fills the grid with 0 up to its start;
// one that started 0.5 s earlier holds its first level from grid sample 0.
TEST(RideSyncMerge, SoundIsHeldOnTheAccelerationGrid) {
  const std::vector<RIDESOUNDRECORD> records = {{0.0, 50.0}, {0.6, 60.0}};
  CRideEvaluator later;
  MergeSoundRecording(GridOf(later, 6, 0.25), records, {1.0, 0.5}, 0.25);
  // The second record lies at 0.6 + 0.5 = 1.1 s: grid samples up to 1.0 s hold the first level.
  EXPECT_EQ(Values(later, RIDEQ_SOUND), (std::vector<double>{0, 0, 50, 50, 50, 60}));
  CRideEvaluator earlier;
  MergeSoundRecording(GridOf(earlier, 4, 0.25), records, {1.0, -0.5}, 0.25);
  EXPECT_EQ(Values(earlier, RIDEQ_SOUND), (std::vector<double>{50, 60, 60, 60}));
}

// Load channels 0 and 3 at the acceleration rate, suspension 2:1. A later start puts two
// filler samples first, an earlier one skips two; a value beyond int16 is held at 32767
// instead of wrapping, while the sum keeps the real load.
TEST(RideSyncMerge, LoadChannelsAreShiftedAndHeldToSixteenBits) {
  RIDELOADRECORDING load;
  load.nSamples = 3;
  load.dSampleRate = 100.0;
  load.channels = {0, 3};
  load.dSuspensionRatio = 2.0;
  load.value = [](uint32_t s, int c) { return c == 0 ? 20000.0 + s : -100.0; };
  CRideEvaluator later;
  MergeLoadRecording(GridOf(later, 10, 0.01), load, {1.0, 0.02}, 0.01);
  EXPECT_EQ(later.m_nLoadChannels, 2);
  EXPECT_DOUBLE_EQ(later.m_dSamplePeriod2, 0.01);
  EXPECT_EQ(Values(later, RIDEQ_LOAD_CHANNELS), (std::vector<double>{0, 0, 0, 0, 32767, -200, 32767, -200, 32767, -200}));
  EXPECT_EQ(Values(later, RIDEQ_AUX27), (std::vector<double>{0, 0, 39800, 39802, 39804}));
  CRideEvaluator earlier;
  MergeLoadRecording(GridOf(earlier, 10, 0.01), load, {1.0, -0.02}, 0.01);
  EXPECT_EQ(Values(earlier, RIDEQ_AUX27), (std::vector<double>{39804}));
}

TEST(RideQuantityWriter, LoadValuesSaturateAtTheInt16Range) {
  EXPECT_EQ(CRideQuantityWriter::SaturateToInt16(40000.0), 32767);
  EXPECT_EQ(CRideQuantityWriter::SaturateToInt16(-40000.0), -32768);
  EXPECT_EQ(CRideQuantityWriter::SaturateToInt16(-12.9), -12);
}

// --- A recording with its sync files -----------------------------------------------------------

namespace {

QByteArray SyncU16(std::uint16_t v) { return tmltest::LE16({v}); }
QByteArray SyncU32(std::uint32_t v) { return tmltest::LE32({v}); }

// 14 bytes: running number, sender id, the sender's event number, the counter.
QByteArray SyncEntry(std::uint16_t running, const QByteArray& sender, std::int16_t event, std::uint32_t counter) {
  return SyncU16(running) + sender + SyncU16(static_cast<std::uint16_t>(event)) + SyncU32(counter);
}

QByteArray SyncFileBytes(const QByteArray& own, const QByteArray& table) {
  return Record("Version", "SYNC V1.00\r\n") + Record("DateTime", QByteArray(12, '\x01')) + Record("SyncTable", table) +
         Record("Itself", own) + Record("CounterRate", SyncU16(1000)) + tmltest::kEndRecord;
}

bool PutFile(const QString& path, const QByteArray& bytes) {
  return QDir().mkpath(QFileInfo(path).path()) && tmltest::WriteFile(path, bytes);
}

}  // namespace

// Both meters count 1000 ticks per second. A meter whose events 1 and 2 the acceleration
// device logged 0.5 s after the meter's own counts started 0.5 s later; one logged 0.5 s
// before started earlier. The sound (50 dB, 60 dB from 0.2 s) and the load (two channels at
// 100 Hz) are merged onto the acceleration grid accordingly.
TEST(RideSyncMerge, RecordingWithSyncFilesMergesSoundAndLoad) {
  const QByteArray accID("VR3\x00\x00\x01", 6), soundID("SLM\x00\x00\x02", 6), loadID("TAV\x00\x00\x03", 6);
  for (const int shiftMs : {500, -500}) {
    QTemporaryDir dir;
    const QString project = dir.filePath("Projects/projdt7");
    const QString path = project + "/ACC/VR3/00000005.TML";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(ridetest::WriteVR3File(path, {}));
    const std::uint32_t acc1 = 1000 + shiftMs, acc2 = 2000 + shiftMs;
    ASSERT_TRUE(PutFile(project + "/ACC/VR3/00000005.SNC",
                        SyncFileBytes(accID, SyncEntry(1, soundID, 1, acc1) + SyncEntry(2, soundID, 2, acc2) +
                                                 SyncEntry(3, loadID, 1, acc1) + SyncEntry(4, loadID, 2, acc2))));
    for (const auto& [folder, id] : {std::pair{QStringLiteral("Sound"), soundID}, std::pair{QStringLiteral("Load/MEAS"), loadID}})
      ASSERT_TRUE(PutFile(project + "/" + folder + "/00000005.SNC",
                          SyncFileBytes(id, SyncEntry(1, id, 1, 1000) + SyncEntry(2, id, 2, 2000))));
    ASSERT_TRUE(charttest::WriteSoundFile(project + "/Sound/00000005.TML",
                                          charttest::SoundRecord(0, "50.0") + charttest::SoundRecord(200, "60.0")));
    ASSERT_TRUE(charttest::WriteLoadFile(project + "/Load/MEAS/00000005.TML", {0, 1}, 200,
                                         [](int ch, unsigned i) { return ch == 0 ? static_cast<int>(i) : 7; }));

    CRideEvaluator engine;
    ASSERT_TRUE(LoadVR3Recording(engine, path, {}).bLoaded);
    ASSERT_EQ(engine.GetCount(RIDEQ_SOUND), 800u) << shiftMs;
    EXPECT_EQ(engine.m_nLoadChannels, 2);
    EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod2, 0.01);
    if (shiftMs > 0) {
      // Silence up to 0.5 s, 50 dB up to 0.7 s, then 60 dB; 50 load samples of filler.
      EXPECT_EQ(engine.GetValue(RIDEQ_SOUND, 499), 0.0);
      EXPECT_EQ(engine.GetValue(RIDEQ_SOUND, 500), 50.0);
      EXPECT_EQ(engine.GetValue(RIDEQ_SOUND, 699), 50.0);
      EXPECT_EQ(engine.GetValue(RIDEQ_SOUND, 700), 60.0);
      EXPECT_EQ(engine.GetValue(RIDEQ_AUX27, 49), 0.0);
      EXPECT_EQ(engine.GetValue(RIDEQ_AUX27, 50), 7.0);  // sample 0: 0 + 7
    } else {
      // The first level from the start; 60 dB from -0.5 + 0.2 s on, that is at once.
      EXPECT_EQ(engine.GetValue(RIDEQ_SOUND, 0), 60.0);
      // The load's first 50 samples lie before the acceleration recording.
      EXPECT_EQ(engine.GetValue(RIDEQ_AUX27, 0), 57.0);  // sample 50: 50 + 7
    }
  }
}
