/*
 * Checks how a message file is read into a table of 65536 texts, one for each pair of group and
 * id. The fixture writes the given bytes to a file in its own temporary directory, lets
 * ReadWearReportCatalogue fill a fresh table from it and returns that table for comparison. A test
 * without the fixture covers a file that does not exist.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "core/WearReportCatalogue.h"

namespace {
class WearReportCatalogue : public ::testing::Test {
protected:
  std::vector<QString> Read(const QByteArray& content) {
    QFile file(dir.filePath("messages_en.txt"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out the buffered bytes, which the reader needs because it opens the file by
    // name.
    file.close();
    std::vector<QString> table(65536);
    EXPECT_TRUE(ReadWearReportCatalogue(file.fileName(), table.data()));
    return table;
  }
  QTemporaryDir dir;
};

TEST_F(WearReportCatalogue, GroupAndIdAreHexadecimalPairs) {
  const auto table = Read("xx0A1F=Text\nmsFFFF=Last entry\r\nxx0000=First\n");
  // Group 0x0A and id 0x1F give the index 10·256 + 31 = 2591.
  EXPECT_EQ(table[2591], "Text");
  EXPECT_EQ(table[65535], "Last entry");
  EXPECT_EQ(table[0], "First");
}

TEST_F(WearReportCatalogue, MalformedLinesAreSkipped) {
  const char* const lines[] = {
      "xx0A1F=",      // 7 characters: no text
      "xx0A1F Text",  // no '=' at position 6
      "xx0G1F=Text",  // group not hexadecimal
      "x0A1F=Text",   // one leading character short, so position 6 is not '='
  };
  for (const char* line : lines) {
    const auto table = Read(QByteArray(line) + "\n");
    for (int i = 0; i < 65536; ++i) ASSERT_TRUE(table[i].isEmpty()) << line << " filled entry " << i;
  }
}

TEST_F(WearReportCatalogue, LaterDuplicateWins) {
  const auto table = Read("xx0102=first\nxx0102=second\n");
  EXPECT_EQ(table[0x0102], "second");
}

TEST_F(WearReportCatalogue, TextIsKeptAsItStands) {
  // Only the '=' at position 6 divides the line; blanks and a further '=' belong to the text.
  const auto table = Read("xx0203= a=b  \xe6\x96\x87\n");
  EXPECT_EQ(table[0x0203], QString::fromUtf8(" a=b  \xe6\x96\x87"));
}

TEST(WearReportCatalogueFile, MissingFileAnswersFalseAndChangesNothing) {
  std::vector<QString> table(65536, QStringLiteral("kept"));
  EXPECT_FALSE(ReadWearReportCatalogue("/nonexistent/messages_en.txt", table.data()));
  EXPECT_EQ(table[5], "kept");
}
}  // namespace
