// The check of firmware images: every record's length, digits, type and checksum, the end
// record, and what the boot loader is sent.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <random>

#include "DeviceTestSupport.h"
#include "devices/CIntelHexImage.h"

namespace {
using namespace devtest;

// A segment address record, one data record of 16 bytes, a start segment address record and the
// end record.
const QByteArray kImage = ":020000021000EC\r\n"
                          ":10000000000102030405060708090A0B0C0D0E0F78\r\n"
                          ":0400000310000000E9\r\n"
                          ":00000001FF\r\n";

TEST(IntelHexImage, LinesKeepTheirTextAndEndWithACarriageReturn) {
  CIntelHexImage image;
  QString error;
  ASSERT_TRUE(image.Parse(kImage, &error)) << error.toStdString();
  ASSERT_EQ(image.Lines().size(), 4u);
  EXPECT_EQ(image.Lines()[0], QByteArray(":020000021000EC\r"));
  EXPECT_EQ(image.Lines()[1], QByteArray(":10000000000102030405060708090A0B0C0D0E0F78\r"));
  EXPECT_EQ(image.Lines()[3], QByteArray(":00000001FF\r"));
  // Size counts the text as it was given, line feeds included, although the stored lines have lost
  // theirs.
  EXPECT_EQ(image.Size(), kImage.size());
}

TEST(IntelHexImage, LineFeedsAloneAndBlankLinesAfterTheEndAreAccepted) {
  CIntelHexImage image;
  // The first line ends in a bare line feed and still gets its carriage return when stored; its
  // lower-case digits stay as they are.
  ASSERT_TRUE(image.Parse(":10000000000102030405060708090a0b0c0d0e0f78\n:00000001FF\n\r\n\n"));
  ASSERT_EQ(image.Lines().size(), 2u);
  EXPECT_EQ(image.Lines()[0], QByteArray(":10000000000102030405060708090a0b0c0d0e0f78\r"));
}

TEST(IntelHexImage, TheSyntheticImagesOfTheTestsAreValid) {
  CIntelHexImage image;
  ASSERT_TRUE(image.Parse(MakeHexImage(40)));
  // 40 data records plus the segment address, start address and end records.
  EXPECT_EQ(image.Lines().size(), 43u);
  for (size_t i = 1; i < 41; ++i) EXPECT_EQ(image.Lines()[i].size(), 44) << i;  // 43 characters and CR
}

TEST(IntelHexImage, BrokenRecordsAreRefusedWithTheirLineAndChangeNothing) {
  struct CASE {
    const char* name;
    QByteArray text;
    const char* line;
  };
  // Several rows carry a fitting checksum, so another rule has to refuse them: the unknown type
  // has 06 + FA = 100 hex, and the end record with data has 01 + 01 + AA + 54 = 100 hex.
  const CASE cases[] = {
      {"wrong checksum", ":020000021000ED\r\n:00000001FF\r\n", "line 1 "},
      {"count larger than the data", ":030000021000EB\r\n:00000001FF\r\n", "line 1 "},
      {"count smaller than the data", ":10000000000102030405060708090A0B0C0D0E79\r\n:00000001FF\r\n", "line 1 "},
      {"not a hex digit", ":020000021G00EC\r\n:00000001FF\r\n", "line 1 "},
      {"odd number of digits", ":020000021000E\r\n:00000001FF\r\n", "line 1 "},
      {"no colon", "020000021000EC\r\n:00000001FF\r\n", "line 1 "},
      {"too short", ":0000\r\n:00000001FF\r\n", "line 1 "},
      {"unknown type", ":00000006FA\r\n:00000001FF\r\n", "line 1 "},
      {"blank line inside", ":020000021000EC\r\n\r\n:00000001FF\r\n", "line 2 "},
      {"no end record", ":020000021000EC\r\n", "line 1 "},
      {"empty file", "", "line 0 "},
      {"record after the end", ":00000001FF\r\n:020000021000EC\r\n", "line 2 "},
      {"end record with data", ":01000001AA54\r\n", "line 1 "},
      {"line of 600 characters", ":" + QByteArray(599, '0') + "\r\n:00000001FF\r\n", "line 1 "},
  };
  for (const CASE& c : cases) {
    CIntelHexImage image;
    // Loads a good image first, so the checks below can tell that a refused text leaves its four
    // lines and its size in place.
    ASSERT_TRUE(image.Parse(kImage));
    QString error;
    EXPECT_FALSE(image.Parse(c.text, &error)) << c.name;
    EXPECT_TRUE(error.startsWith(QLatin1String(c.line))) << c.name << ": " << error.toStdString();
    EXPECT_EQ(image.Lines().size(), 4u) << c.name;
    EXPECT_EQ(image.Size(), kImage.size()) << c.name;
  }
}

// The end record is ":00000001FF" alone: no data, address 0000, its checksum.
TEST(IntelHexImage, OnlyTheOneEndRecordEndsAnImage) {
  struct CASE {
    const char* end;
    bool accepted;
  };
  // In all refused rows but the last the bytes add up to 0 modulo 256, for example 80 + 01 + 7F =
  // 100 hex. A checksum test alone would let them through.
  const CASE cases[] = {
      {":00000001FF", true},
      {":00000001ff", true},
      {":0001FF01FF", false},  // address 01FF, checksum fits
      {":00000101FE", false},  // address 0001
      {":008000017F", false},  // address 8000
      {":01000001AA54", false},  // data
      {":00000001FE", false},  // checksum
  };
  for (const CASE& c : cases) {
    CIntelHexImage image;
    QString error;
    const QByteArray text = ":020000021000EC\r\n" + QByteArray(c.end) + "\r\n";
    EXPECT_EQ(image.Parse(text, &error), c.accepted) << c.end << ": " << error.toStdString();
    if (!c.accepted) {
      EXPECT_TRUE(error.startsWith(QLatin1String("line 2 "))) << c.end << ": " << error.toStdString();
    }
  }
}

// Every single-character change of a valid image is either refused or still a set of
// records whose bytes sum to zero.
TEST(IntelHexImage, MutatedImagesAreRefusedOrStillConsistent) {
  const QByteArray base = MakeHexImage(6);
  // The text contains a zero byte, so its length must come from sizeof, less one for the
  // terminator; strlen would stop early and never pick the last two characters.
  const char alphabet[] = "0123456789ABCDEFabcdef:\r\nXz \x00\xff";
  // The fixed seed gives the same sequence in each run, so a failure can be repeated.
  std::mt19937 random(7);
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    QByteArray text = base;
    // One to three changes are made on top of each other. The base is far longer than that, so the
    // text cannot become empty and the modulo by its size stays valid.
    const int changes = 1 + int(random() % 3);
    for (int c = 0; c < changes; ++c) {
      const auto pos = qsizetype(random() % size_t(text.size()));
      switch (random() % 3) {
        case 0: text[pos] = alphabet[random() % (sizeof(alphabet) - 1)]; break;
        case 1: text.remove(pos, 1); break;
        default: text.insert(pos, alphabet[random() % (sizeof(alphabet) - 1)]); break;
      }
    }
    CIntelHexImage image;
    if (!image.Parse(text)) continue;
    ++accepted;
    for (const QByteArray& line : image.Lines()) {
      ASSERT_EQ(line[0], ':');
      unsigned sum = 0;
      // Starts after the colon and takes two digits at a time. The bound leaves out the closing
      // carriage return: in a line of 44 characters the last pair starts at 41, as 41 + 2 < 44.
      for (qsizetype i = 1; i + 2 < line.size(); i += 2) sum += line.mid(i, 2).toUInt(nullptr, 16);
      ASSERT_EQ(sum & 0xFF, 0u) << line.toStdString();
    }
  }
  // Some changes do pass, such as a digit replaced by itself or a hex letter in the other case, so
  // the limit is a tenth of the rounds and not zero.
  EXPECT_LT(accepted, 400);  // a change almost always breaks a checksum
}

TEST(IntelHexImage, ImagesAreFoundInTheFirmwareFolderWhateverTheirCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QSettings().setValue("Firmware/Folder", dir.path());
  QFile file(dir.filePath("1660.HEX"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kImage);
  // Closing writes the buffered bytes to disk before Load reads the file.
  file.close();
  CIntelHexImage image;
  QString error;
  EXPECT_TRUE(image.Load(CIntelHexImage::PathOf(1660), &error)) << error.toStdString();
  EXPECT_FALSE(image.Load(CIntelHexImage::PathOf(370), &error));
  // Removing the setting cleans up for later tests and also makes Folder return its default path,
  // which is checked next.
  QSettings().remove("Firmware");
  EXPECT_TRUE(CIntelHexImage::Folder().endsWith("/Quillon/Firmware"));
}
}  // namespace
