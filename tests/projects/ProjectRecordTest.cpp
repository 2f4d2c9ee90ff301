/*
 * Checks that PROJECTRECORD behaves as a plain value: a new record has fixed defaults, and copies
 * made by construction or assignment compare equal to their source yet share no text or limit
 * array with it.
 */
#include <gtest/gtest.h>

#include "projects/ProjectRecord.h"

namespace {
TEST(ProjectRecord, NewRecordHasNoProjectEmptyTextsAndAnEmptyLimitSet) {
  const PROJECTRECORD record;
  EXPECT_EQ(record.DataID, -1);
  EXPECT_TRUE(record.Name.isEmpty());
  EXPECT_TRUE(record.Bemerkung.isEmpty());
  EXPECT_EQ(record.limitID, -1);
  EXPECT_TRUE(record.limitSet.name.isEmpty());
  for (double limit : record.limitSet.limits) EXPECT_EQ(limit, 0.0);
}

TEST(ProjectRecord, CopiesOwnTheirTextsAndLimitSet) {
  PROJECTRECORD original;
  original.DataID = 12;
  original.Name = "Tower A";
  original.Bemerkung = "comment";
  original.hyd_dia_piston = 140;
  original.limitSet.name = "ISO 18738";
  original.limitSet.limits[19] = 110.0;

  PROJECTRECORD copy(original);
  PROJECTRECORD assigned;
  assigned = original;
  EXPECT_EQ(copy, original);
  EXPECT_EQ(assigned, original);

  // Changes made through the copies would show up in the original if anything were shared: limit
  // 19 becomes 1.0 in the copy and must still read 110.0 in the original.
  copy.Name[0] = 'X';
  copy.limitSet.name.append(" changed");
  copy.limitSet.limits[19] = 1.0;
  assigned.Bemerkung.clear();
  EXPECT_EQ(original.Name, "Tower A");
  EXPECT_EQ(original.Bemerkung, "comment");
  EXPECT_EQ(original.limitSet.name, "ISO 18738");
  EXPECT_EQ(original.limitSet.limits[19], 110.0);
}
}  // namespace
