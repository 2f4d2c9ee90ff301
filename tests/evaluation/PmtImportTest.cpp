// The PMT vibration-analyser import: header and dates, rest means, the converted samples,
// sound levels and sync tables, refused files and what they leave.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

#include "OlderRideFiles.h"
#include "RideImportFixture.h"
#include "TestTMLFiles.h"
#include "evaluation/PmtImport.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileSync.h"
#include "tml/CTMLFileVR3.h"

using olderride::PMTFILE;
using olderride::PMTSAMPLE;
using tmltest::WriteFile;

namespace {


class PmtImport : public RideImportFolder {
protected:
  PmtImport() { m_strSourceMark = ".ve"; }
  // The importer takes a path, so the hand-made file is written to disk first; the tests then read
  // the result back as out.TML. The write is checked with EXPECT because ASSERT needs a function
  // that returns void.
  RIDEIMPORTRESULT Convert(const PMTFILE& file, const QString& name = "hall.ve3") {
    EXPECT_TRUE(WriteFile(Path(name), file.Bytes()));
    return ConvertPmtFile(Path(name), Target());
  }
};

TEST_F(PmtImport, YearsGetTheirCenturyAndADateThatIsNoneIsTheImportsMoment) {
  struct CASE {
    QByteArray year;
    int read;
  };
  // The pair 77 and 78 marks the turn of the century: 78 reads as 1978, 77 as 2077. A year of four
  // digits stays as it is.
  for (const CASE& c : {CASE{"5", 2005}, CASE{"95", 1995}, CASE{"2005", 2005}, CASE{"78", 1978}, CASE{"77", 2077}}) {
    PMTFILE file;
    file.year = c.year;
    PMTHEADER header;
    QString error;
    const QByteArray bytes = file.Bytes();
    // These files have no samples, so the header must be readable from its 3666 bytes alone.
    ASSERT_TRUE(ReadPmtHeader({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())},
                              header, error));
    EXPECT_EQ(header.nYear, c.read) << c.year.constData();
  }

  PMTFILE file;
  file.samples = PMTFILE::Rest(4, 0);
  file.year = "5";
  ASSERT_TRUE(Convert(file).ok);
  CTMLFileVR3 vr3;
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  EXPECT_EQ(vr3.m_DateTime.GetDateTime(), COleDateTime(2005, 3, 5, 14, 7, 9));

  // No date (month 13), or one before 2000 that the date record cannot hold.
  for (const auto& [month, year] : {std::pair<QByteArray, QByteArray>{"13", "2024"}, {"03", "95"}}) {
    // Both fields are set in each round, so the second has a valid month again and only its year
    // 1995 keeps the date from being stored.
    file.month = month;
    file.year = year;
    // The two seconds on either side leave room for a stored time that has lost its fraction of a
    // second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    ASSERT_TRUE(Convert(file).ok);
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
    EXPECT_GE(vr3.m_DateTime.GetDateTime().ToQDateTime(), before);
    EXPECT_LE(vr3.m_DateTime.GetDateTime().ToQDateTime(), after);
  }
}

TEST_F(PmtImport, SerialIdAndParametersOfTheConvertedRecording) {
  // Nine digits are filled up on the left with zeros to the twelve of a six-byte id.
  EXPECT_EQ(PmtDeviceId("123456789"), (RIDEIMPORTDEVICEID{0x00, 0x01, 0x23, 0x45, 0x67, 0x89}));
  // Characters that are no hexadecimal digits end the id; the rest stays 0.
  EXPECT_EQ(PmtDeviceId("12X456789"), (RIDEIMPORTDEVICEID{0x00, 0x01, 0x00, 0x00, 0x00, 0x00}));

  PMTFILE file;
  file.rate = 1024;
  file.samples = PMTFILE::Rest(8, 100);
  ASSERT_TRUE(Convert(file).ok);
  CTMLFileVR3 vr3;
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  EXPECT_FLOAT_EQ(vr3.m_Version.GetVersion(), 0.0f);
  // The name entry without its blanks.
  EXPECT_EQ(vr3.m_ID.GetID().trimmed(), "Car2");
  const VR3CONFIGBLOCK& b = vr3.m_Parameters.m_Block;
  EXPECT_EQ(b.bySerial, (RIDEIMPORTDEVICEID{0x00, 0x01, 0x23, 0x45, 0x67, 0x89}));
  // The axis offset 0x7FFF is the 32767 that stands for 0 m/s^2 in the stored words.
  EXPECT_EQ(b.wOffset, (std::array<std::uint16_t, 4>{0x7FFF, 0x7FFF, 0x7FFF, 0}));
  EXPECT_EQ(b.wGain, (std::array<std::uint16_t, 4>{32767, 32767, 32767, 1}));
  // The fourth channel runs at six times the sample rate: 6 x 1024 = 6144.
  EXPECT_EQ(b.wRate, (std::array<std::uint16_t, 4>{1024, 1024, 1024, 6144}));
  EXPECT_EQ(b.byReserved79, (std::array<std::uint8_t, 4>{2, 2, 2, 0}));
  EXPECT_EQ(b.byDeviceType, 2);
  EXPECT_EQ(b.wReserved64, 7);

  // Without a name the file name is the id.
  file.name = "   ";
  // The extension goes but the blank stays, unlike in the name entry, where "Car 2 " became
  // "Car2".
  ASSERT_TRUE(Convert(file, "hall 4.ve2").ok);
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  EXPECT_EQ(vr3.m_ID.GetID().trimmed(), "hall 4");
}

