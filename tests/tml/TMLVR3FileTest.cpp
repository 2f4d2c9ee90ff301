// The acceleration-device file: its calibration block, the sample records and their
// cleaning, rates and averaging, the conversion to m/s^2, the id and date records, the
// recorder's sensor record, Save, Load and the streaming save.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <vector>

#include "TestTMLFiles.h"
#include "core/AppGlobals.h"
#include "tml/CTMLFileVR3.h"

using namespace tmltest;

namespace {
// Bit mask of the records a parse should read. With all sixteen bits set a missing version record
// fails the parse, while 0xFFFE, the same mask without bit 0, lets such a file through.
constexpr std::uint32_t kVr3All = 0xFFFF;

// Writes low byte first, so 0x1234 becomes 34 12. The bytes are overwritten in place, so the
// caller sizes the array beforehand.
void PutU16(QByteArray& b, int at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void PutU32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Copies the bit pattern instead of converting the value: 1.0f is 0x3F800000 and lands in the
// block as 00 00 80 3F.
void PutF32(QByteArray& b, int at, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  PutU32(b, at, bits);
}
// The cast to an unsigned byte matters where char is signed, since 0xC4 would otherwise count as
// -60. The sum of 189 bytes is at most 189 * 255 = 48195, so a block's sum fits into 16 bits
// without wrapping.
std::uint16_t ByteSum(const QByteArray& b, int count) {
  std::uint32_t sum = 0;
  for (int i = 0; i < count; ++i) sum += static_cast<std::uint8_t>(b[i]);
  return static_cast<std::uint16_t>(sum);
}

// What goes into a test block; everything else is a ramp so that a misplaced field shows.
struct BlockSpec {
  std::uint16_t offset[4] = {32768, 32768, 32768, 32768};
  std::uint16_t gain[4] = {6553, 6553, 6553, 3276};
  float axis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Bit 0x10 is the one with a visible effect in these tests: it raises the calibration period of
  // the sensor record to 730 days.
  std::uint32_t flags = 0;
  // The first bytes stay away from 00 36, the start of the serials for which the decoder replaces
  // the stored device type. A test that wants that replacement overwrites them.
  std::uint8_t serial[6] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  std::uint8_t calib[3] = {15, 3, 24};  // 15 March 2024
  std::uint8_t prod[3] = {2, 1, 21};    // 2 January 2021
  // A rate of 0 selects the default for that channel. The rates count only for device type 0.
  std::uint16_t rate[4] = {0, 0, 0, 0};
  std::uint8_t type = 0;
};

// The 191-byte block, laid out by offset: 0 offsets, 8 gains, 16 axis, 52 and 56 reserved,
// 60 flags, 64..66 reserved, 67 serial, 73 calibration date, 76 production date, 79
// reserved, 83 rates, 91 device type, 92..188 reserved, 189 the byte sum.
QByteArray Block(const BlockSpec& s = {}) {
  QByteArray b(191, '\0');
  // Steps of 3 modulo 256 do not repeat within 191 bytes, so each ramp byte identifies its own
  // offset and a field read one byte off gives a different value.
  for (int i = 0; i < 191; ++i) b[i] = static_cast<char>(i * 3 + 1);
  for (int k = 0; k < 4; ++k) PutU16(b, 0 + 2 * k, s.offset[k]);
  for (int k = 0; k < 4; ++k) PutU16(b, 8 + 2 * k, s.gain[k]);
  for (int k = 0; k < 9; ++k) PutF32(b, 16 + 4 * k, s.axis[k]);
  PutU32(b, 60, s.flags);
  for (int k = 0; k < 6; ++k) b[67 + k] = static_cast<char>(s.serial[k]);
  for (int k = 0; k < 3; ++k) b[73 + k] = static_cast<char>(s.calib[k]);
  for (int k = 0; k < 3; ++k) b[76 + k] = static_cast<char>(s.prod[k]);
  for (int k = 0; k < 4; ++k) PutU16(b, 83 + 2 * k, s.rate[k]);
  b[91] = static_cast<char>(s.type);
  // Has to come last, because the sum covers bytes 0..188 including all fields written above. A
  // test that changes a byte afterwards gets a block with a wrong sum.
  PutU16(b, 189, ByteSum(b, 189));
  return b;
}

// One 24-byte sample record: 'S', int32 index, channels 0..2, six fast samples, end byte.
QByteArray SampleRecord(std::int32_t index, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2,
                        std::uint16_t fastBase = 0, char end = '\x13') {
  QByteArray r(24, '\0');
  r[0] = 'S';
  // The cast keeps the bit pattern, so a negative index would be stored in two's complement.
  PutU32(r, 1, static_cast<std::uint32_t>(index));
  PutU16(r, 5, c0);
  PutU16(r, 7, c1);
  PutU16(r, 9, c2);
  for (int k = 0; k < 6; ++k) PutU16(r, 11 + 2 * k, static_cast<std::uint16_t>(fastBase + k));
  // The end byte is a parameter because SetData closes its records with 0x0A, while the records
  // built here end in 0x13 unless told otherwise.
  r[23] = end;
  return r;
}

// Records 0..count-1 with channel values 100 + i, 200 + i, 300 + i and fast ramps 6i...
QByteArray Ramp(int count) {
  QByteArray out;
  for (int i = 0; i < count; ++i) {
    // Each record continues the fast ramp where the previous one stopped, so fast sample n of the
    // whole payload has the value n. Record 9, for example, holds 54..59. The tests read expected
    // values straight from the index.
    out += SampleRecord(i, static_cast<std::uint16_t>(100 + i), static_cast<std::uint16_t>(200 + i),
                        static_cast<std::uint16_t>(300 + i), static_cast<std::uint16_t>(6 * i));
  }
  return out;
}

// Turns characters into digit values: "24..." is stored as the bytes 02 04, not as the characters
// '2' and '4'. The text must have at least twelve characters, as the loop does not look for its
// end.
QByteArray DateDigits(const char* yymmddhhmmss) {
  QByteArray out(12, '\0');
  for (int i = 0; i < 12; ++i) out[i] = static_cast<char>(yymmddhhmmss[i] - '0');
  return out;
}

// Low byte first, with neither a byte order mark nor a closing zero. Tests that need a terminator
// append it themselves.
QByteArray Utf16(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

// Builds a complete file dated 1 June 2024, 10:30:15. Optional records go in through extra, behind
// the samples and before the end record.
QByteArray VR3File(const QByteArray& block, const QByteArray& samples, const QByteArray& extra = {}) {
  return Record("Version", "VR3 V1.25\r\n") + Record("Parameters", block) +
         Record("DateTime", DateDigits("240601103015")) + Record("Measurement", samples) + extra + kEndRecord;
}

bool SetPayload(CTMLItem& item, const QByteArray& bytes) {
  return item.SetPayload(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
}

// Uses EXPECT because the fatal ASSERT macros need a function returning void. The result is that
// of Decode alone; even an empty payload is expected to be accepted by SetPayload and refused only
// when decoded.
bool DecodeBlock(CTMLVR3ItemParameters& item, const QByteArray& bytes) {
  EXPECT_TRUE(SetPayload(item, bytes));
  return item.Decode();
}
}  // namespace

// --- calibration block --------------------------------------------------------------

TEST(VR3Parameters, BlockWithTheRightSumIsReadFieldByField) {
  BlockSpec spec;
  spec.rate[0] = 500;
  spec.rate[3] = 3000;
  spec.flags = 0x11;
  spec.type = 3;
  CTMLVR3ItemParameters item;
  ASSERT_TRUE(DecodeBlock(item, Block(spec)));
  const VR3CONFIGBLOCK& b = item.m_Block;
  EXPECT_EQ(b.wOffset[3], 32768);
  EXPECT_EQ(b.wGain[3], 3276);
  EXPECT_EQ(b.dwFlags, 0x11u);
  EXPECT_EQ(b.wRate[0], 500);
  EXPECT_EQ(b.wRate[3], 3000);
  EXPECT_EQ(b.byDeviceType, 3);
  // The reserved fields carry the ramp: 52 -> 157, 66 -> 199, 79 -> 238, 92 -> 277 & 0xFF, 188 -> 565 & 0xFF.
  EXPECT_EQ(b.dwReserved52 & 0xFF, 157u);
  EXPECT_EQ(b.byReserved66, 199);
  EXPECT_EQ(b.byReserved79[0], 238);
  EXPECT_EQ(b.byReserved92[0], 277 & 0xFF);
  EXPECT_EQ(b.byReserved188, 565 & 0xFF);
  // The text form puts a space after the first two bytes. The sensor record of the file uses the
  // same digits without it.
  EXPECT_EQ(item.GetSerialText(), "1234 56789ABC");
  // The three date bytes are day, month and years since 2000, so 15, 3, 24 reads as 15 March 2024
  // at midnight.
  EXPECT_EQ(item.GetCalibDate().ToQDateTime(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
  EXPECT_EQ(item.GetProdDate().ToQDateTime(), QDateTime(QDate(2021, 1, 2), QTime(0, 0)));
}

TEST(VR3Parameters, SumOffByOneOrShortBlockIsRejected) {
  QByteArray block = Block();
  const std::uint16_t sum = ByteSum(block, 189);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool valid;
  };
  // The copy detaches on its first write, so block keeps its right sum for the other cases.
  QByteArray plusOne = block;
  PutU16(plusOne, 189, static_cast<std::uint16_t>(sum + 1));
  QByteArray minusOne = block;
  PutU16(minusOne, 189, static_cast<std::uint16_t>(sum - 1));
  // The 190-byte case loses the high byte of the sum, and the 192-byte case shows that bytes
  // behind the block are neither summed nor refused.
  const Case cases[] = {
      {"right sum", block, true},
      {"sum + 1", plusOne, false},
      {"sum - 1", minusOne, false},
      {"190 bytes", block.left(190), false},
      {"192 bytes, first 191 right", block + QByteArray("\x55", 1), true},
      {"empty", QByteArray(), false},
  };
  for (const Case& c : cases) {
    CTMLVR3ItemParameters item;
    EXPECT_EQ(DecodeBlock(item, c.bytes), c.valid) << c.name;
    EXPECT_EQ(item.IsValid(), c.valid) << c.name;
  }
  // A rejected block reads as nothing.
  CTMLVR3ItemParameters item;
  // The fields of this block are intact and only the sum is wrong, so the empty answers below come
  // from the failed check and not from unreadable data.
  ASSERT_FALSE(DecodeBlock(item, plusOne));
  EXPECT_EQ(item.GetSerialText(), "");
  // The stored type is a single byte, so this value cannot be mistaken for a real type, in
  // particular not for type 0, the recorder.
  EXPECT_EQ(item.GetDeviceType(), 0xFFFFFFFFu);
  EXPECT_EQ(item.GetCalibDate().m_dt, 0.0);
  EXPECT_EQ(item.RawToAcceleration(0, 1, 2, 3, 4, false), 0.0);
}

TEST(VR3Parameters, SetParametersWritesTheBlockItReadsBack) {
  CTMLVR3ItemParameters read;
  ASSERT_TRUE(DecodeBlock(read, Block()));
  VR3CONFIGBLOCK block = read.m_Block;
  // Without this the copied block would already carry the right sum, and the comparison below
  // could pass even if SetParameters did not compute it.
  block.wChecksum = 0;  // computed by SetParameters
  CTMLVR3ItemParameters written;
  ASSERT_TRUE(written.SetParameters(block));
  ASSERT_EQ(written.GetLength(), 191u);
  const QByteArray bytes(reinterpret_cast<const char*>(written.GetData()), 191);
  // Compares all 191 bytes, which means the reserved ramp bytes also have to survive the way
  // through the structure unchanged.
  EXPECT_EQ(bytes, Block());
}

TEST(VR3Parameters, ZeroAxisMeansIdentityAndZeroGainMeansOne) {
  BlockSpec spec;
  std::fill(std::begin(spec.axis), std::end(spec.axis), 0.0f);
  spec.axis[1] = 5.0f;  // ignored: the first element decides
  spec.gain[0] = 0;
  spec.offset[0] = 100;
  CTMLVR3ItemParameters item;
  ASSERT_TRUE(DecodeBlock(item, Block(spec)));
  EXPECT_EQ(item.m_Block.fAxis[1], 0.0f);
  EXPECT_EQ(item.m_Block.fAxis[4], 1.0f);
  EXPECT_EQ(item.m_Block.wGain[0], 1);
  // With the gain raised to 1 and the identity axis, a raw value one count above the offset of 100
  // gives 2 g, which is 19.6133 m/s^2.
  EXPECT_DOUBLE_EQ(item.RawToAcceleration(0, 101, 0, 0, 0, false), 2 * 9.80665);
}

TEST(VR3Parameters, SerialFixUpDecidesTheDeviceType) {
  struct Case {
    std::uint8_t serial[3];
    std::uint8_t stored;
    std::uint32_t type;
  };
  // In the first two cases the stored type differs from the expected one, so they pass only if the
  // serial overrides it. The others change one serial byte each and must return what was stored.
  const Case cases[] = {
      {{0x00, 0x36, 0x01}, 1, 0},  // recorder, whatever the byte says
      {{0x00, 0x36, 0x00}, 0, 1},  // older model
      {{0x00, 0x36, 0x02}, 3, 3},  // other third byte: stored type
      {{0x01, 0x36, 0x01}, 2, 2},
      {{0x00, 0x37, 0x00}, 3, 3},
  };
  for (const Case& c : cases) {
    BlockSpec spec;
    std::memcpy(spec.serial, c.serial, 3);
    spec.type = c.stored;
    CTMLVR3ItemParameters item;
    ASSERT_TRUE(DecodeBlock(item, Block(spec)));
    // Converted to int because a stream would print these bytes as characters.
    EXPECT_EQ(item.GetDeviceType(), c.type) << int(c.serial[1]) << " " << int(c.serial[2]);
  }
}

TEST(VR3Parameters, RawToAccelerationMatchesTheNumpyReference) {
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/vr3_acceleration_reference.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  BlockSpec spec;
  std::vector<QStringList> samples;
  while (!file.atEnd()) {
    // The first word of a line names its content. A sample line then holds four raw readings in
    // fields 1..4, the expected values with the last argument false in 5..8 and those with true in
    // 9..12.
    const QStringList f = QString::fromLatin1(file.readLine()).trimmed().split(' ');
    // Parses with the C locale, so the decimal point is read the same on a machine with other
    // regional settings.
    const auto number = [&f](int i) { return QLocale::c().toDouble(f[i]); };
    if (f[0] == "offset") {
      for (int k = 0; k < 4; ++k) spec.offset[k] = static_cast<std::uint16_t>(number(1 + k));
    } else if (f[0] == "gain") {
      for (int k = 0; k < 4; ++k) spec.gain[k] = static_cast<std::uint16_t>(number(1 + k));
    } else if (f[0] == "axis") {
      for (int k = 0; k < 9; ++k) spec.axis[k] = static_cast<float>(number(1 + k));
    } else if (f[0] == "sample") {
      samples.push_back(f);
    }
  }
  // Makes sure the comparison below really runs: a file with no sample lines would otherwise pass
  // without checking anything.
  ASSERT_EQ(samples.size(), 12u);
  CTMLVR3ItemParameters item;
  // The block is built only after the whole file is read, so the order of the offset, gain, axis
  // and sample lines does not matter.
  ASSERT_TRUE(DecodeBlock(item, Block(spec)));
  for (const QStringList& f : samples) {
    std::uint16_t r[4];
    for (int k = 0; k < 4; ++k) r[k] = static_cast<std::uint16_t>(f[1 + k].toInt());
    for (int axis = 0; axis < 4; ++axis) {
      const double processed = QLocale::c().toDouble(f[5 + axis]);
      const double raw = QLocale::c().toDouble(f[9 + axis]);
      // The tolerance is absolute near zero and relative for large values: 1e-9 at 0, about 2e-8
      // at 19.6.
      EXPECT_NEAR(item.RawToAcceleration(static_cast<std::uint8_t>(axis), r[0], r[1], r[2], r[3], false), processed,
                  1e-9 * (1 + std::abs(processed)))
          << f.join(' ').toStdString() << " axis " << axis;
      EXPECT_NEAR(item.RawToAcceleration(static_cast<std::uint8_t>(axis), r[0], r[1], r[2], r[3], true), raw,
                  1e-9 * (1 + std::abs(raw)));
    }
  }
  // Axes run from 0 to 3; one beyond that gives 0.
  EXPECT_EQ(item.RawToAcceleration(4, 1, 2, 3, 4, false), 0.0);
}

// --- sample records ----------------------------------------------------------------

TEST(VR3ContinousData, RepeatedOrOlderRecordsAreDroppedAndTheLaterCopyKept) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> indices;
    std::vector<std::uint16_t> kept;  // channel 0 values left, in order
  };
  // Channel 0 of the record at slot s is 1000 + s, so the survivors show which copy stayed.
  const Case cases[] = {
      {"in order", {0, 1, 2, 3}, {1000, 1001, 1002, 1003}},
      {"one repeat", {0, 1, 2, 2, 3}, {1000, 1001, 1003, 1004}},
      {"two repeats", {0, 1, 1, 1, 2}, {1000, 1003, 1004}},
      {"older record", {0, 1, 2, 1, 3}, {1000, 1001, 1003, 1004}},
      {"index skips forward", {0, 5, 6}, {1000, 1001, 1002}},
  };
  for (const Case& c : cases) {
    QByteArray payload;
    for (std::size_t s = 0; s < c.indices.size(); ++s) {
      payload += SampleRecord(c.indices[s], static_cast<std::uint16_t>(1000 + s), 0, 0);
    }
    CTMLVR3ItemContinousData item;
    ASSERT_TRUE(SetPayload(item, payload));
    EXPECT_TRUE(item.Decode());
    // Decode shortens the payload itself, by 24 bytes for each dropped record, and later reads use
    // the new positions.
    ASSERT_EQ(item.GetLength(), 24u * c.kept.size()) << c.name;
    for (std::size_t k = 0; k < c.kept.size(); ++k) {
      EXPECT_EQ(item.GetValue(static_cast<std::uint32_t>(k), 0), c.kept[k]) << c.name << " record " << k;
    }
  }
}

TEST(VR3ContinousData, SlotsWithoutTheRecordMarkStayWhereTheyAre) {
  QByteArray payload = Ramp(3);
  // Byte 24 is the mark of the second record, as records are 24 bytes long.
  payload[24] = 'X';  // record 1 is not a record: neither dropped nor compared
  payload += QByteArray(5, '\x7F');  // a cut-off tail
  CTMLVR3ItemContinousData item;
  ASSERT_TRUE(SetPayload(item, payload));
  EXPECT_TRUE(item.Decode());
  // Nothing is removed: 3 * 24 bytes plus the tail of 5. The count below is 77 / 24 rounded down,
  // and it includes the slot without a mark.
  EXPECT_EQ(item.GetLength(), 77u);
  EXPECT_EQ(item.GetSampleCount(0), 3);
  EXPECT_EQ(item.GetValue(2, 0), 102);
}

TEST(VR3ContinousData, SetDataEncodesRecordsWithLineFeed) {
  const std::int16_t c0[] = {1, -1};
  const std::int16_t fast[] = {10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25};
  CTMLVR3ItemContinousData item;
  // The fast array supplies six values per record, hence twelve for two records. Channels passed
  // as null are written as zeros, and the index is numbered from 0.
  ASSERT_TRUE(item.SetData(c0, nullptr, nullptr, fast, 2));
  const QByteArray expected =
      QByteArray("S\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00"
                 "\x0A\x00\x0B\x00\x0C\x00\x0D\x00\x0E\x00\x0F\x00\x0A"
                 "S\x01\x00\x00\x00\xFF\xFF\x00\x00\x00\x00"
                 "\x14\x00\x15\x00\x16\x00\x17\x00\x18\x00\x19\x00\x0A",
                 48);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength())),
            expected);
  EXPECT_TRUE(item.IsValid());
  // Samples go in as signed and come back as unsigned 16-bit values, so -1 is read as 65535.
  EXPECT_EQ(item.GetValue(1, 0), 65535);
  // Fast sample 7 is in record 7 / 6 = 1 at position 7 % 6 = 1, which holds 21.
  EXPECT_EQ(item.GetValue(7, 3), 21);
}

