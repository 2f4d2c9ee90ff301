// Loading a campaign recording into the engine, the campaign's list of recordings and the
// texts of a recording's row.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "EscalatorTestRecordings.h"
#include "core/UiTextsForTest.h"
#include "escalator/EscalatorCampaign.h"
#include "evaluation/CRideEvaluator.h"

namespace {

using namespace escalatortest;

// Each test writes recordings into its own temporary folder and loads them through one engine,
// which then holds the samples to check. Within a test the engine is reused on purpose: a load has
// to replace what the previous one left, whether that was longer, had more channels or was
// refused. The tests below that don't use this fixture need no engine, as they look at the list of
// files and at row texts.
class EscalatorRecordingLoad : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  // Sets just the path and the kind and leaves the rest at its defaults. The file need not exist,
  // which the missing-file check uses.
  ESCALATOR_EVAL_TYPE Record(const QString& name, int kind) const {
    ESCALATOR_EVAL_TYPE record;
    record.path = dir.filePath(name);
    record.kind = kind;
    return record;
  }
  QTemporaryDir dir;
  CRideEvaluator engine;
};

// The load drops 100 samples at each end, a fixed number and not a share: 1000 samples leave 800
// here, and 2000 leave 1800 in the handrail test below.
TEST_F(EscalatorRecordingLoad, OneThousandSamplesPutSamples100To899IntoTheEngine) {
  RECORDING spec;
  spec.records = 1000;
  // Raw counts that tell the sample: X = zero + j, Y = zero − j, Z = zero + 2j.
  spec.raw = [](int axis, std::uint32_t j) {
    // Y falls while X and Z rise, and Z rises twice as fast, so a swapped channel or a shifted
    // index gives a wrong value. The sum is cut to 16 bits and then taken as signed, so a count
    // above 32767 keeps its bit pattern.
    const int sign = axis == 1 ? -1 : 1;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(kZero + sign * (axis == 2 ? 2 : 1) * int(j)));
  };
  ASSERT_TRUE(WriteRecording(dir.filePath("a.TML"), spec));
  ASSERT_EQ(LoadEscalatorRecording(engine, Record("a.TML", ESCREC_STEPS)), 0);
  EXPECT_DOUBLE_EQ(engine.m_dSamplePeriod, 0.001);
  // The counts are asserted before the loop below indexes the arrays up to 799.
  ASSERT_EQ(engine.m_nCountX, 800u);
  ASSERT_EQ(engine.m_nCountY, 800u);
  ASSERT_EQ(engine.m_nCountZ, 800u);
  // First, middle and last kept sample: k = 0, 399 and 799 stand for samples 100, 499 and 899 of
  // the file.
  for (std::uint32_t k : {0u, 399u, 799u}) {
    const int j = 100 + static_cast<int>(k);
    EXPECT_NEAR(engine.m_pAccX[k], Acceleration(kZero + j), 1e-9) << k;
    EXPECT_NEAR(engine.m_pAccY[k], Acceleration(kZero - j), 1e-9) << k;
    // Gravity is taken off Z alone; X and Y are compared with the plain converted count.
    EXPECT_NEAR(engine.m_pAccZ[k], Acceleration(kZero + 2 * j) - kGravity, 1e-9) << k;
  }
}

