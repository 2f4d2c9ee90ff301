/*
 * Merges a device file into a project's stored row in one fixed order: read the row, overlay the
 * file's values on a copy, ask about differences, write. Both take-overs run through
 * TakeDeviceProjectData and differ only in the overlay function they hand it, which loads the file
 * and fills the copy. Columns the file does not carry therefore keep their stored values. A
 * missing row, a file that gives no data or a cancelled choice returns before the write.
 */
#include "projects/DeviceProjectData.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <functional>

#include "core/UnitSystem.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectTable.h"
#include "tml/CTMLFileCaldrix.h"
#include "tml/CTMLFileDOV.h"
#include "tml/NadrCodes.h"

namespace {
constexpr std::uint32_t kAllRecords = 0xFFFF;
constexpr int kImperialUnits = 1;

// (numerator / denominator) inches in mm; 0 for a denominator of 0.
double InchFractionMm(int numerator, int denominator) {
  if (denominator == 0) return 0.0;
  // The factor stands first so that the division runs in floating point: 5/8 inch is 25.4 * 5 / 8
  // = 15.875 mm, while 5 / 8 in whole numbers would be 0.
  return GetDiameterUnitFactor(DIA_IN, DIA_MM) * numerator / denominator;
}
}  // namespace

bool HasProjectDataDifferences(const PROJECTRECORD& device, const PROJECTRECORD& stored) {
  // Only these fields lead to a question. Weights, rope data and kinds are not compared, so they
  // pass from the file into the row unasked.
  return device.Name != stored.Name || device.aFabriknummer != stored.aFabriknummer ||
         device.ratedSpeed != stored.ratedSpeed || device.SuspIn != stored.SuspIn ||
         device.SuspOut != stored.SuspOut || device.ratedLoad != stored.ratedLoad;
}

void ApplyStoredChoices(PROJECTRECORD& device, const PROJECTRECORD& stored, const PROJDATACHOICES& choices) {
  if (choices.take[0] == 1) device.Name = stored.Name;
  if (choices.take[1] == 1) device.aFabriknummer = stored.aFabriknummer;
  if (choices.take[2] == 1) device.ratedSpeed = stored.ratedSpeed;
  // The two numbers form one ratio, so a single choice moves both; mixing device and stored halves
  // would give a suspension that neither side has.
  if (choices.take[3] == 1) {
    device.SuspIn = stored.SuspIn;
    device.SuspOut = stored.SuspOut;
  }
  if (choices.take[4] == 1) device.ratedLoad = stored.ratedLoad;
}

bool ApplyDovProjectData(CTMLFileDOV& file, PROJECTRECORD& r) {
  CTMLDOVItemProjectdata& item = file.m_ProjectData;
  if (!item.IsValid()) return false;
  const DOVPROJECTDATA& d = item.m_ProjectData;

  // The name is the coded text of the record itself, not a campaign name the file carries.
  const QString campaign = item.m_strProjectNameText;
  item.SetProjectNameText(QString());
  r.Name = item.GetProjectName();
  // Put back because the file object belongs to the caller; clearing the text was needed only
  // while the name was read.
  item.SetProjectNameText(campaign);
  r.aFabriknummer = item.GetLiftSerialNo();

  r.SuspIn = d.bySuspIn;
  r.SuspOut = d.bySuspOut;
  r.ropeDiaZaehl = d.byRopeDiaZaehl;
  r.ropeDiaNenn = d.byRopeDiaNenn;
  r.tiedownropeDiaZaehl = d.byTiedownRopeDiaZaehl;
  r.tiedownropeDiaNenn = d.byTiedownRopeDiaNenn;
  r.ropeCount = d.byRopeCount;
  r.typeCompensation = d.byTypeCompensation;
  r.typeRope = d.byTypeRope;
  r.typeBelt = d.byTypeBelt;
  r.tiedownRopeCount = d.byTiedownRopeCount;

  // Brake and safety-gear kinds count only when the file holds such tests.
  const CTMLDOVItemTestData& tests = file.m_TestData;
  if (tests.GetTestCount(NADRTEST_EMERGENCY_BRAKE) > 0 || tests.GetTestCount(NADRTEST_UIM) > 0)
    r.typeEmergencyBrake = d.byTypeEmergencyBrake;
  if (tests.GetTestCount(NADRTEST_SAFETIES) > 0) r.typeSafeties = d.byTypeSafeties;

  const bool perRope = (d.byFlags & kDOVProjectWeightsPerRope) != 0;
  if (perRope) {
    // Weights given per rope are multiplied by SuspIn / SuspOut: 500 at 2 to 1 becomes 1000. A
    // SuspOut of 0 makes both weights 0 instead of dividing by zero.
    const double ratio = d.bySuspOut == 0 ? 0.0 : static_cast<double>(d.bySuspIn) / d.bySuspOut;
    r.weightCar = d.wWeightCar * ratio;
    r.weightCW = d.wWeightCW * ratio;
    r.weightTieComp = d.wWeightTieComp * 2.0;
  } else {
    r.weightCar = d.wWeightCar;
    r.weightCW = d.wWeightCW;
    r.weightTieComp = d.wWeightTieComp;
  }

  // A file without valid parameters is read as metric.
  const bool imperial = file.m_Parameters.IsValid() && file.m_Parameters.GetUnitSystem() == kImperialUnits;
  if (!imperial) {
    r.ratedSpeed = d.wRatedSpeed / 100.0;  // cm/s
    r.ratedLoad = d.wRatedLoad;
    r.chainWeight = d.fChainWeight;
    r.hoistingHeight = d.fHoistingHeight;
    // In metric files the first field holds whole millimetres and the second hundredths: 10 and 50
    // give 10.5 mm. The tie-down diameter is cut to a whole number, so the same pair gives 10
    // there.
    r.ropeDia_mm = r.ropeDiaNenn / 100.0 + r.ropeDiaZaehl;
    r.tiedownropeDia_mm = static_cast<int>(r.tiedownropeDiaNenn / 100.0 + r.tiedownropeDiaZaehl);
  } else {
    const double load = GetLoadUnitFactor(LOAD_LBS, LOAD_KG);
    const double feet = GetDistanceUnitFactor(DIST_FT, DIST_M);
    r.ratedSpeed = d.wRatedSpeed * GetSpeedUnitFactor(SPEED_FPM, SPEED_MS);
    r.ratedLoad = d.wRatedLoad * load;
    // Weight per foot becomes weight per metre, hence the division by the length factor: 1 lb/ft
    // is about 0.4536 / 0.3048 = 1.488 kg/m.
    r.chainWeight = d.fChainWeight * load / feet;
    r.hoistingHeight = d.fHoistingHeight * feet;
    if (!perRope) {
      r.weightCar *= load;
      r.weightCW *= load;
      r.weightTieComp *= load;
    }
    r.ropeDia_mm = InchFractionMm(r.ropeDiaZaehl, r.ropeDiaNenn);
    r.tiedownropeDia_mm = static_cast<int>(InchFractionMm(r.tiedownropeDiaZaehl, r.tiedownropeDiaNenn));
  }

  // The compensation's share of the weights.
  if (perRope) {
    // Kind 1 takes half the chain's weight over the hoisting height: 2 kg/m over 30 m gives 2 * 30
    // * 0.5 = 30, taken off car and counterweight alike. Kind 2 takes half the tie-down weight.
    // This has to follow the conversions above, since it uses the converted chain weight and
    // height.
    double share = 0.0;
    if (d.byTypeCompensation == 1) share = r.chainWeight * r.hoistingHeight * 0.5;
    else if (d.byTypeCompensation == 2) share = r.weightTieComp * 0.5;
    r.weightCar -= share;
    r.weightCW -= share;
  }
  return true;
}

