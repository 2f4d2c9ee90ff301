// The ride view's CSV export: the text format, the rows and columns of acceleration-device
// recordings, their orientation against an independent numpy computation, and failures.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileDevice>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

#include <unistd.h>

#include "RideTestFiles.h"
#include "UiTextsForTest.h"
#include "charts/CsvTextWriter.h"
#include "evaluation/CRideEvaluator.h"
#include "rideview/RideCsvWriters.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// The list separator comes first, the decimal sign second. Where the decimal sign is a comma the
// list separator is a semicolon, so that a number cannot split into two fields. `Numbers` splits
// at commas and therefore reads exports made with this first pair.
const CSVSEPARATORS kRideCsvPoint{QStringLiteral(","), QStringLiteral(".")};
const CSVSEPARATORS kRideCsvComma{QStringLiteral(";"), QStringLiteral(",")};

// A recording of raw counts (offsets 32768, gains 6553) with the given axis matrix and mask.
bool WriteRawVR3(const QString& path, std::uint8_t mask, const std::array<float, 9>& axis,
                 const std::vector<std::array<std::uint16_t, 3>>& raw, const std::vector<std::uint16_t>& fast = {}) {
  // Answers false as soon as a setter or the save refuses, so callers assert on it before they
  // load the file.
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  // One offset and one gain per channel: X, Y, Z and the fast channel, all alike, so a single
  // formula converts counts to m/s² in the tests.
  block.wOffset = {ridetest::kZero, ridetest::kZero, ridetest::kZero, ridetest::kZero};
  block.wGain = {ridetest::kGain, ridetest::kGain, ridetest::kGain, ridetest::kGain};
  block.fAxis = axis;
  // With 0x7 the export has the columns X, Y and Z; 0xF adds Zext.
  block.wReserved64 = mask;
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 1, 12, 0, 0)) || !file.m_ID.SetID("RIDE"))
    return false;
  std::vector<std::int16_t> c[3];
  // The counts are unsigned, but the measurement takes signed words. The cast keeps the 16 bits:
  // 32768 is stored as -32768.
  for (const auto& r : raw)
    for (int k = 0; k < 3; ++k) c[k].push_back(static_cast<std::int16_t>(r[static_cast<size_t>(k)]));
  // The fast channel holds six samples per record. Samples that the caller leaves out stay at the
  // zero count, and samples beyond 6 × records are dropped, so the array always has the length
  // that SetData is told by the record count.
  std::vector<std::int16_t> f(6 * raw.size(), static_cast<std::int16_t>(ridetest::kZero));
  for (size_t i = 0; i < fast.size() && i < f.size(); ++i) f[i] = static_cast<std::int16_t>(fast[i]);
  file.m_Measurement.SetSampleRates(0, 0, 0, 0);
  if (!file.m_Measurement.SetData(c[0].data(), c[1].data(), c[2].data(), f.data(), static_cast<std::uint32_t>(raw.size())))
    return false;
  return file.Save(path);
}

constexpr std::array<float, 9> kIdentityAxes{1, 0, 0, 0, 1, 0, 0, 0, 1};

// Each test gets its own temporary folder. `m_bytes` keeps the undecoded output of the latest
// `Export` for checks on the encoding.
class RideCsvExport : public testing::Test {
protected:
  void SetUp() override {
    // The header takes its quantity names from these three texts. Setting them here makes the
    // expected headers independent of the language a former test has loaded.
    SetUiText(190, QStringLiteral("Time"));
    SetUiText(235, QStringLiteral("Speed"));
    SetUiText(296, QStringLiteral("Distance"));
  }

