/*
 * Builds one project file in memory and saves it below the measurement folder. Version, parameter
 * block, date and project data come from a constant, helper functions and the caller's arguments.
 * The report header lines come from a lookup in the old database, and the test records from the
 * mask and the count. The DOV folder is made only after all content is set, and saving comes last.
 * A failed lookup does not stop the export; an empty folder name, a failed mkpath or a failed save
 * gives false.
 */
#include "nadr/olddb/NadrOldProjectHeader.h"

#include <QDir>
#include <QSqlQuery>

#include "nadr/olddb/NadrOldBlocks.h"
#include "nadr/olddb/NadrOldFields.h"
#include "nadr/files/NadrTestFiles.h"
#include "tml/CTMLFileDOV.h"

namespace {

constexpr float kOldProjectFileVersion = 1.21f;

// Sets the report header lines from the older project's row in "ProjekteExt".
void SetOldHeaderLines(const QSqlDatabase& db, int oldProjectId, CTMLFileDOV& file) {
  if (!db.isOpen()) return;
  QSqlQuery query(db);
  if (!SelectOldRowById(query,
                        QStringLiteral("company1,company2,company3,company4,conducting1,conducting2,conducting3,"
                                       "conducting4,witnessing1,witnessing2,witnessing3,witnessing4,comments"),
                        "ProjekteExt", oldProjectId))
    return;
  // Column numbers follow the order of the SELECT list above, so a change there must be repeated
  // here. The witness lines start at 8 because conducting4 occupies 7, and the comment is 12
  // because witnessing4 occupies 11.
  const auto text = [&query](int column) { return query.value(column).toString(); };
  file.m_CompanyLine1.Set(text(0));
  file.m_CompanyLine2.Set(text(1));
  file.m_CompanyLine3.Set(text(2));
  file.m_CompanyLine4.Set(text(3));
  file.m_ConductorLine1.Set(text(4));
  file.m_ConductorLine2.Set(text(5));
  file.m_ConductorLine3.Set(text(6));
  file.m_WitnessLine1.Set(text(8));
  file.m_WitnessLine2.Set(text(9));
  file.m_WitnessLine3.Set(text(10));
  file.m_Comment.Set(text(12));
}

}  // namespace

bool WriteOldProjectHeader(const QSqlDatabase& oldDatabase, int oldProjectId, std::uint8_t testMask,
                           const PROJECTRECORD& record, const QString& measurementFolder, int convertedTests,
                           const COleDateTime& created) {
  if (measurementFolder.isEmpty()) return false;
  CTMLFileDOV file;
  file.m_Version.SetVersion(kOldProjectFileVersion);
  file.m_Parameters.SetParameters(OldTestControlBlock());
  file.m_DateTime.SetDateTime(created);
  file.m_ProjectData.SetProjectData(OldProjectData(record, testMask));
  SetOldHeaderLines(oldDatabase, oldProjectId, file);

  // Only the low byte of the count is passed on: 5 stays 5, 258 becomes 2.
  const std::vector<std::uint8_t> tests = OldTestRecords(testMask, convertedTests & 0xFF);
  // With no records the test data item gets no payload and is not marked valid; the file is still
  // saved.
  if (!tests.empty()) {
    file.m_TestData.SetPayload(tests.data(), static_cast<std::uint32_t>(tests.size()));
    file.m_TestData.SetValid(true);
  }
  if (!QDir(measurementFolder).mkpath(QStringLiteral("DOV"))) return false;
  return file.Save(NadrProjectFilePath(measurementFolder));
}
