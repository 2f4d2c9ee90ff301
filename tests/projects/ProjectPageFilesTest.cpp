// The kind of a stored load-device file, and new escalator measurement sets.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "projects/ProjectPageFiles.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {
TEST(LoadKind, TheFolderTheFileLiesInDecides) {
  // Only the folder directly above the file counts, without regard to case or to the kind of
  // slash. In ".../Load/TRACTION/SINGLE.TML" the file name is ignored and TRACTION gives 20; a
  // bare file name has no folder and gives 6, the same as MEAS.
  struct Case {
    const char* path;
    int kind;
  } const cases[] = {
      {"/d/Projects/projdt1/Load/SINGLE/00000001.TML", 3},
      {"/d/Projects/projdt1/Load/BALANCE/00000001.TML", 5},
      {"/d/Projects/projdt1/Load/TRACTION/00000001.TML", 20},
      {"/d/Projects/projdt1/Load/COMBPLAT/00000001.TML", 24},
      {"/d/Projects/projdt1/Load/ADJUST/00000001.TML", 4},
      {"/d/Projects/projdt1/Load/MEAS/00000001.TML", 6},
      {"/d/Projects/projdt1/load/single/00000001.TML", 3},
      {"C:\\Data\\Projects\\projdt1\\Load\\Balance\\00000001.TML", 5},
      // Words elsewhere in the path do not count.
      {"/SINGLE/Projects/TRACTION/Load/MEAS/00000001.TML", 6},
      {"/d/Projects/projdt1/Load/TRACTION/SINGLE.TML", 20},
      {"00000001.TML", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadKindOfFile(c.path), c.kind) << c.path;
}

class EscalatorSet : public ::testing::Test {
protected:
  // The project folder is only named here, not made, so the first test also shows that creating a
  // set makes the missing parent folders.
  QString Project() const { return m_dir.filePath("projdt3"); }
  QTemporaryDir m_dir;
};

TEST_F(EscalatorSet, NumbersSetsFromZeroAndWritesReadableHeaderFiles) {
  QString first, second, third;
  // Each call takes the next free eight-digit number, because the folder made by the call before
  // is already there: 00000000, 00000001, then 00000002.
  ASSERT_TRUE(CreateEscalatorMeasurementSet(Project(), first));
  EXPECT_EQ(first, Project() + "/Escalators/00000000");
  ASSERT_TRUE(CreateEscalatorMeasurementSet(Project(), second));
  EXPECT_EQ(second, Project() + "/Escalators/00000001");
  ASSERT_TRUE(CreateEscalatorMeasurementSet(Project(), third));
  EXPECT_EQ(third, Project() + "/Escalators/00000002");

  for (const char* sub : {"Handrail", "Steps", "Sound"}) EXPECT_TRUE(QDir(third + "/" + sub).exists()) << sub;
  CTMLFileEscalator header;
  ASSERT_TRUE(header.Load(third + "/PROJDATA.TML", 0xFFFF)) << header.LastError().toStdString();
  EXPECT_EQ(header.m_CampaignName.Get(), "unnamed");
  CTMLFileEscalatorSound sound;
  ASSERT_TRUE(sound.Load(third + "/Sound/SOUND.TML", 0xFFFF)) << sound.LastError().toStdString();
  EXPECT_EQ(sound.m_CampaignName.Get(), "unnamed");
}

TEST_F(EscalatorSet, AFileInTheWayIsNeitherReplacedNorTakenForAFolder) {
  ASSERT_TRUE(QDir().mkpath(Project() + "/Escalators"));
  // A plain file holds the name 00000000. The number counts as used, so the set becomes 00000001,
  // and the file keeps its 4 bytes "data".
  QFile blocker(Project() + "/Escalators/00000000");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.write("data");
  blocker.close();
  QString set;
  ASSERT_TRUE(CreateEscalatorMeasurementSet(Project(), set));
  EXPECT_EQ(set, Project() + "/Escalators/00000001");
  EXPECT_EQ(QFileInfo(Project() + "/Escalators/00000000").size(), 4);
}

TEST_F(EscalatorSet, AnEscalatorsFolderThatCannotBeMadeFails) {
  ASSERT_TRUE(QDir().mkpath(Project()));
  // A file named Escalators stands where the parent folder would have to be, so no numbered folder
  // can be made below it. An empty project path fails too.
  QFile blocker(Project() + "/Escalators");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QString set;
  EXPECT_FALSE(CreateEscalatorMeasurementSet(Project(), set));
  EXPECT_FALSE(CreateEscalatorMeasurementSet(QString(), set));
}
}  // namespace
