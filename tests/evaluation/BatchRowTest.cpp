// Batch rows: converting added files into the batch folder, and loading converted files into
// a row's engine (alignment to gravity, the 0.1 s trims, the sound level on the acceleration
// time base).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <thread>
#include <vector>

#include "BatchFixtures.h"
#include "OlderRideFiles.h"
#include "core/UiTextsForTest.h"
#include "evaluation/BatchConversion.h"
#include "evaluation/BatchRowLoad.h"
#include "platform/CFileSaver.h"
#include "platform/ReadableFile.h"
#include "support/TestFifo.h"
#include "support/WithoutFileOverride.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/TMLRecordFlags.h"
#include "core/PrintfNumber.h"

using namespace batchtest;

namespace {

// Each test gets a temporary directory of its own, removed with the fixture. Source files lie
// directly in it and conversions go to its subfolder "batch", so FolderFiles() shows just what a
// conversion left behind and never the sources.
class BatchRowFiles : public ::testing::Test {
protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on Folder() being
  // there.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(Folder()));
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QString Folder() const { return m_dir.filePath("batch"); }
  QStringList FolderFiles() const { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }
  QTemporaryDir m_dir;
};

struct SERIESSTATS {
  double mean = 0.0;
  double maxAbs = 0.0;
};
// Sums up one quantity of the engine. A NaN sample does not show in maxAbs, because std::max keeps
// its first argument when the comparison with NaN is false; it does carry through to the mean, so
// a caller that must rule it out checks the mean as well. An empty series gives 0 for both, so a
// limit on maxAbs does not prove that there are samples.
SERIESSTATS StatsOf(const CRideEvaluator& e, int quantity) {
  SERIESSTATS s;
  const std::uint32_t n = e.GetCount(quantity);
  for (std::uint32_t i = 0; i < n; ++i) {
    const double v = e.GetValue(quantity, i);
    s.mean += v / n;
    s.maxAbs = std::max(s.maxAbs, std::abs(v));
  }
  return s;
}

}  // namespace

// ---- conversion

TEST_F(BatchRowFiles, RecorderFilesAreCopiedUnderTheRowNumberAndNothingIsReplaced) {
  ASSERT_TRUE(WriteRide(Path("a.tml"), RIDEFILE{}));
  for (int row = 0; row < 3; ++row) {
    const BATCHCONVERSION c = ConvertBatchFile(Path("a.tml"), Folder(), row);
    ASSERT_TRUE(c.bOk) << row;
    EXPECT_EQ(c.nFileType, BFT_VR3_TML);
    // The pattern holds seven zeros and one digit, so it gives the eight-digit name just for rows
    // 0 to 9.
    EXPECT_EQ(c.strConvertedPath, QDir(Folder()).filePath(QStringLiteral("0000000%1.TML").arg(row)));
  }
  // A name that is taken (here by a companion of an earlier file) gets the next number.
  ASSERT_TRUE(WriteBytes(QDir(Folder()).filePath("00000003.TML.SND"), "taken"));
  // The name 00000003.TML itself is free; its sound companion alone is enough to move the whole
  // recording to 00000003_01.TML. Otherwise the new recording would stand next to a sound file
  // that belongs to another one.
  const BATCHCONVERSION c = ConvertBatchFile(Path("a.tml"), Folder(), 3);
  ASSERT_TRUE(c.bOk);
  EXPECT_EQ(QFileInfo(c.strConvertedPath).fileName(), "00000003_01.TML");
  // Five bytes is the length of "taken": the companion that was there has kept its content.
  EXPECT_EQ(QFile(QDir(Folder()).filePath("00000003.TML.SND")).size(), 5);
}

