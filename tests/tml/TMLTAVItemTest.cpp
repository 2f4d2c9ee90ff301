// The records of the load-device files: header records (version, date and time, parameter
// block, suspension, sensor table) and measurement records (weights, balance, traction,
// comb plate, continuous samples).
#include <gtest/gtest.h>

#include <QDateTime>

#include <array>
#include <vector>

#include "tml/CTMLTAVItemCarWeight.h"
#include "tml/CTMLTAVItemCombplate.h"
#include "tml/CTMLTAVItemContinousData.h"
#include "tml/CTMLTAVItemDateTime.h"
#include "tml/CTMLTAVItemLifeTimeDiff.h"
#include "tml/CTMLTAVItemParameters.h"
#include "tml/CTMLTAVItemRatedLoad.h"
#include "tml/CTMLTAVItemSensorData.h"
#include "tml/CTMLTAVItemSingleWeights.h"
#include "tml/CTMLTAVItemSuspension.h"
#include "tml/CTMLTAVItemTraction.h"
#include "tml/CTMLTAVItemVersion.h"
#include "tml/CTMLTAVItemWeightBalance.h"
#include "tml/CTMLTAVItemWeightsBefore.h"

#include "TestTAVFiles.h"

using namespace tavtest;

namespace {
// Hands the bytes to the item and returns what Decode makes of them. A refused payload is recorded
// by the EXPECT without ending the helper, so the returned flag speaks for Decode alone. Calling
// it twice on one item shows what a second record leaves behind.
bool DecodeBytes(CTMLItem& item, const QByteArray& bytes) {
  EXPECT_TRUE(item.SetPayload(bytes.constData(), static_cast<std::uint32_t>(bytes.size())));
  return item.Decode();
}
// Copies the bytes out of the item, so the result stays unchanged when the item is written again.
QByteArray Payload(const CTMLItem& item) {
  return QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength()));
}
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }
}  // namespace

// ---- "Version"

TEST(TMLTAVVersion, ReadsBothDeviceFormsAndNothingElse) {
  struct Case {
    const char* payload;
    bool valid;
    float version;
    bool pv12;
  };
  // Both accepted prefixes are five characters long. "VR3 V1.00" has the same length and shape as
  // a load-device version, so it shows that the letters are compared and not just the position of
  // the number.
  const Case cases[] = {
      {"TAV V3.67\r\n", true, 3.67f, false},
      {"PV12V1.05\r\n", true, 1.05f, true},
      {"VR3 V1.00\r\n", false, 0.0f, false},
      {"V3.67\r\n", false, 0.0f, false},
      {"\r\n", false, 0.0f, false},
      {"TAV V", false, 0.0f, false},  // the last two bytes are taken for CR LF
  };
  // A fresh item for each case keeps a number or flag from an earlier payload from hiding a
  // missing one.
  for (const Case& c : cases) {
    CTMLTAVItemVersion item;
    EXPECT_EQ(DecodeBytes(item, QByteArray(c.payload)), c.valid) << c.payload;
    EXPECT_EQ(item.IsValid(), c.valid) << c.payload;
    if (c.valid) {
      EXPECT_FLOAT_EQ(item.m_fVersion, c.version) << c.payload;
      EXPECT_EQ(item.m_bPV12, c.pv12) << c.payload;
    }
  }
}

// Decode has to write the flag on both paths. If it were merely set by the PV12 form, the second
// read on the same item would still report true.
TEST(TMLTAVVersion, ReadingTheLoadDeviceFormAfterTheUnitFormClearsThePV12Flag) {
  CTMLTAVItemVersion item;
  ASSERT_TRUE(DecodeBytes(item, "PV12V1.05\r\n"));
  ASSERT_TRUE(DecodeBytes(item, "TAV V3.13\r\n"));
  EXPECT_FALSE(item.m_bPV12);
}

