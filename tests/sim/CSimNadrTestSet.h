#pragma once
// Test data of the inspection system: whole measurement folders as the inspection-system
// page stores them, made from kinematic scripts, with the ground truth of every test.
//
// A set holds traction-lift tests (codes 2..64) and hydraulic tests ('A'..'J'). Write puts
// into the measurement folder
//   DOV/PROJDATA.TML                  parameter block (standard), project record, the test
//                                     records in the order added, report header lines
//   DOV/<name>.SNC, ACC/KL2/<name>.SNC, Load/MEAS/<name>.SNC   sync files of the three units
//   Load/MEAS/carweigh.tml, cw_weigh.tml   weighing files
//   <test folder>/ACCELnnn.TML, LOADnnnn.TML   per-test files, numbered as the download
//                                     numbers them: per folder and file kind in test order,
//                                     codes 2 and 64 sharing the counter of EKARBE
//   <hydraulic folder>/%08X.TML       pressure recordings with optical-input words
// The per-test file writers are public, so that a test can make a single file with one
// property (no calibration block, a range byte, fewer sensors than ropes, ...).
#include <QString>

#include <cstdint>
#include <vector>

// The run of one test: the car at rest, accelerating at 1 m/s² to `speed` (negative:
// downwards), running, then braked with a constant `deceleration` to a stop, at rest again.
struct SIMKINEMATICS {
  double restBefore = 1.0;     // s
  double speed = -1.0;         // m/s: trip speed, or impact speed on the buffer
  double runTime = 0.5;        // s at constant speed
  double deceleration = 6.0;   // m/s², magnitude
  double restAfter = 1.0;      // s
  double noise = 0.02;         // m/s² r.m.s.
  // Rope load (kg): `carLoad` throughout, dipping by `loadDip` (half a cosine) while the
  // car is braked.
  double carLoad = 800.0;
  double loadDip = 150.0;
  // Platform tilt: the lateral channels X and Y read this (m/s²) from the middle of the
  // recording on, 0 before it (0.1 m/s² is a level changed by 32.046 mm/m).
  double tilt = 0.0;
};

// What the script makes true; written to the ground-truth file.
struct SIMGROUNDTRUTH {
  std::uint8_t code = 0;
  double tripSpeed = 0.0;      // m/s at the start of braking
  double impactSpeed = 0.0;    // m/s on the buffer (buffer tests; 0 otherwise)
  double deceleration = 0.0;   // m/s²
  double stopTime = 0.0;       // s from the start of the recording to standstill
  double stopDistance = 0.0;   // m travelled while braking
  double travel = 0.0;         // m travelled from rest to rest
  double minimumLoad = 0.0;    // kg, the least rope load
  double duration = 0.0;       // s recorded
};

// The car's vertical acceleration (m/s², gravity not included) of a script at `rate`,
// with its noise (a fixed-seed generator, `seed`).
std::vector<double> SimVerticalAcceleration(const SIMKINEMATICS& script, double rate, unsigned seed);
// The rope load (kg) of a script at `rate`.
std::vector<double> SimRopeLoad(const SIMKINEMATICS& script, double rate);
SIMGROUNDTRUTH SimGroundTruth(std::uint8_t code, const SIMKINEMATICS& script);

// An acceleration-sensor file: channel 3 (6000 samples/s) from `vertical`, channels 0..2 at
// 1000 samples/s (X and Y from `lateral` when given, else 0; Z at 1 g).
struct SIMACCELFILE {
  std::vector<double> vertical;   // m/s², 6 per millisecond record
  std::vector<double> lateral;    // m/s², one per record
  bool calibrated = true;         // false: no calibration block
  std::uint8_t rangeG = 4;        // measuring range of the second Z axis
};
// A continuous load file: `ropes` rope channels marked used, each carrying load / ropes.
struct SIMLOADFILE {
  std::vector<double> load;       // kg per sample
  double rate = 1000.0;           // 1000: device version 3.20 (12 channels); 100: 3.67
  int ropes = 4;                  // channels marked used (0: no sensor table record)
  int loadedChannels = -1;        // channels carrying the load; -1: `ropes`
  bool ropeCorrectionFlag = false;  // parameter flag 0x20
  bool singleChannel = false;     // version 3.67 single-channel recording (1000 samples/s)
};
// A pressure-sensor file: 2000 samples/s in 45-byte frames of 20, and optionally the
// optical input box's words.
struct SIMPRESSUREFILE {
  std::vector<double> pressure;   // kPa; padded to whole frames with the last value
  std::vector<std::uint32_t> inputs;
  bool withInputs = true;
};

// Removes the record `tag` from a TML file (to make files without a record a save requires).
bool SimRemoveRecord(const QString& path, const char* tag);

// A sync file of unit `unit` (1 test-control unit, 2 sensor unit, 3 load device) with five
// events sent by the test-control unit, logged at counters firstCounter + step × e, e = 0..4,
// at 1000 counts per second.
bool SimWriteSyncFile(const QString& path, std::uint8_t unit, std::uint32_t firstCounter, std::uint32_t step);

bool SimWriteAccelFile(const QString& path, const SIMACCELFILE& spec);
bool SimWriteLoadFile(const QString& path, const SIMLOADFILE& spec);
bool SimWritePressureFile(const QString& path, const SIMPRESSUREFILE& spec);

class CSimNadrTestSet {
public:
  void SetStandard(std::uint8_t standard) { m_standard = standard; }
  void SetRopes(int ropes) { m_ropes = ropes; }
  // The load files' sensors: `sensors` rope channels used (the rope count by default), and
  // the parameter flag 0x20 that scales fewer sensors to the ropes.
  void SetLoadSensors(int sensors, bool ropeCorrection) {
    m_loadSensors = sensors;
    m_ropeCorrection = ropeCorrection;
  }
  void AddTest(std::uint8_t code, const SIMKINEMATICS& script);
  // A traction-lift test from recorded rows: vertical acceleration (m/s², 6000 samples/s)
  // and rope load (kg, 1000 samples/s), each written when not empty.
  void AddRecordedTest(std::uint8_t code, std::vector<double> vertical, std::vector<double> load);
  // A hydraulic test: pressure (kPa) at 2000 samples/s.
  void AddHydraulicTest(std::uint8_t code, std::vector<double> pressure);
  // A raw test record of a kind the unit does not know (6 or more).
  void AddUnknownRecord(std::uint8_t storedKind);

  // Writes the measurement into `folder` (created) and the ground truth of every traction
  // test to `truthPath` (lines "<key> <value>", one block per test). False when a file
  // cannot be written.
  bool Write(const QString& folder, const QString& truthPath) const;
  const std::vector<SIMGROUNDTRUTH>& Truth() const { return m_truth; }

private:
  struct TEST {
    std::uint8_t storedKind;
    std::uint8_t code;
    SIMKINEMATICS script;
    std::vector<double> pressure;
    std::vector<double> vertical;  // recorded rows of AddRecordedTest
    std::vector<double> load;
  };
  double Duration(const TEST& test) const;
  std::vector<TEST> m_tests;
  std::vector<SIMGROUNDTRUTH> m_truth;
  std::uint8_t m_standard = 0;
  int m_ropes = 4;
  int m_loadSensors = -1;  // -1: m_ropes
  bool m_ropeCorrection = false;
};