TEST(VR3ContinousData, CountsAndAveragesFollowTheChannelRates) {
  CTMLVR3ItemContinousData item;
  ASSERT_TRUE(SetPayload(item, Ramp(10)));
  ASSERT_TRUE(item.Decode());
  EXPECT_EQ(item.GetSampleCount(0), 10);
  EXPECT_EQ(item.GetSampleCount(3), 60);
  EXPECT_EQ(item.GetValue(9, 2), 309);
  EXPECT_EQ(item.GetValue(59, 3), 59);
  EXPECT_EQ(item.GetValue(10, 0), 0);  // past the end

  // 500 Hz on channel 0: half the records, each value the mean of two records, rounded half up.
  item.SetSampleRates(500, 1000, 0, 2000);
  EXPECT_EQ(item.m_nFastPerRecord, 2);  // 2000 / 1000
  // Has to follow SetSampleRates, which sets this field itself. With six stored samples per record
  // the fast data is at 6000 Hz, so at 2000 Hz one value spans 6000 / 2000 = 3 samples.
  item.m_nFastPerRecord = 6;            // as Parse leaves it for a file
  // The count scales with the rate: 10 records * 500 / 1000 = 5.
  EXPECT_EQ(item.GetSampleCount(0), 5);
  EXPECT_EQ(item.GetValue(0, 0), 101);  // (100 + 101) / 2 = 100.5 -> 101
  EXPECT_EQ(item.GetValue(4, 0), 109);  // (108 + 109) / 2
  EXPECT_EQ(item.GetValue(5, 0), 0);
  EXPECT_EQ(item.GetSampleCount(2), 10);  // 0 took the default
  // 2000 Hz on channel 3: 20 samples, means of three fast samples.
  EXPECT_EQ(item.GetSampleCount(3), 20);
  EXPECT_EQ(item.GetValue(1, 3), 4);  // (3 + 4 + 5) / 3

  // Above the stored rate the span is 0 samples: every value is 0, without a division by zero.
  item.SetSampleRates(2000, 1000, 1000, 7000);
  item.m_nFastPerRecord = 6;
  // The count still follows the requested rate, 10 * 2000 / 1000 = 20, although only 10 records
  // exist. The span is the integer division 1000 / 2000 = 0, and for the fast channel 6000 / 7000
  // = 0.
  EXPECT_EQ(item.GetSampleCount(0), 20);
  for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(item.GetValue(i, 0), 0);
  EXPECT_EQ(item.GetValue(0, 3), 0);
  EXPECT_EQ(item.GetSampleCount(4), 0);
  EXPECT_EQ(item.GetValue(0, -1), 0);
}

