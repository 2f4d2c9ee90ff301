// The records of the inspection-system test file: the unit's checksummed parameter block,
// the device-coded project record, the test entries and the test codes.
#include <gtest/gtest.h>

#include <cstring>

#include "TestDOVFiles.h"
#include "core/DeviceCharTable.h"
#include "tml/CTMLDOVItemParameters.h"
#include "tml/CTMLDOVItemProjectdata.h"
#include "tml/CTMLDOVItemTestData.h"
#include "tml/CTMLDOVItemVersion.h"
#include "tml/NadrCodes.h"

using namespace dovtest;

namespace {
// Hands the bytes to the item through SetPayload and answers only what Decode says. A refused
// SetPayload is recorded as a failure without stopping the test, so cases that expect Decode to
// fail, the empty payload among them, still need SetPayload to succeed.
template <class Item>
bool DecodeBytes(Item& item, const QByteArray& payload) {
  EXPECT_TRUE(item.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())));
  return item.Decode();
}

// QByteArray copies the bytes here, so the result is a snapshot that stays as it was when the item
// is changed or decoded again.
QByteArray DovPayload(const CTMLItem& item) {
  return QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength()));
}

// The name conversions between text and key codes go through the device character table, so it is
// filled once before the first test of this suite runs.
class TMLDOVProjectdata : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FillDeviceCharTable(); }
};
}  // namespace

// --- parameter block -------------------------------------------------------------------

TEST(TMLDOVParameters, DecodesTheFieldsOfTheStoredBlock) {
  // Members left out here keep the defaults of ParamRecord; the serial, the production date and
  // the calibration date expected below come from those.
  QByteArray r = ParamRecord({.charSet = 5, .unitSystem = 0, .standard = 1, .options = 0x01020306});
  // Float pair 0: 1.0f stored most significant byte first; float 69 (the last): -2.5f.
  const char one[4] = {0x3F, char(0x80), 0, 0};
  // 0xC0200000 has the sign bit set, exponent 128 and fraction 0.25, which gives -(1.25 x 2) =
  // -2.5.
  const char minus25[4] = {char(0xC0), 0x20, 0, 0};
  // The 70 floats start at byte 248 with 4 bytes each. fPairs[34][1] is float 34 x 2 + 1 = 69, at
  // 248 + 69 x 4 = 524.
  std::memcpy(r.data() + 248, one, 4);
  std::memcpy(r.data() + 524, minus25, 4);
  // The reserved area lies back to front in the file: index 0 is byte 1552 and index 1022 is byte
  // 1552 - 1022 = 530.
  r[530] = char(0xBB);   // last byte of the reserved area
  r[1552] = char(0xAA);  // first byte of the reserved area
  // The sum has to be written after the last patch, because Decode refuses a block whose stored
  // checksum does not match its bytes.
  PutChecksum(r);

  CTMLDOVItemParameters item;
  ASSERT_TRUE(DecodeBytes(item, r));
  const DOVPARAMETERS& p = item.m_Parameters;
  EXPECT_EQ(p.byCharSet, 5);
  EXPECT_EQ(p.nOptions, 0x01020306);
  EXPECT_FLOAT_EQ(p.fPairs[0][0], 1.0f);
  EXPECT_FLOAT_EQ(p.fPairs[34][1], -2.5f);
  EXPECT_EQ(p.byReserved[0], 0xAA);
  EXPECT_EQ(p.byReserved[1022], 0xBB);
  // This byte was not patched and still holds the fill pattern of the test record: 1553 x 37 + 11
  // = 57472, whose low byte is 128.
  EXPECT_EQ(p.bySetting1553, static_cast<std::uint8_t>((1553 * 37 + 11) & 0xFF));
  // The checksum is the last two bytes of the 1556, low byte first. The casts keep a char above
  // 0x7F from being sign-extended into the high byte.
  EXPECT_EQ(item.m_wChecksum, static_cast<std::uint8_t>(r[1554]) | (static_cast<std::uint8_t>(r[1555]) << 8));
  EXPECT_EQ(item.GetUnitSystem(), 0);
  EXPECT_EQ(item.GetStandard(), 1);
  EXPECT_EQ(item.GetSerialText(), "0A1B 2C3D4E5F");
  EXPECT_TRUE(item.HasTwoYearCalibration());
  EXPECT_EQ(item.GetCalibDate().ToQDateTime(), QDateTime(QDate(2023, 6, 15), QTime(0, 0)));
  EXPECT_EQ(item.GetProdDate().ToQDateTime(), QDateTime(QDate(2021, 2, 1), QTime(0, 0)));
}

