// The lift-ride file: the recorder's parameter block in its three layouts, the results
// block, the factors and unit texts of the channels, the sub-records of the id and the
// active channel name, and the open form of reading. Blocks are built here byte by byte.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "TestTMLFiles.h"
#include "core/AppGlobals.h"
#include "core/DeviceCharTable.h"
#include "core/LanguageStrings.h"
#include "tml/CTMLFile.h"

using namespace tmltest;

namespace {

// Big-endian fields at fixed offsets; Sealed() writes the checksums at 1039 and, for an
// extended block, 1100 (the byte sums of 0..1038 and 1041..1099 plus the word are 0).
class Block {
public:
  // The default of 1041 bytes ends right behind the checksum word at 1039. The bytes start at 0,
  // so a test sets just the fields it looks at.
  explicit Block(int size = 1041) : m_bytes(size, '\0') {}
  Block& U8(int at, int v) {
    m_bytes[at] = static_cast<char>(v);
    return *this;
  }
  Block& U16(int at, int v) { return U8(at, (v >> 8) & 0xFF).U8(at + 1, v & 0xFF); }
  Block& U32(int at, std::uint32_t v) { return U16(at, static_cast<int>(v >> 16)).U16(at + 2, static_cast<int>(v & 0xFFFF)); }
  // Dividend, divisor, resolution code; the old layout stores the divisor first.
  Block& Group(int at, int dividend, int divisor, int resolution, bool old = false) {
    return U16(at, old ? divisor : dividend).U16(at + 2, old ? dividend : divisor).U8(at + 4, resolution);
  }
  Block& Bytes(int at, std::initializer_list<int> values) {
    for (const int v : values) U8(at++, v);
    return *this;
  }
  // Works on a copy, so a block can be changed and sealed again. 1102 bytes is the first size with
  // room for the second checksum word at 1100; its sum starts at 1041, behind the first checksum.
  QByteArray Sealed() const {
    QByteArray out = m_bytes;
    Seal(out, 0, 1039);
    if (out.size() >= 1102) Seal(out, 1041, 1100);
    return out;
  }

private:
  // The word is the two's complement of the sum: for 0x1234 it is 0xEDCC, and the two add up to
  // 0x10000, which is 0 in 16 bits. The outer mask turns the 0x10000 of an all-zero range into 0.
  static void Seal(QByteArray& out, int from, int at) {
    unsigned sum = 0;
    // char may be signed; without the cast a byte such as 0xBC would be added as -68.
    for (int i = from; i < at; ++i) sum += static_cast<std::uint8_t>(out[i]);
    const unsigned word = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
    out[at] = static_cast<char>(word >> 8);
    out[at + 1] = static_cast<char>(word & 0xFF);
  }
  QByteArray m_bytes;
};

// A block of the current layout: groups 0 (1/2, code 2), 2 (981/1000, code 3), 17 (7/2,
// code 0); distance divisor 4; serial 12 34 56 78 9A BC; calibration 15.03.2024; extension
// groups 7 (1/4, code 1) and 12 (3/1, code 0) when extended.
Block CurrentBlock(bool extended) {
  Block b(extended ? 1102 : 1041);
  b.U16(0, 4).Group(24, 1, 2, 2).Group(34, 981, 1000, 3).Group(59, 7, 2, 0);
  // The six serial bytes take 967 to 972 and the date follows at 973, day first. It is BCD: 0x15
  // stands for 15, not 21.
  b.Bytes(967, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x15, 0x03, 0x20, 0x24});
  if (extended) b.Group(1050, 1, 4, 1).Group(1075, 3, 1, 0);
  return b;
}

// A results block whose distance multipliers (57, 59) are 3 and 5.
QByteArray Results() {
  // 61 bytes end right behind the second multiplier. Both are big-endian words whose high bytes,
  // 57 and 59, stay 0, so the low bytes alone give 3 and 5.
  QByteArray out(61, '\0');
  out[58] = 3;
  out[60] = 5;
  return out;
}

QByteArray VersionRecord(const char* text) { return Record("Version", QByteArray(text)); }

// Low byte first, unlike the numbers of the parameter block, and without a terminator.
QByteArray Utf16(const QString& text) {
  QByteArray out;
  for (QChar c : text) out.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
  return out;
}

class TMLLiftRideFile : public ::testing::Test {
protected:
  // Id codes and unit texts are looked up in global tables, filled once for the suite. Id 134 gets
  // the text "text 134", so a unit found later names the id it was taken from.
  static void SetUpTestSuite() {
    FillDeviceCharTable();
    for (const int id : {133, 134, 135, 136, 137, 138, 139, 140, 141}) SetUiText(id, QStringLiteral("text %1").arg(id));
  }
  static void SetUiText(int id, const QString& text) {
    // The characters go into the global slot itself and stay there for later tests of the process.
    // The text and its closing zero must fit the slot.
    char16_t* slot = g_szLanguageStrings[LanguageIdToSlot(id)];
    for (qsizetype i = 0; i < text.size(); ++i) slot[i] = text[i].unicode();
    slot[text.size()] = 0;
  }
};