TEST_F(PmtImport, SamplesLoseTheirRestMeansAndZKeepsGravity) {
  PMTFILE file;
  file.rate = 8;  // the means take the first 4 samples
  file.sensitivity[0] = 10.0f;  // counts per milli-g
  file.sensitivity[2] = 20.0f;
  // The first four samples give means of 10, 0 and 20 counts. The fifth is then 510 - 10 = 500 on
  // X, -7 on Y and -1980 - 20 = -2000 on Z.
  file.samples = {{10, 0, 20, 0}, {10, 0, 20, 0}, {10, 0, 20, 0}, {10, 0, 20, 0}, {510, -7, 20 - 2000, 0}};
  const RIDEIMPORTRESULT result = Convert(file);
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(result.samples, 5u);
  CTMLFileVR3 vr3;
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  const auto& m = vr3.m_Measurement;
  ASSERT_EQ(m.GetSampleCount(0), 5);
  // Stored word = trunc(a x 32767 x 0.5 / g + 32767): the means give a = 0 and Z = g.
  EXPECT_EQ(m.GetValue(0, 0), 32767);
  // 1 g adds 16383.5 to the zero word: 32767 + 16383.5 = 49150.5, cut to 49150.
  EXPECT_EQ(m.GetValue(0, 2), 49150);
  // 500 counts / 10 = 50 milli-g on X; -2000 / 20 = -100 milli-g on Z.
  EXPECT_EQ(m.GetValue(4, 0), static_cast<int>(0.05 * kImportGravity * 32767 * 0.5 / kImportGravity + 32767));
  // -0.1 g plus the 1 g kept on Z is 0.9 g: 32767 + 14745.15 = 47512.15, stored as 47512.
  EXPECT_EQ(m.GetValue(4, 2), static_cast<int>((-0.1 * kImportGravity + kImportGravity) * 32767 * 0.5 / kImportGravity + 32767));
  // -7 counts at 10 per milli-g are -0.7 milli-g: 32767 - 11.47 = 32755.53, cut to 32755 where
  // rounding would give 32756.
  EXPECT_EQ(m.GetValue(4, 1), static_cast<int>(std::trunc(-0.7 * 0.00980665 * 32767 * 0.5 / kImportGravity + 32767)));
  EXPECT_EQ(m.GetValue(4, 3), 0x7FFF);
  EXPECT_EQ(result.clippedSamples, 0u);
}

TEST_F(PmtImport, AccelerationsBeyondTwoGAreHeldAndCounted) {
  PMTFILE file;
  file.rate = 4;
  file.sensitivity[0] = 1.0f;
  // One count per milli-g makes these 3 g and -3 g. Their words would be 32767 + 49150.5 = 81917.5
  // and 32767 - 49150.5 = -16383.5, both outside 0 to 65535, so they are held at the ends instead
  // of wrapping round.
  file.samples = {{0, 0, 0, 0}, {0, 0, 0, 0}, {3000, 0, 0, 0}, {-3000, 0, 0, 0}};
  const RIDEIMPORTRESULT result = Convert(file);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.clippedSamples, 2u);
  CTMLFileVR3 vr3;
  ASSERT_TRUE(vr3.Load(Path("out.TML"), 0xFFFF));
  EXPECT_EQ(vr3.m_Measurement.GetValue(2, 0), 65535);
  EXPECT_EQ(vr3.m_Measurement.GetValue(3, 0), 0);
}

