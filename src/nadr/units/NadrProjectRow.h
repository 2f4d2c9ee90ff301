#pragma once
// What a row of the inspection-system page's project list shows and needs, built from the
// project file copied into the project's temporary folder: the weighing flags of its
// project record, which units its tests need, whether the test-control unit's sync table
// came, and the texts of the list's eight columns. The sensors the file names enter the
// sensor registry.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "nadr/units/NADRMEASLISTITEM.h"

class CNadrMeasurementFolder;
class CSensorReportList;

// Columns of the project list.
enum NADRLISTCOLUMN : int {
  NADRCOL_DATE = 0,
  NADRCOL_PROJECT = 1,
  NADRCOL_LIFT_SERIAL = 2,
  NADRCOL_WEIGHING = 3,
  NADRCOL_SYNC = 4,
  NADRCOL_MEASUREMENT = 5,
  NADRCOL_TESTS = 6,
  NADRCOL_MESSAGES = 7,
  NADRCOL_COUNT = 8,
};
using NADRROWTEXTS = std::array<QString, NADRCOL_COUNT>;

// A row's sync percent grows by this share per unit whose sync table was read or that the
// row does not need.
inline constexpr int kNadrRowSyncShare = 33;
// `percent` with one more share; three shares (99) make 100.
int NadrAddSyncShare(int percent);

// Loads the project file of `folder`; false (record and texts untouched, no sensor
// entered) when it does not load. Otherwise sets the record's weighing and needs flags and
// its sync percent (33 when the test-control unit's sync table is there, else 0) and fills
// `texts`; the summary lists the tests by kind ("2x Safeties, 1x UIM") in the order
// safeties, traction, machine brake, emergency brake, buffer, unintended movement.
bool BuildNadrProjectRow(const CNadrMeasurementFolder& folder, NADRMEASLISTITEM& record, NADRROWTEXTS& texts);

// Whether any record needs the sensor unit (tests with acceleration data) and whether any
// needs the load device (tests with load data, or weighing files to fetch). A unit that a
// record does not need counts as that unit's share (33) of the record's synchronisation:
// it is added to the record's sync percent, once per record however often this is asked.
struct NADRREQUIREDUNITS {
  bool bSensorUnit = false;
  bool bLoadDevice = false;
};
NADRREQUIREDUNITS NadrRequiredUnits(std::vector<NADRMEASLISTITEM>& rows);

// Enters every sensor of a unit's file into the sensor registry, with the default
// calibration period.
void NadrRegisterSensors(const CSensorReportList& sensors);

// Column 5: how much of the bytes the matching step expects of a row (both units) its written
// test files hold: 100 when fewer than 100 bytes remain or above 99.5 %, else whole percent.
int NadrRowDownloadPercent(std::uint64_t expected, std::uint64_t done);
// Whether the row's data is all on the PC: it was matched, every test file its tests need
// from either unit was written, and its weighing files came when it has weighings. Only a
// ready row may have its data removed from the units.
bool NadrRowReady(const NADRMEASLISTITEM& row);

// Whether a row's test set may be stored in a project (and then deleted on the units): its
// sync percent holds all three shares, and its data is all on the PC (NadrRowReady) unless
// the row needs neither unit nor weighings. Column texts do not count: they show 100 % also
// for a row whose sync failed and left nothing to expect.
bool NadrRowStorable(const NADRMEASLISTITEM& row);

// The folders d to delete on each unit after rows were stored or deleted: every row's d on
// the test-control unit, on the sensor unit only when that row needs it, on the load device
// only when that row needs it or has weighings there.
struct NADRDELETIONLISTS {
  std::vector<QString> sensorUnit;
  std::vector<QString> controlUnit;
  std::vector<QString> loadDevice;
  void Add(const NADRMEASLISTITEM& row);
  bool Empty() const { return controlUnit.empty() && sensorUnit.empty() && loadDevice.empty(); }
};

// "%d %" as the list writes a percentage.
QString NadrPercentText(int percent);
