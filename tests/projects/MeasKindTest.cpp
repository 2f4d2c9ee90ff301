/*
 * Pins down the numeric codes of the measurement kinds and the data derived from them. A code is
 * looked up in a table that gives its name, folder and image, while separate functions tell real
 * measurements from groups and supply folder texts. The project tree packs its nodes into one
 * number each, and the tests check that projects, kind folders and measurements can be told apart
 * by it. The last test covers the list entry that describes one measurement.
 */
#include <gtest/gtest.h>

#include <QString>

#include "projects/MeasKind.h"
#include "projects/ProjectMeasListItem.h"

namespace {

// Codes are stored in project folders' tree item data, view requests and chart types: they
// are written out here rather than taken from the header.
TEST(MeasKind, CodesAndFoldersAreTheStoredOnes) {
  struct Row {
    int kind;
    const char* name;
    const char* folder;  // null: no folder of its own
    int image;
  };
  const Row rows[] = {
      {2, "MEASKIND_LOAD_GROUP", "Load", 2},
      {3, "MEASKIND_LOAD_SINGLE", "Load/SINGLE", 3},
      {4, "MEASKIND_LOAD_ADJUST", "Load/ADJUST", 4},
      {5, "MEASKIND_LOAD_BALANCE", "Load/BALANCE", 5},
      {6, "MEASKIND_LOAD_MEAS", "Load/MEAS", 7},
      {7, "MEASKIND_RIDE", "ACC/VR3", 8},
      {8, "MEASKIND_SOUND", "Sound", 9},
      {9, "MEASKIND_NADR", "NADR", 10},
      {11, "MEASKIND_CALDRIX", "YX", 11},
      {12, "MEASKIND_ESCALATOR", "Escalators", -1},
      {13, "MEASKIND_ESC_HANDRAIL", "Handrail", 13},
      {14, "MEASKIND_ESC_STEPS", "Steps", 14},
      {15, "MEASKIND_ESC_SOUND", "Sound/sound.tml", -1},
      {16, "MEASKIND_FORCE", "BRKForce", 7},
      {17, "MEASKIND_OSTREL", "OSTREL", 16},
      {18, "MEASKIND_OSTREL_DAY", nullptr, -1},
      {19, "MEASKIND_OSTREL_REMOTE", nullptr, -1},
      {20, "MEASKIND_LOAD_TRACTION", "Load/TRACTION", 6},
      {21, "MEASKIND_FENWYN", "Fenwyn", 22},
      {23, "MEASKIND_BUFFER", "Buffer", 7},
      {24, "MEASKIND_LOAD_COMBPLATE", "Load/COMBPLAT", 23},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const MEASKINDINFO* info = FindMeasKind(row.kind);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, row.name);
    if (row.folder) {
      EXPECT_STREQ(info->folder, row.folder);
    } else {
      // The kinds 18 and 19 are known but have no folder, which is not the same as an unknown
      // code, where the lookup itself returns null.
      EXPECT_EQ(info->folder, nullptr);
    }
    EXPECT_EQ(info->folderImage, row.image);
  }
  // The gaps inside the range, 10 and 22, and codes beyond both ends.
  for (int unassigned : {0, 1, 10, 22, 25, -1}) EXPECT_EQ(FindMeasKind(unassigned), nullptr) << unassigned;
}

TEST(MeasKind, MeasurementKindsLeaveOutGroupsAndUnassignedCodes) {
  for (int kind = -2; kind <= 30; ++kind) {
    // 2 and 18 are known kinds but only group others, while 10 and 22 are not assigned. The loop
    // runs past both ends of the range.
    const bool expected = kind >= 3 && kind <= 24 && kind != 10 && kind != 18 && kind != 22;
    EXPECT_EQ(IsMeasurementKind(kind), expected) << kind;
  }
}

TEST(MeasKind, LiteralFolderNamesStayUntranslated) {
  EXPECT_EQ(MeasKindFolderText(16), "BRKForce");
  // The text shown is not the folder on disk, which is spelled OSTREL.
  EXPECT_EQ(MeasKindFolderText(17), "Ostrel");
  EXPECT_EQ(MeasKindFolderText(21), "Fenwyn");
  // Kind 12 has a folder but no literal text, so it gives the same empty result as the unassigned
  // code 10.
  EXPECT_TRUE(MeasKindFolderText(12).isEmpty());
  EXPECT_TRUE(MeasKindFolderText(10).isEmpty());
}

TEST(MeasKind, ItemDataTellsNodesApart) {
  // The top byte 0x0F marks a project and the DataID sits below it.
  EXPECT_EQ(ProjectItemData(7), 0x0F000007u);
  EXPECT_EQ(DataIDOfItemData(0x0F000007u), 7);
  // 0 is a DataID like the others; a node that is no project gives -1.
  EXPECT_EQ(DataIDOfItemData(0x0F000000u), 0);
  EXPECT_EQ(DataIDOfItemData(7u), -1);                  // a kind folder
  EXPECT_EQ(DataIDOfItemData(0x00FF0003u), -1);         // a measurement node
  // The mark of a measurement is 0x00FF in the upper half. The next check has its set bits in the
  // lower half, where they belong to the DataID and must not count.
  EXPECT_TRUE(IsMeasItemData(0x00FF0003u));
  EXPECT_FALSE(IsMeasItemData(0x0F00FFFFu));            // a project below DataID 65,536
  EXPECT_FALSE(IsMeasItemData(24u));
}

TEST(MeasKind, EmptyEntryHasNoPathKindNodeOrSize) {
  const PROJECTMEASLISTITEM empty;
  EXPECT_TRUE(empty.path.isEmpty());
  EXPECT_EQ(empty.kind, 0);
  EXPECT_EQ(empty.hItem, 0u);
  EXPECT_EQ(empty.size, 0u);
  // The values follow the order of the fields: path, kind, hItem, size.
  PROJECTMEASLISTITEM entry{"/p/OSTREL/1700000000.TGZ", 19, 42, 1234};
  const PROJECTMEASLISTITEM copy = entry;
  EXPECT_EQ(copy, entry);
}

}  // namespace
