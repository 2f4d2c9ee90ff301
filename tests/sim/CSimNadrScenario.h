#pragma once
// The three units of the inspection system after an inspection, as the inspection-system
// page finds them: from a script of projects and tests and one clock model it fills each
// simulated unit's file system (CSimFileSystem) with the folders "PR/<d>":
//
//   test-control unit   <p>.TML (project file: project record with the weighing flags,
//                       one test record per test, the counts of its own counter) and
//                       SYNCTABL.TML
//   sensor unit         SYNCTABL.TML and ACC_DATA.TML: a 373-byte header, then the sample
//                       record of 24-byte records 'S', tick, X, Y, Z, six fast samples, 0x13,
//                       one per tick of its counter over the whole recording
//   load device         SYNCTABL.TML, the weighing files CW_WEIGH.TML, CARWEIGH.TML,
//                       TIEWEIGH.TML (with sensors) and LOADDATA.TML: a 619-byte header, then
//                       the sample record of 7-, 24- or 29-byte records by the firmware
//                       version, one per tick of its counter
//
// File names are kept in upper case, as the units keep them and as the program asks for
// them.
// Headers are written by the program's file classes and padded with a record no reader
// takes to the exact size the units use.
//
// Clocks: every unit counts ticks of its own counter, counter(t) = offset + rate × (1 +
// drift) × t at scenario time t (seconds). The test-control unit sends a numbered sync event
// every `syncInterval` seconds; its table logs each event once per receiving unit (the entry
// names that unit), each receiver logs the events it got (entries naming itself), unless the
// event is among its dropped events. So the mapping of the sensor unit's or the load
// device's time onto the test-control unit's comes from the two units' tables.
//
// Every test keeps its true window (scenario times and the counters of all three units), the
// reference for the matching and the cut of the recordings.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/COleDateTime.h"

class CSimFileSystem;

enum SIMNADRUNIT : int { SIMUNIT_CONTROL = 0, SIMUNIT_SENSOR = 1, SIMUNIT_LOAD = 2 };

struct SIMUNITCLOCK {
  std::uint16_t rate = 1000;  // ticks per second, also the unit's CounterRate record
  double offset = 5000.0;     // counter at scenario time 0
  double driftPpm = 0.0;      // the counter runs this many millionths fast (negative: slow)
  std::set<int> dropped;      // sync events this unit did not log (receiving units)

  // The counter at scenario time t, truncated.
  std::uint32_t CounterAt(double t) const;
};

// One test: the car braked in the middle half of the window, the rope load dipping by a half
// cosine over the window. A test with recorded rows takes them instead, from its start on
// (the last value holds to the window's end).
struct SIMSCENARIOTEST {
  std::uint8_t code = 4;      // NADRTESTTYPE
  double start = 2.0;         // s of scenario time
  double duration = 2.0;      // s
  double carLoad = 800.0;     // kg outside the dip
  double loadDip = 150.0;     // kg less at the middle of the window
  double deceleration = 6.0;  // m/s²
  std::vector<double> vertical{};  // m/s² (gravity not included) at 6000 samples/s
  std::vector<double> load{};      // kg at 1000 samples/s
};

struct SIMSCENARIOPROJECT {
  QString name;               // d, the folder in "PR"
  QString projectName = QStringLiteral("SIM LIFT");
  QString liftSerial = QStringLiteral("L 4711");
  std::vector<SIMSCENARIOTEST> tests;
  bool weighings = true;      // car and counterweight weighings made (files on the load device)
  bool tieWeighing = false;   // tie-down weighing made
  // Rated load (kg); 0 keeps the control unit's usual 630 kg. The weighings (rope loads of a
  // 2:1 lift) make the car 1600 kg and the counterweight 2230 kg.
  std::uint16_t ratedLoad = 0;
  double syncInterval = 1.0;  // s between sync events, the first at 0.5 s
};

// What a test really was: its scenario times and each unit's counter at both ends (indexed
// by SIMNADRUNIT).
struct SIMTESTWINDOW {
  double start = 0.0;
  double end = 0.0;
  std::array<std::uint32_t, 3> from{};
  std::array<std::uint32_t, 3> to{};
};

class CSimNadrScenario {
public:
  static constexpr int kAccelHeaderSize = 373;
  static constexpr int kLoadHeaderSize = 619;
  static constexpr int kAccelRecordSize = 24;
  // The recordings run this long after the last test's end.
  static constexpr double kRecordingTail = 1.0;

  CSimNadrScenario();

  SIMUNITCLOCK& Clock(SIMNADRUNIT unit) { return m_clocks[static_cast<std::size_t>(unit)]; }
  const SIMUNITCLOCK& Clock(SIMNADRUNIT unit) const { return m_clocks[static_cast<std::size_t>(unit)]; }
  // The load device's firmware version: 3.34 and above 7-byte records (one channel), above
  // 0.41 and below 3.139 24-byte records, otherwise 29-byte records.
  void SetLoadFirmware(float version) { m_fLoadFirmware = version; }
  float LoadFirmware() const { return m_fLoadFirmware; }
  int LoadRecordSize() const;
  // The tick number of the first record of every acc_data.tml; by default the sensor
  // unit's counter when the recording starts.
  void SetFirstAccelTick(std::optional<std::uint32_t> tick) { m_firstAccelTick = tick; }
  // The rope channels of the load device.
  void SetRopes(int ropes) { m_nRopes = ropes; }
  // The units' clock reading at scenario time 0, the date of every file they write.
  void SetRecordingStart(const COleDateTime& start) { m_recordingStart = start; }

  SIMSCENARIOPROJECT& AddProject(const QString& d);
  const std::vector<SIMSCENARIOPROJECT>& Projects() const { return m_projects; }

  // Writes every project into the three file systems (the folder "PR" is made when
  // missing); false, with what failed in `error`, when a file cannot be made. Fills the
  // device character table first (the names are key codes), so call it before any thread
  // that reads the table runs.
  bool Fill(CSimFileSystem& control, CSimFileSystem& sensor, CSimFileSystem& load, QString* error = nullptr) const;

  // The true window of test `test` of project `d`.
  SIMTESTWINDOW TrueWindow(const QString& d, int test) const;
  // The unit's own 6-byte id (the "Itself" record of its sync tables).
  static std::array<std::uint8_t, 6> UnitId(SIMNADRUNIT unit);
  // The vertical acceleration (m/s², without gravity) and the rope load (kg) of a project
  // at scenario time t.
  static double Acceleration(const SIMSCENARIOPROJECT& project, double t);
  static double Load(const SIMSCENARIOPROJECT& project, double t);
  // The end of a project's recordings: the last test's end and the tail.
  static double RecordingEnd(const SIMSCENARIOPROJECT& project);

private:
  const SIMSCENARIOPROJECT* Find(const QString& d) const;

  std::array<SIMUNITCLOCK, 3> m_clocks;
  std::vector<SIMSCENARIOPROJECT> m_projects;
  float m_fLoadFirmware = 3.74f;
  std::optional<std::uint32_t> m_firstAccelTick;
  int m_nRopes = 4;
  COleDateTime m_recordingStart{2026, 11, 3, 9, 0, 0};
};