TEST(VR3ContinousData, CutOffRecordAddsNoFastSamples) {
  // 1.25 records: the fast channel counts whole records only, so no read passes the payload.
  CTMLVR3ItemContinousData item;
  // Keeps 30 bytes, one record and 6 bytes of the next. Scaling by length would give 30 * 6 / 24 =
  // 7 fast samples, and the seventh would lie at byte 24 + 11 = 35, behind the payload.
  ASSERT_TRUE(SetPayload(item, Ramp(2).left(30)));
  ASSERT_TRUE(item.Decode());
  EXPECT_EQ(item.GetSampleCount(0), 1);
  EXPECT_EQ(item.GetSampleCount(3), 6);
  EXPECT_EQ(item.GetValue(5, 3), 5);
  EXPECT_EQ(item.GetValue(6, 3), 0);
}

// --- id and date ---------------------------------------------------------------------

TEST(VR3IDChars, IdsAreCutPaddedAndReadInBothForms) {
  CTMLVR3ItemIDChars item;
  EXPECT_TRUE(item.IsValid());  // valid before anything is set, with nothing to write
  EXPECT_FALSE(item.HasBuffer());

  ASSERT_TRUE(item.SetID("ABCDEFGHIJKLMNOPQRST"));
  // An id holds 16 characters, stored as 32 bytes of UTF-16; longer text is cut.
  EXPECT_EQ(item.m_strID, "ABCDEFGHIJKLMNOP");
  ASSERT_EQ(item.GetLength(), 32u);
  ASSERT_TRUE(item.SetID("Lift 3"));
  // Short ids are filled up with spaces to the fixed length, and Decode takes the trailing spaces
  // off again.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item.GetData()), 32), Utf16("Lift 3          "));
  EXPECT_TRUE(item.Decode());
  EXPECT_EQ(item.m_strID, "Lift 3");

  struct Case {
    const char* name;
    QByteArray payload;
    QString id;
  };
  // The 8-bit payloads have 9 and 5 bytes, the wide ones 34 and 80, so these cases do not pin down
  // the length at which reading changes form. The lengths are given explicitly because one text
  // contains a zero byte.
  const Case cases[] = {
      {"8-bit", QByteArray("Aufzug \xC4 ", 9), QString::fromUtf8("Aufzug Ä")},
      {"8-bit ends at zero", QByteArray("AB\0CD", 5), "AB"},
      {"wide ends at zero", Utf16("XY") + QByteArray(30, '\0'), "XY"},
      {"wide, 40 characters, 32 taken", Utf16(QString(40, 'w')), QString(32, 'w')},
  };
  for (const Case& c : cases) {
    CTMLVR3ItemIDChars read;
    ASSERT_TRUE(SetPayload(read, c.payload));
    EXPECT_TRUE(read.Decode()) << c.name;
    EXPECT_EQ(read.m_strID, c.id) << c.name;
  }
  CTMLVR3ItemIDChars empty;
  // An empty payload can be set, but unlike an untouched item it does not decode.
  ASSERT_TRUE(empty.SetPayload("", 0));
  EXPECT_FALSE(empty.Decode());
}

