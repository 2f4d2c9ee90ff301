/*
 * Checks case-blind path look-up against real folders made in a temporary directory. One route
 * resolves a single relative path per call, the other lists a folder once and then answers many
 * names. The first two tests fix the single call's results, and the third takes that call as the
 * reference for the listed folder.
 */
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
  // Backslashes count as separators, and a leading one does not make the path absolute.
  EXPECT_EQ(JoinPathNoCase(dir.path(), "\\QVReport\\messages_en.txt"), dir.filePath("QVReport/Messages_EN.txt"));
}

TEST(PathNoCase, MissingEntryKeepsTheProgramsSpelling) {
  QTemporaryDir dir;
  // Nothing is created here, so there is no spelling on disk to take over.
  EXPECT_EQ(JoinPathNoCase(dir.path(), "Projects/projdt1"), dir.filePath("Projects/projdt1"));
}

// A folder listed once answers every name below it as the look-up one name at a time does:
// existing entries in their case on disk, missing ones in the program's spelling.
TEST(PathNoCase, AFolderListedOnceJoinsAsTheSingleLookUp) {
  QTemporaryDir dir;
  for (const char* folder : {"ACC/VR3", "NADR", "yx", "Load/Single"}) ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
  QFile file(dir.filePath("Notes.TXT"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString missing = dir.filePath("gone");
  // The same folder with and without a closing slash, then one that was never made.
  for (const QString& folder : {dir.path(), dir.path() + "/", missing}) {
    const CFolderNoCase listed(folder);
    for (const char* relative : {"ACC/VR3", "acc/vr3", "Acc/VR3/missing.tml", "NADR", "YX", "Load/SINGLE", "Load/ADJUST",
                                 "Sound", "BRKForce", "notes.txt", "\\acc\\VR3", "/nadr", "./acc/vr3", "../x", "", "Sound/a/b"})
      EXPECT_EQ(listed.Join(relative), JoinPathNoCase(folder, relative)) << folder.toStdString() << " + " << relative;
  }
}
