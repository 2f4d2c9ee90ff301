/*
 * Reads and stores the editable report lines by walking three parallel tables with one index: the
 * caller's array, the records of the project file and the profile keys. The NADRHEADERLINE order
 * is what ties them together, so a new line needs its place in each table. Saving first loads the
 * project file with all its records, then replaces the lines, then writes the file.
 */
#include "nadr/report/NadrReportHeaderLines.h"

#include "core/Profile.h"
#include "nadr/files/NadrTestFiles.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"

namespace {
constexpr const char* kNadrReportSection = "NadrReport";

// Profile key of each line; null for the lines kept in the file only.
constexpr std::array<const char*, NADRLINE_COUNT> kNadrProfileKeys = {
    "CompanyLine1", "CompanyLine2", "CompanyLine3", "CompanyLine4", "ConductorLine1", "ConductorLine2",
    "ConductorLine3", "CertLine1", "CertLine2", "CertLine3", nullptr, nullptr, nullptr, nullptr};

// The pointers lead into `f` and are valid only as long as that object lives.
std::array<CTMLItemStringEx*, NADRLINE_COUNT> NadrLineRecords(CTMLFileDOV& f) {
  return {&f.m_CompanyLine1, &f.m_CompanyLine2, &f.m_CompanyLine3, &f.m_CompanyLine4,
          &f.m_ConductorLine1, &f.m_ConductorLine2, &f.m_ConductorLine3, &f.m_ConductorCertLine1,
          &f.m_ConductorCertLine2, &f.m_ConductorCertLine3, &f.m_WitnessLine1, &f.m_WitnessLine2,
          &f.m_WitnessLine3, &f.m_Comment};
}

bool NadrIsCertLine(int line) { return line >= NADRLINE_CERT1 && line <= NADRLINE_CERT3; }
}  // namespace

// On failure `lines` keeps what the caller passed in.
bool ReadNadrHeaderLines(const QString& measurementFolder, NADRHEADERLINES& lines) {
  CTMLFileDOV file;
  if (!file.Load(NadrProjectFilePath(measurementFolder), kTMLAllRecords)) return false;
  const auto records = NadrLineRecords(file);
  for (int i = 0; i < NADRLINE_COUNT; ++i) lines[i] = records[i]->Get();
  return true;
}

NADRHEADERSAVE SaveNadrHeaderLines(const QString& measurementFolder, const NADRHEADERLINES& lines, bool withCertLines) {
  CTMLFileDOV file;
  const QString path = NadrProjectFilePath(measurementFolder);
  if (!file.Load(path, kTMLAllRecords)) return NADRHEADERSAVE::NoProjectFile;
  const auto records = NadrLineRecords(file);
  bool stored = true;
  for (int i = 0; i < NADRLINE_COUNT; ++i) {
    // A skipped certificate line keeps its old text in the file and in the profile.
    if (NadrIsCertLine(i) && !withCertLines) continue;
    // Set stands before `&& stored` so that the remaining lines are still set after one was
    // refused.
    stored = records[i]->Set(lines[i]) && stored;
    if (kNadrProfileKeys[i] != nullptr)
      WriteProfileString(QLatin1String(kNadrReportSection), QLatin1String(kNadrProfileKeys[i]), lines[i]);
  }
  // One refused record is enough to skip the save, so the file on disk then stays as it was.
  return stored && file.Save(path) ? NADRHEADERSAVE::Saved : NADRHEADERSAVE::SaveFailed;
}
