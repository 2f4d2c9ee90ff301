// The result rows of the campaign report: the sound table by method, the step/pallet and
// handrail tables from the evaluated recordings, their texts and running numbers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <climits>
#include <vector>

#include "EscalatorReportTestSupport.h"
#include "EscalatorTestRecordings.h"
#include "core/Profile.h"
#include "core/UiTextsForTest.h"
#include "escalator/EscalatorReportRows.h"
#include "reports/ReportValueFormat.h"
#include "support/ProcessorTime.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {

using namespace escalatortest;

// A row as one line: its kind and its texts, "|"-separated.
QString RowLine(const ESCALATOR_REPORT_ENTRY& r) {
  // Empty fields keep their separator, so a title without a second text ends in "|" and a missing
  // field can't pass for a shifted one. A value row starts with its running number in entry0.
  switch (r.type) {
    case ESCALATOR_ROW_TITLE: return QStringList{"T", r.header1, r.header2}.join('|');
    case ESCALATOR_ROW_COLUMNS:
      return QStringList{"C", r.subheader1, r.subheader2, r.subheader3, r.subheader4, r.subheader5}.join('|');
    case ESCALATOR_ROW_VALUES: return QStringList{"V", r.entry0, r.entry1, r.entry2, r.entry3, r.entry4, r.entry5}.join('|');
    default: return QStringLiteral("B");
  }
}

QStringList RowLines(const std::vector<ESCALATOR_REPORT_ENTRY>& rows) {
  QStringList lines;
  for (const ESCALATOR_REPORT_ENTRY& r : rows) lines << RowLine(r);
  return lines;
}


// The vectors run in parallel, one element per position: index 0 is the upper landing, 1 the lower
// landing, and from 2 on the position is a distance. A level of 0 means nothing was measured
// there. An empty vector leaves that array as the sound file already has it.
struct SOUNDARRAYS {
  int method = 0;
  int positions = 2;
  double uncertainty = -2.0;  // below -1.5: not written
  std::vector<double> position, ambient, up, down, correction, iso01up, iso01down, iso05up, iso05down;
};

// Each test puts sound data and recordings into a fresh campaign and compares the rows built from
// it as text lines. Sound goes through the campaign's file, while the evaluation results are set
// directly in the records, so no evaluation has to run.
class EscalatorReportRows : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(dir.isValid());
    campaign = MakeCampaign(dir.path());
    ASSERT_FALSE(campaign.isEmpty());
    // The units come from the application settings, which lie outside the temporary folder. They
    // are removed before and after each test so that a stored choice can't change the expected
    // texts or reach another test.
    QSettings().remove(QStringLiteral("Units"));
  }
  void TearDown() override { QSettings().remove(QStringLiteral("Units")); }

  // Changes the sound file already in the campaign instead of creating one, so values not set here
  // survive from an earlier call. A failed ASSERT ends only this helper; the calling test goes on.
  void WriteSound(const SOUNDARRAYS& s) {
    CTMLFileEscalatorSound sound;
    ASSERT_TRUE(sound.Load(SoundPath(campaign), 0xFFFF));
    sound.m_SoundLevelMethod.Set(s.method);
    sound.m_NoOfMeasPos.Set(s.positions);
    // The else branch has to mark the value as unset, because a loop over cases would otherwise
    // find the uncertainty of the case before in the file. The report then prints -1.0.
    if (s.uncertainty > -1.5) sound.m_MeasurementUncertainty.Set(s.uncertainty);
    else sound.m_MeasurementUncertainty.SetValid(false);
    // Pairs each array of the file with its vector, so one loop can size and fill them all.
    const std::pair<CTMLItemDoubleArrayEx*, const std::vector<double>*> arrays[] = {
        {&sound.m_PositionArray, &s.position},     {&sound.m_AmbientArray, &s.ambient},
        {&sound.m_RQupArray, &s.up},               {&sound.m_RQdownArray, &s.down},
        {&sound.m_RQCorrectionArray, &s.correction}, {&sound.m_ISO11201upArray, &s.iso01up},
        {&sound.m_ISO11201downArray, &s.iso01down}, {&sound.m_ISO11205upArray, &s.iso05up},
        {&sound.m_ISO11205downArray, &s.iso05down}};
    for (const auto& [array, values] : arrays) {
      if (values->empty()) continue;
      // The array is sized before SetAt writes to its elements.
      ASSERT_TRUE(array->SetSize(static_cast<int>(values->size())));
      for (int i = 0; i < static_cast<int>(values->size()); ++i) array->SetAt(i, (*values)[static_cast<std::size_t>(i)]);
      array->SetValid(true);
    }
    ASSERT_TRUE(sound.Save(SoundPath(campaign)));
  }
  // Sound data that pass the check (for no running direction): five rows, two of them values.
  void WriteMinimalSound() {
    SOUNDARRAYS s;
    s.ambient = {40, 40};
    s.up = {60, 60};
    WriteSound(s);
  }
  // An evaluated recording written to the campaign: `kind`, the file's direction and side
  // records (-1: none), its segments' maxima and means.
  ESCALATOR_EVAL_TYPE Recording(const char* name, int kind, int direction, int side,
                                const std::vector<std::pair<double, double>>& segments, int result = 0) {
    // The file supplies direction, side and ID, while kind, result and movements go into the
    // record returned.
    RECORDING spec;
    spec.records = 200;
    spec.standBefore = 0.05;
    spec.run = 0.1;
    spec.direction = direction;
    spec.side = side;
    // The ID is upper case and the file name is not, so "S1" in a row proves that the ID was read
    // from the file and not taken from its name.
    spec.id = QString::fromLatin1(name).toUpper();
    ESCALATOR_EVAL_TYPE record;
    record.path = QDir(campaign).filePath(QString::fromLatin1(kind == ESCREC_STEPS ? "Steps/%1.TML" : "Handrail/%1.TML")
                                              .arg(QString::fromLatin1(name)));
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(WriteRecording(record.path, spec));
    record.kind = kind;
    record.result = result;
    // One movement per segment; an empty list makes a recording without movement.
    record.movementCount = static_cast<int>(segments.size());
    for (std::size_t j = 0; j < segments.size(); ++j) {
      record.results.segments[j].dMax = segments[j].first;
      record.results.segments[j].dMean = segments[j].second;
    }
    return record;
  }
  // The default direction of -1 makes the sound check ask for no position. The return value is
  // kept in built, so a test can tell a missing sound file from a report with few rows.
  QStringList Build(const std::vector<ESCALATOR_EVAL_TYPE>& records = {}, int direction = -1) {
    built = BuildEscalatorReportRows(campaign, direction, records, rows);
    return RowLines(rows);
  }

  QTemporaryDir dir;
  QString campaign;
  std::vector<ESCALATOR_REPORT_ENTRY> rows;
  bool built = false;
};

