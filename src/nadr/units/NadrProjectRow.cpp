/*
 * Turns a loaded project file into a list row and later decides from that row what may be stored
 * or deleted. BuildNadrProjectRow sets the needs and weighing flags, and the other functions work
 * from those flags, so they have to be in place first. NadrRequiredUnits then credits the sync
 * shares of units a row does not need. Once tests are matched and files written, NadrRowReady and
 * NadrRowStorable judge the row, and NADRDELETIONLISTS sorts its folder by unit.
 */
#include "nadr/units/NadrProjectRow.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/files/NadrTestTypes.h"
#include "tml/CTMLFileDOV.h"
#include "core/PrintfNumber.h"

namespace {

constexpr TMLRecordFlag kRowAllRecords = 0xFFFF;

// The kinds the summary counts, in its order, and the units each needs.
struct NADRSUMMARYKIND {
  std::uint8_t code;
  bool loadDevice;
  bool sensorUnit;
};
constexpr NADRSUMMARYKIND kSummaryKinds[] = {
    {NADRTEST_SAFETIES, true, true},      {NADRTEST_TRACTION, true, false}, {NADRTEST_MACHINE_BRAKE, false, true},
    {NADRTEST_EMERGENCY_BRAKE, false, true}, {NADRTEST_BUFFER, false, true}, {NADRTEST_UIM, false, true},
};

// Bit 0 of byte 44 of the project record: the car and counterweight weighings were made;
// bit 1 of byte 43: the tie-down weighing was made.
constexpr std::uint8_t kWeighingsMadeBit = 0x01;
constexpr std::uint8_t kTieWeighingMadeBit = 0x02;

}  // namespace

void NadrRegisterSensors(const CSensorReportList& sensors) {
  for (const SENSORREPORTITEM& sensor : sensors.Snapshot()) {
    AddSensorReportItem(g_arrSensors, sensor.serial, sensor.calibDate, sensor.prodDate, sensor.lastUseDate,
                        sensor.version, g_nDefaultCalibDays);
  }
}

int NadrAddSyncShare(int percent) {
  // The thirds are whole numbers, so 66 + 33 gives 99 and is rounded up to 100; a percent lowered
  // before, such as 56, simply becomes 89.
  const int sum = percent + kNadrRowSyncShare;
  return sum == 99 ? 100 : sum;
}

int NadrRowDownloadPercent(std::uint64_t expected, std::uint64_t done) {
  if (expected - done < 100) return 100;  // unsigned: more done than expected is not "little left"
  // Of 100000 expected bytes, 99600 done is 99.6 % and shows 100, while 99400 done shows 99.
  // Testing for zero first keeps both divisions from dividing by zero.
  if (expected == 0 || static_cast<double>(done) * 100.0 / static_cast<double>(expected) > 99.5) return 100;
  return static_cast<int>(done * 100 / expected);
}

bool NadrRowReady(const NADRMEASLISTITEM& row) {
  if (!row.bMatched || (row.bHasWeighings && !row.bWeighingsCopied)) return false;
  // The clamp keeps the index inside aTests whatever the count holds. A matched row without tests
  // passes the loop and counts as ready.
  for (int t = 0; t < std::clamp(row.nTestCount, 0, kNadrMaxTests); ++t) {
    const SINGLENADRTESTITEM& test = row.aTests[static_cast<std::size_t>(t)];
    // A window that could not be mapped is not the same as one not needed, so such a test holds
    // the row back until its written mark is set.
    for (NADRTESTMARK unit : {NADRMARK_SENSOR, NADRMARK_LOAD})
      if (test.window[unit] != NADRWINDOW_NOT_NEEDED && !test.written[unit]) return false;
  }
  return true;
}

bool NadrRowStorable(const NADRMEASLISTITEM& row) {
  // Compares with 99 rather than 100 because NadrRequiredUnits adds plain shares without the
  // rounding of NadrAddSyncShare, so a complete row may hold either value.
  if (row.nSyncPercent < 3 * kNadrRowSyncShare) return false;
  if (!row.bNeedsLoadDevice && !row.bNeedsSensorUnit && !row.bHasWeighings) return true;
  return NadrRowReady(row);
}

