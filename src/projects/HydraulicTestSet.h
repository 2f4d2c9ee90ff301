#pragma once
// A new hydraulic inspection test set of a lift project: the first free numbered folder in
// the project's "NADR" folder with a "DOV/PROJDATA.TML" that describes the lift, so that the
// hydraulic test view can record into it like into a set downloaded from the inspection
// system. Nothing that exists is ever replaced.
#include <cstdint>
#include <functional>

#include <QString>

#include "platform/COleDateTime.h"
#include "projects/ProjectRecord.h"
#include "tml/DOVProjectData.h"

// The version written into the header file of a new set.
inline constexpr float kHydraulicTestFileVersion = 1.22f;

// The 72-byte project block of test set `number` from the project's record. Names are
// left zero (they are stored afterwards in device codes). The car and counterweight
// weights are taken times SuspOut / SuspIn (the weight itself when SuspIn is 0), the
// tie-down weight times 0.5, each cut to a whole number; the rated speed is stored in
// cm/s, rounded. Values beyond a field's range are held at its limit.
DOVPROJECTDATA HydraulicTestProjectData(const PROJECTRECORD& record, std::uint32_t number);

// A project that becomes hydraulic (Elevator_Type neither 1, direct, nor 2, indirect) gets
// Elevator_Type 1 and its six hydraulic values start empty (0); true then. A project that is
// hydraulic already is left as it is: its next test set keeps the lift's numbers.
bool MarkProjectHydraulic(PROJECTRECORD& record);

// Creates the first free test-set folder inside nadrFolder, named by its number in eight
// upper-case hexadecimal digits, counting from 00000000 (a gap left by a deleted set is
// filled first). A name that exists in any case is passed over. False when nadrFolder does
// not exist or a folder cannot be made for another reason than its name being taken.
bool CreateHydraulicTestFolder(const QString& nadrFolder, std::uint32_t& number, QString& testSetFolder);

// Writes "DOV/PROJDATA.TML" inside testSetFolder (the "DOV" folder is made when missing):
// version 1.22, the date and time `now`, lift type 1 (hydraulic), the project block with the
// lift serial number aFabriknummer and the user id `userId`, both in device codes. False
// when the file exists already or cannot be saved.
bool WriteHydraulicTestFile(const QString& testSetFolder, std::uint32_t number, const PROJECTRECORD& record,
                            const QString& userId, const COleDateTime& now);

// What CreateHydraulicTest made.
struct HYDRAULICTEST {
  std::uint32_t number = 0;
  QString folder;  // the test-set folder
};

// The whole making of a new test set in the project folder `projectFolder`: the test-set
// folder in its "NADR" folder, the record marked hydraulic and, when that changed it, handed to
// saveRecord (the project page stores it in the database; its answer does not stop the set),
// then the header file. `record` is changed as MarkProjectHydraulic changes it. False when
// the folder or the file cannot be made; folders already made stay.
bool CreateHydraulicTest(const QString& projectFolder, PROJECTRECORD& record, const QString& userId,
                         const COleDateTime& now, const std::function<void(const PROJECTRECORD&)>& saveRecord,
                         HYDRAULICTEST& made);
