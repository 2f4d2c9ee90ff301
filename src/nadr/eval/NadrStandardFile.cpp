#include "nadr/eval/NadrStandardFile.h"

#include <QFile>

#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "nadr/files/NadrTestFiles.h"
#include "platform/CFileSaver.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"
#include "tml/TMLRecordSplice.h"
#include "platform/ReadableFile.h"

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

// Puts the item's payload as its record into `bytes`: Written, else why not (the records cannot
// be walked, or the item's record stands more than once).
NADRFILEWRITE SpliceItem(QByteArray& bytes, const CTMLItem& item) {
  QByteArray edited;
  TMLSPLICE why = TMLSPLICE::NotRecords;
  if (!SpliceTMLItem(bytes, item, edited, &why))
    return why == TMLSPLICE::TwoRecords ? NADRFILEWRITE::Ambiguous : NADRFILEWRITE::Damaged;
  bytes = std::move(edited);
  return NADRFILEWRITE::Written;
}

// The file's bytes and its records as this program reads them; false when it cannot be read.
bool ReadProjectFile(const QString& path, QByteArray& bytes, CTMLFileDOV& file) {
  QFile source(path);
  if (!OpenFileForReading(source)) return false;
  bytes = source.readAll();
  if (source.error() != QFileDevice::NoError) return false;
  return file.ParseBytes(bytes, kTMLAllRecords) && file.m_Version.IsValid();
}
}  // namespace

NADRFILEWRITE WriteNadrStandard(const QString& measurementFolder, int standard, int safetyGearType, QString* reason) {
  const QString path = NadrProjectFilePath(measurementFolder);
  QByteArray bytes;
  CTMLFileDOV file;
  if (!ReadProjectFile(path, bytes, file)) return NADRFILEWRITE::NotLoaded;

  // A block that is there but does not check out holds the unit's serial and settings all the
  // same: it is not replaced by one without them.
  if (!file.m_Parameters.IsValid() && TMLRecordPayload(bytes, file.m_Parameters.GetTag())) return NADRFILEWRITE::Damaged;
  if (file.m_Parameters.IsValid()) {
    file.m_Parameters.SetStandardCode(static_cast<std::uint8_t>(standard));
  } else {
    // Without a block (the file the program writes for a new hydraulic measurement has none)
    // the standard would have nowhere to go: the file gets a block of its own.
    DOVPARAMETERS parameters = NadrParametersWithoutUnit();
    parameters.byStandard = static_cast<std::uint8_t>(standard);
    if (!file.m_Parameters.SetParameters(parameters)) return NADRFILEWRITE::NotSaved;
  }
  if (const NADRFILEWRITE spliced = SpliceItem(bytes, file.m_Parameters); spliced != NADRFILEWRITE::Written) return spliced;

  CTMLDOVItemProjectdata& project = file.m_ProjectData;
  if (project.IsValid() && project.GetLength() > kNadrSafetyGearOffset) {
    project.GetData()[kNadrSafetyGearOffset] = static_cast<std::uint8_t>(safetyGearType);
    if (const NADRFILEWRITE spliced = SpliceItem(bytes, project); spliced != NADRFILEWRITE::Written) return spliced;
  }
  return SaveFileBytes(path, bytes, reason) ? NADRFILEWRITE::Written : NADRFILEWRITE::NotSaved;
}

NADRFILEWRITE WriteNadrUserId(const QString& measurementFolder, const QString& userId, QString* reason) {
  const QString path = NadrProjectFilePath(measurementFolder);
  QByteArray bytes;
  CTMLFileDOV file;
  if (!ReadProjectFile(path, bytes, file)) return NADRFILEWRITE::NotLoaded;
  if (!file.m_ProjectData.SetProjectName(userId)) return NADRFILEWRITE::Damaged;
  if (const NADRFILEWRITE spliced = SpliceItem(bytes, file.m_ProjectData); spliced != NADRFILEWRITE::Written) return spliced;
  return SaveFileBytes(path, bytes, reason) ? NADRFILEWRITE::Written : NADRFILEWRITE::NotSaved;
}