// A refused block leaves the getters at neutral answers. For the unit system that is -1 and not 0,
// since 0 is a value a good block can hold.
TEST(TMLDOVParameters, ShortOrBadlySummedBlockStaysInvalid) {
  const QByteArray good = ParamRecord();
  QByteArray badSum = good;
  // Flips the lowest bit of the stored sum while the summed bytes stay intact.
  badSum[1554] = static_cast<char>(badSum[1554] ^ 1);
  QByteArray changedByte = good;
  // Byte 700 lies in the reserved area, so this case shows that the sum covers bytes without a
  // named meaning too.
  changedByte[700] = static_cast<char>(changedByte[700] + 1);
  struct Case {
    const char* name;
    QByteArray payload;
  } cases[] = {{"1555 bytes", good.left(1555)}, {"checksum off by one bit", badSum},
               {"a byte changed", changedByte}, {"empty", QByteArray()}};
  for (const Case& c : cases) {
    CTMLDOVItemParameters item;
    EXPECT_FALSE(DecodeBytes(item, c.payload)) << c.name;
    EXPECT_FALSE(item.IsValid()) << c.name;
    EXPECT_EQ(item.GetSerialText(), "") << c.name;
    EXPECT_EQ(item.GetUnitSystem(), -1) << c.name;
    EXPECT_EQ(item.GetStandard(), -1) << c.name;
  }
}

// The way back from the structure to the file bytes, checked offset by offset and then by decoding
// the result again.
TEST(TMLDOVParameters, SetParametersStoresTheBlockInItsFileForm) {
  DOVPARAMETERS p;
  p.byCharSet = 1;
  p.byStandard = 2;
  p.nOptions = 0x11223344;
  p.fPairs[0][0] = 1.0f;
  p.fPairs[34][1] = -2.5f;
  p.byReserved[0] = 0xAA;
  p.byReserved[1022] = 0xBB;
  p.bySetting1553 = 0x77;
  p.bySerial = {1, 2, 3, 4, 5, 6};
  CTMLDOVItemParameters item;
  ASSERT_TRUE(item.SetParameters(p));
  ASSERT_TRUE(item.IsValid());
  ASSERT_EQ(item.GetLength(), 1556u);
  const QByteArray r = DovPayload(item);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[223], 2);
  // The options word is stored low byte first, whereas the floats at 248 and 524 are stored high
  // byte first. One common byte order for the whole block would break one of the two.
  EXPECT_EQ(r.mid(224, 4), QByteArray("\x44\x33\x22\x11", 4));
  EXPECT_EQ(r.mid(231, 6), QByteArray("\x01\x02\x03\x04\x05\x06", 6));
  EXPECT_EQ(r.mid(248, 4), QByteArray("\x3F\x80\x00\x00", 4));
  EXPECT_EQ(r.mid(524, 4), QByteArray("\xC0\x20\x00\x00", 4));
  EXPECT_EQ(static_cast<std::uint8_t>(r[1552]), 0xAA);
  EXPECT_EQ(static_cast<std::uint8_t>(r[530]), 0xBB);
  EXPECT_EQ(static_cast<std::uint8_t>(r[1553]), 0x77);
  // PutChecksum sums the same body anew in a copy, so equal last bytes show that SetParameters
  // computed the checksum itself.
  QByteArray expected = r;
  PutChecksum(expected);
  EXPECT_EQ(r.right(2), expected.right(2));
  // What was set reads back the same.
  CTMLDOVItemParameters reread;
  ASSERT_TRUE(DecodeBytes(reread, r));
  // Compares bit patterns and not values within a tolerance, so a swapped byte order or a rounding
  // in any of the floats shows up.
  EXPECT_EQ(std::memcmp(&reread.m_Parameters.fPairs, &p.fPairs, sizeof p.fPairs), 0);
  EXPECT_EQ(reread.m_Parameters.byReserved, p.byReserved);
}

