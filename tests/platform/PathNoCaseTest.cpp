#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/PathNoCase.h"

TEST(PathNoCase, FindsExistingEntriesWhateverTheirCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("QVReport"));
  QFile file(dir.filePath("QVReport/Messages_EN.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(JoinPathNoCase(dir.path(), "qvreport/messages_en.TXT"), dir.filePath("QVReport/Messages_EN.txt"));
  EXPECT_EQ(JoinPathNoCase(dir.path(), "\\QVReport\\messages_en.txt"), dir.filePath("QVReport/Messages_EN.txt"));
}

TEST(PathNoCase, MissingEntryKeepsTheProgramsSpelling) {
  QTemporaryDir dir;
  EXPECT_EQ(JoinPathNoCase(dir.path(), "Projects/projdt1"), dir.filePath("Projects/projdt1"));
}