  // Writes the lines of the recording at `path` and answers them, decoded.
  QStringList Export(const QString& path, const CRideEvaluator* evaluator = nullptr,
                     const CSVSEPARATORS& separators = kRideCsvPoint) {
    // This helper returns a value, so it can use EXPECT but not ASSERT, which needs a void
    // function. After a failed load it goes on and the caller's checks on the lines fail as well.
    CTMLFileVR3 file;
    EXPECT_TRUE(file.Load(path, 0xFFFF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CCsvTextWriter out(buffer, separators);
    EXPECT_TRUE(WriteRideCsvVR3(out, file, evaluator));
    EXPECT_TRUE(out.Flush());
    m_bytes = bytes;
    QString text = QStringDecoder(QStringConverter::Utf16LE)(bytes);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    // Without this the split would answer an empty last element, and the callers' line counts
    // (header plus rows) would be one too high.
    text.chop(1);
    return text.split(QLatin1Char('\n'));
  }

  // Each line ends with a separator, so the split yields one empty field too many, which is
  // dropped. Other empty fields become NaN and keep their column: "0.100167,,,,1.5," gives five
  // values, three of them NaN.
  static std::vector<double> Numbers(const QString& line) {
    std::vector<double> values;
    const QStringList fields = line.split(QLatin1Char(','));
    for (const QString& f : fields.mid(0, fields.size() - 1)) values.push_back(f.isEmpty() ? NAN : f.toDouble());
    return values;
  }

  QTemporaryDir m_dir;
  QByteArray m_bytes;
};

}  // namespace

TEST(CsvTextWriter, NumbersTakeSixDecimalsAndTheSeparatorsOfTheLocale) {
  struct CASE {
    double value;
    const char* point;
    const char* comma;
  };
  // The values cover padding to six decimals, a sign, and digits beyond the sixth decimal, which
  // are rounded away without an exponent or a thousands separator.
  const CASE cases[] = {{0.5, "0.500000,", "0,500000;"},     {1.25, "1.250000,", "1,250000;"},
                        {-9.80665, "-9.806650,", "-9,806650;"}, {1234567.0000004, "1234567.000000,", "1234567,000000;"},
                        {-0.25, "-0.250000,", "-0,250000;"}};
  for (const CASE& c : cases) {
    for (const auto& [separators, expected] : {std::pair{kRideCsvPoint, c.point}, std::pair{kRideCsvComma, c.comma}}) {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      CCsvTextWriter out(buffer, separators);
      out.Number(c.value);
      // An empty field is a separator alone, and End adds the line feed after the last separator:
      // 0.5 gives "0.500000,,ä,\n".
      out.Empty();
      out.Text(u"ä");
      ASSERT_TRUE(out.End() && out.Flush());
      EXPECT_EQ(QString(QStringDecoder(QStringConverter::Utf16LE)(bytes)),
                QString::fromLatin1(expected) + separators.strList + QStringLiteral("ä") + separators.strList + "\n")
          << c.value;
      // A byte-order mark would put 0xFF first. The digit or minus sign followed by a zero byte
      // also fixes the byte order.
      EXPECT_EQ(bytes.at(0), expected[0]) << "UTF-16LE without a byte-order mark";
      EXPECT_EQ(bytes.at(1), '\0');
    }
  }
}

TEST(CsvTextWriter, AFailedWriteStopsTheLinesAndKeepsTheOldFile) {
  // A failure without a reason of the disk's is told with the catalogue's general text.
  ASSERT_TRUE(LoadUiTextsOfLanguage(QStringLiteral("en")));
  // An output that refuses after 1000 bytes.
  class CShortDevice : public QIODevice {
  protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A block that would cross the limit is refused as a whole and not counted, so a smaller one
    // could still be accepted later.
    qint64 writeData(const char*, qint64 size) override {
      if (m_taken + size > 1000) return -1;
      m_taken += size;
      return size;
    }
    qint64 m_taken = 0;
  } device;
  device.open(QIODevice::WriteOnly);
  CCsvTextWriter out(device, kRideCsvPoint);
  bool ok = true;
  int lines = 0;
  // The first line, "0.000000,\n", takes 20 bytes in UTF-16, so the limit is reached within some
  // fifty lines. The bound of 100000 leaves room for a writer that collects output first, and ends
  // the loop if End never reports the failure.
  for (; ok && lines < 100000; ++lines) {
    out.Number(lines);
    ok = out.End();
  }
  EXPECT_FALSE(ok);
  EXPECT_LT(lines, 100000);
  // The failure must stick: a Flush after the refused line may not report success.
  EXPECT_FALSE(out.Flush());

  QTemporaryDir dir;
  const QString path = dir.filePath("out.csv");
  {
    // The block closes the file at its end, so "old" is on disk before the export starts.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  QString error;
  // Lines that fail half-way: the old file stays.
  EXPECT_FALSE(WriteCsvTextFile(path, kRideCsvPoint, [](CCsvTextWriter& w) {
    w.Text(u"half");
    w.End();
    return false;
  }, error));
  EXPECT_EQ(error, "The file could not be written.");
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("old"));
  kept.close();

  // A folder without write permission: an error, the old file unchanged.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  error.clear();
  const bool written = WriteCsvTextFile(path, kRideCsvPoint, [](CCsvTextWriter& w) {
    w.Text(u"new");
    return w.End();
  }, error);
  // Write permission returns before the checks, because a failing ASSERT leaves the test at once
  // and the temporary folder could then not be removed.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // For root the permission bits do not apply, so the write may succeed and nothing can be
  // expected of it.
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
  }
}