TEST_F(TMLLiftRideFile, FactorsOfTheChannelsFromTheParameterAndResultsBlocks) {
  CTMLFile file;
  const QByteArray bytes = VersionRecord("V1.27\r\n") + Record("Results", Results()) +
                           Record("Parameters", CurrentBlock(true).Sealed()) +
                           Record("ZAcceleration", Samples(2, 100)) + Record("Distance", Samples(1, 1000));
  ASSERT_TRUE(file.ParseBytes(bytes, 0xFFFF)) << file.LastError().toStdString();
  const CTMLItemParameters& p = file.m_Parameters;
  ASSERT_TRUE(p.IsValid());
  // The resolution code picks a further divisor: code 0 is 1, code 1 is 1000, code 2 is 100 and
  // code 3 is 10. So Z is 0.981 / 10 = 0.0981 and X is 0.25 / 1000 = 0.00025. Velocity also takes
  // the first results multiplier: 0.5 x 3 / 100 = 0.015.
  EXPECT_DOUBLE_EQ(p.m_dFactorZ, 981.0 / 1000.0 / 10.0);
  EXPECT_DOUBLE_EQ(p.m_dFactorX, 1.0 / 4.0 / 1000.0);
  EXPECT_DOUBLE_EQ(p.m_dFactorY, 3.0);
  EXPECT_DOUBLE_EQ(p.m_dFactorVelocity, 1.0 / 2.0 * 3.0 / 100.0);
  EXPECT_DOUBLE_EQ(p.m_dFactorJerk, 3.5);
  // multiplier 2 x multiplier 1 x 2 x 9.8065 / 50^2 / distance divisor
  EXPECT_DOUBLE_EQ(p.m_dFactorDistance, 5.0 * 3.0 * 2.0 * 9.8065 / 2500.0 / 4.0);
  EXPECT_DOUBLE_EQ(p.m_dFactorDistanceFeet, 5.0 * 3.0 * 2.0 * 9.8065 / 2500.0 / 4.0 / 0.3048);
  // The first sample is 100, so the value is 9.81 with its sign turned.
  EXPECT_DOUBLE_EQ(file.m_ZAcceleration.GetValue(0), -100.0 * 0.0981);
  EXPECT_DOUBLE_EQ(file.m_Distance.GetValue(0), -1000.0 * p.m_dFactorDistance);
  EXPECT_EQ(file.m_Distance.m_dScale, 10.0);
  EXPECT_EQ(p.GetSerialText(), "123456789abc");
  const COleDateTime calib = p.GetCalibDate();
  ASSERT_TRUE(calib.IsValid());
  EXPECT_EQ(calib.GetYear(), 2024);
  EXPECT_EQ(calib.GetMonth(), 3);
  EXPECT_EQ(calib.GetDay(), 15);
}

// The factors rest on three records: the version decides whether the extension counts, the results
// give the multipliers and the block gives the groups. The outcome must not depend on which of
// them was read last.
TEST_F(TMLLiftRideFile, RecordOrderDoesNotChangeTheResult) {
  const QByteArray version = VersionRecord("V1.27\r\n");
  const QByteArray results = Record("Results", Results());
  const QByteArray parameters = Record("Parameters", CurrentBlock(true).Sealed());
  const QByteArray orders[] = {version + results + parameters, version + parameters + results,
                               parameters + results + version, results + parameters + version};
  for (const QByteArray& bytes : orders) {
    CTMLFile file;
    ASSERT_TRUE(file.ParseBytes(bytes + Record("XAcceleration", Samples(1, 40)), 0xFFFF));
    ASSERT_TRUE(file.m_Parameters.IsValid());
    EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorX, 0.00025);
    EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorVelocity, 0.015);
    EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorDistance, 5.0 * 3.0 * 2.0 * 9.8065 / 2500.0 / 4.0);
    EXPECT_DOUBLE_EQ(file.m_XAcceleration.GetValue(0), -40.0 * 0.00025);
  }
}

TEST_F(TMLLiftRideFile, WithoutResultsTheMultipliersAreOne) {
  CTMLFile file;
  // 1.10 has the current layout but no extension. With the multipliers at 1, velocity is 1 / 2 /
  // 100 = 0.005.
  ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.10\r\n") + Record("Parameters", CurrentBlock(false).Sealed()), 0xFFFF));
  EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorVelocity, 0.005);
  EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorDistance, 2.0 * 9.8065 / 2500.0 / 4.0);
  // A file below 1.27 carries no scaling for X and Y: factor 1.
  EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorX, 1.0);
  EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorY, 1.0);
}