TEST(TMLDOVParameters, EveryCharacterSetCodeIsKeptAsStoredAndLooksUpItsLayout) {
  // The codes 2 and 3 name the layouts 12 and 4, but 12 and 4 name them too; the stored
  // code therefore stays as it is and only the look-up maps it.
  for (int code = 0; code <= 13; ++code) {
    const QByteArray stored = ParamRecord({.charSet = static_cast<std::uint8_t>(code)});
    CTMLDOVItemParameters item;
    ASSERT_TRUE(DecodeBytes(item, stored)) << code;
    const int expectedLayout = code == 2 ? 12 : code == 3 ? 4 : code;
    EXPECT_EQ(item.GetCharLayout(), expectedLayout) << code;
    // Set again from what was read: the same bytes, checksum included.
    CTMLDOVItemParameters again;
    // Were code 2 replaced by its layout 12 on reading or writing, both the character set byte and
    // the checksum would differ from the stored block.
    ASSERT_TRUE(again.SetParameters(item.m_Parameters)) << code;
    EXPECT_EQ(DovPayload(again), stored) << code;
  }
  // An item that never decoded a block answers layout 0, the same as a block that stores code 0;
  // IsValid has to tell the two apart.
  CTMLDOVItemParameters invalid;
  EXPECT_EQ(invalid.GetCharLayout(), 0);
}

TEST(TMLDOVParameters, ImpossibleDatesAreInvalid) {
  CTMLDOVItemParameters item;
  // Day 31 of month 2 and month 13 do not make the block invalid: Decode succeeds and only the
  // dates themselves report that they are invalid.
  ASSERT_TRUE(DecodeBytes(item, ParamRecord({.calib = {31, 2, 24}, .prod = {1, 13, 20}})));
  EXPECT_FALSE(item.GetCalibDate().IsValid());
  EXPECT_FALSE(item.GetProdDate().IsValid());
}

// --- version ---------------------------------------------------------------------------

TEST(TMLDOVVersion, ElevenByteTextWithTheDeviceWord) {
  CTMLDOVItemVersion version;
  ASSERT_TRUE(version.SetVersion(1.22f));
  EXPECT_EQ(DovPayload(version), QByteArray("DOV V1.22\r\n"));
  // The text has room for one digit before the point. 10.00 would need a twelfth byte, so
  // SetVersion refuses it and the item stays invalid.
  CTMLDOVItemVersion tooLarge;
  EXPECT_FALSE(tooLarge.SetVersion(10.0f));
  EXPECT_FALSE(tooLarge.IsValid());
  CTMLDOVItemVersion read;
  ASSERT_TRUE(DecodeBytes(read, QByteArray("DOV V1.21\r\n")));
  EXPECT_FLOAT_EQ(read.m_fVersion, 1.21f);
}

// --- project record --------------------------------------------------------------------

