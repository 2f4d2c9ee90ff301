#pragma once
// The force page against the simulated force converter on a simulated USBXpress bus, on a
// sped-up clock. The converter's constants are 1000, 2000, 1 (raw 2000 is 1.0 mV/V); the
// profile holds the defaults (10 kN, 2.0 mV/V), so raw 2000 shows 5000 N. The page sits in a
// main-window stand-in that keeps the files announced to it; project 7's folder exists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <qcustomplot.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "../core/UiTextsForTest.h"
#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "core/AppGlobals.h"
#include "pages/CBRKForceDlg.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "sim/CSimBRKConverter.h"
#include "sim/CSimSiBus.h"
#include "support/WaitUntil.h"

// The main window as the force page sees it: the stored files it is told about and the
// answer to the close request.
class CForceMainStandIn : public QWidget {
public:
  struct ADDED {
    WPARAM DataID;
    QString path;
  };
  LRESULT OnAddForceFile(PROGRAMMESSAGE& msg) {
    const QString* path = msg.Payload<QString>();
    m_added.push_back({msg.wParam, path ? *path : QString()});
    return 0;
  }
  LRESULT OnTabClosed(WPARAM wParam, LPARAM lParam) {
    m_closed.push_back({wParam, lParam});
    return 0;
  }
  std::vector<ADDED> m_added;
  std::vector<std::pair<WPARAM, LPARAM>> m_closed;
  CMessageMap m_map{this,
                    {{WM_ADD_FORCE_FILE, &CForceMainStandIn::OnAddForceFile},
                     {WM_TAB_CLOSED, &CForceMainStandIn::OnTabClosed}}};
};

class BRKForcePageFixture : public ::testing::Test {
protected:
  static constexpr int kProject = 7;

  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    FillUiTextsWithIds();
    g_strDataRoot = m_dir.path();
    QSettings().remove("ForceSensor");
    ASSERT_TRUE(QDir().mkpath(ProjectFolder()));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
    m_converter.SetConstants(1000, 2000, 1);
    m_converter.SetRaw(2000);
    m_converter.SetSamplePeriod(40);
    m_path = m_bus.AddDevice(std::string("BRK000"), &m_converter);
  }

  void TearDown() override {
    m_page.reset();
    SetMessageBoxHandler({});
    QSettings().remove("ForceSensor");
    g_strDataRoot.clear();
  }

  QString ProjectFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("Projects/projdt%1").arg(kProject)); }
  QString ForceFile(const char* name) const { return ProjectFolder() + QStringLiteral("/BRKForce/") + QLatin1String(name); }

  void OpenPage() {
    m_page = std::make_unique<CBRKForceDlg>(kProject, &m_main);
    m_page->OnInitDialog();
  }

  // Runs the event loop until `done` holds.
  static bool WaitFor(const std::function<bool()>& done) { return testsupport::WaitUntil(done) && done(); }

  bool ShowsForce(const QString& text) {
    return WaitFor([&] { return m_page->ForceText()->text() == text; });
  }

  bool Live() {
    return WaitFor([this] { return m_page->Lamp()->GetLedState() == 1 && m_page->StartButton()->isEnabled(); }) &&
           ShowsForce(QStringLiteral("5000 N"));
  }

  // How often the page's worker read the converter's constants: once each time it opened it.
  int ConstantsReads() const {
    const std::string commands = m_converter.Commands();
    return static_cast<int>(std::count(commands.begin(), commands.end(), 'C'));
  }

  // Live again after a recording. The worker opens the converter anew once a recording ends;
  // until the page has taken what it posted on the way, the lamp and the force still show the
  // state from before the recording.
  bool LiveAgain(int constantsReadsBefore) {
    return WaitFor([&] { return ConstantsReads() > constantsReadsBefore; }) && Live();
  }

  // Records until the page has drawn `points` samples, then stops and waits for the file.
  bool RecordAndStore(int points, size_t filesBefore) {
    m_page->OnStartStop();
    if (!WaitFor([&] { return m_page->Chart()->graph(0)->dataCount() >= points; })) return false;
    m_page->OnStartStop();
    return WaitFor([&] { return m_main.m_added.size() > filesBefore; });
  }

  QTemporaryDir m_dir;
  CClockSpeedScope m_speed{10.0};
  CSimBRKConverter m_converter;
  CSimSiBus m_bus;  // after the converter: it outlives the bus
  std::string m_path;
  CForceMainStandIn m_main;
  std::unique_ptr<CBRKForceDlg> m_page;
  QStringList m_boxes;
};
