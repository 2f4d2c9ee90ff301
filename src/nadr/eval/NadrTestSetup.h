#pragma once
// What an inspection test view does with a measurement before its threads run: the test list
// from PROJDATA.TML, the one-time time alignment of the safeties recordings, and which tests
// have readable files (with the recording time the list shows).
#include <QString>

#include <vector>

#include "nadr/eval/SINGLENADRTESTITEM.h"
#include "platform/COleDateTime.h"

struct NADRTESTSETUP {
  bool projectFileRead = false;   // false: no list, no threads
  bool syncCorrectionsApplied = false;
  std::vector<SINGLENADRTESTITEM> tests;
  // From PROJDATA.TML: the standard of its parameter block (NADRSTANDARD_NONE without a
  // valid block) and the safety-gear type of its project data (-1 without).
  int standard = 0;
  int safetyGearType = -1;
  // What went wrong on the way (the alignment marker not saved, a recording not aligned);
  // empty when nothing did. The view shows it in its status line.
  QString problem;
};

// Builds the test list of the measurement in `measurementFolder` (Part of project DataID).
// When `syncCorrectionsApplied` is false and the file's "TimeOffset" record does not say so
// either, the alignment runs once: the "TimeOffset" marker is saved first, and only when
// that succeeded are the safeties recordings shifted by the sync offsets, and only files
// inside the project's folder. A failure of either is named in `problem`. Then every test's
// files are opened: dataValid when all it names can be read, date from its acceleration
// file (else its load file) in the user's locale.
// Whether the measurement's PROJDATA.TML says hydraulic lift ("ElevatorType" 1 or 2); false
// also when it cannot be read.
bool IsHydraulicNadrMeasurement(const QString& measurementFolder);

NADRTESTSETUP PrepareNadrTests(const QString& measurementFolder, int DataID, bool syncCorrectionsApplied);

// A recording's start as the test list shows it (the user's short date and time); empty for
// a time that is not valid.
QString NadrRecordingTime(const COleDateTime& time);
