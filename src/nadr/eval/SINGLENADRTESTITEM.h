#pragma once
// One test of an inspection view's test list, copied by value.
#include <QString>

#include <array>
#include <cstdint>

// The slots of a test's start and end marks: the test-control unit's counts (the test
// record's, read by the views), and the test's window in the sensor unit's recording (fast-
// channel samples, six per tick) and in the load device's (samples), which the inspection
// page's matching step computes and its downloads read. 0 to 0: no window.
enum NADRTESTMARK : std::size_t { NADRMARK_CONTROL = 0, NADRMARK_SENSOR = 1, NADRMARK_LOAD = 2 };

// What the matching step made of a test's window in one unit's recording. Only a mapped
// window is cut; a mapped window may well start at sample 0.
enum NADRWINDOWSTATE : std::uint8_t {
  NADRWINDOW_NOT_NEEDED = 0,    // the test records nothing on that unit (or was not matched)
  NADRWINDOW_MAPPED = 1,        // start..end is the window
  NADRWINDOW_NO_MAPPING = 2,    // the unit's sync table shares fewer than two events with the test-control unit's
  NADRWINDOW_OUT_OF_RANGE = 3,  // the window lies before the recording, ends before it starts, or is too long
};

struct SINGLENADRTESTITEM {
  std::uint8_t type = 0;                    // NADRTESTTYPE
  std::array<std::int32_t, 5> start{};      // indexed by NADRTESTMARK
  std::array<std::int32_t, 5> end{};
  std::array<NADRWINDOWSTATE, 3> window{};  // per NADRTESTMARK (sensor and load); set by the page
  // Per NADRTESTMARK (sensor and load): the test's file of that unit was cut, reloaded,
  // fitted and saved by the inspection page's download.
  std::array<bool, 3> written{};
  double duration = 0.0;                    // s on the test-control unit's clock; filled by the page
  QString accelFile;                        // full paths; empty when the test has none
  QString loadFile;
  QString pressureFile;
  bool dataValid = false;                   // every named file could be read
  std::int32_t reserved = 0;
  bool hasResult = false;                   // the evaluation's result block is valid
  bool evaluated = false;                   // the evaluation has run
  bool loaded = false;                      // the files are in the test's evaluation object
  QString date;                             // recording time as the list shows it
  QString name;                             // list text of the kind
  QString chartPicture;                     // "tmpBMP%02d.bmp" with the test's list index
  bool noA17Verdict = false;                // safeties test of a safety gear of type 3
  std::int32_t recordIndex = 0;             // entry of the test record in PROJDATA.TML
};