TEST_F(TMLLiftRideFile, OldLayoutOfVersionsBelow1_06) {
  Block b(1041);
  // Old scaling groups store the divisor first: group 2 is 981 / 1000, code 3.
  b.U16(0, 1).Group(34, 981, 1000, 3, true);
  // 32 channel records of 25 bytes from 69: byte, uint16, ten uint16, uint16.
  for (int r = 0; r < 32; ++r) {
    // A record takes 1 + 2 + 20 + 2 = 25 bytes, so 32 of them run from 69 up to 869, where the
    // single byte 0x77 stands.
    const int at = 69 + 25 * r;
    b.U8(at, r + 1).U16(at + 1, 0x100 + r);
    for (int v = 0; v < 10; ++v) b.U16(at + 3 + 2 * v, 1000 * r + v);
    b.U16(at + 23, 0xBEEF);
  }
  b.U8(869, 0x77);
  // 6 entries of 16 bytes from 870: the first three bytes count.
  for (int e = 0; e < 6; ++e) b.Bytes(870 + 16 * e, {0xA0 + e, 0xB0 + e, 0xC0 + e, 0xEE, 0xEE});
  b.U8(966, 0x66).Bytes(967, {1, 2, 3, 4, 5, 6}).U8(1005, 2);
  // The version decides the layout also when it comes behind the block.
  for (const bool versionFirst : {true, false}) {
    SCOPED_TRACE(versionFirst ? "version first" : "version last");
    const QByteArray version = VersionRecord("V1.05\r\n");
    const QByteArray parameters = Record("Parameters", b.Sealed());
    CTMLFile file;
    ASSERT_TRUE(file.ParseBytes(versionFirst ? version + parameters : parameters + version, 0xFFFF));
    const CTMLItemParameters& p = file.m_Parameters;
    ASSERT_TRUE(p.IsValid());
    EXPECT_TRUE(p.m_bOldLayout);
    EXPECT_DOUBLE_EQ(p.m_dFactorZ, 0.0981);
    // The block has 32 records but 16 channels are checked: channel c comes from record c, not
    // from a later or a paired one.
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(p.m_Channels[c].byKind, c + 1) << c;
      EXPECT_EQ(p.m_Channels[c].wWord1, 0x100 + c) << c;
      EXPECT_EQ(p.m_Channels[c].dwValues1[0], 1000u * c) << c;
      // The ten values are split into six and four, so the last one, v = 9, is the fourth element
      // of dwValues2.
      EXPECT_EQ(p.m_Channels[c].dwValues2[3], 1000u * c + 9) << c;
      EXPECT_EQ(p.m_Channels[c].wWord2, 0xBEEF) << c;
    }
    EXPECT_EQ(p.m_byAfterChannels, 0x77);
    for (int e = 0; e < 6; ++e) {
      // The fourth byte of an old entry is the entry's number, not the 0xEE that stands in the
      // block at that place.
      const std::array<std::uint8_t, 4> want = {static_cast<std::uint8_t>(0xA0 + e), static_cast<std::uint8_t>(0xB0 + e),
                                                static_cast<std::uint8_t>(0xC0 + e), static_cast<std::uint8_t>(e)};
      EXPECT_EQ(p.m_Entries[e], want) << e;
    }
    EXPECT_EQ(p.m_byAfterEntries, 0x66);
    EXPECT_EQ(p.GetSerialText(), "010203040506");
    EXPECT_EQ(file.m_ZAcceleration.m_strUnit, "text 134");
  }
  // An old block read after a current one leaves no high bits of the earlier numbers.
  Block current(1041);
  // Offset 72 is the first value of channel 0, 32 bits wide in this layout. The old layout stores
  // 16 bits for it; replacing just the low half in the reused object would leave 0xFFFF0000
  // instead of 0.
  current.U32(69 + 3, 0xFFFF0000u);
  CTMLFile reused;
  ASSERT_TRUE(reused.ParseBytes(VersionRecord("V1.10\r\n") + Record("Parameters", current.Sealed()), 0xFFFF));
  EXPECT_EQ(reused.m_Parameters.m_Channels[0].dwValues1[0], 0xFFFF0000u);
  ASSERT_TRUE(reused.ParseBytes(VersionRecord("V1.05\r\n") + Record("Parameters", b.Sealed()), 0xFFFF));
  EXPECT_EQ(reused.m_Parameters.m_Channels[0].dwValues1[0], 0u);
}

