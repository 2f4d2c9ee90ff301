#pragma once
// The project file "DOV/PROJDATA.TML" of a measurement folder made by the import of the
// older inspection program's database: fixed unit settings, the new project's lift data,
// the older project's report header lines and one test record per converted test.
#include <cstdint>

#include <QSqlDatabase>
#include <QString>

#include "platform/COleDateTime.h"
#include "projects/ProjectRecord.h"

// Writes the file in `measurementFolder` (its "DOV" folder is made when missing).
// `oldProjectId`: DataID of the older project in table "ProjekteExt" (its header lines; a
// missing row or table leaves them empty). `testMask`: bits 2, 4, 8, 16, 32 of the
// converted tests; `convertedTests`: the number of test records (low byte). `created`: the
// older project's creation date. Answers whether the file was saved.
bool WriteOldProjectHeader(const QSqlDatabase& oldDatabase, int oldProjectId, std::uint8_t testMask,
                           const PROJECTRECORD& record, const QString& measurementFolder, int convertedTests,
                           const COleDateTime& created);
