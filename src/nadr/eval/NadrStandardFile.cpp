#include "nadr/eval/NadrStandardFile.h"

#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "nadr/files/NadrTestFiles.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"

namespace {
constexpr std::uint32_t kNadrSafetyGearOffset = 65;
constexpr std::uint8_t kNadrMetricUnits = 0;
constexpr std::uint8_t kNadrImperialUnits = 1;

// The block of a measurement made without the test-control unit (a hydraulic test made by
// the program itself): no serial, no dates, no settings; the unit system is the user's.
DOVPARAMETERS NadrParametersWithoutUnit() {
  DOVPARAMETERS parameters;
  const int load = GetProfileInt(QStringLiteral("Units"), QStringLiteral("Load"), 0);
  parameters.byUnitSystem = load == LOAD_LBS || load == LOAD_TNSH || load == LOAD_TNL ? kNadrImperialUnits : kNadrMetricUnits;
  return parameters;
}
}  // namespace

NADRSTANDARDWRITE WriteNadrStandard(const QString& measurementFolder, int standard, int safetyGearType) {
  const QString path = NadrProjectFilePath(measurementFolder);
  CTMLFileDOV file;
  if (!file.Load(path, kTMLAllRecords)) return NADRSTANDARDWRITE::NotLoaded;
  CTMLDOVItemProjectdata& project = file.m_ProjectData;
  if (project.IsValid() && project.GetLength() > kNadrSafetyGearOffset) {
    // Patched in place, so that bytes behind the 72 of a longer record are kept.
    project.GetData()[kNadrSafetyGearOffset] = static_cast<std::uint8_t>(safetyGearType);
    project.Decode();
  }
  // Without a valid block (the file the program writes for a new hydraulic measurement has
  // none) the standard would have nowhere to go: the file gets a block of its own.
  DOVPARAMETERS parameters = file.m_Parameters.IsValid() ? file.m_Parameters.m_Parameters : NadrParametersWithoutUnit();
  parameters.byStandard = static_cast<std::uint8_t>(standard);
  if (!file.m_Parameters.SetParameters(parameters)) return NADRSTANDARDWRITE::NotSaved;
  return file.Save(path) ? NADRSTANDARDWRITE::Written : NADRSTANDARDWRITE::NotSaved;
}
