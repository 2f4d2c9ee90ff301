#pragma once
// The inspection-system page with its three units simulated behind the HID bridge: the
// test-control unit, the sensor unit (with the unit's own identity) and the load device.
// Message boxes are recorded and answered from a queue; program time runs faster.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "nadr/units/CNadrDOVDlg.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "sim/CSimDOVDevice.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"
#include "sim/CSimVR3Device.h"
#include "support/MessageRecorder.h"
#include "support/WaitUntil.h"

class CSimNadrScenario;

namespace nadrtest {

constexpr uint16_t kVid = 0x10C4;
constexpr uint16_t kDOVPid = 0x8A78;
constexpr uint16_t kKL2Pid = 0x8A79;
constexpr uint16_t kTAVPid = 0x88C8;

// Waits, handling the page's messages, until `done` holds.
using testsupport::WaitUntil;

class NadrPage : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the page (after the simulators are set as the test wants them).
  void MakePage();
  // Presses a unit's connect button and waits until its job ended.
  void Connect(NADRUNIT unit);
  // Waits until no job of `unit` runs and every message it posted is handled.
  bool WaitIdle(NADRUNIT unit);
  QString Text(int id) const;

  // Every box shown, in order; the answers given are taken from m_answers (IDOK when empty).
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  std::deque<int> m_answers;

  CClockSpeedScope m_speed{3.0};
  QTemporaryDir m_dir;
  CSimDOVDevice m_dov;
  CSimVR3Device m_kl2;
  CSimTAVDevice m_tav;
  CSimHidBridge m_bridge;
  std::unique_ptr<CNadrDOVDlg> m_page;
};

// The page with its units holding a three-unit scenario's files.
class NadrScenarioPage : public NadrPage {
protected:
  // Fills the three units from `scenario`; `replace` swaps a file's bytes on the sensor unit.
  void FillUnits(const CSimNadrScenario& scenario, const std::map<QString, QByteArray>& replace = {});
  // Connects the sensor unit and the load device, then the test-control unit (its messages
  // recorded from here), whose listing starts the sync steps; returns once both are done.
  void ConnectAll();
  // The record of project `d`; an empty one when there is none.
  const NADRMEASLISTITEM& Record(const QString& d) const;
  // The text in `column` of project d's row.
  QString Cell(const QString& d, int column) const;
  // The lParams of `message` recorded since the test-control unit was connected.
  std::vector<LPARAM> Recorded(unsigned message);

  std::unique_ptr<testsupport::CMessageRecorder> m_recorder;
};

// The units' parameter blocks as the simulators carry them: identity, calibration date,
// memory and battery codes.
std::vector<uint8_t> DOVBlock(QDate calibrated, uint8_t memoryCode, uint8_t batteryCode);
std::vector<uint8_t> KL2Block(QDate calibrated);
std::vector<uint8_t> TAVBlock(QDate calibrated);

}  // namespace nadrtest