// Four positions in two directions could give eight rows, but only levels above 0 give one, up
// before down. The number counts printed rows, so the third position gets row 2. The correction is
// subtracted from the level, 72.4 - 2.0 = 70.4, and is named only where it isn't 0.
TEST_F(EscalatorReportRows, RideQualityRowsSubtractTheCorrectionAndSkipSilentPositions) {
  SOUNDARRAYS s;
  s.positions = 4;
  // The first two distances don't matter, as the landings print their names.
  s.position = {0, 0, 12.5, 3.0};
  // The second position has an ambient level of 45 but no operating level, so it gives no row:
  // ambient alone is not enough.
  s.ambient = {50, 45, 48, 47};
  s.up = {72.4, 0, 60, 0};
  s.down = {0, 0, 61, 62.3};
  s.correction = {2.0, 0, 0, 1.0};
  WriteSound(s);
  // Any running direction but 0, 1 and 2 checks no position: silent positions pass the check.
  EXPECT_EQ(Build(), Local(QStringList({
                         "T|Ride Quality - Sound Pressure Class 2 IEC 61672|",
                         "C|Position|Running direction|Ambient measurement|Operating sound pressure level|",
                         "V|1|Upper landing|Up|50.0 dB(A)|70.4 dB(A)|Correction value: 2.0 dB(A)",
                         "V|2|12.50|Up|48.0 dB(A)|60.0 dB(A)|",
                         "V|3|12.50|Down|48.0 dB(A)|61.0 dB(A)|",
                         "V|4|3.00|Down|47.0 dB(A)|61.3 dB(A)|Correction value: 1.0 dB(A)",
                         "B",
                     })));
  EXPECT_TRUE(built);
}

TEST_F(EscalatorReportRows, PositionsFollowTheDistanceUnitAndTheDecimalSeparator) {
  struct CASE {
    int unit;
    const char* text;
  };
  // 12.5 m is 41.0 ft, 12500 mm and 492.1 in. The number of decimals goes with the unit: two, one,
  // none and one.
  for (const CASE& c : {CASE{0, "12.50"}, CASE{1, "41.0"}, CASE{2, "12500"}, CASE{3, "492.1"}}) {
    EXPECT_EQ(EscalatorPositionText(2, 12.5, c.unit), Local(c.text)) << c.unit;
    EXPECT_EQ(EscalatorPositionText(0, 12.5, c.unit), "Upper landing");
    EXPECT_EQ(EscalatorPositionText(1, 12.5, c.unit), "Lower landing");
  }
}

