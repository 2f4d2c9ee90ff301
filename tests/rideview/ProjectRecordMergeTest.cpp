// The close of the ride view writes only the suspension, gear and diameter values it changed,
// laid over the project's row as it stands, so that edits made on the project page meanwhile
// survive.
#include <gtest/gtest.h>

#include "rideview/ProjectRecordMerge.h"

namespace {

PROJECTRECORD OpenedRecord() {
  PROJECTRECORD record;
  record.DataID = 4;
  record.Name = QStringLiteral("Tower A");
  record.SuspIn = 2;
  record.SuspOut = 1;
  record.DiaTraction = 500.0;
  return record;
}

}  // namespace

TEST(ProjectRecordMerge, NothingChangedSendsNothing) {
  const PROJECTRECORD opened = OpenedRecord();
  int reads = 0;
  const auto reader = [&](int) -> std::optional<PROJECTRECORD> {
    ++reads;
    return opened;
  };
  EXPECT_FALSE(SuspensionRecordToSave(opened, opened, reader).has_value());
  EXPECT_EQ(reads, 0);
}

TEST(ProjectRecordMerge, OnlyTheViewsChangesGoOverTheCurrentRow) {
  const PROJECTRECORD opened = OpenedRecord();
  PROJECTRECORD edited = opened;
  edited.DiaTraction = 620.0;
  edited.GearIn = 3;
  PROJECTRECORD row = opened;  // the project page renamed the project and changed SuspIn
  row.Name = QStringLiteral("Tower B");
  row.SuspIn = 4;
  const std::optional<PROJECTRECORD> saved =
      SuspensionRecordToSave(opened, edited, [&](int id) -> std::optional<PROJECTRECORD> {
        EXPECT_EQ(id, 4);
        return row;
      });
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->Name, QStringLiteral("Tower B"));
  EXPECT_EQ(saved->SuspIn, 4);
  EXPECT_EQ(saved->DiaTraction, 620.0);
  EXPECT_EQ(saved->GearIn, 3);
}

// A row that cannot be read: the view's own record is written, as before.
TEST(ProjectRecordMerge, UnreadableRowFallsBackToTheViewsRecord) {
  const PROJECTRECORD opened = OpenedRecord();
  PROJECTRECORD edited = opened;
  edited.DiaOptRope = 11.0;
  const std::optional<PROJECTRECORD> saved =
      SuspensionRecordToSave(opened, edited, [](int) -> std::optional<PROJECTRECORD> { return std::nullopt; });
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, edited);
}
