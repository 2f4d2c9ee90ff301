#pragma once
// Project data that reach the program from a device: the project record of the inspection
// system's test-control unit (PROJDATA.TML), or the name and nominal speed of a lift
// inspection measuring device's recording, laid over a project's stored row; the choice
// between device and stored values where the two differ, and the write-back.
#include <QString>

#include <array>

#include "projects/ProjectRecord.h"

class CProjectDatabase;
class CTMLFileCaldrix;
class CTMLFileDOV;

// Which value to keep where device and stored data differ, in the order name, lift serial
// number, rated speed, suspension (in and out together), rated load: 0 keeps the device
// value, 1 takes the stored value.
struct PROJDATACHOICES {
  std::array<int, 5> take{};
};

// The choices offered for test-control unit data: the stored name, the device's serial
// number, speed, suspension and load.
inline constexpr PROJDATACHOICES kDovProjectDataChoices{{1, 0, 0, 0, 0}};

// True when name, serial number, rated speed, suspension in or out, or rated load differ
// (texts exactly, numbers as stored).
bool HasProjectDataDifferences(const PROJECTRECORD& device, const PROJECTRECORD& stored);

// Copies into device the stored values whose choice is 1.
void ApplyStoredChoices(PROJECTRECORD& device, const PROJECTRECORD& stored, const PROJDATACHOICES& choices);

// Lays the project record of a loaded test-control unit file over device (a copy of the stored
// row): names, counts, kinds, diameters, weights and the rated values, converted from the
// unit's metric or imperial units to the stored ones. False, device unchanged, when the file
// holds no decoded project record: stored values are never replaced by zeros.
bool ApplyDovProjectData(CTMLFileDOV& file, PROJECTRECORD& device);

// Shows the compare dialog: true when the user confirmed (choices then hold the answer).
class IProjectDataChooser {
public:
  virtual ~IProjectDataChooser() = default;
  virtual bool ChooseProjectData(const PROJECTRECORD& device, const PROJECTRECORD& stored,
                                 PROJDATACHOICES& choices) = 0;
};

enum class DEVICEDATARESULT {
  Saved,        // the merged record was written
  Cancelled,    // the user cancelled the choice: nothing written
  InvalidFile,  // no such project, or the file does not load or holds no project record
  SaveFailed,   // the database refused the write; the row is unchanged
};

// The whole take-over of a test-control unit file (or of the test set's folder holding it as
// PROJDATA.TML) for project DataID: read the row, load the
// file, merge, ask the chooser only when values differ, write every column of the result.
DEVICEDATARESULT TakeDovProjectData(CProjectDatabase& db, const QString& path, int DataID,
                                    IProjectDataChooser& chooser);

// Lays a loaded recording of the lift inspection measuring device over device (a copy of the
// stored row): its name and its nominal speed (m/s). False, device unchanged, when the file
// holds no valid recording.
bool ApplyCaldrixProjectData(const CTMLFileCaldrix& file, PROJECTRECORD& device);

// The take-over of such a recording for project DataID, as TakeDovProjectData.
DEVICEDATARESULT TakeCaldrixProjectData(CProjectDatabase& db, const QString& path, int DataID,
                                        IProjectDataChooser& chooser);
