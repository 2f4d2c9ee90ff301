// The one copy of an open project's record that the project page and the views share: one per
// project while it is held, each change told to every holder, a save that writes only the
// columns changed since the last save, and no older value written over a newer one.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ProjectDbFixture.h"
#include "projects/CProjectCopy.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"

namespace {

// What a holder of the copy is told.
struct HEARD {
  std::vector<std::pair<QStringList, const void*>> changed;
  std::vector<QStringList> saved;
  explicit HEARD(CProjectCopy& copy) {
    QObject::connect(&copy, &CProjectCopy::Changed, &copy,
                     [this](const QStringList& columns, const void* editor) { changed.emplace_back(columns, editor); });
    QObject::connect(&copy, &CProjectCopy::Saved, &copy, [this](const QStringList& columns) { saved.push_back(columns); });
  }
};

class ProjectCopy : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    m_id = CProjectTable::CreateProjectRow(m_db, "Tower");
    ASSERT_GE(m_id, 0);
    PROJECTRECORD r = Stored();
    r.ratedLoad = 1000.0;
    r.weightCar = 800.0;
    ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, r, PROJSAVE_ALL));
  }
  PROJECTRECORD Stored() {
    PROJECTRECORD r;
    EXPECT_TRUE(CProjectTable::LoadProjectRecord(m_db, m_id, r));
    return r;
  }
  CProjectDatabase m_db{Settings()};
  int m_id = -1;
  // Stand for the editors: a view and the project page.
  const int m_view = 0, m_page = 0;
};

TEST_F(ProjectCopy, OneCopyPerProjectWhileItIsHeld) {
  std::shared_ptr<CProjectCopy> first = OpenProjectCopy(Stored());
  PROJECTRECORD older = Stored();
  older.ratedLoad = 1.0;
  // A second editor joins the open copy, which is at least as new as what it was given.
  std::shared_ptr<CProjectCopy> second = OpenProjectCopy(older);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->Record().ratedLoad, 1000.0);
  EXPECT_EQ(FindProjectCopy(m_id), first);
  first.reset();
  second.reset();
  EXPECT_EQ(FindProjectCopy(m_id), nullptr);
  EXPECT_EQ(OpenProjectCopy(older)->Record().ratedLoad, 1.0);
  // A record of no project is shared with nobody.
  EXPECT_NE(OpenProjectCopy(PROJECTRECORD{}), OpenProjectCopy(PROJECTRECORD{}));
}

// An edit counts as unsaved until a save writes it; typed back to the saved value it is no
// edit, and a save then writes nothing.
TEST_F(ProjectCopy, AnEditIsUnsavedUntilSavedAndNoneWhenTypedBack) {
  std::shared_ptr<CProjectCopy> copy = OpenProjectCopy(Stored());
  HEARD heard(*copy);
  EXPECT_EQ(copy->Change([](PROJECTRECORD& r) { r.ratedLoad = 10000.0; }, &m_view), QStringList{"ratedLoad"});
  EXPECT_EQ(copy->Unsaved(), QStringList{"ratedLoad"});
  ASSERT_EQ(heard.changed.size(), 1u);
  EXPECT_EQ(heard.changed[0].first, QStringList{"ratedLoad"});
  EXPECT_EQ(heard.changed[0].second, &m_view);
  copy->Change([](PROJECTRECORD& r) { r.ratedLoad = 1000.0; }, &m_view);
  EXPECT_TRUE(copy->Unsaved().isEmpty());
  // The same value again is no change at all.
  EXPECT_TRUE(copy->Change([](PROJECTRECORD& r) { r.ratedLoad = 1000.0; }, &m_view).isEmpty());
  EXPECT_EQ(heard.changed.size(), 2u);

  // Written while the copy was open: the page saved a new name in the row.
  PROJECTRECORD renamed = Stored();
  renamed.Name = "Renamed";
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectColumns(m_db, renamed, {"Name"}));
  copy->Change([](PROJECTRECORD& r) { r.weightCar = 900.0; }, &m_view);
  ASSERT_TRUE(SaveProjectCopy(m_db, *copy));
  EXPECT_TRUE(copy->Unsaved().isEmpty());
  ASSERT_EQ(heard.saved.size(), 1u);
  EXPECT_EQ(heard.saved[0], QStringList{"weightCar"});
  PROJECTRECORD expected = renamed;
  expected.weightCar = 900.0;
  EXPECT_EQ(Stored(), expected);
  // Nothing unsaved: nothing written, nothing told.
  ASSERT_TRUE(SaveProjectCopy(m_db, *copy));
  EXPECT_EQ(heard.saved.size(), 1u);
}

// The page's Save is newer than every unsaved edit of its columns: the copy takes it, and a
// view's later save no longer writes the older value. A row read again after a write that
// came another way keeps the unsaved edits, which are newer still.
TEST_F(ProjectCopy, APageSaveReplacesAnUnsavedEditAndAReadRowKeepsOne) {
  std::shared_ptr<CProjectCopy> copy = OpenProjectCopy(Stored());
  copy->Change([](PROJECTRECORD& r) { r.ratedLoad = 1250.0; }, &m_view);
  PROJECTRECORD page = Stored();
  page.ratedLoad = 800.0;
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectColumns(m_db, page, {"ratedLoad"}));
  HEARD heard(*copy);
  copy->SavedEdits(page, {"ratedLoad"}, &m_page);
  EXPECT_EQ(copy->Record().ratedLoad, 800.0);
  EXPECT_TRUE(copy->Unsaved().isEmpty());
  ASSERT_EQ(heard.changed.size(), 1u);
  EXPECT_EQ(heard.changed[0], std::make_pair(QStringList{"ratedLoad"}, static_cast<const void*>(&m_page)));
  ASSERT_TRUE(SaveProjectCopy(m_db, *copy));
  EXPECT_EQ(Stored().ratedLoad, 800.0);

  copy->Change([](PROJECTRECORD& r) { r.weightCar = 900.0; }, &m_view);
  PROJECTRECORD device = Stored();
  device.Name = "From the device";
  device.weightCar = 500.0;
  ASSERT_TRUE(CProjectRecordWriter::SaveProjectRecord(m_db, device, PROJSAVE_ALL));
  copy->Reread(Stored());
  EXPECT_EQ(copy->Record().Name, "From the device");
  EXPECT_EQ(copy->Record().weightCar, 900.0);
  EXPECT_EQ(copy->Unsaved(), QStringList{"weightCar"});
  ASSERT_TRUE(SaveProjectCopy(m_db, *copy));
  EXPECT_EQ(Stored().weightCar, 900.0);
  EXPECT_EQ(Stored().Name, "From the device");
}

}  // namespace