TEST_F(TMLDOVProjectdata, DecodesTheRecordAndNeedsSeventyTwoBytes) {
  CTMLDOVItemProjectdata item;
  // One byte short is refused and the getters answer 0 and an empty name. The same item then takes
  // the full record, so a failed Decode does not spoil it for later use.
  EXPECT_FALSE(DecodeBytes(item, ProjectRecord().left(71)));
  EXPECT_EQ(item.GetFlags(), 0);
  EXPECT_EQ(item.GetProjectName(), "");
  ASSERT_TRUE(DecodeBytes(item, ProjectRecord()));
  const DOVPROJECTDATA& d = item.m_ProjectData;
  EXPECT_EQ(d.dwNumber, 0x12345678u);
  // Apart from the number and the names, the checked bytes of the test record hold their own
  // offset. Bytes 36 and 37 are 0x24 and 0x25, which read low byte first as 0x2524.
  EXPECT_EQ(d.wRatedLoad, 0x2524);   // bytes 36, 37
  EXPECT_EQ(d.wRatedSpeed, 0x2726);  // bytes 38, 39
  EXPECT_EQ(d.byFlags, 44);
  EXPECT_EQ(item.GetFlags(), 44);
  // This word starts at the odd offset 49 (0x31, then 0x32), so it has no natural alignment within
  // the record.
  EXPECT_EQ(d.nReserved49, 0x3231);
  EXPECT_EQ(d.byTypeSafeties, 65);
  // Bytes 70 and 71, the end of the record; the 71 bytes refused above would cut this word in
  // half.
  EXPECT_EQ(d.wWeightTieComp, 0x4746);
  // SetProjectData writes the same 72 bytes.
  CTMLDOVItemProjectdata copy;
  ASSERT_TRUE(copy.SetProjectData(d));
  EXPECT_EQ(DovPayload(copy), ProjectRecord());
}

TEST_F(TMLDOVProjectdata, NamesAreStoredAsKeyCodesOfTheLayout) {
  // Layout 0 (US English): '1'..'0' are 0..9, 'Q' 11, 'I' 18, 'T' 15, 'A' 23, 'F' 26, 'L' 31.
  struct Case {
    const char* name;
    QString text;
    // A name fills 16 codes. A longer text is cut without an end mark, a shorter one is padded
    // with 0xFF, and a blank or a character without a key becomes 0xFF as well.
    QByteArray codes;
    // Trailing 0xFF codes vanish on reading and inner ones turn into blanks, so the character
    // without a key comes back as a blank and is lost.
    QString readBack;
  } cases[] = {
      {"six characters", "LIFT42", QByteArray("\x1F\x12\x1A\x0F\x03\x01", 6) + QByteArray(10, '\xFF'), "LIFT42"},
      {"twenty characters", "12345678901234567890", QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09", 10) +
                                                        QByteArray("\x00\x01\x02\x03\x04\x05", 6),
       "1234567890123456"},
      {"inner blank and a character without a key", "A F\u00E9A",
       QByteArray("\x17\xFF\x1A\xFF\x17", 5) + QByteArray(11, '\xFF'), "A F A"},
      {"empty", "", QByteArray(16, '\xFF'), ""},
  };
  for (const Case& c : cases) {
    CTMLDOVItemProjectdata item;
    ASSERT_TRUE(DecodeBytes(item, ProjectRecord()));
    ASSERT_TRUE(item.SetProjectName(c.text)) << c.name;
    // The project name occupies bytes 4 to 19 and the lift serial number bytes 20 to 35. The
    // setter has to change the payload and m_ProjectData together, or saving and reading would
    // disagree.
    EXPECT_EQ(DovPayload(item).mid(4, 16), c.codes) << c.name;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item.m_ProjectData.byProjectName.data()), 16), c.codes) << c.name;
    EXPECT_EQ(item.GetProjectName(), c.readBack) << c.name;
    ASSERT_TRUE(item.SetLiftSerialNo(c.text)) << c.name;
    EXPECT_EQ(DovPayload(item).mid(20, 16), c.codes) << c.name;
    EXPECT_EQ(item.GetLiftSerialNo(), c.readBack) << c.name;
  }
}

