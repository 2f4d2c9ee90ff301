// Decode and the setters of the generic items.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tml/CTMLDOVItemVersion.h"
#include "tml/CTMLItemBufferVersion.h"
#include "tml/CTMLItemChart.h"
#include "tml/CTMLItemDateTime.h"
#include "tml/CTMLItemDistance.h"
#include "tml/CTMLItemDoubleArrayEx.h"
#include "tml/CTMLItemDoubleEx.h"
#include "tml/CTMLItemFloatArrayEx.h"
#include "tml/CTMLItemIntEx.h"
#include "tml/CTMLItemLiftInfo.h"
#include "tml/CTMLItemOleDateTime.h"
#include "tml/CTMLItemShort.h"
#include "tml/CTMLItemShortArray.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemUChar.h"
#include "tml/CTMLItemULArrayEx.h"
#include "tml/CTMLItemUShortArray.h"
#include "tml/CTMLItemVersion.h"
#include "tml/CTMLSoundItemVersion.h"
#include "tml/CTMLSyncItemVersion.h"
#include "tml/CTMLVR3ItemVersion.h"

namespace {
// Answers with Decode's own result, so false means that the decoder refused the payload. A refused
// SetPayload is reported with EXPECT, because ASSERT returns no value and cannot stand in a
// function returning bool.
bool DecodeBytes(CTMLItem& item, const QByteArray& bytes) {
  EXPECT_TRUE(item.SetPayload(bytes.constData(), static_cast<std::uint32_t>(bytes.size())));
  return item.Decode();
}
QByteArray Text(const char* text) { return QByteArray(text); }
}  // namespace

TEST(TMLItemValidity, PayloadLengthsDecideValidity) {
  struct Case {
    const char* name;
    // A factory instead of an item: the rows need different classes behind one base pointer, and
    // each run starts from a fresh object.
    std::function<std::unique_ptr<CTMLItem>()> make;
    int bytes;
    bool valid;
  };
  // IntEx takes 4 bytes and refuses 3 and 5, while Short takes 4 although its number fills 2. The
  // arrays accept 0 bytes as an empty array, and a float array accepts 6, so a partial last
  // element does not make it invalid.
  const Case cases[] = {
      {"IntEx 3", [] { return std::make_unique<CTMLItemIntEx>("I"); }, 3, false},
      {"IntEx 4", [] { return std::make_unique<CTMLItemIntEx>("I"); }, 4, true},
      {"IntEx 5", [] { return std::make_unique<CTMLItemIntEx>("I"); }, 5, false},
      {"DoubleEx 7", [] { return std::make_unique<CTMLItemDoubleEx>("D"); }, 7, false},
      {"DoubleEx 8", [] { return std::make_unique<CTMLItemDoubleEx>("D"); }, 8, true},
      {"Short 1", [] { return std::make_unique<CTMLItemShort>("S"); }, 1, false},
      {"Short 4", [] { return std::make_unique<CTMLItemShort>("S"); }, 4, true},
      {"UChar 0", [] { return std::make_unique<CTMLItemUChar>("U"); }, 0, false},
      {"UChar 1", [] { return std::make_unique<CTMLItemUChar>("U"); }, 1, true},
      {"UChar 2", [] { return std::make_unique<CTMLItemUChar>("U"); }, 2, false},
      {"OleDateTime 11", [] { return std::make_unique<CTMLItemOleDateTime>("O"); }, 11, false},
      {"OleDateTime 12", [] { return std::make_unique<CTMLItemOleDateTime>("O"); }, 12, true},
      {"OleDateTime 16", [] { return std::make_unique<CTMLItemOleDateTime>("O"); }, 16, false},
      {"DoubleArray 0", [] { return std::make_unique<CTMLItemDoubleArrayEx>("A"); }, 0, true},
      {"FloatArray 6", [] { return std::make_unique<CTMLItemFloatArrayEx>("A"); }, 6, true},
      {"ShortArray 0", [] { return std::make_unique<CTMLItemShortArray>("A"); }, 0, true},
      {"LiftInfo 3123", [] { return std::make_unique<CTMLItemLiftInfo>(); }, 3123, false},
      {"LiftInfo 3124", [] { return std::make_unique<CTMLItemLiftInfo>(); }, 3124, true},
  };
  for (const Case& c : cases) {
    auto item = c.make();
    EXPECT_EQ(DecodeBytes(*item, QByteArray(c.bytes, '\0')), c.valid) << c.name;
    EXPECT_EQ(item->IsValid(), c.valid) << c.name;
  }
}