TEST_F(EscalatorRecordingLoad, RecordingsWithoutTheirChannelsOrWithMixedRatesAreRefused) {
  struct CASE {
    const char* name;
    int kind;
    // Bit 0 is X, bit 1 is Y and bit 2 is Z, so 0x5 lacks Y and 0x3 lacks Z.
    std::uint8_t mask;
    std::array<std::uint16_t, 3> rates;
    int expected;
  };
  // Steps need all three channels, a handrail needs X alone. The rates have to agree with each
  // other rather than have one set value: 500 Hz on all three loads, 500 Hz on Y alone doesn't. An
  // optional channel counts too once it is present, as the handrail with Z at 250 Hz shows.
  const CASE cases[] = {
      {"steps complete", ESCREC_STEPS, 0x7, {0, 0, 0}, 0},
      {"steps without Y", ESCREC_STEPS, 0x5, {0, 0, 0}, kEscalatorRecordingUnusable},
      {"steps without Z", ESCREC_STEPS, 0x3, {0, 0, 0}, kEscalatorRecordingUnusable},
      {"steps with Y at 500 Hz", ESCREC_STEPS, 0x7, {0, 500, 0}, kEscalatorRecordingUnusable},
      {"steps all at 500 Hz", ESCREC_STEPS, 0x7, {500, 500, 500}, 0},
      {"handrail X only", ESCREC_HANDRAIL, 0x1, {0, 0, 0}, 0},
      {"handrail without X", ESCREC_HANDRAIL, 0x6, {0, 0, 0}, kEscalatorRecordingUnusable},
      {"handrail with Z at 250 Hz", ESCREC_HANDRAIL, 0x5, {0, 0, 250}, kEscalatorRecordingUnusable},
      {"another kind", 1, 0x7, {0, 0, 0}, kEscalatorRecordingUnusable},
  };
  for (const CASE& c : cases) {
    RECORDING spec;
    spec.records = 2000;
    spec.mask = c.mask;
    spec.rates = c.rates;
    // Each case overwrites the same file and loads into the same engine, so accepted and refused
    // loads alternate and no result may carry over.
    ASSERT_TRUE(WriteRecording(dir.filePath("r.TML"), spec)) << c.name;
    EXPECT_EQ(LoadEscalatorRecording(engine, Record("r.TML", c.kind)), c.expected) << c.name;
  }
  // A missing file gives the same code as an unsuitable recording, so callers can't tell the two
  // apart by it.
  EXPECT_EQ(LoadEscalatorRecording(engine, Record("missing.TML", ESCREC_STEPS)), kEscalatorRecordingUnusable);
}

// The 5000 samples loaded first would show up as leftovers in Y, Z or the sizes if the second load
// didn't reset them.
TEST_F(EscalatorRecordingLoad, HandrailWithoutZAfterALongerRecordingHoldsOnlyItsOwnSamples) {
  RECORDING steps;
  steps.records = 5000;
  ASSERT_TRUE(WriteRecording(dir.filePath("steps.TML"), steps));
  RECORDING handrail;
  handrail.records = 2000;
  handrail.mask = 0x1;
  ASSERT_TRUE(WriteRecording(dir.filePath("hand.TML"), handrail));
  ASSERT_EQ(LoadEscalatorRecording(engine, Record("steps.TML", ESCREC_STEPS)), 0);
  ASSERT_EQ(LoadEscalatorRecording(engine, Record("hand.TML", ESCREC_HANDRAIL)), 0);
  // The allocation follows the whole recording, 2000 samples, while the counts follow the 1800
  // that remain after trimming.
  EXPECT_EQ(engine.m_nAllocated, 2000u);
  EXPECT_EQ(engine.m_nCountX, 1800u);
  EXPECT_EQ(engine.m_nCountY, 0u);
  // Z stays 0 over the length of X, so the whole-recording range is the handrail's.
  EXPECT_EQ(engine.m_nCountZ, 1800u);
  // Compared exactly, because this is a plain zero and not a converted count with gravity taken
  // off.
  EXPECT_EQ(engine.m_pAccZ[0], 0.0);
}

TEST_F(EscalatorRecordingLoad, AStopRequestEndsTheLoadWithoutAResult) {
  RECORDING spec;
  spec.records = 2000;
  ASSERT_TRUE(WriteRecording(dir.filePath("a.TML"), spec));
  // The stop is requested before the load starts, so the outcome doesn't depend on timing. The -1
  // differs from both success and the unusable code, and is also what a freshly scanned record
  // holds.
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(LoadEscalatorRecording(engine, Record("a.TML", ESCREC_STEPS), stop.get_token()), -1);
}

