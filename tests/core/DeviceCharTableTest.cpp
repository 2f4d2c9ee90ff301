/*
 * Pins down how key codes and characters are translated in both directions for fourteen keyboard
 * layouts. The fixture fills the shared table g_DeviceCharTable once; the tests then read it
 * directly or go through DecodeDeviceText, EncodeDeviceChar and EncodeDeviceText. The first tests
 * fix the shape of the table, the later ones decoding and encoding, and the last one joins both
 * directions in a round trip.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/DeviceCharTable.h"

namespace {
class DeviceCharTableTest : public ::testing::Test {
protected:
  // GoogleTest calls this once before the first test of the suite, so the table is filled before
  // anything looks a key up.
  static void SetUpTestSuite() { FillDeviceCharTable(); }
};

QString Decode(const std::vector<std::uint8_t>& bytes, int layout) { return DecodeDeviceText(bytes, layout); }

// The character that a single key code types in a layout, or "" when none.
QString KeyText(int layout, int code) { return Decode({static_cast<std::uint8_t>(code), 0x31}, layout).left(1); }

// "Hello" on the keyboard: H (28), e (113), l (131), l (131), o (119), padded with blanks.
const std::vector<std::uint8_t> kHelloPadded{28, 113, 131, 131, 119, 255, 255, 255,
                                             255, 255, 255, 255, 255, 255, 255, 255};
}  // namespace

TEST_F(DeviceCharTableTest, EveryLayoutCarriesTheSameKeyCodes) {
  for (int layout = 0; layout < 14; ++layout) {
    for (int entry = 0; entry < 92; ++entry) {
      // The codes have a gap: entries 0..45 carry codes 0..45, entries 46..91 carry 100..145.
      // Entry 46 gives 46 + 54 = 100 and entry 91 gives 145.
      const int expected = entry < 46 ? entry : entry + 54;
      ASSERT_EQ(g_DeviceCharTable[layout][entry].nCode, expected) << "layout " << layout << " entry " << entry;
    }
  }
}

TEST_F(DeviceCharTableTest, LayoutsZeroToTwelveTypeACharacterOnEveryKeyAndThirteenOnNone) {
  for (int layout = 0; layout < 14; ++layout) {
    for (int entry = 0; entry < 92; ++entry) {
      // Character 0 marks a key that types nothing. Comparing two booleans demands a character in
      // layouts 0 to 12 and its absence in 13.
      EXPECT_EQ(g_DeviceCharTable[layout][entry].chChar != 0, layout != 13) << "layout " << layout << " entry " << entry;
    }
  }
}

TEST_F(DeviceCharTableTest, UsEnglishLayoutsAreIdentical) {
  for (const int layout : {4, 6, 9, 10, 12}) {
    for (int entry = 0; entry < 92; ++entry) {
      EXPECT_EQ(g_DeviceCharTable[layout][entry].chChar, g_DeviceCharTable[0][entry].chChar) << layout;
    }
  }
}

TEST_F(DeviceCharTableTest, SingleKeysDecodeToTheirLayoutsCharacter) {
  struct CASE {
    int layout;
    int code;
    const char16_t* expected;
  };
  const CASE cases[] = {
      {0, 0, u"1"},        {0, 10, u"-"},       {0, 11, u"Q"},       {0, 34, u"\\"},      {0, 45, u"="},
      {0, 100, u"!"},      {0, 133, u"\""},     {0, 134, u"|"},      {0, 145, u"+"},      {1, 10, u"ß"},
      {1, 16, u"Z"},       {1, 36, u"Y"},       {1, 102, u"§"},      {1, 110, u"?"},      {2, 22, u"\u0302"},
      {2, 122, u"\u0308"}, {2, 32, u"Ø"},       {2, 103, u"¤"},      {3, 21, u"è"},       {3, 133, u"°"},
      {3, 134, u"§"},      {5, 43, u","},       {5, 44, u"."},       {5, 102, u"."},      {5, 121, u"¿"},
      {5, 143, u":"},      {7, 33, u"İ"},       {7, 118, u"i"},      {7, 133, u"i"},      {7, 43, u"Ö"},
      {8, 22, u"^"},       {8, 122, u"~"},      {11, 11, u"A"},      {11, 101, u"é"},     {11, 134, u"µ"},
      {11, 145, u"§"},     {12, 28, u"H"},
  };
  for (const CASE& c : cases) {
    // KeyText appends code 0x31 (49), which lies in the gap 46..99, so decoding ends right after
    // the code under test.
    EXPECT_EQ(KeyText(c.layout, c.code), QString::fromUtf16(c.expected)) << "layout " << c.layout << " code " << c.code;
  }
}

TEST_F(DeviceCharTableTest, TextsDecodeUntilTheFirstUnknownCodeAndLoseTrailingBlanks) {
  struct CASE {
    std::vector<std::uint8_t> bytes;
    int layout;
    const char16_t* expected;
  };
  // Code 255 is a blank and no end mark: {28, 255, 113} reads "H e", and leading blanks stay. A
  // code without a key ends the text, so the 113 after 46 is lost.
  const CASE cases[] = {
      {kHelloPadded, 0, u"Hello"},
      {kHelloPadded, 1, u"Hello"},
      {kHelloPadded, 13, u""},
      {{28, 255, 113}, 0, u"H e"},
      {{255, 255, 28}, 0, u"  H"},
      {{255, 255}, 0, u""},
      {{}, 0, u""},
      {{28, 46, 113}, 0, u"H"},   // 46..99 are no keys
      {{28, 99, 113}, 0, u"H"},
      {{28, 146, 113}, 0, u"H"},  // above the last key
      {{28, 254, 113}, 0, u"H"},
      {{28, 255, 46, 113}, 0, u"H"},  // the blank before the end is trimmed
      {{28, 113, 131, 131, 119}, 99, u"Hello"},  // no table of its own: reads as layout 0
      {{28, 113, 131, 131, 119}, -1, u"Hello"},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(Decode(c.bytes, c.layout), QString::fromUtf16(c.expected)) << "layout " << c.layout;
  }
}

TEST_F(DeviceCharTableTest, LayoutThirteenReadsEveryTextAsEmptyAndEncodesEverythingAsBlank) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(Decode({static_cast<std::uint8_t>(code), 28}, 13), QString()) << code;
  }
  // The character 0 is the tricky one here: the entries of layout 13 hold 0, so a plain search
  // would find a key for it, yet the answer must be the blank 255.
  for (const char16_t ch : {u'A', u'1', u'a', u' ', u'\0', u'ß'}) EXPECT_EQ(EncodeDeviceChar(ch, 13), 255) << int(ch);
}

TEST_F(DeviceCharTableTest, EncodingTakesTheFirstKeyAndGivesBlankForUnknownCharacters) {
  struct CASE {
    char16_t ch;
    int layout;
    int expected;
  };
  // Some characters sit on two keys and the lower entry wins: "." in layout 5 is on 44 and 102 and
  // gives 44, "i" in layout 7 is on 118 and 133 and gives 118.
  const CASE cases[] = {
      {u'H', 0, 28},   {u'e', 0, 113},  {u'Z', 1, 16},  {u'ß', 1, 10},    {u'.', 5, 44},   {u'i', 7, 118},
      {u'\u0302', 2, 22}, {u'µ', 11, 134}, {u' ', 0, 255}, {u'\0', 0, 255}, {u'€', 0, 255}, {u'ß', 0, 255},
      {u'a', 11, 111}, {u'H', 99, 28},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(EncodeDeviceChar(c.ch, c.layout), c.expected) << "layout " << c.layout << " char " << int(c.ch);
  }
}

TEST_F(DeviceCharTableTest, TextsRoundTripThroughTheirLayout) {
  for (const int layout : {0, 1}) {
    const QByteArray codes = EncodeDeviceText(QStringLiteral("Hello"), layout);
    // The hex digits are 28, 113, 131, 131, 119. Encoding adds no padding, so five characters give
    // five codes.
    EXPECT_EQ(codes, QByteArray::fromHex("1c71838377")) << layout;
    const std::vector<std::uint8_t> bytes(codes.begin(), codes.end());
    EXPECT_EQ(Decode(bytes, layout), QStringLiteral("Hello")) << layout;
  }
  // Every character of every layout comes back as itself.
  for (int layout = 0; layout < 13; ++layout) {
    for (int entry = 0; entry < 92; ++entry) {
      const char16_t ch = g_DeviceCharTable[layout][entry].chChar;
      // The comparison is by character, not by code, because a character on two keys comes back
      // with the first key's code.
      EXPECT_EQ(KeyText(layout, EncodeDeviceChar(ch, layout)), QString(QChar(ch))) << layout << " " << entry;
    }
  }
}
