// The answer envelope, the file list layout and the ordered request body, without a network.
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "core/UiTextsForTest.h"
#include "wearmonitor/CloudAnswer.h"
#include "wearmonitor/CloudBase64.h"

namespace {
QByteArray Envelope(quint32 announced, const QByteArray& data) {
  QByteArray envelope(4, '\0');
  for (int i = 0; i < 4; ++i) envelope[i] = static_cast<char>(announced >> (8 * i));
  envelope += data;
  return envelope + QCryptographicHash::hash(envelope, QCryptographicHash::Md5).toHex();
}

TEST(CloudEnvelope, LengthAndLowercaseDigestMustMatchExactly) {
  ASSERT_TRUE(LoadEnglishUiTexts());  // the reasons of a failure are texts of the catalogue
  struct Case {
    const char* name;
    QByteArray envelope;
    bool valid;
  };
  const QByteArray good = Envelope(3, "abc");
  QByteArray upper = good;
  upper.replace(7, 32, good.mid(7).toUpper());
  const Case cases[] = {
      {"good", good, true},
      {"empty data", Envelope(0, ""), true},
      {"uppercase digest", upper, false},
      {"one byte more", good + 'x', false},
      {"one byte less", good.chopped(1), false},
      {"announces more", Envelope(4, "abc"), false},
      {"announces 2^32 - 1", Envelope(0xFFFFFFFFu, "abc"), false},  // must not wrap to a small total
      {"announces 2^32 - 36", Envelope(0xFFFFFFDCu, ""), false},
      {"shorter than the frame", QByteArray(35, '\0'), false},
  };
  for (const Case& c : cases) {
    QByteArray data = "untouched";
    QString error;
    EXPECT_EQ(UnpackCloudEnvelope(c.envelope, data, error), c.valid) << c.name;
    EXPECT_EQ(data, c.valid ? c.envelope.mid(4, c.envelope.size() - 36) : QByteArray("untouched")) << c.name;
    EXPECT_EQ(error.isEmpty(), c.valid) << c.name;
  }
}

// The fast decoder gives Qt's bytes for every text of the common form and leaves every other
// text untouched for Qt's decoder to judge.
TEST(CloudBase64, CommonFormDecodesAsQtDoesAndOtherTextIsLeftAlone) {
  QByteArray bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 37 + i / 7) & 0xFF);
  for (const qsizetype length : {0, 1, 2, 3, 4, 5, 998, 999, 1000}) {
    const QByteArray original = bytes.left(length);
    QByteArray text = original.toBase64();
    ASSERT_TRUE(DecodeCommonBase64(text)) << length;
    EXPECT_EQ(text, original) << length;
  }
  const QByteArray others[] = {"QQ", "QUI", "QUJD\n", " QUJD", "QUJD====", "Q===", "QQ=A", "QU=D", "-_-_", "QUJ@"};
  for (const QByteArray& other : others) {
    QByteArray text = other;
    EXPECT_FALSE(DecodeCommonBase64(text)) << other.constData();
    EXPECT_EQ(text, other);
  }
  // Unused low bits of the last character are dropped, as Qt drops them.
  QByteArray loose = "QR==";
  ASSERT_TRUE(DecodeCommonBase64(loose));
  EXPECT_EQ(loose, QByteArray::fromBase64("QR=="));
}

TEST(CloudFileList, EighteenByteEntriesWithNulPaddedNames) {
  QByteArray data;
  data += QByteArray("A.QVR").leftJustified(14, '\0') + QByteArray("\x10\x27\x00\x00", 4);  // 10000
  data += QByteArray("FOURTEENCHARS!") + QByteArray("\xFF\xFF\xFF\xFF", 4);                // no NUL, 2^32 - 1
  data += QByteArray("rest", 4);                                                          // not a whole entry
  const QList<RAWDATAFILEDEF> all = ParseRawDataFileList(data, 10);
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].strFileName, "A.QVR");
  EXPECT_EQ(all[0].nSize, 10000u);
  EXPECT_EQ(all[1].strFileName, "FOURTEENCHARS!");
  EXPECT_EQ(all[1].nSize, 0xFFFFFFFFull);
  EXPECT_EQ(ParseRawDataFileList(data, 1).size(), 1);
  EXPECT_EQ(ParseRawDataFileList(data, 0).size(), 0);
  EXPECT_EQ(ParseRawDataFileList(data, -5).size(), 0);
}

TEST(CloudRequestBody, MembersKeepTheirOrderAndAreEscaped) {
  COrderedJsonObject body;
  EXPECT_EQ(body.ToJson(), "{}");
  body.AppendString("deviceId", "QZJ011412345678");
  body.AppendString("count", "8527");
  body.AppendString("FileName", "a\"b\\c\n\xC3\xA4");
  EXPECT_EQ(body.ToJson(), "{\"deviceId\":\"QZJ011412345678\",\"count\":\"8527\",\"FileName\":\"a\\\"b\\\\c\\n\xC3\xA4\"}");
}
}  // namespace
