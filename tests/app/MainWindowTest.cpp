/*
 * Builds the main window against an emptied settings store and a data folder that does not exist
 * yet, then checks what its construction leaves behind. The fixture prepares that state before
 * each test and answers message boxes with OK while collecting their texts, so a test can tell a
 * silent start from a reported failure. The tests cover the folder tree with its global paths, the
 * pages and control ids of the two panes, and how saved settings change that layout. Settings must
 * be written before a window is constructed, because the checks look at it straight afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

#include <vector>

#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "app/CQuillonDlg.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageBox.h"
#include "support/NoTipOfDay.h"

namespace {
QString Documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

class MainWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // Both removals are needed: the first clears a folder tree, the second a plain file of the
    // same name, which the blocked-root test leaves behind.
    QDir(Documents() + "/Quillon").removeRecursively();
    QFile::remove(Documents() + "/Quillon");
    QSettings().clear();
    testsupport::SwitchOffTipOfDay();
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& r) {
      messages.push_back(r.strText);
      return IDOK;
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    SetMessageBoxHandler({});
    QSettings().clear();
  }
  // Gives the pages' object names in tab order. A null pane yields an empty list, which lets a
  // vanished right pane be compared like any other.
  static QStringList TabsOf(CQuillonDlg& dlg, QTabWidget* pane) {
    QStringList names;
    for (int i = 0; pane && i < pane->count(); ++i) names << CPaneContainer::WindowAt(pane, i)->objectName();
    Q_UNUSED(dlg);
    return names;
  }
  std::vector<QString> messages;
};

TEST_F(MainWindow, FirstStartCreatesTheDataFolderTree) {
  CQuillonDlg dlg;
  EXPECT_TRUE(messages.empty());
  // The empty first entry stands for the data root itself.
  const char* const folders[] = {
      "", "TAV", "TAV/Temp", "TAV/Temp/ADJUST", "TAV/Temp/BALANCE", "TAV/Temp/TRACTION", "TAV/Temp/COMBPLAT",
      "TAV/Temp/MEAS", "TAV/Temp/SINGLE", "Projects", "TAV/Dovedi", "TAV/Dovedi/ALL", "NADR", "NADR/Temp",
      "NADR/Temp/Load", "NADR/Temp/Load/Meas", "NADR/Temp/ACC", "NADR/Temp/ACC/KL2", "NADR/Temp/DOV", "BQ1",
      "BQ1/Temp", "BRKForce", "BRKForce/Temp", "ACC", "ACC/Batch", "ACC/Temp", "Sound", "Sound/Temp"};
  EXPECT_EQ(std::size(folders), 28u);
  const QString root = Documents() + "/Quillon";
  for (const char* folder : folders) EXPECT_TRUE(QFileInfo(root + "/" + folder).isDir()) << folder;
  EXPECT_EQ(g_strDataRoot, root);
  EXPECT_EQ(g_strTAVFolder, root + "/TAV");
  EXPECT_EQ(g_strNADRFolder, root + "/NADR");
  EXPECT_EQ(g_strBQ1Folder, root + "/BQ1");
  EXPECT_EQ(g_strBRKFolder, root + "/BRKForce");
  EXPECT_EQ(g_strAccFolder, root + "/ACC");
  EXPECT_EQ(g_strSoundFolder, root + "/Sound");

  // A second start finds everything in place and says nothing.
  CQuillonDlg again;
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainWindow, DataRootThatCannotBeCreatedIsReportedAndTheWindowStillOpens) {
  // A plain file occupies the root's name, so no folder can be created there.
  QFile blocker(Documents() + "/Quillon");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Each UI text becomes "#" and its id, so the messages below can be matched by string id.
  FillUiTextsWithIds();
  CQuillonDlg dlg;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "#909");  // the folder that cannot be created
  EXPECT_EQ(messages[1], "#910");  // the program cannot run successfully
  EXPECT_EQ(dlg.PaneContainer()->Panes().size(), 2);
}

TEST_F(MainWindow, DefaultLayoutHasTheFixedPagesInTwoPanes) {
  CQuillonDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Korvane Telvar V 1.99");
  EXPECT_EQ(TabsOf(dlg, dlg.LeftPane()), QStringList({"ProjectPage", "AdminPage", "SettingsPage"}));
  EXPECT_EQ(TabsOf(dlg, dlg.RightPane()), QStringList({"TAVPage", "VR3Page", "NADRPage", "PV12Page"}));
  EXPECT_EQ(dlg.PaneContainer()->CurrentCtrlId(dlg.LeftPane()), dlg.ProjectPageId());
  EXPECT_EQ(dlg.PaneContainer()->CurrentCtrlId(dlg.RightPane()), dlg.TAVPageId());
  // The container takes 3001, the pages follow in creation order.
  const int ids[] = {dlg.ProjectPageId(), dlg.TAVPageId(), dlg.VR3PageId(), dlg.SettingsPageId(),
                     dlg.AdminPageId(), dlg.NADRPageId(), dlg.PV12PageId()};
  // Creation order differs from tab order: the settings page gets 3005 and the administration page
  // 3006, yet the latter's tab comes first.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ids[i], 3002 + i);
  EXPECT_EQ(dlg.NextCtrlId(), 3009);
}

TEST_F(MainWindow, DeviceTabSettingsHideTheirTabs) {
  struct Case {
    std::vector<const char*> hidden;
    QStringList right;  // empty: the right pane is gone
  };
  const Case cases[] = {
      {{"TAV12Tab"}, {"VR3Page", "NADRPage", "PV12Page"}},
      {{"VR3Tab", "PV12Tab"}, {"TAVPage", "NADRPage"}},
      {{"TAV12Tab", "VR3Tab", "NADRTab", "PV12Tab"}, {}},
  };
  for (const Case& c : cases) {
    QSettings settings;
    // Drops the sections hidden by the previous case, so that cases do not add up.
    settings.clear();
    for (const char* section : c.hidden) settings.setValue(QString(section) + "/Show", 0);
    settings.sync();
    CQuillonDlg dlg;
    EXPECT_EQ(TabsOf(dlg, dlg.RightPane()), c.right);
    EXPECT_EQ(dlg.PaneContainer()->Panes().size(), c.right.isEmpty() ? 1 : 2);
    EXPECT_EQ(TabsOf(dlg, dlg.LeftPane()), QStringList({"ProjectPage", "AdminPage", "SettingsPage"}));
  }
}

TEST_F(MainWindow, RestoredLayoutReplacesTheDefaultOne) {
  QByteArray state;
  {
    CQuillonDlg dlg;
    // Move every tab into the left pane, then keep that layout.
    CPaneContainer* container = dlg.PaneContainer();
    // RemoveTab is given control ids, while AddTab below is given small entry numbers; the two are
    // not interchangeable.
    for (int id : {dlg.TAVPageId(), dlg.VR3PageId(), dlg.NADRPageId(), dlg.PV12PageId()}) container->RemoveTab(id);
    for (int entry : {1, 3, 5, 6}) container->AddTab(dlg.LeftPane(), entry);
    state = container->SaveLayout();
  }
  QSettings().setValue("Quillon/State", state);
  QSettings().setValue("TAV12Tab/Show", 0);  // not applied to a restored layout
  CQuillonDlg dlg;
  ASSERT_EQ(dlg.PaneContainer()->Panes().size(), 1);
  // Three default left tabs plus the four moved ones.
  EXPECT_EQ(dlg.PaneContainer()->Panes()[0]->count(), 7);
  EXPECT_EQ(dlg.LeftPane(), nullptr);
}

TEST_F(MainWindow, DamagedLayoutFallsBackToTheDefault) {
  // The explicit length keeps the bytes after the embedded zero: 4 letters, 2 control bytes and 7
  // letters make 13.
  QSettings().setValue("Quillon/State", QByteArray("QPLY\x00\x01garbage", 13));
  CQuillonDlg dlg;
  EXPECT_EQ(dlg.PaneContainer()->Panes().size(), 2);
}
}  // namespace
