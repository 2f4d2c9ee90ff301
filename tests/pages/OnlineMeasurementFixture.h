#pragma once
// The online measurement page against both simulated devices behind the simulated HID
// bridge (and an empty USBXpress bus, where a test may plug a sound level meter), on a
// sped-up clock: the acceleration device with four axes (offset 32768, 16384
// counts for 2 g), the load device with firmware 3.14, channels 1-4 in use and suspension
// code 3. The page sits in a main-window stand-in whose messages are recorded; project 7's
// folder holds a recording numbered 0A already.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "../core/UiTextsForTest.h"
#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "pages/CMeasurementDlg.h"
#include "platform/CClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimSiBus.h"
#include "sim/CSimSoundMeter.h"
#include "sim/CSimTAVDevice.h"
#include "sim/CSimVR3Device.h"
#include "support/MessageRecorder.h"
#include "support/WaitUntil.h"

// How much faster program time runs than real time. Under ThreadSanitizer the host's threads
// run many times slower while the simulated devices keep to program time, so the clock is
// sped up less there: the host then keeps up with the streams, as it does on a real line.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kOnlineClockSpeed = 2.0;
#else
inline constexpr double kOnlineClockSpeed = 10.0;
#endif

class OnlineMeasurementFixture : public ::testing::Test {
protected:
  static constexpr int kProject = 7;

  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    FillUiTextsWithIds();
    g_strDataRoot = m_dir.path();
    g_nDefaultCalibDays = 365;
    g_arrSensors.RemoveAll();
    ASSERT_TRUE(QDir().mkpath(ProjectPath("ACC/VR3")));
    QFile old(ProjectPath("ACC/VR3/0000000A.TML"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));

    std::vector<uint8_t> block = m_accel.Block();
    for (int k = 0; k < 4; ++k) {
      block[size_t(2 * k)] = 0x00, block[size_t(2 * k + 1)] = 0x80;       // offset 32768
      block[size_t(8 + 2 * k)] = 0x00, block[size_t(9 + 2 * k)] = 0x40;  // gain 16384
    }
    block[64] = 0x0F;
    block[68] = '6';  // an identity of the acceleration device's family (sensor registry)
    block[76] = 2;    // made on 2 January 2021
    block[77] = 1;
    block[78] = 21;
    std::fill(block.begin() + 83, block.begin() + 91, 0);
    m_accel.SetBlock(block);
    m_accelPath = m_bridge.AddDevice(0x10C4, 0x8982, QString("VR30001"), &m_accel);