TEST_F(PmtImport, SoundTimesAndSyncCountsFollowTheSampleRate) {
  PMTFILE file;
  file.rate = 1024;
  // 1000 x 0.02 / 2 = 10, and 20 (log10(10) + 5) = 120 dB, the level expected of the samples left
  // unchanged below.
  file.samples = PMTFILE::Rest(2048, 1000);
  file.samples[1].sound = 0;
  // A logarithm has no value at 0 or below, so this sample and the one before it get the floor of
  // 35 dB.
  file.samples[2].sound = -5;
  file.samples[3].sound = 1;  // 20 (log10(0.01) + 5) = 60 dB
  ASSERT_TRUE(Convert(file).ok);
  EXPECT_EQ(Written(), (QStringList{"out.TML", "out.TML.SNC", "out.TML.SND", "out.TML.SND.SNC"}));

  CTMLFileSound sound;
  ASSERT_TRUE(sound.Load(Path("out.TML.SND"), 0xFFFF));
  ASSERT_EQ(sound.m_Measurement.GetSampleCount(), 2048u);
  // Times are cut to whole milliseconds: sample 1 lies at 0.98 ms and gets 0, sample 4 at 3.91 ms
  // and gets 3.
  const double times[] = {0.0, 0.0, 0.001, 0.002, 0.003};
  const double levels[] = {120.0, 35.0, 35.0, 60.0, 120.0};
  for (std::uint32_t i = 0; i < 5; ++i) {
    double t = -1, level = -1;
    ASSERT_TRUE(sound.m_Measurement.GetSample(i, t, level));
    EXPECT_DOUBLE_EQ(t, times[i]) << i;
    EXPECT_NEAR(level, levels[i], 0.11) << i;  // tenths truncated
  }
  EXPECT_DOUBLE_EQ(PmtSoundLevel(0, 0.02f), 35.0);
  EXPECT_DOUBLE_EQ(PmtSoundLevel(1, 0.00002f), 35.0);  // 0 dB computed
  EXPECT_DOUBLE_EQ(PmtSoundLevel(100, 0.0f), 35.0);    // no factor

  // Recorder events in samples at 1024 Hz, the meter's in ms; the last sound at 1999 ms.
  struct TABLE {
    QString path;
    std::uint16_t rate;
    std::uint32_t counters[6];
  };
  // Each table holds one, two and three times its counter rate, then the same multiples of the
  // recording's end: 2048 samples for the recorder, and for the meter 2047 x 1000 / 1024 =
  // 1999.02, cut to 1999 ms.
  const TABLE tables[] = {{Path("out.TML.SNC"), 1024, {1024, 2048, 3072, 2048, 4096, 6144}},
                          {Path("out.TML.SND.SNC"), 1000, {1000, 2000, 3000, 1999, 3998, 5997}}};
  for (const TABLE& table : tables) {
    CTMLFileSync sync;
    ASSERT_TRUE(sync.Load(table.path, 0xFFFF));
    std::uint16_t rate = 0;
    ASSERT_TRUE(sync.m_CounterRate.GetRate(rate));
    EXPECT_EQ(rate, table.rate);
    ASSERT_EQ(sync.m_SyncTable.GetCount(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
      SYNCITEMDEF entry;
      std::uint16_t number = 0;
      ASSERT_TRUE(sync.m_SyncTable.GetEntry(i, entry, number));
      EXPECT_EQ(entry.dwCounter, table.counters[i]) << i;
    }
  }
}

TEST_F(PmtImport, RefusedFilesLeaveNothingBehind) {
  PMTFILE good;
  // 600 samples reach past the rest window, so the cut at the end of this test falls behind it.
  good.samples = PMTFILE::Rest(600, 10);
  const QByteArray whole = good.Bytes();
  PMTFILE rate0 = good;
  rate0.rate = 0;
  PMTFILE rate1 = good;
  rate1.rate = 1;
  PMTFILE tooFast = good;
  // Six times 11000 is 66000, more than the 16-bit rate word of the fourth channel can hold; 10922
  // would still fit, with 65532.
  tooFast.rate = 11000;
  PMTFILE noSensitivity = good;
  noSensitivity.sensitivity[1] = 0.0f;
  PMTFILE nanSensitivity = good;
  // NaN is neither equal to 0 nor below it, so a check for those alone would let it through.
  nanSensitivity.sensitivity[2] = std::nanf("");
  struct CASE {
    const char* what;
    QByteArray bytes;
    RIDEIMPORTFAILURE failure;  // what the user is told
  };
  const CASE cases[] = {
      {"empty", QByteArray(), RIDEIMPORTFAILURE::TooShort},
      {"cut in the tables", whole.left(2000), RIDEIMPORTFAILURE::TooShort},
      {"no samples", whole.left(3666), RIDEIMPORTFAILURE::TooShort},
      {"sample cut after its X value", whole.left(3666 + 8 * 3 + 3), RIDEIMPORTFAILURE::TooShort},
      {"rate 0", rate0.Bytes(), RIDEIMPORTFAILURE::WrongLayout},
      {"rate 1", rate1.Bytes(), RIDEIMPORTFAILURE::WrongLayout},
      {"rate too high for the fast channel", tooFast.Bytes(), RIDEIMPORTFAILURE::WrongLayout},
      {"sensitivity 0", noSensitivity.Bytes(), RIDEIMPORTFAILURE::WrongLayout},
      {"sensitivity not a number", nanSensitivity.Bytes(), RIDEIMPORTFAILURE::WrongLayout},
  };
  // No output may exist after any round, so these cases run before the conversion below that
  // succeeds and writes out.TML.
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile(Path("bad.ve4"), c.bytes));
    const RIDEIMPORTRESULT result = ConvertPmtFile(Path("bad.ve4"), Path("out.TML"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(Written().isEmpty()) << Written().join(", ").toStdString();
  }
  EXPECT_EQ(ConvertPmtFile(Path("missing.ve2"), Path("out.TML")).failure, RIDEIMPORTFAILURE::Unreadable);
  // A sample cut short behind the rest window only ends the recording there.
  ASSERT_TRUE(WriteFile(Path("cut.ve2"), whole.left(whole.size() - 3)));
  // Three bytes are missing, so the last sample has 5 of its 8 and is dropped.
  const RIDEIMPORTRESULT cut = ConvertPmtFile(Path("cut.ve2"), Path("out.TML"));
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.samples, 599u);
}

}  // namespace