// Method 1 takes its emission levels from the ISO 11201 arrays and method 2 from the ISO 11205
// arrays. All of them are filled with different values in every case, so a level from the wrong
// array shows.
TEST_F(EscalatorReportRows, EmissionMethodsPrintBothLevelsAndTheUncertainty) {
  struct CASE {
    int method;
    double uncertainty;
    QStringList expected;
  };
  const CASE cases[] = {
      {1, 1.5,
       {"T|Emission - Sound Pressure Level Class 1 ISO 11201|Measurement uncertainty: 1.5 dB(A)",
        "C|Position|Running direction|Ambient measurement|Operating sound pressure level|Emission sound pressure level in operation",
        "V|1|Upper landing|Up|40.0 dB(A)|60.0 dB(A)|71.0 dB(A)", "V|2|Upper landing|Down|40.0 dB(A)|61.0 dB(A)|72.0 dB(A)",
        "V|3|Lower landing|Up|41.0 dB(A)|62.0 dB(A)|73.0 dB(A)", "B"}},
      {2, -2.0,
       {"T|Emission - Sound Intensity Type 1 ISO 11205|Measurement uncertainty: -1.0 dB(A)",
        "C|Position|Running direction|Ambient measurement|Operating sound pressure level|Emission sound pressure level in operation",
        "V|1|Upper landing|Up|40.0 dB(A)|60.0 dB(A)|81.0 dB(A)", "V|2|Upper landing|Down|40.0 dB(A)|61.0 dB(A)|82.0 dB(A)",
        "V|3|Lower landing|Up|41.0 dB(A)|62.0 dB(A)|83.0 dB(A)", "B"}},
      // An unknown method: no title and no value rows.
      {7, 1.0, {"C|Position|Running direction|Ambient measurement|Operating sound pressure level|", "B"}},
  };
  for (const CASE& c : cases) {
    SOUNDARRAYS s;
    s.method = c.method;
    s.uncertainty = c.uncertainty;
    s.ambient = {40, 41};
    s.up = {60, 62};
    // The lower landing has an operating level of 63 for down, yet no row appears, because its
    // emission level is 0. With these methods the emission level has to be there as well.
    s.down = {61, 63};
    s.iso01up = {71, 73};
    s.iso01down = {72, 0};  // no down row at the lower landing
    s.iso05up = {81, 83};
    s.iso05down = {82, 0};
    s.position = {0, 0};
    WriteSound(s);
    EXPECT_EQ(Build().join('\n').toStdString(), Local(c.expected).join('\n').toStdString()) << c.method;
  }
}

TEST_F(EscalatorReportRows, AHugePositionCountVisitsOnlyThePositionsTheArraysHold) {
  SOUNDARRAYS s;
  // The count in the file claims far more positions than the two the arrays hold, so the walk has
  // to be bounded by the arrays.
  s.positions = INT_MAX;
  s.ambient = {40, 41};
  s.up = {60, 61};
  s.down = {0, 0};
  WriteSound(s);
  // Processor time is measured so that waiting on a busy machine doesn't count against the limit.
  const std::int64_t start = ProcessorMs();
  const QStringList lines = Build();
  EXPECT_LT(ProcessorMs() - start, 5000);  // a walk over every position would take far longer
  EXPECT_EQ(lines.size(), 5);  // title, columns, two up rows, blank
  // value() gives an empty string when the list is too short, so a wrong row count fails the
  // comparison instead of stopping the program.
  EXPECT_EQ(lines.value(3), Local("V|2|Lower landing|Up|41.0 dB(A)|61.0 dB(A)|"));
}