namespace {
// The frame of every take-over: read the row, lay the device's values over a copy of it (false
// when the file gives none), ask only where the compared values differ, write every column.
DEVICEDATARESULT TakeDeviceProjectData(CProjectDatabase& db, int DataID, IProjectDataChooser& chooser,
                                       const std::function<bool(PROJECTRECORD&)>& overlay) {
  PROJECTRECORD stored;
  if (!CProjectTable::LoadProjectRecord(db, DataID, stored)) return DEVICEDATARESULT::InvalidFile;
  PROJECTRECORD device = stored;
  if (!overlay(device)) return DEVICEDATARESULT::InvalidFile;
  // Equal compared values skip only the question, not the write: columns outside the comparison
  // may still have changed.
  if (HasProjectDataDifferences(device, stored)) {
    PROJDATACHOICES choices = kDovProjectDataChoices;
    if (!chooser.ChooseProjectData(device, stored, choices)) return DEVICEDATARESULT::Cancelled;
    ApplyStoredChoices(device, stored, choices);
  }
  return CProjectRecordWriter::SaveProjectRecord(db, device, PROJSAVE_ALL) ? DEVICEDATARESULT::Saved
                                                                          : DEVICEDATARESULT::SaveFailed;
}
}  // namespace

DEVICEDATARESULT TakeDovProjectData(CProjectDatabase& db, const QString& path, int DataID,
                                    IProjectDataChooser& chooser) {
  return TakeDeviceProjectData(db, DataID, chooser, [&path](PROJECTRECORD& device) {
    // The test set's folder stands for its header file.
    const QString filePath =
        QFileInfo(path).isDir() ? QDir(path).filePath(QStringLiteral("PROJDATA.TML")) : path;
    CTMLFileDOV file;
    // The overlay runs only after a successful load, so a file that cannot be read never touches
    // the record.
    return file.Load(filePath, kAllRecords) && ApplyDovProjectData(file, device);
  });
}

bool ApplyCaldrixProjectData(const CTMLFileCaldrix& file, PROJECTRECORD& device) {
  if (!file.m_bValid) return false;
  device.Name = file.GetName();
  device.ratedSpeed = file.m_fNominalSpeed;
  return true;
}

DEVICEDATARESULT TakeCaldrixProjectData(CProjectDatabase& db, const QString& path, int DataID,
                                        IProjectDataChooser& chooser) {
  return TakeDeviceProjectData(db, DataID, chooser, [&path](PROJECTRECORD& device) {
    CTMLFileCaldrix file;
    return file.Load(path) && ApplyCaldrixProjectData(file, device);
  });
}