TEST(VR3DateTime, TwelveDigitValuesRoundTrip) {
  CTMLVR3ItemDateTime item;
  ASSERT_TRUE(item.SetDateTime(COleDateTime(2024, 3, 5, 14, 7, 9)));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item.GetData()), 12),
            QByteArray("\x02\x04\x00\x03\x00\x05\x01\x04\x00\x07\x00\x09", 12));
  CTMLVR3ItemDateTime read;
  // The two year digits count from 2000, so 99 is 2099.
  ASSERT_TRUE(SetPayload(read, DateDigits("991231235959")));
  ASSERT_TRUE(read.Decode());
  EXPECT_EQ(read.GetDateTime().ToQDateTime(), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)));
  // Characters instead of digit values, a month 13, too few bytes: invalid.
  for (const QByteArray& bad : {QByteArray("240101120000"), DateDigits("241301120000"), DateDigits("240101120000").left(11)}) {
    CTMLVR3ItemDateTime item2;
    // SetPayload takes the bytes as they are; the digit, calendar and length checks happen in
    // Decode.
    ASSERT_TRUE(SetPayload(item2, bad));
    EXPECT_FALSE(item2.Decode());
  }
  // The year 2100 does not fit into two digits counted from 2000 and is refused, not wrapped to
  // 00.
  EXPECT_FALSE(item.SetDateTime(COleDateTime(2100, 1, 1, 0, 0, 0)));
}