TEST_F(TMLDOVProjectdata, CodedNameEndsAtACodeWithoutCharacter) {
  // 'A', 'B' (code 39 in layout 0), then code 60, which no key carries, then 'C' (37).
  CTMLDOVItemProjectdata item;
  // 0xFF between two codes reads as a blank and the text goes on, giving "A B"; the keyless code
  // 60 ends the text, so the 'C' behind it is not read.
  ASSERT_TRUE(DecodeBytes(item, ProjectRecord(QByteArray("\x17\x27\x3C\x25", 4), QByteArray("\x17\xFF\x27", 3))));
  EXPECT_EQ(item.GetProjectName(), "AB");
  EXPECT_EQ(item.GetLiftSerialNo(), "A B");
  // Layout 13 has keys but no characters: nothing is converted.
  item.m_nCharLayout = 13;
  EXPECT_EQ(item.GetProjectName(), "");
}

TEST_F(TMLDOVProjectdata, LayoutDecidesTheCharacters) {
  // Code 16 is 'Y' on the US English keys and 'Z' on the German ones.
  CTMLDOVItemProjectdata item;
  ASSERT_TRUE(DecodeBytes(item, ProjectRecord(QByteArray("\x10", 1))));
  EXPECT_EQ(item.GetProjectName(), "Y");
  // The layout is looked up at each call, so changing it gives the stored code 16 another
  // character without decoding again. SetProjectName below uses the changed layout too.
  item.m_nCharLayout = 1;
  EXPECT_EQ(item.GetProjectName(), "Z");
  ASSERT_TRUE(item.SetProjectName("Y"));
  EXPECT_EQ(static_cast<std::uint8_t>(DovPayload(item)[4]), 36);  // behind '<' on the fourth row there
}

TEST_F(TMLDOVProjectdata, NameTextTakesPrecedenceOverTheCodedName) {
  CTMLDOVItemProjectdata item;
  ASSERT_TRUE(DecodeBytes(item, ProjectRecord(QByteArray("\x17", 1), QByteArray("\x18", 1))));
  // The text is kept apart from the record. It covers the project name only: the serial number is
  // still read from its code 24, an 'S'.
  item.SetProjectNameText("Campaign 7");
  EXPECT_EQ(item.GetProjectName(), "Campaign 7");
  EXPECT_EQ(item.GetLiftSerialNo(), "S");
  // Writes code 11 into the record although the getter goes on answering the text.
  ASSERT_TRUE(item.SetProjectName("Q"));
  EXPECT_EQ(item.GetProjectName(), "Campaign 7");
  EXPECT_EQ(item.m_ProjectData.byProjectName[0], 11);
}

TEST_F(TMLDOVProjectdata, NamesCannotBeSetOnAnInvalidRecord) {
  CTMLDOVItemProjectdata item;
  EXPECT_FALSE(item.SetProjectName("A"));
  EXPECT_FALSE(item.SetLiftSerialNo("A"));
  // The refused setters must not allocate a payload on the way.
  EXPECT_FALSE(item.HasBuffer());
}

// --- test entries ----------------------------------------------------------------------

TEST(TMLDOVTestData, CountsEntriesAndKinds) {
  // Two whole entries (traction, safeties) and two bytes of a third whose kind byte says
  // traction too.
  const QByteArray payload = TestEntry(3, 100, 200) + TestEntry(2, 300, 400) + QByteArray("\x03\x00", 2);
  CTMLDOVItemTestData item;
  ASSERT_TRUE(DecodeBytes(item, payload));
  struct Case {
    std::uint8_t code;
    int count;
  } cases[] = {{0, 2}, {8, 2}, {4, 1}, {2, 0}, {16, 0}, {32, 0}, {64, 0}, {1, 0}, {3, 0}, {128, 0}};
  for (const Case& c : cases) EXPECT_EQ(item.GetTestCount(c.code), c.count) << int(c.code);
  CTMLDOVItemTestData empty;
  EXPECT_EQ(empty.GetTestCount(0), 0);
  EXPECT_EQ(empty.GetTestCount(8), 0);
}