// SetPayload is not called here, which differs from setting 0 bytes: an array with an empty
// payload is valid, one without a payload is not.
TEST(TMLItemValidity, ItemsWithoutAnyPayloadAreInvalid) {
  CTMLItemFloatArrayEx array("A");
  CTMLItemStringEx text("T", true);
  CTMLItem base("B");
  EXPECT_FALSE(array.Decode());
  EXPECT_FALSE(text.Decode());
  EXPECT_FALSE(base.Decode());
  EXPECT_FALSE(base.Encode());
}

TEST(TMLItemValues, NumbersAreLittleEndian) {
  CTMLItemIntEx i("I");
  // Read low byte first this is 0xFFFFFFFE, which is -2 as a signed 32-bit number.
  ASSERT_TRUE(DecodeBytes(i, QByteArray("\xFE\xFF\xFF\xFF", 4)));
  EXPECT_EQ(i.Get(), -2);
  CTMLItemShort s("S");
  ASSERT_TRUE(DecodeBytes(s, QByteArray("\x34\x12\x99\x99", 4)));
  EXPECT_EQ(s.Get(), 0x1234);  // the first 2 bytes
  CTMLItemDoubleEx d("D");
  // Low byte first this is 0xC004000000000000: sign set, exponent 1, significand 1.25, so -(1.25 x
  // 2) = -2.5. The value has an exact binary form and needs no tolerance.
  ASSERT_TRUE(DecodeBytes(d, QByteArray("\x00\x00\x00\x00\x00\x00\x04\xC0", 8)));
  EXPECT_EQ(d.Get(), -2.5);
  CTMLItemULArrayEx ul("U");
  // 9 bytes hold two whole elements and a spare byte. The count is rounded down, and index 2
  // answers 0 instead of the lone 07.
  ASSERT_TRUE(DecodeBytes(ul, QByteArray("\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x07", 9)));
  EXPECT_EQ(ul.GetCount(), 2);
  EXPECT_EQ(ul.GetAt(1), 0xFFFFFFFFu);
  EXPECT_EQ(ul.GetAt(2), 0u);
  CTMLItemUShortArray us("U");
  ASSERT_TRUE(DecodeBytes(us, QByteArray("\xFF\xFF", 2)));
  EXPECT_EQ(us.GetAt(0), 0xFFFF);

  CTMLItemIntEx set("I");
  ASSERT_TRUE(set.Set(0x01020304));
  EXPECT_TRUE(set.IsValid());
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(set.GetData()), 4), QByteArray("\x04\x03\x02\x01", 4));
}

TEST(TMLItemValues, ArraySetSizeKeepsTheLeadingElements) {
  CTMLItemULArrayEx ul("U");
  ASSERT_TRUE(DecodeBytes(ul, QByteArray("\x05\x00\x00\x00\x06\x00\x00\x00\x07\x00\x00\x00", 12)));
  // Shrinking to 2 drops the 7. Growing to 4 must then fill the new elements with 0, and 4 x 4
  // gives 16 bytes.
  ASSERT_TRUE(ul.SetSize(2));
  ASSERT_TRUE(ul.SetSize(4));
  EXPECT_EQ(ul.GetLength(), 16u);
  EXPECT_EQ(ul.GetAt(0), 5u);
  EXPECT_EQ(ul.GetAt(1), 6u);
  EXPECT_EQ(ul.GetAt(2), 0u);  // not the 7 that was there before
  EXPECT_EQ(ul.GetAt(3), 0u);
  EXPECT_FALSE(ul.SetSize(-1));

  CTMLItemDoubleArrayEx d("D");
  ASSERT_TRUE(d.SetSize(3));
  EXPECT_FALSE(d.IsValid());  // SetSize leaves the valid flag alone
  EXPECT_TRUE(d.SetAt(2, 1.5));
  EXPECT_FALSE(d.SetAt(3, 1.5));
  EXPECT_EQ(d.GetLength(), 24u);
  EXPECT_EQ(d.GetAt(2), 1.5);
}