// --- the file ------------------------------------------------------------------------

TEST(VR3File, LoadReadsEveryRecordAndBuildsTheSensorRecord) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  const QByteArray extra = Record("ID_Index", Utf16("Car 2           ")) + Record("Comment", Utf16("smooth")) +
                           Record("EscalatorDirection", QByteArray("\x01\x00\x00\x00", 4)) +
                           Record("Sensordatax", "xyz");
  ASSERT_TRUE(WriteFile(path, VR3File(Block(), Ramp(4), extra)));
  CTMLFileVR3 file;
  ASSERT_TRUE(file.Load(path, kVr3All)) << file.LastError().toStdString();
  EXPECT_FLOAT_EQ(file.m_Version.m_fVersion, 1.25f);
  EXPECT_EQ(file.m_ID.m_strID, "Car 2");
  EXPECT_EQ(file.m_Comment.Get(), "smooth");
  EXPECT_EQ(file.m_EscalatorDirection.m_nValue, 1);
  EXPECT_FALSE(file.m_EscalatorHandrailSide.IsValid());
  // An escalator value without a record reads as -1 and the item stays invalid.
  EXPECT_EQ(file.m_EscalatorHandrailSide.m_nValue, -1);
  EXPECT_TRUE(file.m_SensorDataX.IsValid());
  EXPECT_EQ(file.m_Measurement.GetSampleCount(1), 4);

  ASSERT_TRUE(file.m_bSensorAdded);
  // Checked with ASSERT because the next line dereferences the first entry.
  ASSERT_EQ(file.m_arrSensorItems.GetSize(), 1);
  const SENSORREPORTITEM s = *file.m_arrSensorItems.GetAt(0);
  EXPECT_EQ(s.serial, "123456789ABC");
  EXPECT_EQ(s.version, "1.25");
  EXPECT_EQ(s.calibDate, QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
  EXPECT_EQ(s.prodDate, QDateTime(QDate(2021, 1, 2), QTime(0, 0)));
  // The last use is the recording time from the DateTime record, while the other two dates come
  // from the calibration block.
  EXPECT_EQ(s.lastUseDate, QDateTime(QDate(2024, 6, 1), QTime(10, 30, 15)));
  EXPECT_EQ(s.calibPeriod, g_nDefaultCalibDays);
}

