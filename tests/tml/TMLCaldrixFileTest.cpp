// The lift inspection measuring device's files: the binary recording in its layouts, its
// verdicts and bad counts; the raw text recording with its header, sample lines and rate.
// The fixtures come from tests/tools/caldrix_files.py.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <vector>

#include "tml/CTMLFileCaldrix.h"
#include "tml/CTMLFileCaldrixRawData.h"

namespace {

QString Fixture(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/caldrix/" + name; }

// A file that cannot be opened gives an empty array, so a test that patches the bytes has to rule
// that out first.
QByteArray ReadFixture(const char* name) {
  QFile file(Fixture(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites four bytes in place, least significant first. The value is shifted as unsigned, so
// that negative counts such as -1 are split into plain bytes.
void PutI32(QByteArray& bytes, int at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

// Stores the bit pattern of the float, copied with memcpy, instead of converting its value to an
// integer.
void PutF32(QByteArray& bytes, int at, float v) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  PutI32(bytes, at, static_cast<std::int32_t>(bits));
}

// Offsets in the version-103 fixture: measured speed, then the count of X violations.
constexpr int kLaterSpeedAt = 170;
// Follows the four bytes of the speed: 170 + 4. Both offsets depend on the lengths of the fields
// before them in this one fixture.
constexpr int kLaterViolXAt = 174;
// In the version-101 fixture: the count of X violations.
constexpr int k101ViolXAt = 116;

}  // namespace

TEST(CaldrixFile, LaterLayoutsLoadWithTheirFields) {
  // Both layouts hold the same recording, so one set of expectations covers them.
  for (const char* name : {"v103.yxr", "v105.yxr"}) {
    CTMLFileCaldrix file;
    ASSERT_TRUE(file.Load(Fixture(name))) << name << " " << file.LastError().toStdString();
    EXPECT_EQ(file.m_strPath, Fixture(name));
    EXPECT_EQ(file.GetName(), "Lift 7");
    EXPECT_EQ(file.GetSensorSerial(), "010401234567");
    EXPECT_EQ(file.m_nSensorVersion, 203);
    EXPECT_EQ(file.m_ProdDate, COleDateTime(2024, 1, 2, 0, 0, 0));
    EXPECT_EQ(file.m_CalibDate, COleDateTime(2024, 6, 15, 10, 11, 12));
    EXPECT_EQ(file.GetDateTime(), COleDateTime(2025, 3, 14, 9, 30, 5));
    EXPECT_EQ(file.m_nSampleRate, 250);
    int low = 0;
    int high = 0;
    ASSERT_TRUE(file.GetSpeedTolerance(low, high));
    EXPECT_EQ(low, 90);
    EXPECT_EQ(high, 110);
    // 1.44 is exactly 90 % of the nominal 1.6 m/s and so lies on the lower bound. IsSpeedOK()
    // below is true only because the bounds count as inside.
    EXPECT_FLOAT_EQ(file.m_fSpeed, 1.44f);
    // The arrays over the axes are indexed X, Y, Z from 0, so 1 is Y, whose violations make
    // IsPk2PkYOK() false further down.
    EXPECT_EQ(file.m_nViolCount[1], 2);
    ASSERT_EQ(file.m_pViolY.size(), 2u);
    EXPECT_FLOAT_EQ(file.m_pViolY[1].fPk2Pk, 1.5f);
    EXPECT_FLOAT_EQ(file.m_pViolY[1].fPosition, 7.0f);
    // Stops the test if there are fewer samples, since the next line reads the fifth one.
    ASSERT_EQ(file.m_nSampleCount, 5);
    EXPECT_FLOAT_EQ(file.m_pSamples[4].fY, -0.8f);
    EXPECT_FLOAT_EQ(file.m_fTotalPk2Pk[2], 1.0f);
    EXPECT_FLOAT_EQ(file.m_fTravelDistance, 42.5f);
    // Verdicts: Z's A95 is above its limit, Y has violations.
    EXPECT_TRUE(file.IsSpeedOK());
    EXPECT_TRUE(file.IsA95XOK());
    EXPECT_TRUE(file.IsA95YOK());
    EXPECT_FALSE(file.IsA95ZOK());
    EXPECT_TRUE(file.IsPk2PkXOK());
    EXPECT_FALSE(file.IsPk2PkYOK());
    EXPECT_TRUE(file.IsPk2PkZOK());
    ASSERT_EQ(file.m_arrSensorItems.GetSize(), 1);
    const SENSORREPORTITEM s = *file.m_arrSensorItems.GetAt(0);
    EXPECT_EQ(s.serial, "010401234567");
    // The report turns the version number 203 into "2.03", and the time of last use is the time of
    // the recording.
    EXPECT_EQ(s.version, "2.03");
    EXPECT_EQ(s.lastUseDate, QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)));
  }
}

TEST(CaldrixFile, Version101KeepsTheSensorDefaultsAndReportsNoSensor) {
  CTMLFileCaldrix file;
  ASSERT_TRUE(file.Load(Fixture("v101.yxr"))) << file.LastError().toStdString();
  // Serial and sensor version are the values the object starts with, as this layout has no fields
  // to replace them.
  EXPECT_EQ(file.GetSensorSerial(), "010400000000");
  EXPECT_EQ(file.m_nSensorVersion, 0);
  EXPECT_EQ(file.GetName(), QString::fromUtf8("Shaft A \u00e9"));
  EXPECT_EQ(file.m_nSampleCount, 5);
  // The measured speed stays 0, which is below any lower bound of the tolerance, hence the
  // negative verdict.
  EXPECT_FLOAT_EQ(file.m_fSpeed, 0.0f);
  EXPECT_FALSE(file.IsSpeedOK());  // no measured speed in this layout
  // The layout has no sensor: none is reported, so no sensor list shows one calibrated on the
  // zero date.
  EXPECT_EQ(file.m_arrSensorItems.GetSize(), 0);
}

TEST(CaldrixFile, FilesThatDoNotLoad) {
  const QByteArray later = ReadFixture("v103.yxr");
  const QByteArray old = ReadFixture("v101.yxr");
  ASSERT_FALSE(later.isEmpty());
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"version 102", ReadFixture("v102.yxr")});
  // The version is the first field, least significant byte first, so replacing one byte turns 101
  // into 100. The copy keeps the original for the cases below.
  cases.push_back({"version 100", QByteArray(old).replace(0, 1, "\x64")});
  cases.push_back({"empty", QByteArray()});
  // The cuts fall inside the four-byte version, at two places further on, and one byte before the
  // end, so that a missing last byte is noticed too.
  for (qsizetype cut : {qsizetype{3}, qsizetype{40}, qsizetype{200}, later.size() - 1}) cases.push_back({"cut short", later.left(cut)});
  QByteArray negative = later;
  PutI32(negative, kLaterViolXAt, -1);
  cases.push_back({"negative count", negative});
  QByteArray huge = later;
  // Multiplied by the size of a record, this count overflows 32 bits, so a check that forms the
  // product in an int could let it pass.
  PutI32(huge, kLaterViolXAt, 0x7FFFFFFF);
  cases.push_back({"count beyond the file", huge});
  QByteArray oneTooMany = old;
  // Behind the count each violation takes 12 bytes, so the quotient is the most the rest of the
  // file could hold, and one is added. With 100 bytes left, 8 records would fit and 9 are stated.
  PutI32(oneTooMany, k101ViolXAt, (old.size() - k101ViolXAt - 4) / 12 + 1);
  cases.push_back({"count one record too many", oneTooMany});
  // A version-103 file taken as 105: three reserved values short.
  QByteArray as105 = later;
  PutI32(as105, 0, 105);
  cases.push_back({"105 without its reserved values", as105});
  for (const Case& c : cases) {
    CTMLFileCaldrix file;
    // A failed parse must leave an object that looks empty: not valid, no name, no positive
    // verdict, but an error text. Fields read before the fault may not show through.
    EXPECT_FALSE(file.ParseBytes(c.bytes)) << c.name;
    EXPECT_FALSE(file.m_bValid) << c.name;
    EXPECT_EQ(file.GetName(), "") << c.name;
    EXPECT_FALSE(file.IsPk2PkXOK()) << c.name;
    EXPECT_FALSE(file.LastError().isEmpty()) << c.name;
  }
  CTMLFileCaldrix file;
  EXPECT_FALSE(file.Load(Fixture("missing.yxr")));
}

