// The acceleration-device page's Delete key against the simulated device: the question, the
// worker that deletes the selected and the checked rows' files, a device that refuses, and a
// deletion while the connection worker downloads.
#include "VR3PageFixture.h"
#include "platform/Messaging.h"
#include "platform/ThreadHandOver.h"

namespace {
// The wire value, written out.
constexpr unsigned kDeleteSelectedMeas = 0x8010;

class VR3PageDelete : public VR3PageFixture {
protected:
  // The device with A, B and C, downloaded.
  void Download(int samplesOfB = 100) {
    m_sim.Files().AddFile("TML/A.TML", Recording("A"));
    m_sim.Files().AddFile("TML/B.TML", Recording("B", samplesOfB));
    m_sim.Files().AddFile("TML/C.TML", Recording("C"));
    ConnectAndDownload();
    ASSERT_EQ(List().GetItemCount(), 3);
  }
  // The user presses Delete in the list; waits for the worker it may start.
  void PressDelete() {
    SendMessage(m_page.get(), kDeleteSelectedMeas, 0, 0);
    WaitForPageWorker([this] { return m_page->IsDeleteThreadRunning(); });
  }
  QStringList DeviceFiles() {
    QStringList names;
    for (const auto& [path, bytes] : m_sim.Files().Files("TML")) names << QFileInfo(path).fileName();
    return names;
  }
};

TEST_F(VR3PageDelete, OnlyYesDeletesTheSelectedAndEveryCheckedRowsFileEachOnce) {
  Download();
  List().SetItemSelected(RowOf("A.TML"), true);
  List().SetCheck(RowOf("A.TML"), true);
  List().SetCheck(RowOf("C.TML"), true);
  for (int answer : {IDNO, IDCANCEL}) {
    m_answer = answer;
    PressDelete();
    EXPECT_EQ(DeviceFiles(), (QStringList{"A.TML", "B.TML", "C.TML"})) << answer;
    EXPECT_EQ(List().GetItemCount(), 3) << answer;
  }
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].strText, "#150");
  EXPECT_EQ(m_boxes[0].strCaption, "#149");
  EXPECT_EQ(m_boxes[0].nType, MB_YESNOCANCEL | MB_ICONQUESTION);

  m_sim.Files().ClearJournal();
  m_answer = IDYES;
  PressDelete();
  EXPECT_EQ(DeviceFiles(), QStringList{"B.TML"});
  EXPECT_EQ(m_sim.Files().NameCommands().filter("DDF"), (QStringList{"DDF A.TML", "DDF C.TML"}));
  EXPECT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(RowOf("B.TML"), 0);
  // The entries stay until the next connect.
  EXPECT_EQ(m_page->Items().Count(), 3u);

  // The selected row alone.
  List().SetItemSelected(0, true);
  PressDelete();
  EXPECT_TRUE(DeviceFiles().isEmpty());
  EXPECT_EQ(List().GetItemCount(), 0);
}

TEST_F(VR3PageDelete, AFileTheDeviceKeepsLeavesItsRowUnchecked) {
  Download();
  m_sim.Files().SetUndeletable("TML/B.TML");
  List().SetCheck(RowOf("B.TML"), true);
  List().SetCheck(RowOf("C.TML"), true);
  PressDelete();
  EXPECT_EQ(DeviceFiles(), (QStringList{"A.TML", "B.TML"}));
  EXPECT_EQ(List().GetItemCount(), 2);
  EXPECT_FALSE(List().GetCheck(RowOf("B.TML")));
  EXPECT_TRUE(m_boxes.size() == 1u);
}

TEST_F(VR3PageDelete, DeletingTheFileBeingDownloadedAbandonsItAndTheNextOneComes) {
  // B is large enough to be in the middle of its download when the user deletes it.
  m_sim.Files().AddFile("TML/A.TML", Recording("A"));
  m_sim.Files().AddFile("TML/B.TML", Recording("B", 2000));
  m_sim.Files().AddFile("TML/C.TML", Recording("C"));
  auto opens = std::make_shared<int>(0);
  bool deleted = false;
  m_sim.SetFileCommandHook([&, opens](const std::string& command, const QByteArray& name) {
    if (command != "DOR" || name != "B.TML" || ++*opens != 2) return;
    HandOverTo(
        m_page.get(),
        [&] {
          deleted = true;
          List().SetItemSelected(RowOf("B.TML"), true);
          SendMessage(m_page.get(), kDeleteSelectedMeas, 0, 0);
          // No worker of its own: the row waits, unchecked, for the connection worker.
          EXPECT_FALSE(m_page->IsDeleteThreadRunning());
          EXPECT_TRUE(m_page->Items().At(1)->DeleteMarked);
          EXPECT_EQ(List().GetItemCount(), 3);
        },
        Qt::BlockingQueuedConnection);
  });
  ConnectAndDownload();
  ASSERT_TRUE(deleted);
  EXPECT_EQ(DeviceFiles(), (QStringList{"A.TML", "C.TML"}));
  const VR3MEASLISTITEM b = *m_page->Items().At(1);
  EXPECT_TRUE(b.Deleted && !b.Downloaded);
  EXPECT_NE(Local("B.TML"), Recording("B", 2000));
  EXPECT_EQ(Local("C.TML"), Recording("C"));
  EXPECT_TRUE(m_page->Items().At(2)->Downloaded);
  EXPECT_EQ(m_boxes.size(), 1u);
}

}  // namespace