TEST(TMLItemValues, OleDateTimeHoldsDateAndStatus) {
  CTMLItemOleDateTime item("Date");
  EXPECT_EQ(item.Get().m_dt, 0.0);
  EXPECT_EQ(item.Get().GetStatus(), COleDateTime::valid);
  // The whole part counts days from 30 December 1899 and the fraction is the time of day: 36526 is
  // 1 January 2000 and .5 is noon. The payload is the 8-byte number followed by a 4-byte status.
  ASSERT_TRUE(item.Set(36526.5, COleDateTime::valid));
  ASSERT_EQ(item.GetLength(), 12u);
  CTMLItemOleDateTime copy("Date");
  ASSERT_TRUE(copy.SetPayload(item.GetData(), 12));
  ASSERT_TRUE(copy.Decode());
  EXPECT_EQ(copy.Get().ToQDateTime(), QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
  // Status 2 is COleDateTime::null. Decode still succeeds: the missing date is told by the status,
  // not by the valid flag.
  ASSERT_TRUE(DecodeBytes(copy, QByteArray("\0\0\0\0\0\0\0\0\x02\0\0\0", 12)));
  EXPECT_EQ(copy.Get().GetStatus(), COleDateTime::null);
}

TEST(TMLItemText, WideAnd8BitTexts) {
  CTMLItemStringEx wide("Comment", true);
  ASSERT_TRUE(DecodeBytes(wide, QByteArray("O\0K\0!", 5)));
  EXPECT_EQ(wide.Get(), "OK");  // the odd last byte is dropped
  ASSERT_TRUE(DecodeBytes(wide, QByteArray("\xAC\x20", 2)));
  EXPECT_EQ(wide.Get(), QString::fromUtf8("€"));

  CTMLItemStringEx narrow("QV_Serial", false);
  // 80 and E4 are the euro sign and ä in Windows code page 1252; in plain Latin-1, 80 would be a
  // control character.
  ASSERT_TRUE(DecodeBytes(narrow, QByteArray("SN\x80\xE4", 4)));
  EXPECT_EQ(narrow.Get(), QString::fromUtf8("SN€ä"));
  // An 8-bit text ends at its first zero byte, so CD is dropped although it lies inside the
  // payload.
  ASSERT_TRUE(DecodeBytes(narrow, QByteArray("AB\0CD", 5)));
  EXPECT_EQ(narrow.Get(), "AB");

  CTMLItemStringEx unset("Comment", true);
  EXPECT_EQ(unset.Get(), QString());
}

TEST(TMLItemText, SetStoresTheTextInTheItemsEncoding) {
  CTMLItemStringEx wide("Comment", true);
  // U+00FC becomes FC 00. The length is compared too: two characters give 4 bytes, without a
  // terminator. The 8-bit item below stores the same letter as the single byte FC.
  ASSERT_TRUE(wide.Set(QString::fromUtf8("Aü")));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(wide.GetData()), static_cast<int>(wide.GetLength())),
            QByteArray("A\0\xFC\0", 4));
  CTMLItemStringEx narrow("GK_Serial", false);
  ASSERT_TRUE(narrow.Set(QString::fromUtf8("SN-ü")));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(narrow.GetData()), static_cast<int>(narrow.GetLength())),
            QByteArray("SN-\xFC"));
  CTMLItemStringEx reread("GK_Serial", false);
  ASSERT_TRUE(reread.SetPayload(narrow.GetData(), narrow.GetLength()));
  ASSERT_TRUE(reread.Decode());
  EXPECT_EQ(reread.Get(), QString::fromUtf8("SN-ü"));
}

TEST(TMLItemDateTime, TwoDigitFields) {
  CTMLItemDateTime item;
  EXPECT_EQ(item.GetDateTime().ToQDateTime(), QDateTime(QDate(2000, 1, 1), QTime(1, 1, 1)));
  // Two digits each for year, month, day, hour, minute and second. The year counts from 2000, so
  // 99 is 2099 and not 1999.
  ASSERT_TRUE(DecodeBytes(item, Text("990101120000")));
  EXPECT_EQ(item.GetDateTime().ToQDateTime(), QDateTime(QDate(2099, 1, 1), QTime(12, 0, 0)));

  // In turn: a letter in the month, month 13, 30 February, 10 digits instead of 12, no bytes at
  // all, and minute 60.
  const char* bad[] = {"99a101120000", "991301120000", "990230120000", "9901011200", "", "990101126000"};
  for (const char* payload : bad) {
    EXPECT_FALSE(DecodeBytes(item, Text(payload))) << payload;
    EXPECT_FALSE(item.IsValid()) << payload;
    // A refused payload clears the valid flag but leaves the last good date in place, so the date
    // has to be read together with IsValid.
    EXPECT_EQ(item.GetDateTime().ToQDateTime(), QDateTime(QDate(2099, 1, 1), QTime(12, 0, 0))) << payload;
  }
}

