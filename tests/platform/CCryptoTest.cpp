// The archive-string form and the settings-file encryption against an independent reference.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "platform/ArchiveString.h"
#include "platform/CCrypto.h"

namespace {
// Made by tests/tools/rc2_settings_reference.py (pycryptodome) from the archive string of
// kCryptoRefText under kCryptoRefPhrase.
const QString kCryptoRefPhrase = QString::fromUtf8("Grüße-Schlüssel 0123456789abcdef");
const QString kCryptoRefText = QString::fromUtf8("Straße 7 · AppKey=Ωk");
// The text has 20 UTF-16 units, so its archive string is 4 + 2 * 20 = 44 bytes, which padding
// brings to 48, six blocks of 8.
const QByteArray kCryptoRefCipher = QByteArray::fromHex(
    "b9243310cf5b31cef703e66ec288128f8d08419d644977a9167d59a3d5ae5fc9f3270f154ee1a8cea004e1e2b4e3a51e");

TEST(ArchiveString, LengthPrefixGrowsWithTheText) {
  struct Case {
    qsizetype length;
    QByteArray prefix;
  };
  // Up to 254 the length is one byte. From 255 an FF byte announces a 16-bit length, low byte
  // first: 300 is 0x012C, stored 2c 01. FFFF in that place announces a 32-bit length, so 0xFFFE is
  // the first count that needs it.
  const Case cases[] = {
      {0, QByteArray::fromHex("fffeff00")},
      {254, QByteArray::fromHex("fffefffe")},
      {255, QByteArray::fromHex("fffeffffff00")},
      {300, QByteArray::fromHex("fffeffff2c01")},
      {0xFFFD, QByteArray::fromHex("fffefffffdff")},
      {0xFFFE, QByteArray::fromHex("fffeffffffff" "feff0000")},
      {70000, QByteArray::fromHex("fffeffffffff" "70110100")},
  };
  for (const Case& c : cases) {
    const QString text(c.length, QChar(0x00E4));
    QByteArray bytes;
    AppendArchiveString(bytes, text);
    EXPECT_EQ(bytes.left(c.prefix.size()).toHex(), c.prefix.toHex()) << c.length;
    EXPECT_EQ(bytes.size(), c.prefix.size() + 2 * c.length) << c.length;
    // The size 2 is passed because the second byte is zero, where a plain C string would end.
    EXPECT_EQ(bytes.mid(c.prefix.size(), 2), c.length ? QByteArray("\xE4\x00", 2) : QByteArray()) << c.length;
    qsizetype pos = 0;
    QString back;
    ASSERT_TRUE(ReadArchiveString(bytes, pos, back)) << c.length;
    EXPECT_EQ(back, text);
    EXPECT_EQ(pos, bytes.size());
  }
}

TEST(ArchiveString, MalformedBytesAreRefusedAndChangeNothing) {
  const QByteArray cases[] = {
      QByteArray(),
      QByteArray::fromHex("fffe"),
      QByteArray::fromHex("41424344"),                   // no Unicode tag
      QByteArray::fromHex("fffeff034100"),               // 3 units announced, 1 there
      QByteArray::fromHex("fffeffff"),                   // 16-bit length missing
      QByteArray::fromHex("fffeffff2c014100"),           // 300 announced
      QByteArray::fromHex("fffeffffffffffffff7f4100"),   // 32-bit length far beyond the data
      QByteArray::fromHex("fffeffffffffffffffff4100"),
  };
  for (const QByteArray& bytes : cases) {
    // The position is in and out: it moves past the string on success and must stay at 0 on
    // refusal, so a caller can still tell where the bad data began.
    qsizetype pos = 0;
    QString text = "unchanged";
    EXPECT_FALSE(ReadArchiveString(bytes, pos, text)) << bytes.toHex().constData();
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(text, "unchanged");
  }
}

TEST(Crypto, AgreesWithTheIndependentReferenceBothWays) {
  MFC::CCrypto crypto;
  ASSERT_TRUE(crypto.DeriveKey(kCryptoRefPhrase));
  QByteArray cipher;
  ASSERT_TRUE(crypto.Encrypt(kCryptoRefText, cipher));
  // An exact match is possible only because the same phrase and text give the same bytes each
  // time; a random salt or start value would break it.
  EXPECT_EQ(cipher.toHex(), kCryptoRefCipher.toHex());
  QString text;
  MFC::CCrypto reader;
  ASSERT_TRUE(reader.DeriveKey(kCryptoRefPhrase));
  ASSERT_TRUE(reader.Decrypt(kCryptoRefCipher, text));
  EXPECT_EQ(text, kCryptoRefText);
  // An empty buffer still makes one padded block.
  reader.SetBuffer(QByteArray());
  // The buffer held 48 bytes of cipher before this call, so the match with 8 bytes also shows that
  // the output is replaced, not appended to.
  ASSERT_TRUE(reader.EncryptBuffer(cipher));
  EXPECT_EQ(cipher.toHex(), QByteArray("314a607e35c95846"));
}

TEST(Crypto, WithoutTheRightKeyNothingIsRead) {
  MFC::CCrypto crypto;
  QString text = "unchanged";
  QByteArray out;
  EXPECT_FALSE(crypto.Encrypt("x", out));  // no key derived yet
  EXPECT_FALSE(crypto.Decrypt(kCryptoRefCipher, text));
  ASSERT_TRUE(crypto.DeriveKey(kCryptoRefPhrase + "x"));
  EXPECT_FALSE(crypto.Decrypt(kCryptoRefCipher, text));
  // The right key is back in the same object, so the refusals below come from the cipher's length
  // and not from the key.
  ASSERT_TRUE(crypto.DeriveKey(kCryptoRefPhrase));
  EXPECT_FALSE(crypto.Decrypt(kCryptoRefCipher.left(45), text));  // not whole blocks
  // 40 bytes are five whole blocks, so the length alone looks right; the padding went with the
  // sixth.
  EXPECT_FALSE(crypto.Decrypt(kCryptoRefCipher.left(40), text));  // the last block missing
  EXPECT_FALSE(crypto.Decrypt(QByteArray(), text));
  EXPECT_EQ(text, "unchanged");
}
}  // namespace