TEST_F(TMLLiftRideFile, CurrentLayoutChannelRecordsAndEntries) {
  Block b(1041);
  for (int c = 0; c < 16; ++c) {
    // Here a record is 1 + 2 + 40 + 2 = 45 bytes, and 69 + 16 x 45 = 789. The channel number
    // stands in the high word of the ten values, so a reader that takes 16 bits or the wrong
    // record is noticed.
    const int at = 69 + 45 * c;
    b.U8(at, c).U16(at + 1, 0x200 + c);
    for (int v = 0; v < 10; ++v) b.U32(at + 3 + 4 * v, 0x10000u * c + static_cast<std::uint32_t>(v));
    b.U16(at + 43, c * 3);
  }
  b.U8(789, 0x55);
  // 44 entries of 4 bytes run from 790 up to 966. Their fourth byte is taken from the block,
  // unlike in the old layout.
  for (int e = 0; e < 44; ++e) b.Bytes(790 + 4 * e, {e, e + 1, e + 2, e + 3});
  b.U8(966, 0x44);
  CTMLFile file;
  ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.06\r\n") + Record("Parameters", b.Sealed()), 0xFFFF));
  const CTMLItemParameters& p = file.m_Parameters;
  ASSERT_TRUE(p.IsValid());
  EXPECT_FALSE(p.m_bOldLayout);
  EXPECT_EQ(p.m_Channels[15].byKind, 15);
  EXPECT_EQ(p.m_Channels[15].dwValues1[5], 0xF0005u);
  EXPECT_EQ(p.m_Channels[15].dwValues2[0], 0xF0006u);
  EXPECT_EQ(p.m_Channels[15].wWord2, 45);
  EXPECT_EQ(p.m_byAfterChannels, 0x55);
  EXPECT_EQ(p.m_Entries[43], (std::array<std::uint8_t, 4>{43, 44, 45, 46}));
  EXPECT_EQ(p.m_byAfterEntries, 0x44);
}