TEST(VR3File, TwoYearFlagRaisesTheCalibrationPeriod) {
  BlockSpec spec;
  spec.flags = 0x10;
  CTMLFileVR3 file;
  ASSERT_TRUE(file.ParseBytes(VR3File(Block(spec), Ramp(1)), kVr3All));
  ASSERT_EQ(file.m_arrSensorItems.GetSize(), 1);
  EXPECT_EQ(file.m_arrSensorItems.GetAt(0)->calibPeriod, 730);
}

TEST(VR3File, NoSensorRecordWithoutAGoodBlockOrDates) {
  QByteArray bad = Block();
  // Changes the low byte of the stored sum only, so the block fails its check with all its fields
  // in order.
  bad[189] = static_cast<char>(bad[189] + 1);
  BlockSpec noDate;
  // This block gets a right sum from Block, so here the missing sensor record is due to the date
  // alone. In both cases the file itself still parses.
  noDate.calib[1] = 0;  // month 0
  for (const QByteArray& block : {bad, Block(noDate)}) {
    CTMLFileVR3 file;
    ASSERT_TRUE(file.ParseBytes(VR3File(block, Ramp(1)), kVr3All));
    EXPECT_FALSE(file.m_bSensorAdded);
    EXPECT_EQ(file.m_arrSensorItems.GetSize(), 0);
  }
  // Parsing again starts a new list.
  CTMLFileVR3 file;
  // The first parse adds a sensor and the second has none to add, so an entry left over from the
  // first would show.
  ASSERT_TRUE(file.ParseBytes(VR3File(Block(), Ramp(1)), kVr3All));
  ASSERT_TRUE(file.ParseBytes(VR3File(bad, Ramp(1)), kVr3All));
  EXPECT_FALSE(file.m_bSensorAdded);
  EXPECT_EQ(file.m_arrSensorItems.GetSize(), 0);
}

