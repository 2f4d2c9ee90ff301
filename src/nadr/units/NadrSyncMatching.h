#pragma once
// The matching of an inspection measurement's tests onto the continuous recordings of the
// sensor unit and the load device. The test-control unit records each test as two counts of
// its own counter; the sync tables of the three units give, per unit, the linear mapping
// control time = factor x unit time + offset (CSyncFileSet, from the first and the last common
// sync event). A test's window on a unit is the exact inverse of that mapping:
//   t0 = (ts - offset) / factor,  t1 = duration / factor + t0     (seconds on the unit's clock)
// in fast-channel samples of the sensor unit (six per counter tick) and in samples of the
// load device (one per tick). Tests of codes 2, 4, 16, 32 and 64 start 2 s early (lead-in)
// and use the sensor unit; codes 4 and 8 use the load device.
//
// A test that cannot be mapped onto a unit keeps the window 0..0 with the state saying why
// (SINGLENADRTESTITEM::window): no valid mapping, or a window before the recording's start,
// ending before it starts, or too long for a count. It is never clamped into another window.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "nadr/units/NADRMEASLISTITEM.h"
#include "tml/CSyncFileSet.h"

class CNadrMeasurementFolder;

inline constexpr double kNadrLeadInSeconds = 2.0;
inline constexpr int kNadrFastSamplesPerTick = 6;
inline constexpr std::uint64_t kNadrSensorBytesPerTick = 24, kNadrSensorHeaderBytes = 373;
inline constexpr std::uint64_t kNadrLoadBytesPerSample = 7, kNadrLoadHeaderBytes = 619;
// Taken from a row's sync percent per test and unit that cannot be mapped.
inline constexpr int kNadrUnmappedPenalty = 10;

// The clocks of one measurement: the three counter rates (1 when a sync file has none, a
// short one or 0) and the mappings of the sensor unit's and the load device's time onto the
// test-control unit's.
struct NADRSYNCCLOCKS {
  double controlRate = 1.0;
  double sensorRate = 1.0;
  double loadRate = 1.0;
  SYNCTIMEMAPPING sensor;
  SYNCTIMEMAPPING load;
};
NADRSYNCCLOCKS NadrSyncClocks(const CSyncFileSet& set);

// What matching one test added: the expected bytes of its cuts and the units it failed on.
struct NADRTESTMATCH {
  std::uint64_t sensorBytes = 0;
  std::uint64_t loadBytes = 0;
  bool sensorFailed = false;
  bool loadFailed = false;
};
// Maps `test` (type and control counts as read from the project file): applies the lead-in to
// its control start, sets its duration, its windows and their states.
NADRTESTMATCH NadrMatchTest(const NADRSYNCCLOCKS& clocks, SINGLENADRTESTITEM& test);

// The outcome of matching one row.
struct NADRROWMATCH {
  bool loaded = false;       // the project file loaded; otherwise the row is unchanged
  bool markSaved = false;    // the TimeOffset mark was stored in the project file
  std::uint64_t sensorBytes = 0;
  std::uint64_t loadBytes = 0;
  QStringList messages;      // for the row's message column, in order
};
// Matches the row whose temporary measurement folder is `folder`: reads the first 50 test
// records of its project file into the row's tests (records of an unknown kind are passed
// over), lowers its sync percent by 10 per unmapped test and unit (not below 0), sums the
// expected bytes into the row, and marks the project file as matched (TimeOffset 1).
NADRROWMATCH NadrMatchRow(const CNadrMeasurementFolder& folder, NADRMEASLISTITEM& row);