TEST_F(TMLLiftRideFile, DamagedBlocksLeaveTheItemInvalidAndTheFactorsUnset) {
  QByteArray badSum = CurrentBlock(false).Sealed();
  badSum[500] = static_cast<char>(badSum[500] + 1);
  QByteArray badExtension = CurrentBlock(true).Sealed();
  // Byte 1060 belongs to the second checksum's range. The first 1041 bytes stay intact, and the
  // item must be refused all the same.
  badExtension[1060] = static_cast<char>(badExtension[1060] ^ 0x01);
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // left(1040) cuts off the low byte of the checksum word. The third row is the 1041-byte block
  // that a 1.10 file accepts; a 1.27 file must have the extension and refuses it.
  const Case cases[] = {
      {"wrong checksum", VersionRecord("V1.10\r\n") + Record("Parameters", badSum)},
      {"short block", VersionRecord("V1.10\r\n") + Record("Parameters", CurrentBlock(false).Sealed().left(1040))},
      {"1.27 without extension", VersionRecord("V1.27\r\n") + Record("Parameters", CurrentBlock(false).Sealed())},
      {"1.27 with damaged extension", VersionRecord("V1.27\r\n") + Record("Parameters", badExtension)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTMLFile file;
    // A damaged block is no reason for ParseBytes to answer false; the channel behind it is still
    // read.
    ASSERT_TRUE(file.ParseBytes(c.bytes + Record("ZAcceleration", Samples(1, 100)), 0xFFFF));
    EXPECT_FALSE(file.m_Parameters.IsValid());
    EXPECT_EQ(file.m_Parameters.m_dFactorZ, 1.0);
    EXPECT_EQ(file.m_Parameters.m_dFactorX, 1.0);
    // Without a factor the channel gives 0 rather than its raw samples, so unscaled numbers cannot
    // be taken for measured ones.
    EXPECT_EQ(file.m_ZAcceleration.m_pFactor, nullptr);
    EXPECT_EQ(file.m_ZAcceleration.GetValue(0), 0.0);
  }
}

TEST_F(TMLLiftRideFile, UnitTextsFromTheBlocksFlags) {
  struct Case {
    int unitFlag, accelerationCode, jerkFlag;
    const char* distance;
    const char* velocity;
    const char* z;
    const char* jerk;
  };
  // Distance and velocity share the flag at 1004: 1 selects feet and text 139, while 2 falls back
  // to the texts of 0. Acceleration codes 1 and 2 run against the ids: 1 gives 135 and 2 gives
  // 134. Code 5 falls back to 133.
  const Case cases[] = {
      {0, 0, 0, "m", "text 138", "text 133", "text 140"},  {1, 1, 1, "ft", "text 139", "text 135", "text 141"},
      {2, 2, 2, "m", "text 138", "text 134", "text 140"},  {0, 3, 0, "m", "text 138", "text 136", "text 140"},
      {0, 4, 0, "m", "text 138", "text 137", "text 140"},  {0, 5, 0, "m", "text 138", "text 133", "text 140"},
  };
  for (const Case& c : cases) {
    Block b = CurrentBlock(false);
    b.U8(1004, c.unitFlag).U8(1005, c.accelerationCode).U8(1006, c.jerkFlag);
    CTMLFile file;
    ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.10\r\n") + Record("Parameters", b.Sealed()), 0xFFFF));
    EXPECT_EQ(file.m_Distance.m_strUnit, c.distance);
    EXPECT_EQ(file.m_Velocity.m_strUnit, c.velocity);
    EXPECT_EQ(file.m_ZAcceleration.m_strUnit, c.z);
    EXPECT_EQ(file.m_Jerk.m_strUnit, c.jerk);
    EXPECT_EQ(file.m_XAcceleration.m_strUnit, "");
  }
}

TEST_F(TMLLiftRideFile, CalibrationDateIsInvalidWhenTheBcdIsNoDate) {
  struct Case {
    std::initializer_list<int> bcd;
    bool valid;
  };
  // 29 February exists in 2024 but not in 2023. The A of 0x1A is no decimal digit, and four zero
  // bytes give day 0 of month 0. The blocks are sealed after the change, so their checksums are
  // right and the date alone is at stake.
  const Case cases[] = {{{0x29, 0x02, 0x20, 0x24}, true},
                        {{0x29, 0x02, 0x20, 0x23}, false},
                        {{0x1A, 0x02, 0x20, 0x24}, false},
                        {{0x00, 0x00, 0x00, 0x00}, false}};
  for (const Case& c : cases) {
    Block b = CurrentBlock(false);
    b.Bytes(973, c.bcd);
    CTMLFile file;
    ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.10\r\n") + Record("Parameters", b.Sealed()), 0xFFFF));
    EXPECT_EQ(file.m_Parameters.GetCalibDate().IsValid(), c.valid);
  }
}

TEST_F(TMLLiftRideFile, IdCodesReadInTheRecordersKeyboardLayout) {
  // Code 0x10 is Y on the US keyboard (layout 0) and Z on the German one (layout 1).
  for (const auto& [layout, id] : {std::pair{0, "YY"}, std::pair{1, "ZZ"}}) {
    Block b = CurrentBlock(false);
    b.U8(1008, layout);
    // The id may come before or after the block.
    const QByteArray idRecord = Record("ID_Index", QByteArray("\x10\x10", 2));
    // An id that comes first is met before the layout at 1008 is known, so its text must follow
    // the layout that arrives later. Its two bytes make it a device-coded id; 32 bytes would be
    // read as UTF-16.
    for (const QByteArray& bytes : {idRecord + Record("Parameters", b.Sealed()), Record("Parameters", b.Sealed()) + idRecord}) {
      CTMLFile file;
      ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.10\r\n") + bytes, 0xFFFF));
      EXPECT_EQ(file.m_ID.GetID(), id);
    }
  }
}

TEST_F(TMLLiftRideFile, ExtendedIdAndActiveChannelName) {
  Block b = CurrentBlock(false);
  b.U8(1003, 2).U8(1008, 1);  // active channel 2, layout 1
  const QString longName(150, u'n');
  const QString longId(40000, u'i');  // 80,000 bytes: more than 16 bits of length
  // The short id has 5 + 11 = 16 characters, the 32 bytes of the UTF-16 form; its padding is gone
  // after decoding.
  const QByteArray bytes = VersionRecord("V1.10\r\n") + Record("ID_Index", Utf16("SHORT" + QString(11, ' '))) +
                           Record("ExtendedID", Utf16(longId)) + Record("Parameters", b.Sealed()) +
                           Record("ActGWSName", Utf16(longName));
  CTMLFile file;
  ASSERT_TRUE(file.ParseBytes(bytes, 0xFFFF));
  EXPECT_EQ(file.m_ID.m_strID, "SHORT");
  EXPECT_EQ(file.m_ID.GetID(), longId);
  EXPECT_EQ(file.m_Parameters.m_strActiveName, longName);
  // The channel table keeps a copy cut to 99 characters, filed under the active channel and the
  // keyboard layout, here [2] and [1]. m_strActiveName keeps all 150.
  EXPECT_EQ(file.m_Parameters.m_Channels[2].strNames[1], QString(99, u'n'));
  EXPECT_EQ(file.m_Parameters.m_Channels[2].strNames[0], "");

  // Without bit 0x1000 neither sub-record is read.
  CTMLFile without;
  ASSERT_TRUE(without.ParseBytes(bytes, 0xFFFF & ~0x1000u));
  EXPECT_EQ(without.m_ID.GetID(), "SHORT");
  EXPECT_EQ(without.m_Parameters.m_strActiveName, "");
}

TEST_F(TMLLiftRideFile, ActiveNameOfAChannelOrLayoutOutsideTheTables) {
  // The channels run from 0 to 15, so 16 is the first one outside. Both numbers come from the
  // block and serve as indexes: when either is out of range, no channel gets the name, but
  // m_strActiveName still does.
  for (const auto& [channel, layout] : {std::pair{16, 0}, std::pair{255, 0}, std::pair{0, 14}, std::pair{3, 200}}) {
    Block b = CurrentBlock(false);
    b.U8(1003, channel).U8(1008, layout);
    CTMLFile file;
    ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.10\r\n") + Record("Parameters", b.Sealed()) + Record("ActGWSName", Utf16("Lift A")),
                                0xFFFF));
    EXPECT_EQ(file.m_Parameters.m_strActiveName, "Lift A");
    for (const auto& c : file.m_Parameters.m_Channels) {
      for (const QString& name : c.strNames) EXPECT_TRUE(name.isEmpty());
    }
  }
}

