#pragma once
// The project page with its wear-monitor jobs on a real project database, against the mock
// cloud, with a main window that records the jobs' queue status and list progress.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include "MockCloudProject.h"
#include "ProjectPageHarness.h"
#include "WhenDialogShows.h"
#include "core/UiTextsForTest.h"
#include "platform/Messaging.h"
#include "projects/MeasKind.h"
#include "sim/CSimWearCloud.h"
#include "wearmonitor/CProjectCloudJobs.h"
#include "wearmonitor/OstrelSettings.h"
#include "support/WaitUntil.h"


inline constexpr int kCloudJobsWaitMs = testsupport::kHangTimeoutMs;  // a bound for a hang, not a delay

// What the jobs post to the main window: queue status and list progress.
class CCloudMainRecorder : public QObject {
public:
  LRESULT OnMessage(WPARAM wParam, LPARAM lParam) {
    m_received.push_back({wParam, lParam});
    return 0;
  }
  LRESULT OnStatus(WPARAM wParam, LPARAM lParam) {
    m_status.push_back({wParam, lParam});
    return 0;
  }
  std::vector<std::pair<WPARAM, LPARAM>> m_received;  // WM_OSTREL_LIST_PROGRESS
  std::vector<std::pair<WPARAM, LPARAM>> m_status;    // WM_OSTREL_QUEUE_STATUS
  CMessageMap m_map{this,
                    {{WM_OSTREL_LIST_PROGRESS, &CCloudMainRecorder::OnMessage},
                     {WM_OSTREL_QUEUE_STATUS, &CCloudMainRecorder::OnStatus}}};
};

class ProjectCloudJobsTest : public ProjectPageHarness {
protected:
  static constexpr const char* kSerial = kMockCloudSerial;

  void SetUp() override {
    ProjectPageHarness::SetUp();
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(m_cloud.Start());
    PointProfileAtMockCloud(m_cloud.Host());
    // As the program registers the jobs, keeping the page's jobs at hand for the test.
    SetProjectCloudJobsFactory([this](CProjectDlg& page) {
      auto jobs = std::make_unique<CProjectCloudJobs>(page);
      m_pJobs = jobs.get();
      return jobs;
    });
  }
  void TearDown() override {
    m_page.reset();
    SetProjectCloudJobsFactory({});
    QSettings().remove("WearMonitor");
    ProjectPageHarness::TearDown();
  }

  QString WearFolder(int DataID) const { return ProjectFolder(DataID) + "/OSTREL"; }
  // A project with its wear-monitor folder, with or without connection settings.
  void AddWearProject(int DataID, const QString& name, bool withSettings) {
    AddProject(DataID, name);
    ASSERT_TRUE(QDir().mkpath(WearFolder(DataID)));
    if (!withSettings) return;
    ASSERT_TRUE(WriteMockCloudSettings(DataID, m_cloud.Host()));
  }
  void OpenPage() {
    Open();
    m_page->SetMainWindow(&m_cloudMain);
  }
  void Post(unsigned message, WPARAM wParam, LPARAM lParam) { PostMessage(m_page.get(), message, wParam, lParam); }
  HTREEITEM FolderNode(int DataID) const {
    return Tree().FindItemInProject(Tree().FindProjectItem(DataID), MEASKIND_OSTREL);
  }
  // The nodes of kind below the project's wear-monitor folder, any depth.
  std::vector<PROJECTMEASLISTITEM> Entries(int kind) const {
    std::vector<PROJECTMEASLISTITEM> out;
    for (const PROJECTMEASLISTITEM& e : Tree().GetMeasList()) {
      if (e.hItem != 0 && e.kind == kind) out.push_back(e);
    }
    return out;
  }
  int Image(HTREEITEM node) const {
    int image = -1, selected = -1;
    Tree().GetItemImage(node, image, selected);
    return image;
  }
  bool WaitForBoxes(std::size_t count) {
    return QTest::qWaitFor([&] { return m_boxes.size() >= count; }, kCloudJobsWaitMs);
  }
  static QByteArray Recording() {
    QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/QV_310.TML");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  CSimWearCloud m_cloud;
  CCloudMainRecorder m_cloudMain;
  CProjectCloudJobs* m_pJobs = nullptr;  // the open page's
};
