#include "nadr/eval/NadrTestSetup.h"

#include <QLocale>

#include "core/LanguageStrings.h"
#include "nadr/eval/NadrFileShift.h"
#include "nadr/eval/NadrSyncOffsets.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/eval/NadrTestList.h"
#include "nadr/files/NadrTestTypes.h"
#include "projects/ProjectFolders.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"
#include "core/PrintfNumber.h"

namespace {
// Shifts one recording when an offset is known; false when the shift was due and failed or
// the file lies outside the project.
bool NadrShiftOne(const QString& path, double offset, int DataID, bool (*shift)(const QString&, double)) {
  if (path.isEmpty() || offset == kNadrNoSyncOffset) return true;
  if (!IsInsideProjectFolder(path, DataID)) return false;
  return shift(path, offset);
}

constexpr int kAlignmentNotStoredText = 1018;
constexpr int kRecordingsNotAlignedText = 1124;

// Saves the marker, then aligns the safeties recordings. Returns the problem, if any.
QString NadrAlignOnce(CTMLFileDOV& file, const QString& projectFile, const QString& folder, int DataID,
                      const std::vector<SINGLENADRTESTITEM>& tests) {
  const NADRSYNCOFFSETS offsets = NadrSyncOffsets(folder);
  // The marker first: a set whose marker cannot be saved is not shifted, so that the next
  // opening does not shift its recordings a second time.
  if (!file.m_TimeOffset.Set(1) || !file.Save(projectFile))
    return UiTextOfId(kAlignmentNotStoredText);
  QStringList failed;
  for (const SINGLENADRTESTITEM& test : tests) {
    if (test.type != NADRTEST_SAFETIES) continue;
    if (!NadrShiftOne(test.accelFile, offsets.accel, DataID, &ShiftAccelFileStart)) failed << test.accelFile;
    if (!NadrShiftOne(test.loadFile, offsets.load, DataID, &ShiftLoadFileStart)) failed << test.loadFile;
  }
  if (failed.isEmpty()) return {};
  return UiTextOfId(kRecordingsNotAlignedText).arg(failed.join(QStringLiteral(", ")));
}

// Opening a test's files reads every record but the samples, which the loader reads later:
// the file's structure is checked all the same, since skipped records are sought over by
// their checked lengths.
constexpr TMLRecordFlag kNadrHeaderRecordsVR3 = kTMLAllRecords & ~TMLVR3Record::Measurement;
constexpr TMLRecordFlag kNadrHeaderRecordsTAV = kTMLAllRecords & ~TMLTAVRecord::Measurement;

}  // namespace

QString NadrRecordingTime(const COleDateTime& time) {
  if (!time.IsValid()) return {};
  return UiDateTimeText(time.ToQDateTime());
}

bool IsHydraulicNadrMeasurement(const QString& measurementFolder) {
  CTMLFileDOV file;
  return file.Load(NadrProjectFilePath(measurementFolder), kTMLAllRecords) && file.IsHydraulicLift();
}

NADRTESTSETUP PrepareNadrTests(const QString& measurementFolder, int DataID, bool syncCorrectionsApplied) {
  NADRTESTSETUP setup;
  const QString projectFile = NadrProjectFilePath(measurementFolder);
  CTMLFileDOV file;
  if (!file.Load(projectFile, kTMLAllRecords)) return setup;
  setup.projectFileRead = true;
  setup.standard = file.m_Parameters.IsValid() ? file.m_Parameters.GetStandard() : NADRSTANDARD_NONE;
  setup.safetyGearType = file.m_ProjectData.IsValid() ? file.m_ProjectData.m_ProjectData.byTypeSafeties : -1;
  setup.tests = BuildNadrTestItems(file, measurementFolder);

  const bool marked = file.m_TimeOffset.IsValid() && file.m_TimeOffset.Get() == 1;
  setup.syncCorrectionsApplied = syncCorrectionsApplied || marked;
  if (!setup.syncCorrectionsApplied) {
    setup.problem = NadrAlignOnce(file, projectFile, measurementFolder, DataID, setup.tests);
    setup.syncCorrectionsApplied = true;
  }

  for (SINGLENADRTESTITEM& test : setup.tests) {
    bool valid = true;
    COleDateTime time;
    bool haveTime = false;
    if (!test.accelFile.isEmpty()) {
      CTMLFileVR3 accel;
      valid = accel.Load(test.accelFile, kNadrHeaderRecordsVR3);
      if (valid) {
        time = accel.m_DateTime.GetDateTime();
        haveTime = true;
      }
    }
    if (valid && !test.loadFile.isEmpty()) {
      CTMLFileTAVContinousData load;
      valid = load.Load(test.loadFile, kNadrHeaderRecordsTAV);
      if (valid && !haveTime) time = load.m_DateTime.GetDateTime();
    }
    test.dataValid = valid;
    test.loaded = false;
    test.date = valid ? NadrRecordingTime(time) : QString();
  }
  return setup;
}
