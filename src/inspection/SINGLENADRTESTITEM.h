#pragma once
// One test of an inspection view's test list, copied by value.
#include <QString>

#include <array>
#include <cstdint>

struct SINGLENADRTESTITEM {
  std::uint8_t type = 0;                    // NADRTESTTYPE
  std::array<std::int32_t, 5> start{};      // [0]: start count of the test record
  std::array<std::int32_t, 5> end{};        // [0]: end count of the test record
  double duration = 0.0;                    // s; filled by the download only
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
