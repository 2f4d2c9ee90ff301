#pragma once
// What the tests of the acceleration-device page share: the page against the simulated
// device behind the simulated HID bridge, with four axes, 4 GB and the default rates; the
// wall clock reads 14 December 2026 09:30:05; message boxes are recorded and answered with
// m_answer.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "controls/CColorStatic.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "pages/CVR3Dlg.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/WallClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimVR3Device.h"
#include "sim/CSimVR3Recording.h"
#include "sim/SimInstrumentBlocks.h"
#include "support/MessageRecorder.h"
#include "DevicePageTestSupport.h"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class VR3PageFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    FillUiTextsWithIds();
    g_strAccFolder = m_dir.filePath("Acc");
    ASSERT_TRUE(QDir().mkpath(g_strAccFolder + "/Temp"));
    g_arrSensors.RemoveAll();
    g_nDefaultCalibDays = 365;
    m_sim.Files().AddFolder("TML");
    m_block = SimAccelFourAxesBlock(m_sim.Block());
    m_sim.SetBlock(m_block);
    m_path = m_bridge.AddDevice(0x10C4, 0x8982, QString("VR30001"), &m_sim);
    SetWallClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_boxes.push_back(request);
      return m_answer;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    m_sim.SetFileCommandHook({});
    SetWallClock({});
    g_arrSensors.RemoveAll();
  }

  // A recording made with the device's present parameter block.
  QByteArray Recording(const QString& id, int samples = 100) {
    CSimVR3Recording recording;
    recording.block = m_sim.Block();
    recording.id = id;
    recording.samples = samples;
    return recording.Bytes();
  }
  QByteArray Local(const QString& name) {
    QFile file(CVR3Dlg::TempPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Connects and waits until the worker has ended and its messages are handled.
  void ConnectAndDownload() {
    m_page->OnConnect();
    WaitIdle();
  }
  void WaitIdle() { WaitForPageWorker([this] { return m_page->IsConnectThreadRunning(); }); }
  void Disconnect() {
    m_page->OnConnect();
    QCoreApplication::sendPostedEvents();
    m_recorder.Clear();
  }

  // The row of the device file `name`, -1 when it has none.
  int RowOf(const QString& name) {
    for (int row = 0; row < List().GetItemCount(); ++row) {
      if (m_page->Items().At(size_t(List().GetItemData(row)))->FileName == name) return row;
    }
    return -1;
  }
  QString Text(int id) const { return static_cast<QLabel*>(m_page->Control(id))->text(); }
  CColorStatic* Colored(int id) const { return static_cast<CColorStatic*>(m_page->Control(id)); }
  QComboBox* Combo(int id) const { return static_cast<QComboBox*>(m_page->Control(id)); }
  CListCtrl_Category_Groups& List() { return *m_page->List(); }
  std::vector<LPARAM> Values(unsigned message) { return RecordedValues(m_recorder, message); }
  QStringList Column(int column) {
    QStringList texts;
    for (int row = 0; row < List().GetItemCount(); ++row) texts << List().GetItemText(row, column);
    return texts;
  }
  // The rate words of the device's block, X, Y, Z and second Z, from bytes 83..90.
  static std::vector<int> Rates(const std::vector<uint8_t>& block) {
    std::vector<int> rates;
    for (int k = 0; k < 4; ++k) rates.push_back(block[83 + 2 * k] | (block[84 + 2 * k] << 8));
    return rates;
  }
  // Marks entry `index` for deletion when the device is asked to open `name` for the
  // `nth` time (the first open is the header conversion, the second the download).
  void MarkWhenOpened(const QByteArray& name, int nth, size_t index) {
    auto opens = std::make_shared<int>(0);
    m_sim.SetFileCommandHook([this, name, nth, index, opens](const std::string& command, const QByteArray& opened) {
      if (command == "DOR" && opened == name && ++*opens == nth) m_page->MarkForDeletion(index);
    });
  }

  // Replies awaited for 200 ms keep 25 ms of real time.
  CClockSpeedScope m_speed{8.0};
  QTemporaryDir m_dir;
  CSimVR3Device m_sim;
  CSimHidBridge m_bridge;
  std::string m_path;
  std::vector<uint8_t> m_block;
  std::unique_ptr<CVR3Dlg> m_page = std::make_unique<CVR3Dlg>();
  testsupport::CMessageRecorder m_recorder{m_page.get()};
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  int m_answer = IDYES;
};