TEST_F(TMLLiftRideFile, OpenFormAndSelectionWord) {
  // The end record stands in the middle here. ID_Chars stays empty even with these bits set, and
  // the unknown tag is passed over without ending the read.
  const QByteArray all = VersionRecord("V1.10\r\n") + kEndRecord + Record("Parameters", CurrentBlock(false).Sealed()) +
                         Record("ID_Chars", "xx") + Record("Unknown", "yy") + Record("ZAcceleration", Samples(3)) +
                         Record("DateTime", "240315101112");
  CTMLFile file;
  ASSERT_TRUE(file.ParseBytes(all, 0xFFFF));
  // Reading goes on behind "EndOfFile".
  EXPECT_TRUE(file.m_Parameters.IsValid());
  EXPECT_EQ(file.m_ZAcceleration.GetSampleCount(), 3u);
  EXPECT_TRUE(file.m_DateTime.IsValid());
  EXPECT_EQ(file.m_IDChars.GetLength(), 0u);

  // Records whose bit is clear are skipped: no block, so no factor for the channel.
  CTMLFile some;
  // 0x1 selects the version and 0x40 the Z channel.
  ASSERT_TRUE(some.ParseBytes(all, 0x1 | 0x40));
  EXPECT_FALSE(some.m_Parameters.IsValid());
  EXPECT_EQ(some.m_ZAcceleration.GetSampleCount(), 3u);
  EXPECT_EQ(some.m_ZAcceleration.m_pFactor, nullptr);
  EXPECT_FALSE(some.m_DateTime.IsValid());

  struct Case {
    const char* name;
    QByteArray bytes;
    std::uint32_t flags;
    bool ok;
  };
  // ParseBytes answers false when the version was asked for and not decoded. Bit 0 is clear in
  // 0xFFFE, so even an empty input passes. A cut header or a foreign byte ends the reading without
  // turning it into a failure.
  const Case cases[] = {
      {"empty, version not asked", QByteArray(), 0xFFFE, true},
      {"empty, version asked", QByteArray(), 0xFFFF, false},
      {"no version record", Record("ZAcceleration", Samples(1)), 0xFFFF, false},
      {"version record that does not decode", Record("Version", "X"), 0xFFFF, false},
      {"header cut short", VersionRecord("V1.10\r\n") + QByteArray("<\x01\x00", 3), 0xFFFF, true},
      {"header cut short, no version", QByteArray("<\x01\x00", 3), 0xFFFF, false},
      {"stops at a byte other than '<'", VersionRecord("V1.10\r\n") + QByteArray("garbage"), 0xFFFF, true},
  };
  for (const Case& c : cases) {
    CTMLFile f;
    EXPECT_EQ(f.ParseBytes(c.bytes, c.flags), c.ok) << c.name;
  }
}

TEST_F(TMLLiftRideFile, LoadKeepsThePathOfAnOpenedFileWhateverParseAnswers) {
  QTemporaryDir dir;
  const QString good = dir.filePath("00000001.TML");
  const QString noVersion = dir.filePath("00000002.TML");
  ASSERT_TRUE(WriteFile(good, VersionRecord("V1.10\r\n") + Record("Parameters", CurrentBlock(false).Sealed())));
  ASSERT_TRUE(WriteFile(noVersion, Record("ZAcceleration", Samples(1))));
  CTMLFile file;
  file.m_bModified = true;
  ASSERT_TRUE(file.Load(good, 0xFFFF));
  EXPECT_EQ(file.m_strPath, good);
  EXPECT_FALSE(file.m_bModified);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.Load(noVersion, 0xFFFF));
  // The file could be opened, so its path is taken over although Load answers false. The missing
  // file below cannot be opened, and the earlier path stays.
  EXPECT_EQ(file.m_strPath, noVersion);
  EXPECT_FALSE(file.Load(dir.filePath("missing.TML"), 0xFFFF));
  EXPECT_EQ(file.m_strPath, noVersion);
}