void NADRDELETIONLISTS::Add(const NADRMEASLISTITEM& row) {
  controlUnit.push_back(row.strFolder);
  if (row.bNeedsSensorUnit) sensorUnit.push_back(row.strFolder);
  // Weighing files lie on the load device too, so a row with weighings is listed there even when
  // none of its tests has load data.
  if (row.bNeedsLoadDevice || row.bHasWeighings) loadDevice.push_back(row.strFolder);
}

QString NadrPercentText(int percent) { return QStringLiteral("%1 %").arg(percent); }

bool BuildNadrProjectRow(const CNadrMeasurementFolder& folder, NADRMEASLISTITEM& record, NADRROWTEXTS& texts) {
  CTMLFileDOV file;
  // Loading comes before anything is written, which is what leaves the record, the texts and the
  // sensor registry unchanged on failure.
  if (!file.Load(folder.ProjectFile(), kRowAllRecords)) return false;

  if (file.m_bSensorsRead) NadrRegisterSensors(file.m_arrSensors);

  const bool projectValid = file.m_ProjectData.IsValid();
  const DOVPROJECTDATA& project = file.m_ProjectData.m_ProjectData;
  // Both weighing flags are false when the project record is not valid, whatever its bytes hold.
  record.bHasWeighings = projectValid && (project.byFlags & kWeighingsMadeBit) != 0;
  record.bHasThirdWeighing = projectValid && (project.byTypeCompensation & kTieWeighingMadeBit) != 0;

  const bool syncTable = QFileInfo(folder.ControlSyncFile()).isFile();
  record.nSyncPercent = syncTable ? kNadrRowSyncShare : 0;

  QString summary;
  for (const NADRSUMMARYKIND& kind : kSummaryKinds) {
    const int count = file.m_TestData.GetTestCount(kind.code);
    if (count < 1) continue;
    if (!summary.isEmpty()) summary += QStringLiteral(", ");
    summary += QStringLiteral("%1x %2").arg(count).arg(NadrTestListText(kind.code));
    // The needs flags are only raised here, not cleared, so the record must come in with both
    // false. A single safeties test raises both; traction alone raises only the load device's.
    record.bNeedsLoadDevice = record.bNeedsLoadDevice || kind.loadDevice;
    record.bNeedsSensorUnit = record.bNeedsSensorUnit || kind.sensorUnit;
  }

  const QString none = QStringLiteral("-");
  texts[NADRCOL_DATE] = UiDateTimeText(file.m_DateTime.GetDateTime().ToQDateTime());
  texts[NADRCOL_PROJECT] = file.m_ProjectData.GetProjectName();
  texts[NADRCOL_LIFT_SERIAL] = file.m_ProjectData.GetLiftSerialNo();
  texts[NADRCOL_WEIGHING] = record.bHasWeighings ? NadrPercentText(0) : none;
  texts[NADRCOL_SYNC] = NadrPercentText(record.nSyncPercent);
  texts[NADRCOL_MEASUREMENT] = record.bNeedsLoadDevice || record.bNeedsSensorUnit ? NadrPercentText(0) : none;
  texts[NADRCOL_TESTS] = summary;
  texts[NADRCOL_MESSAGES].clear();
  return true;
}

NADRREQUIREDUNITS NadrRequiredUnits(std::vector<NADRMEASLISTITEM>& rows) {
  NADRREQUIREDUNITS required;
  for (NADRMEASLISTITEM& row : rows) {
    required.bSensorUnit = required.bSensorUnit || row.bNeedsSensorUnit;
    required.bLoadDevice = required.bLoadDevice || row.bNeedsLoadDevice || row.bHasWeighings;
    // The needs above are gathered before this skip, so repeated calls still return the full
    // answer while the shares are added just once per record.
    if (row.bUnneededShareCounted) continue;
    row.bUnneededShareCounted = true;
    if (!row.bNeedsSensorUnit) row.nSyncPercent += kNadrRowSyncShare;
    // Weighings alone do not count as a need here, although they make the load device required
    // above. A row at 33 that needs only the sensor unit goes to 66.
    if (!row.bNeedsLoadDevice) row.nSyncPercent += kNadrRowSyncShare;
  }
  return required;
}
