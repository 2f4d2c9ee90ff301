#pragma once
// The batch result workbook (.xlsx): worksheets "Sheet1" (the titles in row 0, the travel
// lines from row 3 on, every cell a text cell), "Sheet2" and "Sheet3" (empty).
//
// The workbook is written to a working file beside the target and renamed onto the target
// only once it is complete, so a failed run never leaves a half-written file under the chosen
// name and never destroys the file that was there.
#include <QString>
#include <QStringList>

struct lxw_workbook;
struct lxw_worksheet;

class CBatchWorkbook {
public:
  CBatchWorkbook() = default;
  ~CBatchWorkbook();
  CBatchWorkbook(const CBatchWorkbook&) = delete;
  CBatchWorkbook& operator=(const CBatchWorkbook&) = delete;

  // Starts the workbook for `targetPath` with its title row; false when the working file
  // cannot be created.
  bool Create(const QString& targetPath);
  // Writes `texts` as text cells into sheet row `row`, column by column; empty texts leave
  // their cells empty. False for a row past the sheet's last row.
  bool WriteRow(int row, const QStringList& texts);
  // Completes the working file and renames it onto the target, replacing a file the user chose
  // to overwrite. False (and the working file removed) when either step fails.
  bool Save();

private:
  QString m_strTarget;
  QString m_strWorking;
  lxw_workbook* m_pBook = nullptr;
  lxw_worksheet* m_pSheet = nullptr;
};