// Numbers run on across the recordings of a table and start again at 1 in the next: s1 takes 1 and
// 2 for its two movements, s4 takes 3, and s2 and s3 use none. A mean or maximum of 0 prints as
// "-", and a handrail side other than 0 or 1 leaves out the brackets.
TEST_F(EscalatorReportRows, VibrationTablesNumberTheirMovementsAndNameTheHandrailSide) {
  WriteMinimalSound();
  const std::vector<ESCALATOR_EVAL_TYPE> records = {
      Recording("s1", ESCREC_STEPS, 1, -1, {{0.1234, 0.05}, {0.2, 0.0}}),
      Recording("s2", ESCREC_STEPS, -1, -1, {{0.3, 0.1}}),              // no direction: no rows
      Recording("s3", ESCREC_STEPS, 0, -1, {{0.5, 0.25}}, 7),           // an error: nothing
      Recording("s4", ESCREC_STEPS, 0, -1, {{0.0, 0.125}}),
      Recording("h1", ESCREC_HANDRAIL, 0, 0, {{0.4, 0.2}}),
      Recording("h2", ESCREC_HANDRAIL, 1, 1, {{0.6, 0.3}}),
      Recording("h3", ESCREC_HANDRAIL, 0, 5, {{0.7, 0.35}}),
  };
  QStringList lines = Build(records);
  // Five sound rows, six for the steps (title, columns, three values, blank) and five for the
  // handrail, which has no blank row after it.
  ASSERT_EQ(lines.size(), 16) << lines.join('\n').toStdString();
  lines = lines.mid(5);  // after the sound table
  // The measurement column: the recording's date and time and its ID.
  for (QString& line : lines) {
    // Cuts the date and time out of value rows by joining the text up to the last "|" with the
    // text from "ID:" on. The two title and column rows per table stay untouched.
    const qsizetype id = line.lastIndexOf(" ID: ");
    if (line.startsWith("V|") && id > 0) line = line.left(line.lastIndexOf('|') + 1) + line.mid(id + 1);
  }
  EXPECT_EQ(lines, QStringList({
                       "T|Load carrying unit vibration measurement acc. ISO 18738-2|",
                       "C|Running direction|Max. RMS|Avg. RMS||Measurement-ID",
                       Local("V|1|Down|0.123 m/s²|0.050 m/s²||ID: S1"),
                       Local("V|2|Down|0.200 m/s²|- m/s²||ID: S1"),
                       Local("V|3|Up|- m/s²|0.125 m/s²||ID: S4"),
                       "B",
                       "T|Handrail vibration measurement acc. ISO 18738-2|",
                       "C|Running direction|Max. RMS|Avg. RMS||Measurement-ID",
                       Local("V|1|Up (Left)|0.400 m/s²|0.200 m/s²||ID: H1"),
                       Local("V|2|Down (Right)|0.600 m/s²|0.300 m/s²||ID: H2"),
                       Local("V|3|Up|0.700 m/s²|0.350 m/s²||ID: H3"),
                   }))
      << lines.join('\n').toStdString();
}

// A step recording with an error or without movement doesn't open the step table, not even its
// title. Five sound rows and the handrail's title, columns and one value make eight.
TEST_F(EscalatorReportRows, OnlyHandrailResultsFollowTheSoundTableDirectly) {
  WriteMinimalSound();
  const std::vector<ESCALATOR_EVAL_TYPE> records = {
      Recording("s1", ESCREC_STEPS, 0, -1, {{0.5, 0.25}}, 3),  // an error row only
      Recording("s2", ESCREC_STEPS, 0, -1, {}),                 // no movement
      Recording("h1", ESCREC_HANDRAIL, 0, 0, {{0.4, 0.2}}),
  };
  const QStringList lines = Build(records);
  ASSERT_EQ(lines.size(), 8) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[4], "B");
  EXPECT_EQ(lines[5], "T|Handrail vibration measurement acc. ISO 18738-2|");
  EXPECT_TRUE(lines[7].startsWith("V|1|Up (Left)|")) << lines[7].toStdString();
  EXPECT_FALSE(lines.join('\n').contains("Load carrying unit"));
}

// Unlike a recording without movement, this one has two movements and so opens the table. Its
// missing direction then drops both value rows, which leaves title, columns and the closing blank.
TEST_F(EscalatorReportRows, AStepRecordingWithoutDirectionOpensItsTableWithoutValues) {
  WriteMinimalSound();
  const QStringList lines = Build({Recording("s1", ESCREC_STEPS, -1, -1, {{0.5, 0.25}, {0.4, 0.2}})});
  EXPECT_EQ(lines.mid(5), QStringList({"T|Load carrying unit vibration measurement acc. ISO 18738-2|",
                                       "C|Running direction|Max. RMS|Avg. RMS||Measurement-ID", "B"}));
}

TEST_F(EscalatorReportRows, IncompleteSoundDataGiveNoSoundTableAndNoSoundFileNoRowsAtAll) {
  const std::vector<ESCALATOR_EVAL_TYPE> records = {Recording("s1", ESCREC_STEPS, 0, -1, {{0.5, 0.25}})};
  // The check asks for both directions at every position: the down levels are missing.
  SOUNDARRAYS s;
  s.ambient = {40, 40};
  s.up = {60, 60};
  WriteSound(s);
  // Direction 2 asks for up and down levels. The failed check drops the sound table alone: the
  // build still succeeds and gives the step table's title, columns, one value and blank.
  QStringList lines = Build(records, 2);
  EXPECT_TRUE(built);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].startsWith("T|Load carrying unit"));

  ASSERT_TRUE(QFile::remove(SoundPath(campaign)));
  // The rows of the build before are still in the vector, so an empty result also shows that a
  // failed build clears it.
  lines = Build(records, 2);
  EXPECT_FALSE(built);
  EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