TEST(TMLItemVersion, DecodeReadsTheNumberBehindTheRecordsText) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CTMLItemVersion>()> make;
    QByteArray payload;
    bool valid;
    float version;
  };
  const auto base = [] { return std::make_unique<CTMLItemVersion>(); };
  // The 19-byte payload is read from offset 12, behind PREFIX-12345, while the 18-byte one is read
  // from its start. In the 19-byte row without a V, offset 12 holds the 6 of 67.00, so it is
  // refused. The sound item needs its own leading word and refuses the bare base text;
  // CTMLVR3ItemVersion accepts two different words.
  const Case cases[] = {
      {"base", base, "V1.00\r\n", true, 1.0f},
      {"base, no line end", base, "V2.5", true, 2.5f},
      {"base, 12-byte prefix at 19 bytes", base, "PREFIX-12345V3.45\r\n", true, 3.45f},
      {"base, 18 bytes read from the start", base, "V1.06\r\n12345678901", true, 1.06f},
      {"base, prefix but no V", base, "PREFIX-1234567.00\r\n", false, 0},
      {"base, other word", base, "X1.00\r\n", false, 0},
      {"base, empty", base, "", false, 0},
      {"base, no number", base, "V\r\n", false, 0},
      {"sound", [] { return std::make_unique<CTMLSoundItemVersion>(); }, "SND V1.00\r\n", true, 1.0f},
      {"sound reads no base text", [] { return std::make_unique<CTMLSoundItemVersion>(); }, "V1.00\r\n", false, 0},
      {"sync", [] { return std::make_unique<CTMLSyncItemVersion>(); }, "SYNC V2.00\r\n", true, 2.0f},
      {"acceleration", [] { return std::make_unique<CTMLVR3ItemVersion>(); }, "VR3 V3.11\r\n", true, 3.11f},
      {"ride monitor", [] { return std::make_unique<CTMLVR3ItemVersion>(); }, "Lumora V1.20\r\n", true, 1.2f},
      {"test unit", [] { return std::make_unique<CTMLDOVItemVersion>(); }, "DOV V1.22\r\n", true, 1.22f},
  };
  for (const Case& c : cases) {
    auto item = c.make();
    EXPECT_EQ(DecodeBytes(*item, c.payload), c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(item->m_fVersion, c.version) << c.name;
    }
  }
}

TEST(TMLItemVersion, SetVersionNeedsTheRecordsExactLength) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CTMLItemVersion>()> make;
    float version;
    const char* payload;  // null: does not fit
  };
  const auto base = [] { return std::make_unique<CTMLItemVersion>(); };
  // The number is printed with two decimals and has room for one digit before the point. 9.999
  // rounds to 10.00, and V10.00 with its line end is 8 bytes instead of 7; the minus sign of -1.00
  // costs the same extra byte.
  const Case cases[] = {
      {"base 1.0", base, 1.0f, "V1.00\r\n"},
      {"base 9.99", base, 9.99f, "V9.99\r\n"},
      {"base 9.999 rounds to 10.00", base, 9.999f, nullptr},
      {"base 10.0", base, 10.0f, nullptr},
      {"base negative", base, -1.0f, nullptr},
      {"sound", [] { return std::make_unique<CTMLSoundItemVersion>(); }, 1.0f, "SND V1.00\r\n"},
      {"sync", [] { return std::make_unique<CTMLSyncItemVersion>(); }, 1.5f, "SYNC V1.50\r\n"},
      {"acceleration", [] { return std::make_unique<CTMLVR3ItemVersion>(); }, 3.11f, "VR3 V3.11\r\n"},
      {"test unit", [] { return std::make_unique<CTMLDOVItemVersion>(); }, 12.0f, nullptr},
  };
  for (const Case& c : cases) {
    auto item = c.make();
    // A good version is stored first, so the check of IsValid below shows that a refused version
    // takes the valid flag away from an item that had it.
    ASSERT_TRUE(item->SetVersion(1.0f));
    EXPECT_EQ(item->SetVersion(c.version), c.payload != nullptr) << c.name;
    EXPECT_EQ(item->IsValid(), c.payload != nullptr) << c.name;
    if (c.payload) {
      EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item->GetData()), static_cast<int>(item->GetLength())),
                QByteArray(c.payload))
          << c.name;
      EXPECT_TRUE(item->Decode());
      EXPECT_FLOAT_EQ(item->m_fVersion, c.version) << c.name;
    }
  }
}

