#pragma once
// The lines of the batch result workbook: one per travel of a reported row, 155 text cells.
#include <QString>
#include <QStringList>

struct BATCHARRAYDEF;

inline constexpr int kBatchReportColumns = 155;
// The sheet row of the first travel line (rows 1 and 2 stay empty below the titles).
inline constexpr int kBatchReportFirstRow = 3;
// The column of the verdict.
inline constexpr int kBatchVerdictColumn = 14;

// The title of a column (UTF-8); empty outside 0 .. 154.
const char* BatchReportTitle(int column);

// What the run read from the row's converted file.
struct BATCHLINEFILE {
  QString strId;    // its ID text; may be empty
  QString strDate;  // its recording date and time as the user reads it
};

// The 155 texts of travel `travel` of `row` (empty texts stay empty cells): numbers in the
// user's display units with the user's decimal separator, `verdict` in the verdict column.
QStringList BatchTravelLine(const BATCHARRAYDEF& row, int travel, const BATCHLINEFILE& file, const QString& verdict);

// The line of a row whose evaluation failed: unit, source, ID and `text` in the verdict
// column, no values.
QStringList BatchFailedRowLine(const BATCHARRAYDEF& row, const BATCHLINEFILE& file, const QString& text);