TEST(TMLDOVTestData, GivesTestCodesAndCounters) {
  QByteArray payload;
  // The kind is promoted to int before the minus, so the start counters are 0, -1, -2 and so on.
  // Kind 6 has no test code and fills a whole entry at index 6.
  for (std::uint8_t kind = 0; kind <= 6; ++kind) payload += TestEntry(kind, -kind, 1000 + kind);
  CTMLDOVItemTestData item;
  ASSERT_TRUE(DecodeBytes(item, payload));
  const std::uint8_t codes[] = {32, 2, 4, 8, 16, 64};
  for (int i = 0; i < 6; ++i) {
    std::uint8_t code = 0;
    std::int32_t start = 0, end = 0;
    ASSERT_TRUE(item.GetTest(i, code, start, end)) << i;
    EXPECT_EQ(code, codes[i]);
    EXPECT_EQ(start, -i);
    EXPECT_EQ(end, 1000 + i);
  }
  // The preset 99 shows that a refused call leaves the code alone, whether the kind is unknown,
  // the index is past the end or it is negative.
  std::uint8_t code = 99;
  std::int32_t start = 0, end = 0;
  EXPECT_FALSE(item.GetTest(6, code, start, end));  // kind 6
  EXPECT_FALSE(item.GetTest(7, code, start, end));
  EXPECT_FALSE(item.GetTest(-1, code, start, end));
  EXPECT_EQ(code, 99);
}

TEST(TMLDOVTestData, SetTestTypeChangesTheStoredKind) {
  CTMLDOVItemTestData item;
  ASSERT_TRUE(DecodeBytes(item, TestEntry(0, 1, 2) + TestEntry(1, 3, 4) + QByteArray(4, '\0')));
  ASSERT_TRUE(item.SetTestType(1, 64));
  // Byte 9 is the kind byte of the second entry; test code 64 is stored there as kind 5.
  EXPECT_EQ(DovPayload(item)[9], 5);
  ASSERT_TRUE(item.SetTestType(0, 16));
  EXPECT_EQ(DovPayload(item)[0], 4);
  // 3 combines two codes and 0 stands for all tests in GetTestCount; neither is a single test that
  // could be stored.
  EXPECT_FALSE(item.SetTestType(0, 3));
  EXPECT_FALSE(item.SetTestType(0, 0));
  EXPECT_FALSE(item.SetTestType(2, 2));  // the partial third entry
  EXPECT_FALSE(item.SetTestType(-1, 2));
  // Comparing the whole payload shows that the counters and the four trailing bytes came through
  // the changes untouched.
  EXPECT_EQ(DovPayload(item), TestEntry(4, 1, 2) + TestEntry(5, 3, 4) + QByteArray(4, '\0'));
}

TEST(TMLNadrCodes, StoredKindsAndTestCodesMapBothWays) {
  // Kinds 1 to 4 are the bit numbers of their codes (kind 3 is 1 << 3 = 8), but kind 0 is 32 and
  // kind 5 is 64, so a shift cannot replace the mapping.
  const std::uint8_t codes[] = {32, 2, 4, 8, 16, 64};
  for (std::uint8_t kind = 0; kind < 6; ++kind) {
    EXPECT_EQ(NadrTestFromStoredKind(kind), codes[kind]);
    EXPECT_EQ(NadrStoredKindFromTest(codes[kind]), kind);
  }
  EXPECT_FALSE(NadrTestFromStoredKind(6));
  EXPECT_FALSE(NadrStoredKindFromTest(1));
  EXPECT_EQ(NadrStandardName(0), "EN 81");
  EXPECT_EQ(NadrStandardName(1), "A17.1/B44");
  EXPECT_EQ(NadrStandardName(2), "SS 550");
  EXPECT_EQ(NadrStandardName(3), "");
}