TEST_F(BatchRowFiles, OlderFormatsAreImportedAndUnknownFilesFail) {
  olderride::DLDFILE dld;
  for (int i = 0; i < 2000; ++i) {
    olderride::DLDSAMPLE s;
    s.counter = i % 250;
    dld.samples.push_back(s);
  }
  ASSERT_TRUE(WriteBytes(Path("ride.dld"), dld.Bytes()));
  olderride::PMTFILE pmt;
  pmt.samples = olderride::PMTFILE::Rest(2048, 100);
  ASSERT_TRUE(WriteBytes(Path("ride.ve3"), pmt.Bytes()));
  ASSERT_TRUE(WriteBytes(Path("notes.txt"), "no recording"));

  const BATCHCONVERSION fromDld = ConvertBatchFile(Path("ride.dld"), Folder(), 0);
  EXPECT_TRUE(fromDld.bOk);
  EXPECT_EQ(fromDld.nFileType, BFT_HANDTERMINAL_DLD);
  const BATCHCONVERSION fromPmt = ConvertBatchFile(Path("ride.ve3"), Folder(), 1);
  EXPECT_TRUE(fromPmt.bOk);
  EXPECT_EQ(fromPmt.nFileType, BFT_PMT);
  EXPECT_TRUE(QFileInfo::exists(fromPmt.strConvertedPath + ".SND.SNC"));
  const BATCHCONVERSION unknown = ConvertBatchFile(Path("notes.txt"), Folder(), 2);
  EXPECT_FALSE(unknown.bOk);
  EXPECT_EQ(unknown.nFileType, BFT_NONE);
  EXPECT_TRUE(unknown.strConvertedPath.isEmpty());
  // A failed conversion must not leave a file under the name the row would have had.
  EXPECT_FALSE(QFileInfo::exists(QDir(Folder()).filePath("00000002.TML")));
}

// A file that cannot be read (a recording the user may not read, a FIFO) is tried in no format
// and says why; a file that is read but of no format the batch takes has no such reason.
TEST_F(BatchRowFiles, AFileThatCannotBeReadSaysWhy) {
  const QString locked = Path("locked.TML");
  ASSERT_TRUE(WriteRide(locked, RIDEFILE{}));
  // Without any permission bits the file can still be opened by a process that may ignore modes,
  // such as root. The conversions therefore run while CWithoutFileOverride is in force, and the
  // test is skipped when that cannot be had.
  ASSERT_TRUE(QFile::setPermissions(locked, {}));
  const testsupport::CTestFifo fifo(Path("fifo.TML"));
  ASSERT_TRUE(fifo.IsMade());
  ASSERT_TRUE(WriteBytes(Path("notes.txt"), "no recording"));
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {locked, SaveFailureReason(EACCES)},
      {fifo.Path(), FileReadFailureReason(kNotARegularFile)},
      {Path("notes.txt"), QString()},
  };
  std::vector<BATCHCONVERSION> results;
  std::atomic<bool> done{false};
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    // On a thread of its own, which keeps these rights, so that a wait on the FIFO can be ended.
    std::thread converter([&] {
      // The converter thread alone writes to results, and the test reads them only after join().
      // The flag is set after the last push_back, so it stands for all the rows being done.
      for (int row = 0; row < static_cast<int>(std::size(cases)); ++row)
        results.push_back(ConvertBatchFile(cases[row].path, Folder(), row));
      done = true;
    });
    // This is an EXPECT and not an ASSERT because join() has to be reached: leaving the block with
    // a thread that is still joinable would end the whole test program through std::terminate.
    EXPECT_TRUE(testsupport::UntilWithoutWaitingOn({&fifo}, [&] { return done.load(); })) << "the FIFO was waited on";
    converter.join();
  }
  // Checked before the loop, which uses one index for both results and cases.
  ASSERT_EQ(results.size(), std::size(cases));
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(cases[i].path.toStdString());
    EXPECT_FALSE(results[i].bOk);
    EXPECT_EQ(results[i].strNotReadReason, cases[i].reason);
  }
  // None of the three may leave anything in the batch folder, not even a partial copy.
  EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(BatchRowFiles, RideAnalysisFilesKeepTheirNameNumberedOnAClash) {
  const std::vector<std::array<std::int16_t, 3>> samples(300, {0, 0, 0});
  // The two sources need folders of their own to have the same file name; the clash then arises
  // only in the batch folder.
  ASSERT_TRUE(QDir().mkpath(Path("one")) && QDir().mkpath(Path("two")));
  ASSERT_TRUE(WriteBytes(Path("one/Ride.TML"), RideAnalysisBytes(samples, 100)));
  ASSERT_TRUE(WriteBytes(Path("two/Ride.TML"), RideAnalysisBytes(samples, 100)));

  const BATCHCONVERSION first = ConvertBatchFile(Path("one/Ride.TML"), Folder(), 0);
  const BATCHCONVERSION second = ConvertBatchFile(Path("two/Ride.TML"), Folder(), 1);
  ASSERT_TRUE(first.bOk && second.bOk);
  EXPECT_EQ(first.nFileType, BFT_RIDE_ANALYSIS);
  EXPECT_EQ(QFileInfo(first.strConvertedPath).fileName(), "Ride.TML");
  EXPECT_EQ(QFileInfo(second.strConvertedPath).fileName(), "Ride_01.TML");
  CTMLFileFenwyn saved;
  ASSERT_TRUE(saved.Load(second.strConvertedPath, kTMLAllRecords));
  // The id is the name of the source file, without the "_01" that only keeps the converted files
  // apart.
  EXPECT_EQ(saved.m_ID.Get(), "Ride");
}