TEST_F(RideCsvExport, TenSecondsAt1000HzGiveTheHeaderAnd9800Rows) {
  const QString path = m_dir.filePath("ride.TML");
  ridetest::VR3SPEC spec;
  spec.records = 10000;
  ASSERT_TRUE(ridetest::WriteVR3File(path, spec));
  const QStringList lines = Export(path);
  // 100 records are left out at both ends: records 100 to 9899 give 9800 rows, from 0.100 s to
  // 9.899 s, and the header makes 9801 lines.
  ASSERT_EQ(lines.size(), 9801);
  EXPECT_EQ(lines[0], QStringLiteral("Time [s],X [m/s²],Y [m/s²],Z [m/s²],"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0.100000,")));
  EXPECT_TRUE(lines.last().startsWith(QStringLiteral("9.899000,")));
  for (const QString& line : lines) ASSERT_TRUE(line.endsWith(QLatin1Char(','))) << line.toStdString();
  EXPECT_FALSE(m_bytes.contains("\r\0"));
  // Lying flat: the axes keep their orientation and Z reads 0 without gravity.
  const std::vector<double> row = Numbers(lines[500]);
  ASSERT_EQ(row.size(), 4u);
  EXPECT_NEAR(row[1], 0.0, 1e-6);
  EXPECT_NEAR(row[2], 0.0, 1e-6);
  EXPECT_NEAR(row[3], 0.0, 1e-6);
}

TEST_F(RideCsvExport, TheFastChannelAddsFiveLinesPerRowUpToItsLastSample) {
  const QString path = m_dir.filePath("fast.TML");
  const int records = 400;
  // X and Y rest at zero and Z carries exactly gravity, so the recording is already upright.
  std::vector<std::array<std::uint16_t, 3>> raw(records, {ridetest::kZero, ridetest::kZero,
                                                          static_cast<std::uint16_t>(ridetest::Counts(ridetest::kGravity))});
  std::vector<std::uint16_t> fast(6 * records);
  // A ramp that restarts every 997 samples. Neighbours differ by one count, about 0.003 m/s², far
  // above the tolerance of 1e-5, so a shift by a single sample would show.
  for (size_t j = 0; j < fast.size(); ++j) fast[j] = static_cast<std::uint16_t>(ridetest::kZero + (j % 997));
  ASSERT_TRUE(WriteRawVR3(path, 0xF, kIdentityAxes, raw, fast));
  const QStringList lines = Export(path);
  EXPECT_EQ(lines[0], QStringLiteral("Time [s],X [m/s²],Y [m/s²],Z [m/s²],Zext [m/s²],"));
  // 400 records less 100 at each end leave 200 rows, each of six lines.
  ASSERT_EQ(lines.size(), 1 + 6 * 200);
  // Offset: the mean over samples 900 .. 1799 of the converted fast channel.
  const auto fastValue = [](size_t j) { return (static_cast<double>(j % 997)) * 2.0 * ridetest::kGravity / ridetest::kGain - ridetest::kGravity; };
  double offset = 0.0;
  // At 6000 Hz these samples span 0.15 to 0.3 s, that is records 150 to 299.
  for (size_t j = 900; j < 1800; ++j) offset += fastValue(j);
  offset /= 900;
  for (int row : {0, 57, 199}) {
    const int i = 100 + row;
    const std::vector<double> first = Numbers(lines[1 + 6 * row]);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_NEAR(first[0], i / 1000.0, 1e-9);
    EXPECT_NEAR(first[4], fastValue(6 * i) - offset, 1e-5);
    for (int k = 1; k <= 5; ++k) {
      const std::vector<double> more = Numbers(lines[1 + 6 * row + k]);
      ASSERT_EQ(more.size(), 5u);
      // The time is rounded to six decimals, 601 / 6000 being written as 0.100167, so the
      // tolerance is wider than for the whole milliseconds above.
      EXPECT_NEAR(more[0], (6 * i + k) / 6000.0, 1e-6);
      EXPECT_TRUE(std::isnan(more[1]) && std::isnan(more[2]) && std::isnan(more[3]));
      EXPECT_NEAR(more[4], fastValue(6 * i + k) - offset, 1e-5);
    }
  }
}

TEST_F(RideCsvExport, SpeedAndDistanceOnlyFromAnEvaluationCutTheSameWay) {
  const QString path = m_dir.filePath("ride.TML");
  ridetest::VR3SPEC spec = ridetest::TwoVerticalAxes(1000);
  ASSERT_TRUE(ridetest::WriteVR3File(path, spec));
  CRideEvaluator engine;
  // 1000 records leave 800 rows. An evaluation of 800 samples fits them; one of 799 does not, and
  // both columns must then be absent, not shifted or padded.
  for (const std::uint32_t count : {800u, 799u}) {
    ASSERT_TRUE(engine.Allocate(count));
    engine.m_nCountZ = count;
    for (std::uint32_t k = 0; k < count; ++k) {
      // Different slopes, so that swapped columns or a wrong index would show.
      engine.m_pSpeed[k] = 0.001 * k;
      engine.m_pDistance[k] = 2.0 * k;
    }
    const QStringList lines = Export(path, &engine);
    if (count == 800) {
      EXPECT_EQ(lines[0], QStringLiteral("Time [s],Speed [m/s],Distance [m],X [m/s²],Y [m/s²],Z [m/s²],Zext [m/s²],"));
      const std::vector<double> row = Numbers(lines[1 + 6 * 40]);  // i = 140, k = 40
      // The evaluation counts from the first exported row, not from the start of the recording:
      // record 140 takes index 40, hence 0.001 × 40 and 2 × 40.
      EXPECT_NEAR(row[1], 0.040, 1e-9);
      EXPECT_NEAR(row[2], 80.0, 1e-9);
      // One comma follows the time and five stand for the empty speed, distance, X, Y and Z;
      // without the evaluation there are three empty fields.
      EXPECT_TRUE(lines[2 + 6 * 40].startsWith(QStringLiteral("0.140167,,,,,,")));
    } else {
      EXPECT_EQ(lines[0], QStringLiteral("Time [s],X [m/s²],Y [m/s²],Z [m/s²],Zext [m/s²],"));
      EXPECT_TRUE(lines[2].startsWith(QStringLiteral("0.100167,,,,"))) << lines[2].toStdString();
      EXPECT_EQ(Numbers(lines[2]).size(), 5u);
    }
  }
}

TEST_F(RideCsvExport, TheHeaderNamesTheQuantitiesInTheUiLanguage) {
  const QString path = m_dir.filePath("ride.TML");
  ASSERT_TRUE(ridetest::WriteVR3File(path, ridetest::TwoVerticalAxes(1000)));
  // Needed only to bring the speed and distance columns into the header; their values are not
  // looked at.
  CRideEvaluator engine;
  ASSERT_TRUE(engine.Allocate(800));
  engine.m_nCountZ = 800;
  const struct {
    const char* language;
    const char16_t* header;
  } cases[] = {
      {"en", u"Time [s],Speed [m/s],Distance [m],X [m/s²],Y [m/s²],Z [m/s²],Zext [m/s²],"},
      {"de", u"Zeit [s],Geschwindigkeit [m/s],Strecke [m],X [m/s²],Y [m/s²],Z [m/s²],Zext [m/s²],"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(c.language)));
    EXPECT_EQ(Export(path, &engine).at(0), QString::fromUtf16(c.header)) << c.language;
  }
  // The loaded texts outlast this test, so English is put back for those that follow.
  LoadUiTextsOfLanguage(QStringLiteral("en"));
}

TEST_F(RideCsvExport, AxesAreTurnedOntoGravityAsTheNumpyReference) {
  QFile reference(QStringLiteral(QUILLON_RIDE_DATA "/ride_csv_reference.txt"));
  ASSERT_TRUE(reference.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&reference);
  struct REFCASE {
    QString name;
    std::array<float, 9> axis{};
    std::vector<std::array<std::uint16_t, 3>> raw;
    std::vector<std::array<double, 4>> rows;
  };
  std::vector<REFCASE> cases;
  // Fields are separated by single spaces and the first one names the kind of line. A "case" line
  // must come first, as the other kinds add to the latest case. A "row" holds the time in
  // milliseconds, then X, Y and Z.
  while (!in.atEnd()) {
    const QStringList f = in.readLine().split(QLatin1Char(' '));
    if (f[0] == "case") cases.push_back(REFCASE{f[1], {}, {}, {}});
    else if (f[0] == "axis") for (int k = 0; k < 9; ++k) cases.back().axis[k] = f[k + 1].toFloat();
    else if (f[0] == "raw") cases.back().raw.push_back({f[1].toUShort(), f[2].toUShort(), f[3].toUShort()});
    else if (f[0] == "row") cases.back().rows.push_back({f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()});
  }
  // Without this check an empty or shortened reference would let the loops below pass without
  // comparing anything.
  ASSERT_EQ(cases.size(), 3u);
  for (const REFCASE& c : cases) {
    const QString path = m_dir.filePath(c.name + ".TML");
    ASSERT_TRUE(WriteRawVR3(path, 0x7, c.axis, c.raw));
    const QStringList lines = Export(path);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.rows.size() + 1)) << c.name.toStdString();
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const std::vector<double> got = Numbers(lines[static_cast<qsizetype>(r + 1)]);
      ASSERT_NEAR(got[0], c.rows[r][0] / 1000.0, 1e-9);
      // Six decimals in the export alone cost up to 0.5e-6, so the tolerance lies just above the
      // rounding.
      for (int k = 1; k < 4; ++k) ASSERT_NEAR(got[k], c.rows[r][k], 1.5e-6) << c.name.toStdString() << " row " << r;
    }
  }
}