TEST(TMLTAVVersion, SetVersionWritesElevenBytesOrLeavesTheItemInvalid) {
  CTMLTAVItemVersion item;
  ASSERT_TRUE(item.SetVersion(3.67f));
  EXPECT_EQ(Payload(item), QByteArray("TAV V3.67\r\n"));
  EXPECT_TRUE(item.IsValid());
  EXPECT_EQ(item.m_fVersion, 0.0f);  // only Decode sets the number

  // 12.5 would need "12.50", which makes twelve bytes instead of eleven; -1 fails the same way
  // with "-1.00". A refusal takes away the validity but leaves the earlier payload bytes in place,
  // so IsValid has to be asked before the payload is used.
  EXPECT_FALSE(item.SetVersion(12.5f));
  EXPECT_FALSE(item.IsValid());
  EXPECT_EQ(item.GetLength(), 11u);
  EXPECT_EQ(Payload(item), QByteArray("TAV V3.67\r\n"));
  EXPECT_FALSE(item.SetVersion(-1.0f));
}

// ---- "DateTime"

TEST(TMLTAVDateTime, DecodeTable) {
  struct Case {
    const char* name;
    QByteArray payload;
    bool valid;
    QDateTime expected;
  };
  // A date unlike those in the payloads, so an item left untouched can be told from one that was
  // reset or half filled.
  const QDateTime before = At(2020, 1, 2, 3, 4, 5);
  // The payload holds one decimal digit per byte, two each for year, month, day, hour, minute and
  // second, with the year counted from 2000: 2,4 0,3 0,5 1,4 0,7 0,9 is 2024-03-05 14:07:09. Bytes
  // after the twelfth are ignored, while a missing one makes the record invalid.
  const Case cases[] = {
      {"example", Bytes({2, 4, 0, 3, 0, 5, 1, 4, 0, 7, 0, 9}), true, At(2024, 3, 5, 14, 7, 9)},
      {"month 13", Bytes({2, 4, 1, 3, 0, 5, 1, 4, 0, 7, 0, 9}), false, before},
      {"11 bytes", Bytes({2, 4, 0, 3, 0, 5, 1, 4, 0, 7, 0}), false, before},
      {"Feb 29 2023", Bytes({2, 3, 0, 2, 2, 9, 0, 0, 0, 0, 0, 0}), false, before},
      {"Feb 29 2024", Bytes({2, 4, 0, 2, 2, 9, 0, 0, 0, 0, 0, 0}), true, At(2024, 2, 29)},
      {"second 60", Bytes({2, 4, 0, 1, 0, 1, 0, 0, 0, 0, 6, 0}), false, before},
      {"13 bytes", Bytes({9, 9, 1, 2, 3, 1, 2, 3, 5, 9, 5, 9, 7}), true, At(2099, 12, 31, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    CTMLTAVItemDateTime item;
    item.m_dtDateTime = COleDateTime::FromQDateTime(before);
    EXPECT_EQ(DecodeBytes(item, c.payload), c.valid) << c.name;
    EXPECT_EQ(item.GetDateTime().ToQDateTime(), c.expected) << c.name;
  }
}

TEST(TMLTAVDateTime, SetDateTimeWritesDigitsAndRefusesDatesTheRecordCannotHold) {
  CTMLTAVItemDateTime item;
  // SetDateTime fills the payload and the valid flag but not m_dtDateTime, which keeps the value
  // it had before the call.
  const COleDateTime kept = item.m_dtDateTime;
  ASSERT_TRUE(item.SetDateTime(COleDateTime(2024, 3, 5, 14, 7, 9)));
  EXPECT_EQ(Payload(item), Bytes({2, 4, 0, 3, 0, 5, 1, 4, 0, 7, 0, 9}));
  EXPECT_TRUE(item.IsValid());
  EXPECT_EQ(item.m_dtDateTime, kept);

  // Two year digits reach from 2000 to 2099, so the nearest dates outside on both sides are
  // refused. Written anyway, 1999 would read back as 2099 and 2100 as 2000.
  EXPECT_FALSE(item.SetDateTime(COleDateTime(1999, 12, 31, 0, 0, 0)));
  EXPECT_FALSE(item.SetDateTime(COleDateTime(2100, 1, 1, 0, 0, 0)));
  COleDateTime bad;
  bad.SetStatus(COleDateTime::invalid);
  EXPECT_FALSE(item.SetDateTime(bad));
  EXPECT_EQ(Payload(item), Bytes({2, 4, 0, 3, 0, 5, 1, 4, 0, 7, 0, 9}));
}

// ---- "Parameters"

TEST(TMLTAVParameters, ValidBlockFillsTheImageUpToByte267) {
  CTMLTAVItemParameters item;
  // A whole record is 288 bytes: 286 of block and a two-byte sum. Decode copies bytes 0 to 267
  // into m_Block.
  const QByteArray block = ParameterBlock(0x80);
  ASSERT_TRUE(DecodeBytes(item, WithSum(block)));
  for (int i = 0; i < 268; ++i) ASSERT_EQ(item.m_Block.data[i], static_cast<std::uint8_t>(block[i])) << i;
  for (int i = 268; i < 286; ++i) ASSERT_EQ(item.m_Block.data[i], 0) << i;  // stays in the payload only
  EXPECT_EQ(item.GetCharTable(), 2);
  EXPECT_EQ(item.GetSerialText(), "0002 0A1B2C3D");
  EXPECT_EQ(item.GetCalibDate().ToQDateTime(), At(2023, 6, 15));
  EXPECT_TRUE(item.HasFlag(0x80));
  EXPECT_FALSE(item.HasFlag(0x100));
}

TEST(TMLTAVParameters, WrongSumOrShortPayloadIsInvalidAndKeepsTheImage) {
  const QByteArray good = WithSum(ParameterBlock());
  QByteArray offByOne = good;
  // Should the low byte be 0xFF, the cast wraps it to 0, and the sum is still wrong.
  offByOne[286] = static_cast<char>(static_cast<std::uint8_t>(offByOne[286]) + 1);
  QByteArray swapped = good;
  std::swap(swapped[286], swapped[287]);
  // With two equal sum bytes the exchange would change nothing, and the "sum bytes exchanged" case
  // would then hold a valid record.
  ASSERT_NE(good[286], good[287]);
  const struct {
    const char* name;
    QByteArray payload;
  } cases[] = {
      {"sum off by one", offByOne},
      {"sum bytes exchanged", swapped},
      {"287 bytes", good.left(287)},
      {"empty", QByteArray()},
  };
  for (const auto& c : cases) {
    CTMLTAVItemParameters item;
    // The good block goes in first, so that there is an image to keep when the second payload
    // fails.
    ASSERT_TRUE(DecodeBytes(item, good));
    EXPECT_FALSE(DecodeBytes(item, c.payload)) << c.name;
    EXPECT_FALSE(item.IsValid()) << c.name;
    EXPECT_EQ(item.m_Block.data[255 + 1], 0x02) << c.name;  // the image of the good block stays
    EXPECT_EQ(item.GetSerialText(), "") << c.name;
    // The accessors test the validity before they look at the image. Even a mask of all bits finds
    // nothing here, although m_Block still holds the good block.
    EXPECT_FALSE(item.HasFlag(0xFFFFFFFF)) << c.name;
    EXPECT_EQ(item.GetCalibDate(), COleDateTime()) << c.name;  // the date 0
  }
}

TEST(TMLTAVParameters, SumWrapsAtSixteenBits) {
  QByteArray block(286, static_cast<char>(0xFF));  // 286 x 255 = 72930 -> 0x1CE2
  CTMLTAVItemParameters item;
  // 72930 - 65536 = 7394 = 0x1CE2, stored low byte first as E2 1C. The next line raises just the
  // high byte, which proves that both bytes of the sum are compared.
  EXPECT_TRUE(DecodeBytes(item, block + Bytes({0xE2, 0x1C})));
  EXPECT_FALSE(DecodeBytes(item, block + Bytes({0xE2, 0x1C + 1})));
}

TEST(TMLTAVParameters, SetParametersWritesBlockAndSumAndReadsBack) {
  TAVPARAMETERS image;
  // The step of 7 gives neighbouring bytes different values, and they repeat only after 256 bytes
  // (3, 10, 17, ... 255, 6), so a shifted or swapped byte shows up in the comparison below.
  for (int i = 0; i < TAVPARAMETERS::kImageSize; ++i) image.data[i] = static_cast<std::uint8_t>(i * 7 + 3);
  CTMLTAVItemParameters item;
  ASSERT_TRUE(item.SetParameters(image));
  const QByteArray payload = Payload(item);
  ASSERT_EQ(payload.size(), 288);
  // The writer takes all 286 bytes from the image, including 268 to 285, which Decode does not
  // copy back. An image that was filled by Decode therefore carries zeros there when it is written
  // again.
  for (int i = 0; i < 286; ++i) ASSERT_EQ(static_cast<std::uint8_t>(payload[i]), image.data[i]) << i;
  // The sum is worked out a second time by the test helper from the written bytes, independently
  // of SetParameters.
  EXPECT_EQ(payload, WithSum(payload.left(286)));
  EXPECT_EQ(item.m_Block.sum, static_cast<std::uint16_t>(static_cast<std::uint8_t>(payload[286]) |
                                                         (static_cast<std::uint8_t>(payload[287]) << 8)));
  CTMLTAVItemParameters reread;
  EXPECT_TRUE(DecodeBytes(reread, payload));
}

TEST(TMLTAVParameters, DateBytesThatFormNoDateGiveAnInvalidDate) {
  QByteArray block = ParameterBlock();
  // Bytes 261 to 263 are day, month and year, here 31 February 2023. The sum is made after the
  // change, so the record itself is valid and the date alone is at fault. This differs from an
  // invalid record, for which GetCalibDate returns the date 0.
  block.replace(261, 3, Bytes({31, 2, 23}));
  CTMLTAVItemParameters item;
  ASSERT_TRUE(DecodeBytes(item, WithSum(block)));
  EXPECT_FALSE(item.GetCalibDate().IsValid());
}

// ---- "Suspension"

TEST(TMLTAVSuspension, CodesTextsAndRatios) {
  const struct {
    int code;
    const char* text;
    // The ratio is the quotient of the text, so code 4, "4:2", gives 2.0 just like code 1, "2:1".
    // The text therefore has to come from the code and cannot be rebuilt from the ratio.
    double ratio;
  } cases[] = {{0, "1:1", 1.0}, {1, "2:1", 2.0}, {2, "4:1", 4.0}, {3, "10:1", 10.0}, {4, "4:2", 2.0}, {5, "3:1", 3.0}};
  for (const auto& c : cases) {
    CTMLTAVItemSuspension item;
    ASSERT_TRUE(DecodeBytes(item, Bytes({c.code}))) << c.code;
    EXPECT_EQ(item.GetSuspensionText(), c.text) << c.code;
    EXPECT_EQ(item.GetRatio(), c.ratio) << c.code;
  }
}

TEST(TMLTAVSuspension, UnknownCodeOrEmptyPayloadIsInvalid) {
  CTMLTAVItemSuspension item;
  EXPECT_FALSE(DecodeBytes(item, Bytes({6})));
  // An invalid item answers with the ratio 1.0 and not 0, so a caller sees no difference from code
  // 0 unless it also asks for the validity or the text.
  EXPECT_EQ(item.GetRatio(), 1.0);
  EXPECT_EQ(item.GetSuspensionText(), "");
  EXPECT_FALSE(DecodeBytes(item, QByteArray()));
  ASSERT_TRUE(item.SetSuspension(4));
  EXPECT_EQ(Payload(item), Bytes({4}));
  // Unlike SetVersion, SetSuspension makes the new value readable without a Decode.
  EXPECT_EQ(item.GetRatio(), 2.0);
  // 6 is the first code past the table. The refusal also ends the validity of the 4:2 set before,
  // so the ratio drops from 2.0 back to 1.0.
  EXPECT_FALSE(item.SetSuspension(6));
  EXPECT_FALSE(item.IsValid());
  EXPECT_EQ(item.GetRatio(), 1.0);
}

// ---- "Sensordata"


TEST(TMLTAVSensorData, EntriesAreReadWithTheirValueHighByteFirst) {
  CTMLTAVItemSensorData item;
  ASSERT_TRUE(DecodeBytes(item, SensorTable()));
  EXPECT_EQ(item.GetSensorCount(), 6);
  // Entries are 16 bytes long, so entry 3 starts at byte 48. Many bytes of the test table hold
  // their own position, which is why the serial runs from 48 to 53 and the parameter, nine bytes
  // in, is 57.
  const TAVSENSORENTRY e = item.GetSensor(3);
  EXPECT_EQ(e.bySerial[0], 48);
  EXPECT_EQ(e.bySerial[5], 53);
  EXPECT_EQ(e.byType, 3);
  EXPECT_EQ(e.byParameter, 57);
  EXPECT_EQ(e.byFlag, 0x5A);
  EXPECT_EQ(e.byReserved, 61);
  // Bytes 04 08 with the high byte first give 4 x 256 + 8 = 1032; low byte first would give
  // 0x0804.
  EXPECT_EQ(e.nValue, 0x0408);
  // The serial text is the six bytes in hexadecimal with a blank after the second: entry 1 starts
  // with 16, 17, which are 0x10, 0x11.
  EXPECT_EQ(item.GetSensorSerialText(1), "1011 12131415");
  EXPECT_EQ(item.GetCalibDate(11).ToQDateTime(), At(2023, 6, 15));
  // The table has entries 0 to 11. An index on either side of them yields a zeroed entry, an empty
  // text or the date 0 instead of a read outside the array.
  EXPECT_EQ(item.GetSensor(12), TAVSENSORENTRY{});
  EXPECT_EQ(item.GetSensor(-1), TAVSENSORENTRY{});
  EXPECT_EQ(item.GetSensorSerialText(12), "");
  EXPECT_EQ(item.GetCalibDate(12), COleDateTime());
}

TEST(TMLTAVSensorData, SetSensorDataStoresTheValueHighByteFirst) {
  CTMLTAVItemSensorData item;
  ASSERT_TRUE(DecodeBytes(item, SensorTable()));
  std::array<TAVSENSORENTRY, 12> entries = item.m_Sensors;
  CTMLTAVItemSensorData written;
  ASSERT_TRUE(written.SetSensorData(entries));
  // Comparing the whole payload shows that decoding and writing back loses no byte of the table.
  EXPECT_EQ(Payload(written), SensorTable());
  entries[0].nValue = -2;
  ASSERT_TRUE(written.SetSensorData(entries));
  // The value sits in the last two bytes of an entry, at 14 and 15. -2 is 0xFFFE, so FF comes
  // first.
  EXPECT_EQ(Payload(written).mid(14, 2), Bytes({0xFF, 0xFE}));
}

TEST(TMLTAVSensorData, ShortTableIsInvalidAndKeepsTheEntries) {
  CTMLTAVItemSensorData item;
  ASSERT_TRUE(DecodeBytes(item, SensorTable()));
  // One byte short of 12 x 16 = 192. The count still comes from the kept entries, whereas
  // GetSensor and GetSensorTypeName check the validity first.
  QByteArray other(191, '\0');
  EXPECT_FALSE(DecodeBytes(item, other));
  EXPECT_EQ(item.GetSensorCount(), 6);
  EXPECT_EQ(item.GetSensor(0), TAVSENSORENTRY{});  // invalid: zeros
  EXPECT_EQ(item.GetSensorTypeName(0), "");
}

TEST(TMLTAVSensorData, TypeNames) {
  QByteArray table(192, '\0');
  const int codes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 200};
  // The type code is byte 10 of an entry. Codes 0, 10 and 200 have no name; 200 does not fit a
  // signed char, so it has to be read back as an unsigned byte.
  for (int i = 0; i < 12; ++i) table[16 * i + 10] = static_cast<char>(codes[i]);
  CTMLTAVItemSensorData item;
  ASSERT_TRUE(DecodeBytes(item, table));
  const char* names[9] = {"QJX1", "QJX2", "QJX-XL", "QJX-XL", "QJX-Belt", "QJ(X)2000", "QJ1", "CKL1", "CKL1 Input"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(item.GetSensorTypeName(i), names[i]) << i;
  // The wording for unknown codes is not fixed here; it merely has to be the same for all three
  // codes and differ from the nine names.
  const QString unknown = item.GetSensorTypeName(9);
  EXPECT_EQ(item.GetSensorTypeName(10), unknown);
  EXPECT_EQ(item.GetSensorTypeName(11), unknown);
  for (const char* name : names) EXPECT_NE(unknown, name);
}

// ---- measurement records

TEST(TMLTAVValues, TwoByteRecordsBalanceTractionAndCombPlate) {
  CTMLTAVItemCarWeight car;
  // Low byte first: 0x20 + 3 x 256 = 800.
  ASSERT_TRUE(DecodeBytes(car, Bytes({0x20, 0x03})));
  EXPECT_EQ(car.GetValue(), 800);
  CTMLTAVItemLifeTimeDiff diff;
  // 0xFFE7 is -25 as a signed number, counted in tenths.
  ASSERT_TRUE(DecodeBytes(diff, Bytes({0xE7, 0xFF})));
  EXPECT_EQ(diff.GetDiff(), -2.5);
  CTMLTAVItemWeightBalance balance;
  // The balance has its high byte first, unlike the car weight above: 1 x 256 + 2 = 258, where the
  // other order would give 513.
  ASSERT_TRUE(DecodeBytes(balance, Bytes({0x01, 0x02})));
  EXPECT_EQ(balance.GetValue(), 258);
  CTMLTAVItemTraction traction;
  ASSERT_TRUE(DecodeBytes(traction, Bytes({0x00, 0x05, 0x00, 0x01, 0x04, 0x00})));
  EXPECT_EQ(traction.GetRatioNumerator(), 5.0);
  EXPECT_TRUE(traction.HasRatio());
  EXPECT_EQ(traction.GetRatioDenominator(), 4.0);
  CTMLTAVItemCombplate comb;
  // 0xFF9C is -100 in the first two bytes, followed by one byte for the level and one for the
  // channel.
  ASSERT_TRUE(DecodeBytes(comb, Bytes({0x9C, 0xFF, 0x01, 0x03})));
  EXPECT_EQ(comb.GetTriggerValue(), -100.0);
  EXPECT_TRUE(comb.GetLastIOLevel());
  EXPECT_EQ(comb.GetChannel(), 3);
}

TEST(TMLTAVValues, ShortPayloadsAreInvalidAndGettersKeepTheLastValues) {
  CTMLTAVItemRatedLoad rated;
  ASSERT_TRUE(DecodeBytes(rated, Bytes({0x10, 0x27})));
  // A failed Decode leaves 10000 in place, and GetValue returns it without regard to the validity,
  // so a caller that needs the current record must check IsValid.
  EXPECT_FALSE(DecodeBytes(rated, Bytes({0x01})));
  EXPECT_EQ(rated.GetValue(), 10000);
  CTMLTAVItemTraction traction;
  EXPECT_FALSE(DecodeBytes(traction, Bytes({1, 2, 3, 4, 5})));
  EXPECT_EQ(traction.GetRatioNumerator(), 0.0);
  CTMLTAVItemCombplate comb;
  EXPECT_FALSE(DecodeBytes(comb, Bytes({1, 2, 3})));
  CTMLTAVItemWeightBalance balance;
  EXPECT_FALSE(DecodeBytes(balance, Bytes({1})));
}

TEST(TMLTAVValues, SingleWeights) {
  QByteArray payload;
  for (int i = 0; i < 12; ++i) payload += Bytes({0xF4, 0x01});  // 500
  CTMLTAVItemSingleWeights weights;
  ASSERT_TRUE(DecodeBytes(weights, payload));
  EXPECT_EQ(weights.GetTotal(), 6000);
  EXPECT_EQ(weights.GetWeight(11), 500);
  EXPECT_EQ(weights.GetWeight(12), 0);
  EXPECT_EQ(weights.GetWeight(-1), 0);
  CTMLTAVItemWeightsBefore before;
  EXPECT_EQ(before.GetTag(), "SingleweightsB");
  // Twelve weights of two bytes take 24. With 23 the first eleven would be complete, yet none of
  // them is taken over.
  EXPECT_FALSE(DecodeBytes(before, payload.left(23)));
  EXPECT_EQ(before.GetTotal(), 0);
  EXPECT_EQ(before.GetWeight(0), 0);
}

// ---- "Measurement"

TEST(TMLTAVContinous, LayoutTable) {
  using L = CTMLTAVItemContinousData::Layout;
  const struct {
    float version;
    bool pv12;
    bool single;
    L layout;
  } cases[] = {
      {0.40f, false, false, L::A}, {0.41f, false, false, L::A}, {0.42f, false, false, L::B},
      {3.13f, false, false, L::B}, {3.13f, false, true, L::B},  {3.14f, false, false, L::A},
      {3.20f, false, true, L::A},  {3.33f, false, true, L::A},  {3.34f, false, false, L::A},
      {3.34f, false, true, L::C},  {1.05f, true, false, L::A},  {1.05f, true, true, L::C},
      {-1.0f, false, false, L::A},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CTMLTAVItemContinousData::LayoutFor(c.version, c.pv12, c.single), c.layout)
        << c.version << " pv12 " << c.pv12 << " single " << c.single;
  }
}

TEST(TMLTAVContinous, SampleCountFollowsTheLayout) {
  const QByteArray payload(2400, '\x01');
  const struct {
    float version;
    bool single;
    unsigned samples;
  } cases[] = {{3.13f, false, 100}, {3.14f, false, 82}, {3.34f, true, 342}, {3.34f, false, 82}};
  for (const auto& c : cases) {
    CTMLTAVItemContinousData item;
    // Version and channel flag are set before decoding, because the payload carries nothing that
    // tells its layout.
    item.m_fVersion = c.version;
    item.m_bSingleChannel = c.single;
    ASSERT_TRUE(DecodeBytes(item, payload));
    EXPECT_EQ(item.GetSampleCount(), c.samples) << c.version;
  }
  CTMLTAVItemContinousData invalid;
  EXPECT_EQ(invalid.GetSampleCount(), 0u);
  EXPECT_EQ(invalid.GetValue(0, 0), 0.0);
}

TEST(TMLTAVContinous, GetValueReadsEachLayoutAtItsOffsets) {
  // Layout C: counter, int16, end byte.
  CTMLTAVItemContinousData c;
  c.m_fVersion = 3.67f;
  c.m_bSingleChannel = true;
  // Two samples of 7 bytes: a four-byte counter, the value low byte first and 0x10. 34 12 is
  // 0x1234 and FE FF is -2.
  ASSERT_TRUE(DecodeBytes(c, Bytes({0, 0, 0, 0, 0x34, 0x12, 0x10, 1, 0, 0, 0, 0xFE, 0xFF, 0x10})));
  EXPECT_EQ(c.GetSampleCount(), 2u);
  EXPECT_EQ(c.GetValue(0, 0), 0x1234);
  EXPECT_EQ(c.GetValue(1, 0), -2.0);
  EXPECT_EQ(c.GetValue(0, 1), 0.0);
  EXPECT_EQ(c.GetValue(2, 0), 0.0);

  // Layout B: sample s channel k holds 100 s + k.
  QByteArray b;
  for (int s = 0; s < 3; ++s) {
    // The largest value is 211, so it fits the low byte and the high byte can stay 0. No two
    // positions hold the same value, which exposes a wrong sample or channel offset.
    for (int k = 0; k < 12; ++k) b += Bytes({100 * s + k, 0});
  }
  CTMLTAVItemContinousData itemB;
  itemB.m_fVersion = 2.0f;
  ASSERT_TRUE(DecodeBytes(itemB, b));
  EXPECT_EQ(itemB.GetValue(2, 11), 211.0);
  EXPECT_EQ(itemB.GetValue(1, 12), 0.0);
  EXPECT_EQ(itemB.GetValue(3, 0), 0.0);
}

TEST(TMLTAVContinous, SetDataWritesTheLayoutOfTheVersion) {
  std::vector<std::int16_t> data[12];
  std::array<const std::int16_t*, 12> channels{};
  for (int k = 0; k < 12; ++k) {
    for (int j = 0; j < 3; ++j) data[k].push_back(static_cast<std::int16_t>(1000 * k + j - 5));
    // The pointer is taken after the last push_back, since a growing vector may move its storage.
    channels[k] = data[k].data();
  }
  // Version 0.40: layout A, counters 0, 1, 2 and the end byte after each sample.
  CTMLTAVItemContinousData a;
  a.m_fVersion = 0.40f;
  ASSERT_TRUE(a.SetData(channels, 3));
  const QByteArray bytes = Payload(a);
  // Three samples of 29 bytes: 4 for the counter, 12 x 2 for the values and 1 for the end byte.
  ASSERT_EQ(bytes.size(), 87);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(bytes.mid(29 * j, 4), Bytes({j, 0, 0, 0})) << j;
    EXPECT_EQ(bytes.at(29 * j + 28), 0x10) << j;
    for (int k = 0; k < 12; ++k) EXPECT_EQ(a.GetValue(j, k), 1000 * k + j - 5) << j << " " << k;
  }
  // Version 3.13: 24-byte records without counter and end byte.
  CTMLTAVItemContinousData b;
  b.m_fVersion = 3.13f;
  ASSERT_TRUE(b.SetData(channels, 3));
  ASSERT_EQ(b.GetLength(), 72u);
  // The channels of one sample stand side by side: -5 is 0xFFFB and 995 is 0x03E3, both low byte
  // first.
  EXPECT_EQ(Payload(b).left(4), Bytes({0xFB, 0xFF, 0xE3, 0x03}));  // -5, 995
  EXPECT_EQ(b.GetValue(2, 11), 11000 - 3);
  // Single channel at 3.34: layout C from the first array only.
  CTMLTAVItemContinousData c;
  c.m_fVersion = 3.34f;
  c.m_bSingleChannel = true;
  // The eleven pointers not given here are null. Layout C gets by with the first one.
  const std::array<const std::int16_t*, 12> first{data[0].data()};
  ASSERT_TRUE(c.SetData(first, 3));
  EXPECT_EQ(Payload(c), Bytes({0, 0, 0, 0, 0xFB, 0xFF, 0x10, 1, 0, 0, 0, 0xFC, 0xFF, 0x10, 2, 0, 0, 0, 0xFD, 0xFF, 0x10}));
  // The same arrays at 3.20 single-channel: still twelve channels in layout A.
  CTMLTAVItemContinousData d;
  d.m_fVersion = 3.20f;
  d.m_bSingleChannel = true;
  EXPECT_FALSE(d.SetData(first, 3));  // layout A needs all twelve arrays
  ASSERT_TRUE(d.SetData(channels, 3));
  EXPECT_EQ(d.GetLength(), 87u);
}