TEST(VR3File, ChannelRatesComeFromTheBlockOfTheRecorderOnly) {
  BlockSpec spec;
  spec.rate[0] = 500;
  spec.rate[3] = 3000;
  struct Case {
    std::uint8_t type;
    std::uint8_t serial2;
    int count0;
  };
  // Type 0 (also by the serial fix-up) takes the rates; any other type the defaults.
  const Case cases[] = {{0, 0x56, 5}, {2, 0x56, 10}, {2, 0x01, 5}, {1, 0x00, 10}};
  for (const Case& c : cases) {
    spec.type = c.type;
    // Chooses the two leading serial bytes to suit the third: 12 34 leaves the stored type alone,
    // 00 36 brings the fix-up into play.
    spec.serial[0] = c.serial2 == 0x56 ? 0x12 : 0x00;
    spec.serial[1] = c.serial2 == 0x56 ? 0x34 : 0x36;
    spec.serial[2] = c.serial2;
    CTMLFileVR3 file;
    ASSERT_TRUE(file.ParseBytes(VR3File(Block(spec), Ramp(10)), kVr3All));
    EXPECT_EQ(file.m_Measurement.GetSampleCount(0), c.count0) << int(c.type) << " " << int(c.serial2);
    // The block asks for 3000 Hz on the fast channel, yet the number of samples per record stays
    // 6, because that is how a file stores them whatever rate is requested.
    EXPECT_EQ(file.m_Measurement.m_nFastPerRecord, 6);
    // The corrected type is written back into the block: in the third case byDeviceType is 0, not
    // the 2 of the file.
    EXPECT_EQ(file.m_Parameters.m_Block.byDeviceType, file.m_Parameters.GetDeviceType());
  }
  // A bad block leaves the default rates, also after a file with other rates.
  spec.type = 0;
  // The loop leaves 00 36 00 in the serial, which would force type 1. A different first byte
  // breaks that pattern, so type 0 and its rates apply to the first parse.
  spec.serial[0] = 0x12;
  CTMLFileVR3 file;
  ASSERT_TRUE(file.ParseBytes(VR3File(Block(spec), Ramp(10)), kVr3All));
  QByteArray bad = Block(spec);
  // Flips one bit of the first offset without renewing the sum, which is then off by one.
  bad[0] = static_cast<char>(bad[0] ^ 1);
  ASSERT_TRUE(file.ParseBytes(VR3File(bad, Ramp(10)), kVr3All));
  EXPECT_EQ(file.m_Measurement.GetSampleCount(0), 10);
}