TEST(CaldrixFile, SpeedToleranceBoundsAreInclusive) {
  QByteArray bytes = ReadFixture("v103.yxr");
  // Nominal 1.6 m/s, tolerance 90..110 %; the bounds formed in float32.
  const float low = 90.0f * 1.6f / 100.0f;
  // Multiplying first and dividing by 100 afterwards matters: another order can round differently
  // in the last bit, and the cases on the bound would then fail. The bounds come to about 1.44 and
  // 1.76.
  const float high = 110.0f * 1.6f / 100.0f;
  struct Case {
    float speed;
    bool ok;
  };
  // A negative speed is judged by its size, so travel in the other direction passes too. nextafter
  // gives the neighbouring float, the closest speed that has to be refused.
  const Case cases[] = {{low, true}, {high, true}, {-low, true}, {std::nextafter(low, 0.0f), false},
                        {std::nextafter(high, 2.0f), false}, {1.6f, true}};
  for (const Case& c : cases) {
    // The same bytes are patched again in each round, and only the speed differs between the
    // cases.
    PutF32(bytes, kLaterSpeedAt, c.speed);
    CTMLFileCaldrix file;
    ASSERT_TRUE(file.ParseBytes(bytes));
    EXPECT_EQ(file.IsSpeedOK(), c.ok) << c.speed;
  }
}