TEST_F(TMLLiftRideFile, RecordingCutInsideItsLastChannelOpensWithTheRecordsBeforeTheCut) {
  // A ride recording whose Z channel was cut off by a power loss: the record claims 400
  // bytes, the file ends 150 bytes into them.
  const QByteArray whole = VersionRecord("V1.27\r\n") + Record("Parameters", CurrentBlock(true).Sealed()) +
                           Record("Results", Results()) + Record("DateTime", "240315101112") +
                           Record("XAcceleration", Samples(200, 40)) + Record("YAcceleration", Samples(200, 7)) +
                           Record("ZAcceleration", Samples(200, 100));
  const QByteArray cut = whole.left(whole.size() - 250);
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  ASSERT_TRUE(WriteFile(path, cut));

  CTMLFile file;
  ASSERT_TRUE(file.Load(path, 0xFFFF)) << file.LastError().toStdString();
  EXPECT_EQ(file.m_strPath, path);
  EXPECT_FLOAT_EQ(file.m_Version.m_fVersion, 1.27f);
  ASSERT_TRUE(file.m_Parameters.IsValid());
  EXPECT_TRUE(file.m_Results.IsValid());
  EXPECT_TRUE(file.m_DateTime.IsValid());
  EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorDistance, 5.0 * 3.0 * 2.0 * 9.8065 / 2500.0 / 4.0);
  ASSERT_EQ(file.m_XAcceleration.GetSampleCount(), 200u);
  ASSERT_EQ(file.m_YAcceleration.GetSampleCount(), 200u);
  // The samples count up by 1 from their start, so the last of 200 is 40 + 199 = 239 and its value
  // is -0.05975.
  EXPECT_DOUBLE_EQ(file.m_XAcceleration.GetValue(199), -(40.0 + 199.0) * 0.00025);
  EXPECT_DOUBLE_EQ(file.m_YAcceleration.GetValue(199), -(7.0 + 199.0) * 3.0);
  // The cut channel is left invalid, nothing allocated for its claimed length, and named.
  EXPECT_FALSE(file.m_ZAcceleration.IsValid());
  EXPECT_EQ(file.m_ZAcceleration.GetSampleCount(), 0u);
  EXPECT_FALSE(file.m_ZAcceleration.HasBuffer());
  // Load answered true above, so a message in LastError does not by itself mean that loading
  // failed.
  EXPECT_TRUE(file.LastError().contains("ZAcceleration")) << file.LastError().toStdString();

  // Without a version record the open form's rule still answers false when it was asked.
  CTMLFile noVersion;
  EXPECT_FALSE(noVersion.ParseBytes(cut.mid(VersionRecord("V1.27\r\n").size()), 0xFFFF));
  EXPECT_TRUE(noVersion.ParseBytes(cut.mid(VersionRecord("V1.27\r\n").size()), 0xFFFE));
}

TEST_F(TMLLiftRideFile, RecordingCutInsideARecordHeaderOpensWithTheRecordsBeforeTheCut) {
  const QByteArray intact = VersionRecord("V1.27\r\n") + Record("Parameters", CurrentBlock(true).Sealed()) +
                            Record("DateTime", "240315101112") + Record("XAcceleration", Samples(200, 40)) +
                            Record("YAcceleration", Samples(200, 7));
  // The whole header is 1 + 4 + 13 + 1 = 19 bytes: '<', the length, the tag and '>'. So 18 is the
  // longest piece that is still incomplete. The reported offset is where this header begins, and
  // it stays the same however much of it is kept.
  const QByteArray next = Record("ZAcceleration", Samples(200, 100));
  // The next record's header ends after its '<', inside its length, after its length, inside
  // its tag, and right before its '>'.
  for (const qsizetype keep : {1, 3, 5, 9, 18}) {
    QTemporaryDir dir;
    const QString path = dir.filePath("00000001.TML");
    ASSERT_TRUE(WriteFile(path, intact + next.left(keep)));
    CTMLFile file;
    ASSERT_TRUE(file.Load(path, 0xFFFF)) << keep << " " << file.LastError().toStdString();
    EXPECT_FLOAT_EQ(file.m_Version.m_fVersion, 1.27f) << keep;
    EXPECT_TRUE(file.m_Parameters.IsValid()) << keep;
    EXPECT_TRUE(file.m_DateTime.IsValid()) << keep;
    ASSERT_EQ(file.m_XAcceleration.GetSampleCount(), 200u) << keep;
    ASSERT_EQ(file.m_YAcceleration.GetSampleCount(), 200u) << keep;
    EXPECT_DOUBLE_EQ(file.m_YAcceleration.GetValue(199), -(7.0 + 199.0) * 3.0) << keep;
    EXPECT_EQ(file.m_ZAcceleration.GetSampleCount(), 0u) << keep;
    // Where the cut is stays told.
    EXPECT_EQ(file.LastError(), QStringLiteral("offset %1: record header cut short").arg(intact.size()))
        << keep << " " << file.LastError().toStdString();
  }
}