TEST(VR3File, FileWithoutEndRecordOrVersionDoesNotLoad) {
  QByteArray noEnd = VR3File(Block(), Ramp(2));
  noEnd.chop(15);
  CTMLFileVR3 file;
  EXPECT_FALSE(file.ParseBytes(noEnd, kVr3All));
  const QByteArray noVersion = Record("Parameters", Block()) + kEndRecord;
  EXPECT_FALSE(file.ParseBytes(noVersion, kVr3All));
  // Bit 0 selects the version record. With it cleared, the same bytes parse although the record is
  // absent.
  EXPECT_TRUE(file.ParseBytes(noVersion, 0xFFFE));
  // Lumora files carry their own version word.
  EXPECT_TRUE(file.ParseBytes(Record("Version", "Lumora V2.10\r\n") + kEndRecord, kVr3All));
  EXPECT_FLOAT_EQ(file.m_Version.m_fVersion, 2.1f);
}

TEST(VR3File, SaveWritesTheRecordsInOrderAndLoadReadsThemBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000002.TML");
  CTMLFileVR3 file;
  ASSERT_FALSE(file.Save(path));  // version, parameters and date are mandatory
  // A refused save must not leave an empty or partial file behind.
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  CTMLVR3ItemParameters source;
  ASSERT_TRUE(DecodeBlock(source, Block()));
  ASSERT_TRUE(file.m_Parameters.SetParameters(source.m_Block));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 6, 1, 10, 30, 15)));
  const std::int16_t c2[] = {7, 8, 9};
  // Only channel 2 has data; the channels passed as null are stored as zeros.
  ASSERT_TRUE(file.m_Measurement.SetData(nullptr, nullptr, c2, nullptr, 3));
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();
  // No id set: no "ID_Index" record; escalator values not set: not written.
  QByteArray samples;
  for (int i = 0; i < 3; ++i) {
    samples += SampleRecord(i, 0, 0, static_cast<std::uint16_t>(7 + i), 0, '\x0A');
    // SampleRecord fills the fast samples with 0..5, whereas SetData wrote zeros for the null
    // pointer. Clearing the low bytes is enough, as the high bytes of such small values are
    // already 0.
    for (int k = 0; k < 6; ++k) samples[i * 24 + 11 + 2 * k] = 0;
  }
  EXPECT_EQ(ReadFile(path), Record("Version", "VR3 V1.00\r\n") + Record("Parameters", Block()) +
                                Record("DateTime", DateDigits("240601103015")) + Record("Measurement", samples) +
                                kEndRecord);

  ASSERT_TRUE(file.m_ID.SetID("Shaft A"));
  ASSERT_TRUE(file.m_Comment.Set("re-levelled"));
  ASSERT_TRUE(file.m_EscalatorMeasPositioning.Set(2));
  // Saves to the same path again, so the reread below also shows that the earlier content was
  // replaced.
  ASSERT_TRUE(file.Save(path));
  CTMLFileVR3 reread;
  ASSERT_TRUE(reread.Load(path, 0x2FD));  // everything but the samples
  EXPECT_EQ(reread.m_ID.m_strID, "Shaft A");
  EXPECT_EQ(reread.m_Comment.Get(), "re-levelled");
  EXPECT_EQ(reread.m_EscalatorMeasPositioning.m_nValue, 2);
  EXPECT_FALSE(reread.m_Measurement.IsValid());
  EXPECT_EQ(reread.m_Parameters.GetSerialText(), "1234 56789ABC");
}

TEST(VR3File, StreamingSaveAppendsRecordsAndPatchesTheLength) {
  QTemporaryDir dir;
  const QString path = dir.filePath("stream.tmp");
  CTMLFileVR3 file;
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  CTMLVR3ItemParameters source;
  ASSERT_TRUE(DecodeBlock(source, Block()));
  ASSERT_TRUE(file.m_Parameters.SetParameters(source.m_Block));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 6, 1, 10, 30, 15)));
  // The id is set before BeginStreamingSave, as is everything else besides the samples; after that
  // call only sample bytes follow.
  ASSERT_TRUE(file.m_ID.SetID("Online"));
  ASSERT_TRUE(file.BeginStreamingSave(path)) << file.LastError().toStdString();
  const QByteArray samples = Ramp(50);
  ASSERT_TRUE(file.Write(samples));
  // The total becomes known only now, here 50 * 24 = 1200 bytes. It must match what was passed to
  // Write, since the record length is patched with it and the reader relies on that length to find
  // the end of the samples.
  ASSERT_TRUE(file.EndStreamingSave(static_cast<std::uint32_t>(samples.size())));
  CTMLFileVR3 reread;
  ASSERT_TRUE(reread.Load(path, kVr3All)) << reread.LastError().toStdString();
  EXPECT_EQ(reread.m_Measurement.GetSampleCount(0), 50);
  // Channel 1 of record i is 200 + i, so the last record gives 249 and shows that the data arrived
  // up to its end.
  EXPECT_EQ(reread.m_Measurement.GetValue(49, 1), 249);
  EXPECT_EQ(reread.m_ID.m_strID, "Online");
}
