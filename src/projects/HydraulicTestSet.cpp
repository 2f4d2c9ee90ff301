/*
 * Makes a hydraulic test set in steps: claim a free numbered folder, mark the record hydraulic and
 * hand it over for saving, then write the header file. The number found for the folder also goes
 * into the file's project block, so both name the same set. On the way into that block, weights
 * and speed are held at a limit, while counts and kinds keep their low byte. A step that fails
 * does not undo the ones before it.
 */
#include "projects/HydraulicTestSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QDir>
#include <QFileInfo>

#include "platform/PathNoCase.h"
#include "projects/ProjectFolders.h"
#include "tml/CTMLFileDOV.h"

namespace {

// x cut to a whole number and held inside the range of T (NaN gives 0).
template <typename T>
T CutToRange(double x) {
  // NaN has to leave here because clamp would pass it on, and casting it to a whole number is
  // undefined. Other values are cut towards zero, then limited: for int16, 1.9 gives 1 and 40000
  // gives 32767.
  if (std::isnan(x)) return 0;
  const double cut = std::trunc(x);
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::clamp(cut, lo, hi));
}

// A weight taken times SuspOut / SuspIn; the weight itself without a SuspIn.
std::uint16_t RopedWeight(double weight, int suspIn, int suspOut) {
  // At SuspIn 2 and SuspOut 1 a weight of 1000 is stored as 500. The limit is that of a signed
  // 16-bit number, although the field is unsigned.
  const double value = suspIn == 0 ? weight : weight * suspOut / suspIn;
  return static_cast<std::uint16_t>(CutToRange<std::int16_t>(value));
}

std::uint8_t LowByte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }

// Eight digits with leading zeros: number 10 gives "0000000A".
QString TestSetName(std::uint32_t number) { return QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

DOVPROJECTDATA HydraulicTestProjectData(const PROJECTRECORD& r, std::uint32_t number) {
  DOVPROJECTDATA d;
  d.dwNumber = number;
  d.wRatedLoad = static_cast<std::uint16_t>(CutToRange<std::int16_t>(r.ratedLoad));
  // Hundredths of m/s, rounded: 1.6 m/s is 160.
  d.wRatedSpeed = CutToRange<std::uint16_t>(std::round(r.ratedSpeed * 100.0));
  d.bySuspIn = LowByte(r.SuspIn);
  d.bySuspOut = LowByte(r.SuspOut);
  d.byRopeCount = LowByte(r.ropeCount);
  d.byTypeCompensation = LowByte(r.typeCompensation);
  d.byTypeRope = LowByte(r.typeRope);
  d.byTypeBelt = LowByte(r.typeBelt);
  d.fChainWeight = static_cast<float>(r.chainWeight);
  d.fHoistingHeight = static_cast<float>(r.hoistingHeight);
  d.byTiedownRopeCount = LowByte(r.tiedownRopeCount);
  d.byTiedownRopeDiaZaehl = LowByte(r.tiedownropeDiaZaehl);
  d.byTiedownRopeDiaNenn = LowByte(r.tiedownropeDiaNenn);
  d.byTypeEmergencyBrake = LowByte(r.typeEmergencyBrake);
  d.byTypeSafeties = LowByte(r.typeSafeties);
  d.wWeightCar = RopedWeight(r.weightCar, r.SuspIn, r.SuspOut);
  d.wWeightCW = RopedWeight(r.weightCW, r.SuspIn, r.SuspOut);
  d.wWeightTieComp = static_cast<std::uint16_t>(CutToRange<std::int16_t>(r.weightTieComp * 0.5));
  return d;
}

bool MarkProjectHydraulic(PROJECTRECORD& record) {
  // A lift that is hydraulic already keeps its piston data for its next inspection.
  if (record.Elevator_Type == 1 || record.Elevator_Type == 2) return false;
  record.Elevator_Type = 1;
  record.hyd_static_pressure = 0;
  record.hyd_static_meas_pressure = 0;
  record.hyd_noof_pistons = 0;
  record.hyd_eff_area_piston = 0;
  record.hyd_eff_area_total = 0;
  record.hyd_dia_piston = 0;
  return true;
}

bool CreateHydraulicTestFolder(const QString& nadrFolder, std::uint32_t& number, QString& testSetFolder) {
  if (nadrFolder.isEmpty() || !QFileInfo(nadrFolder).isDir()) return false;
  QDir nadr(nadrFolder);
  std::uint32_t n = 0;
  do {
    const QString name = TestSetName(n);
    const QString path = nadr.filePath(name);
    if (!QFileInfo::exists(FindPathNoCase(path))) {
      // A name that is free but cannot be made means the folder refuses new entries; trying
      // the next of four thousand million names would not help.
      if (!nadr.mkdir(name)) {
        // When the name exists after all, something else made it since the check above, and the
        // search goes on with the next number.
        if (!QFileInfo::exists(path)) return false;
      } else {
        number = n;
        testSetFolder = path;
        return true;
      }
    }
    // After FFFFFFFF the unsigned counter wraps to 0, which ends the loop when no name was free.
    ++n;
  } while (n != 0);
  return false;
}

bool WriteHydraulicTestFile(const QString& testSetFolder, std::uint32_t number, const PROJECTRECORD& record,
                            const QString& userId, const COleDateTime& now) {
  // The result is not checked, since mkdir also returns false for a folder that is already there.
  QDir(testSetFolder).mkdir(QStringLiteral("DOV"));
  const QString dov = JoinPathNoCase(testSetFolder, QStringLiteral("DOV"));
  const QString path = QDir(dov).filePath(QStringLiteral("PROJDATA.TML"));
  if (QFileInfo::exists(FindPathNoCase(path))) return false;

  CTMLFileDOV file;
  file.m_Version.SetVersion(kHydraulicTestFileVersion);
  file.m_DateTime.SetDateTime(now);
  file.m_ElevatorType.Set(1);
  // The block goes in before the names, because its own name fields are still zero.
  if (!file.m_ProjectData.SetProjectData(HydraulicTestProjectData(record, number))) return false;
  // The unit's project-name field (bytes 20..35) carries the lift serial number, the field
  // before it the user id.
  file.m_ProjectData.SetLiftSerialNo(record.aFabriknummer);
  file.m_ProjectData.SetProjectName(userId);
  return file.Save(path);
}

bool CreateHydraulicTest(const QString& projectFolder, PROJECTRECORD& record, const QString& userId,
                         const COleDateTime& now, const std::function<void(const PROJECTRECORD&)>& saveRecord,
                         HYDRAULICTEST& made) {
  if (projectFolder.isEmpty()) return false;
  const QString nadr = ProjectSubFolder(projectFolder, QStringLiteral("NADR"));
  HYDRAULICTEST set;
  if (!CreateHydraulicTestFolder(nadr, set.number, set.folder)) return false;
  // This comes after the folder, so a set that gets no folder leaves the record unchanged. If the
  // file then fails, the record stays marked and may already be saved. An empty saveRecord is
  // skipped, as calling it would throw.
  if (MarkProjectHydraulic(record) && saveRecord) saveRecord(record);
  if (!WriteHydraulicTestFile(set.folder, set.number, record, userId, now)) return false;
  made = set;
  return true;
}