TEST(BatchFileType, TextsOfTheList) {
  FillUiTextsWithIds();  // each text shows its catalogue id
  EXPECT_EQ(BatchFileTypeText(BFT_NONE), "");
  EXPECT_EQ(BatchFileTypeText(BFT_VR3_TML), "#1093");
  EXPECT_EQ(BatchFileTypeText(BFT_HANDTERMINAL_DLD), "#1094");
  EXPECT_EQ(BatchFileTypeText(BFT_PMT), "#1289");
  EXPECT_EQ(BatchFileTypeText(BFT_RIDE_ANALYSIS), "#1290");
  // A number that stands for no file type gives an empty text, as BFT_NONE does.
  EXPECT_EQ(BatchFileTypeText(9), "");
}

// ---- loading recorder files

TEST_F(BatchRowFiles, StillRecordingAlignsToZeroInEveryMounting) {
  struct MOUNTING {
    const char* name;
    std::array<double, 3> gravity;
    std::array<float, 9> axis;
  };
  const std::array<float, 9> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Three components of this size make a vector of length kG, since 3 x (kG / sqrt(3))^2 = kG^2.
  // The tilted recorder thus measures exactly 1 g.
  const double t = kG / std::sqrt(3.0);
  const MOUNTING mountings[] = {
      {"Z up", {0, 0, kG}, identity},        {"Z down", {0, 0, -kG}, identity},
      {"X up", {kG, 0, 0}, identity},        {"X down", {-kG, 0, 0}, identity},
      {"Y up", {0, kG, 0}, identity},        {"Y down", {0, -kG, 0}, identity},
      {"tilted", {t, -t, t}, identity},
      // The recorder's own axis matrix turns its channels first (here X and Y swap).
      {"axis matrix", {kG, 0, 0}, {0, 1, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const MOUNTING& m : mountings) {
    RIDEFILE f;
    f.axis = m.axis;
    f.acceleration = [&m](int) { return m.gravity; };
    const QString path = Path(QStringLiteral("%1.TML").arg(m.name));
    ASSERT_TRUE(WriteRide(path, f)) << m.name;
    CRideEvaluator e;
    const BATCHROWLOAD load = LoadBatchRow(e, path);
    ASSERT_TRUE(load.bDataLoaded) << m.name;
    for (int q : {RIDEQ_ACC_X, RIDEQ_ACC_Y, RIDEQ_ACC_Z}) {
      const SERIESSTATS s = StatsOf(e, q);
      // One count is about 0.0098 m/s^2, so the limit leaves room for about two counts of rounding
      // in the stored words, while gravity left on a channel would exceed it by far.
      EXPECT_LT(s.maxAbs, 0.02) << m.name << " quantity " << q;
      // The mean is looked at for NaN, which the limit on maxAbs would let through.
      EXPECT_TRUE(std::isfinite(s.mean)) << m.name;
    }
  }
}

TEST_F(BatchRowFiles, ATenthOfASecondIsCutAtBothEnds) {
  // Still, but the first and last 0.1 s carry a jolt on X that the row must never see.
  RIDEFILE f;
  // At 1000 Hz the first 0.1 s is samples 0..99 and the last is 2900..2999.
  f.acceleration = [](int i) {
    const double jolt = i < 100 || i >= 2900 ? 3.0 : 0.0;
    return std::array<double, 3>{jolt, 0.0, kG};
  };
  ASSERT_TRUE(WriteRide(Path("jolt.TML"), f));
  CRideEvaluator e;
  ASSERT_TRUE(LoadBatchRow(e, Path("jolt.TML")).bDataLoaded);
  // The allocation keeps the recorded length; only the counts shrink, to 3000 - 2 x 100 = 2800.
  EXPECT_EQ(e.m_nAllocated, 3000u);
  EXPECT_EQ(e.m_nCountX, 2800u);
  EXPECT_EQ(e.m_nCountY, 2800u);
  EXPECT_EQ(e.m_nCountZ, 2800u);
  EXPECT_DOUBLE_EQ(e.m_dSamplePeriod, 0.001);
  // This also shows that the jolts stay out of the gravity mean: with 3 m/s^2 on X in it, the
  // rotation would lean and leave part of gravity on X.
  EXPECT_LT(StatsOf(e, RIDEQ_ACC_X).maxAbs, 0.02);
}

TEST_F(BatchRowFiles, TheGravityMeanDividesByTheSamplesSummed) {
  // 5 Hz: a window of floor(0.3 x 5) = 1 sample; 10 Hz: 3 samples, of which 2 are summed.
  for (const std::uint16_t rate : {5, 10}) {
    RIDEFILE f;
    f.rate = rate;
    f.samples = 4 * rate;
    f.acceleration = [](int) { return std::array<double, 3>{0.0, kG, 0.0}; };
    const QString path = Path(QStringLiteral("slow%1.TML").arg(rate));
    ASSERT_TRUE(WriteRide(path, f));
    CRideEvaluator e;
    ASSERT_TRUE(LoadBatchRow(e, path).bDataLoaded) << rate;
    EXPECT_DOUBLE_EQ(e.m_dSamplePeriod, 1.0 / rate);
    // The trim is a whole number of samples, rounded down. At 5 Hz it is 5 / 10 = 0 and all 20
    // samples stay; at 10 Hz it is 1 at each end, which leaves 38 of 40.
    EXPECT_EQ(e.m_nCountZ, 4u * rate - 2 * static_cast<unsigned>(rate / 10));
    // At 10 Hz, dividing the sum of 2 samples by the window of 3 would give two thirds of gravity,
    // and about 3.27 m/s^2 would remain on Z.
    EXPECT_LT(StatsOf(e, RIDEQ_ACC_Z).maxAbs, 0.02) << rate;
    EXPECT_LT(StatsOf(e, RIDEQ_ACC_Y).maxAbs, 0.02) << rate;
  }
}

// The rotated vector must be (0, 0, length). Straight down is the special case, as the cross
// product with Z vanishes there and gives no axis to turn about; (1, 2, 3) shows that the length
// need not be 1 g.
TEST(BatchGravityRotation, TakesGravityOntoZAlongEveryAxis) {
  const MATRIX3 identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (const std::array<double, 3>& m : {std::array<double, 3>{kG, 0, 0}, std::array<double, 3>{-kG, 0, 0},
                                         std::array<double, 3>{0, 0, -kG}, std::array<double, 3>{1, 2, 3}}) {
    const BATCHGRAVITY g = BatchGravityRotation(m, identity);
    const double norm = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    EXPECT_DOUBLE_EQ(g.dGravity, norm);
    for (int i = 0; i < 3; ++i) {
      const double v = g.C[i][0] * m[0] + g.C[i][1] * m[1] + g.C[i][2] * m[2];
      EXPECT_NEAR(v, i == 2 ? norm : 0.0, 1e-5) << m[0] << " " << m[1] << " " << m[2] << " row " << i;
    }
  }
  // No gravity measured: the axis matrix alone, nothing subtracted.
  const BATCHGRAVITY none = BatchGravityRotation({0, 0, 0}, identity);
  EXPECT_EQ(none.C, identity);
  EXPECT_EQ(none.dGravity, 0.0);
}

TEST_F(BatchRowFiles, RecorderFilesWithoutZOrParametersAreNotLoaded) {
  RIDEFILE f;
  // Bits 0 and 1 are X and Y, so Z is missing. The file itself can still be read, which is why the
  // two flags of the result differ.
  f.channels = 0x03;
  ASSERT_TRUE(WriteRide(Path("noz.TML"), f));
  CRideEvaluator e;
  const BATCHROWLOAD load = LoadBatchRow(e, Path("noz.TML"));
  EXPECT_TRUE(load.bFileLoaded);
  EXPECT_FALSE(load.bDataLoaded);
  EXPECT_FALSE(LoadBatchRow(e, Path("missing.TML")).bFileLoaded);
}

TEST_F(BatchRowFiles, TheIdTextNamesDateAndId) {
  ASSERT_TRUE(WriteRide(Path("id.TML"), RIDEFILE{}));
  CRideEvaluator e;
  const BATCHROWLOAD load = LoadBatchRow(e, Path("id.TML"));
  // The expected text goes through UiDateTimeText too, so the test does not depend on how dates
  // are written. The date is the default one of RIDEFILE.
  const QString date = UiDateTimeText(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
  EXPECT_EQ(load.strIdText, date + " ID: RIDE 7");
}

// ---- loading ride-analysis files

TEST_F(BatchRowFiles, RideAnalysisFilesAreAlignedAndNeedARate) {
  // At rest, tilted: raw 1000 is 1 g; Z is stored without gravity.
  std::vector<std::array<std::int16_t, 3>> samples(400, {600, 0, -200});
  // With 1 g added back to Z, the reading is (0.6, 0, 0.8) g, whose length is exactly 1 g: a
  // recorder at rest, tilted in the XZ plane.
  ASSERT_TRUE(WriteBytes(Path("ra.TML"), RideAnalysisBytes(samples, 100)));
  ASSERT_TRUE(WriteBytes(Path("norate.TML"), RideAnalysisBytes(samples, 0)));
  // Shorter than the second that gravity is measured over: it cannot be aligned.
  const std::vector<std::array<std::int16_t, 3>> shortRide(60, {600, 0, -200});
  ASSERT_TRUE(WriteBytes(Path("short.TML"), RideAnalysisBytes(shortRide, 100)));

  CRideEvaluator e;
  const BATCHROWLOAD load = LoadBatchRow(e, Path("ra.TML"));
  ASSERT_TRUE(load.bDataLoaded);
  EXPECT_TRUE(load.strIdText.endsWith(" ID: ra"));
  EXPECT_DOUBLE_EQ(e.m_dSamplePeriod, 0.01);
  // Unlike recorder files, these are not trimmed: all 400 samples stay.
  EXPECT_EQ(e.m_nCountZ, 400u);
  // Every sample is the same, so levelling takes the whole reading away and the limit can be much
  // tighter than for recorder files.
  EXPECT_LT(StatsOf(e, RIDEQ_ACC_Z).maxAbs, 1e-6);
  EXPECT_LT(StatsOf(e, RIDEQ_ACC_X).maxAbs, 1e-6);

  // Neither is evaluated: without a rate there is no time base, and a recording that cannot
  // be aligned would be evaluated with gravity in it.
  for (const char* name : {"norate.TML", "short.TML"}) {
    // Each file gets a fresh engine, so no data of an earlier load can be taken for its own.
    CRideEvaluator refused;
    const BATCHROWLOAD load = LoadBatchRow(refused, Path(name));
    EXPECT_TRUE(load.bFileLoaded) << name;
    EXPECT_FALSE(load.bDataLoaded) << name;
  }
}

// ---- the sound level

TEST_F(BatchRowFiles, ARowWithoutSoundHasNoSoundLevels) {
  ASSERT_TRUE(WriteRide(Path("quiet.TML"), RIDEFILE{}));
  CRideEvaluator e;
  ASSERT_TRUE(LoadBatchRow(e, Path("quiet.TML")).bDataLoaded);
  EXPECT_EQ(e.m_nCountSound, 0u);
}

TEST_F(BatchRowFiles, SoundIsHeldOnTheAccelerationSamples) {
  RIDEFILE f;
  // Seven levels, from 50 dB at 0 ms to 56 dB at 3000 ms, each 1 dB above the last, so a value
  // tells which level it came from.
  for (std::uint32_t ms = 0; ms <= 3000; ms += 500) f.sound.push_back({ms, 50.0f + ms / 500});
  ASSERT_TRUE(WriteRide(Path("loud.TML"), f));
  CRideEvaluator e;
  ASSERT_TRUE(LoadBatchRow(e, Path("loud.TML")).bDataLoaded);
  // With equal counts, one index means the same moment in the sound and in the acceleration.
  ASSERT_EQ(e.m_nCountSound, e.m_nCountZ);
  // The same time base: the samples up to a level's time take the level before it.
  EXPECT_DOUBLE_EQ(e.GetValue(RIDEQ_SOUND, 0), 50.0);
  EXPECT_DOUBLE_EQ(e.GetValue(RIDEQ_SOUND, 499), 50.0);
  EXPECT_DOUBLE_EQ(e.GetValue(RIDEQ_SOUND, 500), 51.0);
  EXPECT_DOUBLE_EQ(e.GetValue(RIDEQ_SOUND, 1000), 52.0);
  // Index 2799 lies between the levels at 2500 and 3000 ms and holds the earlier one, 55 dB; the
  // 56 dB level is not reached.
  EXPECT_DOUBLE_EQ(e.GetValue(RIDEQ_SOUND, 2799), 55.0);
}

TEST_F(BatchRowFiles, ASoundStartingLaterGivesLeadingSilence) {
  RIDEFILE f;
  for (std::uint32_t ms = 0; ms <= 2000; ms += 250) f.sound.push_back({ms, 70.0f});
  ASSERT_TRUE(WriteRide(Path("late.TML"), f));
  // This has to follow WriteRide, which writes sync files of its own under the same names when
  // there is sound. The recorder now logs the meter's events at 1400 and 5400, the meter itself at
  // 1000 and 5000, a difference of 400 ms.
  ASSERT_TRUE(WriteDelayedSoundSync(Path("late.TML"), 400));
  CRideEvaluator e;
  ASSERT_TRUE(LoadBatchRow(e, Path("late.TML")).bDataLoaded);
  ASSERT_EQ(e.m_nCountSound, e.m_nCountZ);
  // 0.4 s at 1000 Hz: 400 values 0.0, then the level.
  int zeros = 0;
  while (zeros < static_cast<int>(e.m_nCountSound) && e.GetValue(RIDEQ_SOUND, zeros) == 0.0) ++zeros;
  // The level is a constant 70 dB, so the first value other than 0.0 marks where the sound begins.
  EXPECT_EQ(zeros, 400);
  EXPECT_DOUBLE_EQ(e.GetValue(RIDEQ_SOUND, 400), 70.0);
  // The last level, at 2000 ms, falls on 2400 ms after the delay and is held from there to the end
  // of the row.
  EXPECT_DOUBLE_EQ(e.GetValue(RIDEQ_SOUND, 2799), 70.0);
}
