#include "nadr/eval/NadrStandardFile.h"

#include "nadr/files/NadrTestFiles.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"

namespace {
constexpr std::uint32_t kNadrSafetyGearOffset = 65;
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
  if (file.m_Parameters.IsValid()) {
    DOVPARAMETERS parameters = file.m_Parameters.m_Parameters;
    parameters.byStandard = static_cast<std::uint8_t>(standard);
    if (!file.m_Parameters.SetParameters(parameters)) return NADRSTANDARDWRITE::NotSaved;
  }
  return file.Save(path) ? NADRSTANDARDWRITE::Written : NADRSTANDARDWRITE::NotSaved;
}