TEST_F(TMLLiftRideFile, ResultsDecodeAsFarAsThePayloadReaches) {
  QByteArray block(61, '\0');
  // Byte n holds n + 1, so an expected value shows its offset: the word at 57 is 0x3A3B, and
  // 0x1B1C1D1E starts at 26.
  for (int i = 0; i < 61; ++i) block[i] = static_cast<char>(i + 1);
  CTMLItemResults results;
  ASSERT_TRUE(results.SetPayload(block.constData(), 61));
  ASSERT_TRUE(results.Decode());
  EXPECT_EQ(results.m_wHeader[2], 0x0506);
  EXPECT_EQ(results.m_dwValues[5], 0x1B1C1D1Eu);
  EXPECT_EQ(results.m_wWord30, 0x1F20);
  EXPECT_EQ(results.m_byByte32, 0x21);
  EXPECT_EQ(results.GetDistanceMultiplier1(), 0x3A3B);
  EXPECT_EQ(results.GetDistanceMultiplier2(), 0x3C3D);
  EXPECT_TRUE(results.HasDistanceMultipliers());

  results.m_wWord30 = 0xABCD;
  ASSERT_TRUE(results.Encode());
  EXPECT_EQ(static_cast<std::uint8_t>(results.GetData()[30]), 0xAB);
  EXPECT_EQ(static_cast<std::uint8_t>(results.GetData()[31]), 0xCD);

  // 33 bytes reach the byte at 32 and nothing after it.
  ASSERT_TRUE(results.SetPayload(block.constData(), 33));
  ASSERT_TRUE(results.Decode());
  EXPECT_EQ(results.m_byByte32, 0x21);
  // The same object was just decoded from all 61 bytes; a field behind the shorter payload must
  // read as 0 instead of keeping its earlier number.
  EXPECT_EQ(results.m_wValues[0], 0);
  EXPECT_FALSE(results.HasDistanceMultipliers());
  // A short results block leaves the multipliers at 1.
  CTMLFile file;
  // 59 bytes hold the first multiplier, 0x3A3B, but not the second. Neither is used then, and
  // velocity stays at 1 / 2 / 100 = 0.005.
  ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.10\r\n") + Record("Results", block.left(59)) +
                                  Record("Parameters", CurrentBlock(false).Sealed()),
                              0xFFFF));
  EXPECT_DOUBLE_EQ(file.m_Parameters.m_dFactorVelocity, 0.005);
}

TEST_F(TMLLiftRideFile, EncodeWritesTheCurrentLayoutAndTheActiveName) {
  CTMLFile file;
  Block b = CurrentBlock(true);
  b.U8(1003, 1).U8(1008, 0);
  ASSERT_TRUE(file.ParseBytes(VersionRecord("V1.27\r\n") + Record("Parameters", b.Sealed()) + Record("ActGWSName", Utf16("Car")),
                              0xFFFF));
  CTMLItemParameters& p = file.m_Parameters;
  ASSERT_TRUE(p.IsValid());
  p.m_Groups[12].wDividend = 9;
  ASSERT_TRUE(p.Encode());
  // GetLength counts the block alone. The sub-record lies directly behind it in the same buffer
  // and is counted by GetExtra.
  EXPECT_EQ(p.GetLength(), 1102u);
  // The sub-record: '<', length 6, "ActGWSName", '>', "Car" in UTF-16.
  const QByteArray extra(reinterpret_cast<const char*>(p.GetData()) + 1102, static_cast<qsizetype>(p.GetExtra()));
  // The literal is split because a hex escape takes in the hex digits that follow it: \x00 would
  // swallow the A and the c. The 16 bytes are 1 + 4 + 10 + 1, and the length 6 is three characters
  // of two bytes.
  EXPECT_EQ(extra, QByteArray("<\x06\x00\x00\x00" "ActGWSName>", 16) + Utf16("Car"));
  // b still holds the fields as they were read, so changing the one group and sealing again gives
  // the bytes that Encode must produce from the decoded fields.
  const QByteArray expected = b.Group(1075, 9, 1, 0).Sealed();
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(p.GetData()), 1102).toHex(), expected.toHex());
}

}  // namespace