TEST(EscalatorCampaignScan, StepsComeBeforeHandrailAndNamesMatchInAnyCase) {
  QTemporaryDir dir;
  const QString campaign = MakeCampaign(dir.path());
  ASSERT_FALSE(campaign.isEmpty());
  // The files stay empty, so the list can only rest on folder and name. The text file must be left
  // out.
  for (const char* name : {"Steps/B.TML", "Steps/a.tml", "Handrail/C.Tml", "Steps/notes.txt"}) {
    QFile file(QDir(campaign).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const std::vector<ESCALATOR_EVAL_TYPE> records = ScanEscalatorRecordings(campaign, 30.0);
  ASSERT_EQ(records.size(), 3u);
  // Order within a folder is the unsorted directory order, which depends on the file system. The
  // expectation therefore reads the same listing instead of assuming that a.tml comes before
  // B.TML.
  const QStringList steps = QDir(QDir(campaign).filePath("Steps")).entryList({"*.TML"}, QDir::Files, QDir::Unsorted);
  EXPECT_EQ(records[0].path, QDir(campaign).filePath("Steps/" + steps[0]));
  EXPECT_EQ(records[1].path, QDir(campaign).filePath("Steps/" + steps[1]));
  EXPECT_EQ(records[2].path, QDir(campaign).filePath("Handrail/C.Tml"));
  EXPECT_EQ(records[0].kind, ESCREC_STEPS);
  EXPECT_EQ(records[2].kind, ESCREC_HANDRAIL);
  for (const ESCALATOR_EVAL_TYPE& r : records) {
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(r.movementCount, 0);
    EXPECT_EQ(r.results.dInclination, 30.0);
  }
  EXPECT_EQ(EscalatorCampaignFolder(HeaderPath(campaign)), campaign);
}

TEST(EscalatorRecordingRow, TextsFollowTheRecordAndItsFile) {
  // Every text becomes its number, such as "#514", so the expected strings name the text chosen
  // and not its wording.
  FillUiTextsWithIds();
  QTemporaryDir dir;
  RECORDING spec;
  spec.records = 300;
  spec.direction = 1;
  spec.side = 0;
  ASSERT_TRUE(WriteRecording(dir.filePath("0000002A.TML"), spec));
  // The second file has neither ID nor direction but keeps side 0. Its row falls back to the file
  // name as ID, leaves the direction empty and still names the side.
  spec.id.clear();
  spec.direction = -1;
  ASSERT_TRUE(WriteRecording(dir.filePath("0000002B.TML"), spec));
  CTMLFileVR3 named, unnamed;
  ASSERT_TRUE(named.Load(dir.filePath("0000002A.TML"), 0xFFFF));
  ASSERT_TRUE(unnamed.Load(dir.filePath("0000002B.TML"), 0xFFFF));

  struct CASE {
    const char* name;
    int kind, result, movements;
    const CTMLFileVR3* file;
    QString id, test, side, direction, problem;
    bool ok;
  };
  const QString errorC = QStringLiteral("#292 0x000C");
  // Both files carry a side, yet only handrail rows show it. A row is ok only with result 0 and at
  // least one movement. Other results print as four hex digits, so 12 becomes 0x000C.
  const CASE cases[] = {
      {"steps with movement", ESCREC_STEPS, 0, 2, &named, "RUN", "#514", "", "#503", "", true},
      {"handrail left, down", ESCREC_HANDRAIL, 0, 1, &named, "RUN", "#513", "#538", "#503", "", true},
      {"no movement", ESCREC_STEPS, 0, 0, &named, "RUN", "#514", "", "#503", "#1346", false},
      {"engine error", ESCREC_STEPS, 12, 0, &named, "RUN", "#514", "", "#503", errorC, false},
      {"not usable", ESCREC_HANDRAIL, kEscalatorRecordingUnusable, 0, &unnamed, "0000002B", "#513", "#538", "",
       "#292 0x0100 - #1353", false},
  };
  for (const CASE& c : cases) {
    ESCALATOR_EVAL_TYPE record;
    record.kind = c.kind;
    record.result = c.result;
    record.movementCount = c.movements;
    // The path has to belong to the file passed along, because the ID can come from the file name.
    record.path = c.file == &named ? dir.filePath("0000002A.TML") : dir.filePath("0000002B.TML");
    const ESCALATORROWTEXTS row = EscalatorRecordingRow(record, *c.file);
    // Only the end is compared, since other text stands before the ID.
    EXPECT_TRUE(row.id.endsWith(" ID: " + c.id)) << c.name << ": " << row.id.toStdString();
    EXPECT_EQ(row.test, c.test) << c.name;
    EXPECT_EQ(row.side, c.side) << c.name;
    EXPECT_EQ(row.direction, c.direction) << c.name;
    EXPECT_EQ(row.problem, c.problem) << c.name;
    EXPECT_EQ(row.ok, c.ok) << c.name;
  }
}

}  // namespace
