#pragma once
// Compressed wear-monitoring files (".TC1" .. ".TC3", ".TPQ") are unpacked by a program
// outside this system before they are imported. The program is a setting (profile section
// "WearMonitor", key "UnpackProgram"; default <data root>/QVReport/unpq). It is started
// without a shell, with one argument: the path of the packed file, named "<NAME>.tml.pq";
// it must end with exit code 0 and leave the unpacked recording as "<NAME>.tml" beside it.
//
// The user's file is never touched: the program works on a copy in a work folder.
#include <QString>

#include "projects/MeasurementFiles.h"

// How long the unpack program may run, in program time (CClock).
inline constexpr int kWearMonitorUnpackTimeoutMs = 120000;

// The unpack program from the profile.
QString WearMonitorUnpackProgram();

// Whether `path` names a compressed wear-monitoring file: its name ends with "TC1", "TC2",
// "TC3" (taken as ".TPQ") or ".TPQ", in any case.
bool IsPackedWearMonitorFile(const QString& path);

// The name the unpacked recording of the packed file `path` is imported under: its name in
// capitals, ".TC1" .. ".TC3" read as ".TPQ" and then every "TC1" .. "TC3" taken out; a name
// longer than 12 characters is cut to its first 8 and last 4; ".TPQ" becomes ".TML".
// Empty when `path` is not packed.
QString UnpackedWearMonitorName(const QString& path);

// Unpacks a copy of the packed file `path` in `workFolder` with the unpack program and
// answers the unpacked recording there, named by UnpackedWearMonitorName. On failure (no
// such program, a time-out, an exit code other than 0, no unpacked file) the error says why
// and nothing of the work is left in the folder.
MEASFILERESULT UnpackWearMonitorFile(const QString& path, const QString& workFolder,
                                     int timeoutMs = kWearMonitorUnpackTimeoutMs);