    std::vector<uint8_t> table(CSimTAVDevice::kChannelTableSize, 0);
    for (int k = 0; k < 4; ++k) table[size_t(16 * k + 11)] = 1;
    m_load.SetChannelTable(table);
    m_load.SetVersion(3, 1, 4);
    m_load.SetStatus(1);
    m_load.SetSuspensionCode(3);
    m_loadPath = m_bridge.AddDevice(0x10C4, 0x88C8, QString("TAV0001"), &m_load);
  }

  void TearDown() override {
    m_page.reset();
    g_arrSensors.RemoveAll();
    g_strDataRoot.clear();
  }

  QString ProjectPath(const QString& sub) const {
    return QDir(m_dir.path()).filePath(QStringLiteral("Projects/projdt%1/").arg(kProject) + sub);
  }

  // The sound level meter (model 1) on the USBXpress bus, beside a device of another kind.
  void PlugMeter() {
    m_siBus.AddDevice(std::string("381926"), nullptr);
    m_siBus.AddDevice(std::string("pcemsm4"), &m_meter);
  }

  void OpenPage() {
    m_page = std::make_unique<CMeasurementDlg>(kProject, &m_main);
    m_pageMessages = std::make_unique<testsupport::CMessageRecorder>(m_page.get());
    m_page->OnInitDialog();
  }

  // Runs the event loop until `done` holds.
  static bool WaitFor(const std::function<bool()>& done) { return testsupport::WaitUntil(done) && done(); }

  bool BothReady() {
    return WaitFor([this] {
      return m_page->Shared().devices[MEAS_DEV_ACCEL].state == MEAS_STATE_READY &&
             m_page->Shared().devices[MEAS_DEV_LOAD].state == MEAS_STATE_READY && m_page->RecordButton()->isEnabled();
    });
  }

  // Records until both devices passed `accelRecords` and `loadFrames` of program time. Both
  // devices have begun to stream by then: a device thread that a loaded machine holds back
  // would otherwise see the recording flag only after a short recording had ended, and record
  // nothing.
  bool RecordFor(int accelRecords, int loadFrames) {
    m_page->OnRecord();
    return WaitFor([&] {
      return m_accel.AccelStream().Made() > 0 && m_load.LoadStream()->Made() > 0 &&
             m_page->Shared().devices[MEAS_DEV_ACCEL].lastCounter >= accelRecords &&
             m_page->Shared().devices[MEAS_DEV_LOAD].lastCounter >= loadFrames;
    });
  }

  // Stops and waits until both files are announced to the main window. The records a device
  // sends until it answers the stop are stored; the stop runs on the real clock, because on a
  // loaded machine the last of them can come later than a sped-up echo wait allows. Before
  // the stop, the page reads every record the devices had sent: a loaded machine falls behind
  // streams on the sped-up clock, and a backlog longer than the echo wait would be cut off.
  bool StopAndWaitStored() {
    const CClockSpeedScope realTime(1.0);
    if (!WaitFor(CaughtUpWithStreams())) return false;
    m_page->OnRecord();
    return WaitFor([this] { return Count(m_mainMessages, WM_ADD_ACCEL_FILE) >= 1 && Count(m_mainMessages, WM_ADD_LOAD_FILE) >= 1; });
  }

  // Whether the page has read up to the last whole record each streaming device had sent when
  // this was called. Acceleration counters are compared as they are, the load device's 16-bit
  // counters modulo 2^16 (the page carries their wraps on).
  std::function<bool()> CaughtUpWithStreams() {
    const std::vector<uint32_t> accel = m_accel.AccelStream().SentCounters();
    const std::vector<uint32_t> load = m_load.LoadStream()->SentCounters();
    return [this, accel, load] {
      const MEASDEVICE& accelDevice = m_page->Shared().devices[MEAS_DEV_ACCEL];
      const MEASDEVICE& loadDevice = m_page->Shared().devices[MEAS_DEV_LOAD];
      const bool accelRead = accel.empty() || !accelDevice.streaming ||
                             static_cast<uint32_t>(accelDevice.lastCounter.load()) >= accel.back();
      const auto loadBehind = static_cast<int16_t>(static_cast<uint16_t>(load.empty() ? 0u : load.back()) -
                                                   static_cast<uint16_t>(loadDevice.lastCounter.load()));
      const bool loadRead = load.empty() || !loadDevice.streaming || loadBehind <= 0;
      return accelRead && loadRead;
    };
  }

  static int Count(testsupport::CMessageRecorder& recorder, unsigned message) {
    int n = 0;
    for (const auto& m : recorder.Messages()) n += m.message == message ? 1 : 0;
    return n;
  }

  QTemporaryDir m_dir;
  CClockSpeedScope m_speed{kOnlineClockSpeed};
  CSimVR3Device m_accel;
  CSimTAVDevice m_load;
  CSimHidBridge m_bridge;  // after the devices: they outlive it
  CSimSoundMeter m_meter{1};  // plugged in by PlugMeter
  CSimSoundMeter m_textMeter{0};
  CSimSiBus m_siBus;
  std::string m_accelPath, m_loadPath;
  QWidget m_main;
  testsupport::CMessageRecorder m_mainMessages{&m_main};
  std::unique_ptr<CMeasurementDlg> m_page;
  std::unique_ptr<testsupport::CMessageRecorder> m_pageMessages;
};