TEST_F(RideCsvExport, ASilentRecordingIsWrittenUnturned) {
  // Every channel at its zero count: no gravity to turn onto; the axis matrix alone applies.
  const QString path = m_dir.filePath("silent.TML");
  std::vector<std::array<std::uint16_t, 3>> raw(400, {ridetest::kZero, ridetest::kZero, ridetest::kZero});
  // One deflection of 100 counts in X, at a record outside the samples from which gravity is
  // measured, so the measured gravity stays zero.
  raw[120] = {ridetest::kZero + 100, ridetest::kZero, ridetest::kZero};
  ASSERT_TRUE(WriteRawVR3(path, 0x7, {0.5f, 1, 0, 1, 0, 0, 0, 0, 1}, raw));
  const QStringList lines = Export(path);
  ASSERT_EQ(lines.size(), 201);
  // About 0.2993 m/s². The matrix passes it to X with 0.5 and to Y with 1; it is symmetric, so
  // this test does not tell rows from columns.
  const double a = 100 * 2.0 * ridetest::kGravity / ridetest::kGain;
  const std::vector<double> row = Numbers(lines[21]);  // i = 120, before the gravity window
  EXPECT_NEAR(row[1], 0.5 * a, 1e-6);
  EXPECT_NEAR(row[2], a, 1e-6);
  EXPECT_NEAR(row[3], 0.0, 1e-9);
  // Scaling a gravity vector of length zero to unit length would divide by zero and spread nan
  // over the rows.
  for (const QString& line : lines.mid(1)) ASSERT_FALSE(line.contains(QStringLiteral("nan"))) << line.toStdString();
}