TEST(CaldrixRawData, FixtureLoadsHeaderSamplesAndRate) {
  CTMLFileCaldrixRawData file;
  ASSERT_TRUE(file.Load(Fixture("raw.txt"))) << file.LastError().toStdString();
  EXPECT_DOUBLE_EQ(file.m_fHeader, 1.5);
  // Dates are six digits, year, month and day with two each: "250314" is 14 March 2025.
  EXPECT_EQ(file.m_FirstDate, COleDateTime(2025, 3, 14, 0, 0, 0));
  // "250315" followed by CR: the day is "5\r", which does not convert.
  EXPECT_FALSE(file.m_SecondDate.IsValid());
  EXPECT_EQ(file.m_nOffset[2], 1900);
  EXPECT_EQ(file.m_nGain[1], 1010);
  EXPECT_EQ(file.m_strInfo, "ABCDEFGHIJKL info");
  // The line whose time is not a number is skipped; the data ends at the empty line.
  EXPECT_EQ(file.m_arrX, (std::vector<int>{2048, 2148, 1948}));
  EXPECT_EQ(file.m_arrZ, (std::vector<int>{1900, 1900, 2890}));
  EXPECT_EQ(file.m_nSampleRate, 250);
  // Only the last part of the path is kept as the file name.
  EXPECT_EQ(file.GetFileName(), "raw.txt");
}

namespace {
// The ten header lines in their fixed order: a number, two dates, three offsets, three gains and
// an info text, which here has the least length accepted, 12 characters.
const QByteArray kRawHeader("0\n240229\n240301\n0\n0\n0\n1\n1\n1\n123456789012\n");
}

TEST(CaldrixRawData, SampleLinesAndRate) {
  // The rate is 1 divided by the last positive time step, and the first line is measured from time
  // 0: 1 / (0.0045 - 0.002) = 400, and a single line at 0.1 gives 10. A skipped line does not move
  // the previous time, so 0.2 after one gives 5. A step of 2.5 s yields 0.4, cut to 0, and a huge
  // rate is held at the largest int.
  struct Case {
    const char* name;
    QByteArray data;
    bool ok;
    int samples;
    int rate;
  };
  const Case cases[] = {
      {"rate from the last two good lines", "0.001;1;2;3\n0.002;1;2;3\n0.0045;1;2;3\n", true, 3, 400},
      {"equal times keep the rate", "0.01;1;2;3\n0.02;1;2;3\n0.02;1;2;3\n", true, 3, 100},
      {"a step back keeps the rate", "0.5;1;2;3\n0.3;1;2;3\n", true, 2, 2},
      {"only a first time of 0: no rate", "0;1;2;3\n", false, 1, 0},
      {"all times equal: no rate", "0;1;2;3\n0;1;2;3\n", false, 2, 0},
      {"last line without LF is not read", "0.1;1;2;3\n0.2;9;9;9", true, 1, 10},
      {"a step of more than a second gives 0", "0.5;1;2;3\n3;1;2;3\n", false, 2, 0},
      {"three values only: skipped", "0.1;1;2\n0.2;1;2;3\n", true, 1, 5},
      {"no samples", "", false, 0, 0},
      {"tiny step", "1e-300;1;2;3\n", true, 1, 2147483647},
  };
  for (const Case& c : cases) {
    CTMLFileCaldrixRawData file;
    // Success needs a rate above 0, not just samples. Lines read before that is decided stay in
    // the arrays, so a failed parse can still show two samples.
    EXPECT_EQ(file.ParseBytes(kRawHeader + c.data), c.ok) << c.name;
    EXPECT_EQ(static_cast<int>(file.m_arrY.size()), c.samples) << c.name;
    EXPECT_EQ(file.m_nSampleRate, c.rate) << c.name;
  }
}

TEST(CaldrixRawData, HeaderLinesThatDoNotRead) {
  // The sample line is a good one, so each refusal below must come from the header.
  const QByteArray samples("0.1;1;2;3\n");
  struct Case {
    const char* name;
    QByteArray header;
  };
  // Five characters are too few for a date and fail the file, as do eleven characters of info.
  const Case cases[] = {
      {"first line not a number", "x\n240229\n240301\n0\n0\n0\n1\n1\n1\n123456789012\n"},
      {"short date", "0\n24022\n240301\n0\n0\n0\n1\n1\n1\n123456789012\n"},
      {"gain not a number", "0\n240229\n240301\n0\n0\n0\n1\nA\n1\n123456789012\n"},
      {"info too short", "0\n240229\n240301\n0\n0\n0\n1\n1\n1\n12345678901\n"},
      {"header cut off", "0\n240229\n240301\n0\n"},
  };
  for (const Case& c : cases) {
    CTMLFileCaldrixRawData file;
    EXPECT_FALSE(file.ParseBytes(c.header + samples)) << c.name;
    EXPECT_EQ(file.GetFileName(), "") << c.name;
  }
  // A date of six characters that is no date leaves the date invalid; the file loads.
  CTMLFileCaldrixRawData file;
  // "241399" has the right length but names month 13, so only that date is lost and the next lines
  // are still read.
  ASSERT_TRUE(file.ParseBytes(QByteArray("0\n241399\n240301\n0\n0\n0\n1\n1\n1\n123456789012\n") + samples));
  EXPECT_FALSE(file.m_FirstDate.IsValid());
  EXPECT_EQ(file.m_SecondDate, COleDateTime(2024, 3, 1, 0, 0, 0));
}
