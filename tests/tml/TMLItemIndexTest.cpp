// The id record in its UTF-16 and device-coded forms, and its extended-id sub-record.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestTMLFiles.h"
#include "core/DeviceCharTable.h"
#include "tml/CTMLItemIndex.h"

using namespace tmltest;

namespace {
class TMLItemIndex : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FillDeviceCharTable(); }

  static bool Decode(CTMLItemIndex& item, const QByteArray& payload, int layout = 0) {
    item.m_nKeyboardLayout = layout;
    EXPECT_TRUE(item.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())));
    return item.Decode();
  }
  static QByteArray Utf16(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
      out.append(static_cast<char>(c.unicode() & 0xFF));
      out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
  }
};
}  // namespace

TEST_F(TMLItemIndex, ThirtyTwoBytesAreSixteenUtf16Characters) {
  CTMLItemIndex item;
  ASSERT_TRUE(Decode(item, Utf16("ABC" + QString(13, ' '))));
  EXPECT_EQ(item.m_strID, "ABC");
  // 32 device codes are taken as UTF-16 all the same: the length decides the form.
  ASSERT_TRUE(Decode(item, QByteArray(32, '\x1F')));
  EXPECT_EQ(item.m_strID, QString(16, QChar(0x1F1F)));
}

TEST_F(TMLItemIndex, OtherLengthsAreDeviceCodesOfTheFilesLayout) {
  struct Case {
    QByteArray codes;
    int layout;
    const char* id;
  };
  const Case cases[] = {
      {QByteArray("\x1F\x12\x1A\x0F", 4), 0, "LIFT"},      // L I F T on the US keyboard
      {QByteArray("\x10\xFF\x10\xFF\xFF", 5), 0, "Y Y"},   // 255 is a blank; trailing ones go
      {QByteArray("\x10\xFF\x10\xFF\xFF", 5), 1, "Z Z"},   // the German keyboard swaps Y and Z
      {QByteArray("\x1F\xC8\x12", 3), 0, "L"},             // a code no key carries ends the id
      {QByteArray("\x00\x01\x6F", 3), 0, "12q"},           // second page starts at code 100
      {QByteArray("\x1F\x12", 2), 13, ""},                 // layout 13 has no characters
  };
  for (const Case& c : cases) {
    CTMLItemIndex item;
    ASSERT_TRUE(Decode(item, c.codes, c.layout)) << c.id;
    EXPECT_EQ(item.m_strID, QString::fromLatin1(c.id)) << c.id;
  }
}

TEST_F(TMLItemIndex, EmptyPayloadIsInvalidAndEmptiesTheId) {
  CTMLItemIndex item;
  ASSERT_TRUE(Decode(item, QByteArray("\x1F", 1)));
  EXPECT_FALSE(Decode(item, QByteArray()));
  EXPECT_FALSE(item.IsValid());
  EXPECT_EQ(item.m_strID, "");
}

TEST_F(TMLItemIndex, SetIdPadsOrCutsToSixteenCharacters) {
  CTMLItemIndex item;
  ASSERT_TRUE(item.SetID("AB"));
  EXPECT_TRUE(item.IsValid());
  EXPECT_EQ(item.m_strID, "AB" + QString(14, ' '));  // padding stays until the next Decode
  ASSERT_EQ(item.GetLength(), 32u);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(item.GetData()), 32), Utf16("AB" + QString(14, ' ')));
  ASSERT_TRUE(item.Decode());
  EXPECT_EQ(item.m_strID, "AB");

  ASSERT_TRUE(item.SetID("0123456789ABCDEFGHIJ"));
  EXPECT_EQ(item.m_strID, "0123456789ABCDEF");
}

TEST_F(TMLItemIndex, ExtendedIdIsPreferredAndWrittenAsASubRecord) {
  CTMLItemIndex item;
  ASSERT_TRUE(item.SetID("AB"));
  EXPECT_EQ(item.GetID(), "AB" + QString(14, ' '));
  item.m_strExtendedID = "Long id";
  EXPECT_EQ(item.GetID(), "Long id");
  ASSERT_TRUE(item.Encode());
  EXPECT_EQ(item.GetExtra(), 16u + 14u);

  QTemporaryDir dir;
  const QString path = dir.filePath("a.TML");
  CFile out;
  ASSERT_TRUE(out.OpenCreate(path));
  ASSERT_TRUE(item.Write(out));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadFile(path), Record("ID_Index", Utf16("AB" + QString(14, ' '))) + Record("ExtendedID", Utf16("Long id")));

  item.m_strExtendedID.clear();
  ASSERT_TRUE(item.Encode());
  EXPECT_EQ(item.GetExtra(), 0u);  // no stale sub-record is written again
  item.m_strExtendedID = "x";
  item.Clear();
  EXPECT_EQ(item.m_strExtendedID, "");
  EXPECT_EQ(item.GetLength(), 0u);
  EXPECT_EQ(item.GetExtra(), 0u);
}
