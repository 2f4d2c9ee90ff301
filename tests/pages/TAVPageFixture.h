#pragma once
// What the tests of the load-device page share: the page against the simulated instrument.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>
#include <vector>

#include "controls/CColorStatic.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "pages/CTAVDlg.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/WallClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"
#include "sim/SimInstrumentBlocks.h"
#include "support/MessageRecorder.h"
#include "DevicePageTestSupport.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A reference file of the load device.
inline QByteArray Fixture(const char* name) {
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/" + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page with the simulated instrument behind the simulated HID bridge: identity 001122334455,
// calibrated 17 May 2024, firmware 3.75, the six measurement folders; the wall clock reads
// 14 December 2026 09:30:05; message boxes are recorded and answered with m_answer.
class TAVPageFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    FillUiTextsWithIds();
    g_strTAVFolder = m_dir.filePath("TAV");
    for (const char* folder : {"ADJUST", "BALANCE", "TRACTION", "COMBPLAT", "MEAS", "SINGLE"}) {
      ASSERT_TRUE(QDir().mkpath(g_strTAVFolder + "/Temp/" + folder));
      m_sim.Files().AddFolder(folder);
    }
    g_arrSensors.RemoveAll();
    g_nDefaultCalibDays = 365;
    m_sim.SetVersion(3, 7, 5);
    // Calibrated 17 May 2024, 9 Ah, 4 GB.
    m_sim.SetBlock(SimLoadDeviceBlock({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, QDate(2024, 5, 17), 2, 1));
    m_bridge.AddDevice(0x10C4, 0x88C8, QString("TAV0001"), &m_sim);
    SetWallClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_questions.push_back(request.strText);
      m_boxes.push_back(request);
      return m_answer;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    SetWallClock({});
    g_arrSensors.RemoveAll();
  }

  // Connects and waits until the worker has ended and its messages are handled.
  void ConnectAndDownload() {
    m_page.OnConnect();
    WaitIdle();
  }
  void WaitIdle() { WaitForPageWorker([this] { return m_page.IsConnectThreadRunning(); }); }

  QString Text(int id) const { return static_cast<QLabel*>(m_page.Control(id))->text(); }
  CColorStatic* Colored(int id) const { return static_cast<CColorStatic*>(m_page.Control(id)); }
  CListCtrl_Category_Groups& List() { return *m_page.List(); }
  std::vector<LPARAM> Values(unsigned message) { return RecordedValues(m_recorder, message); }
  // The rows' texts of one column, in row order.
  QStringList Column(int column) {
    QStringList texts;
    for (int row = 0; row < List().GetItemCount(); ++row) texts << List().GetItemText(row, column);
    return texts;
  }

  // Replies awaited for 200 ms keep 25 ms of real time; the parameter read waits out 5 s.
  CClockSpeedScope m_speed{8.0};
  QTemporaryDir m_dir;
  CSimTAVDevice m_sim;
  CSimHidBridge m_bridge;
  CTAVDlg m_page;
  testsupport::CMessageRecorder m_recorder{&m_page};
  std::vector<QString> m_questions;
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  int m_answer = IDYES;
};