TEST(TMLItemVersion, BufferVersionHasFourDecimalsAndNoLineEnd) {
  CTMLItemBufferVersion item("Version");
  ASSERT_TRUE(item.SetVersion(1.5f));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<int>(item.GetLength())),
            QByteArray("Buffer V1.5000"));
  // Buffer V1.5000 fills the record's 14 characters. 10.0000 would need 15 and is refused.
  EXPECT_FALSE(item.SetVersion(10.0f));
  EXPECT_FALSE(item.IsValid());
  EXPECT_TRUE(DecodeBytes(item, Text("Buffer V2.0000")));
  EXPECT_EQ(item.GetVersion(), 2.0f);
  EXPECT_FALSE(DecodeBytes(item, Text("Buffer V2.000")));  // 13 bytes
}

TEST(TMLItemChart, ValueIsTheNegatedSampleTimesTheFactor) {
  CTMLItemDistance item;
  EXPECT_EQ(item.GetTag(), "Distance");
  ASSERT_TRUE(DecodeBytes(item, QByteArray("\x64\x00\x9C\xFF", 4)));  // 100, -100
  EXPECT_EQ(item.GetValue(0), 0.0);                                   // no factor yet
  const double factor = 0.01;
  // The item holds a pointer to the factor, not its value, so the variable must live as long as
  // GetValue is called. 100 x 0.01 negated gives -1; index 2 lies behind the two samples and gives
  // 0.
  item.m_pFactor = &factor;
  EXPECT_DOUBLE_EQ(item.GetValue(0), -1.0);
  EXPECT_DOUBLE_EQ(item.GetValue(1), 1.0);
  EXPECT_EQ(item.GetValue(2), 0.0);
  EXPECT_EQ(item.GetSampleCount(), 2u);
}

TEST(TMLItemLiftInfo, TextsRoundTripInTheirFields) {
  CTMLItemLiftInfo item;
  item.SetText(0, "Lift 1");
  item.SetText(1, QString::fromUtf8("Hauptstraße 5"));
  // One of the field's 10 characters is the terminator, so 9 remain: 012345678. In the same way
  // the 2000 characters of text 4 come back as 1023.
  item.SetText(2, "0123456789ABC");  // longer than its field of 10
  item.SetText(4, QString(2000, 'x'));
  ASSERT_TRUE(item.Encode());
  ASSERT_EQ(item.GetLength(), 3124u);
  EXPECT_EQ(item.GetData()[564], 0);  // text 4 is empty: its field starts with the terminator

  CTMLItemLiftInfo reread;
  ASSERT_TRUE(reread.SetPayload(item.GetData(), item.GetLength()));
  ASSERT_TRUE(reread.Decode());
  EXPECT_EQ(reread.GetText(0), "Lift 1");
  EXPECT_EQ(reread.GetText(1), QString::fromUtf8("Hauptstraße 5"));
  EXPECT_EQ(reread.GetText(2), "012345678");
  EXPECT_EQ(reread.GetText(3), "");
  EXPECT_EQ(reread.GetText(4), QString(1023, 'x'));

  // Clear leaves the item valid although its payload is gone, so IsValid alone does not mean that
  // there are bytes to write.
  reread.Clear();
  EXPECT_TRUE(reread.IsValid());
  EXPECT_EQ(reread.GetText(0), "");
  EXPECT_EQ(reread.GetLength(), 0u);
}

TEST(TMLItemLiftInfo, FieldWithoutTerminatorEndsAtItsWidth) {
  QByteArray payload(3124, '\0');
  // The 16 letters fill all 32 bytes of the first field, their high bytes staying 0. A reader that
  // looked for a terminator alone would run on into the B of the next field and return 17
  // characters.
  for (int i = 0; i < 16; ++i) payload[2 * i] = 'A';
  payload[32] = 'B';
  CTMLItemLiftInfo item;
  ASSERT_TRUE(DecodeBytes(item, payload));
  EXPECT_EQ(item.GetText(0), QString(16, 'A'));
  EXPECT_EQ(item.GetText(1), "B");
}
