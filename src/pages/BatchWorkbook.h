#pragma once
// The batch result workbook (.xlsx): worksheets "Sheet1" (the titles in row 0, the travel
// lines from row 3 on, every cell a text cell), "Sheet2" and "Sheet3" (empty).
//
// The workbook is built in a working folder of its own and saved onto the target only once it
// is complete, through the program's saver: a failed run never leaves a half-written file
// under the chosen name, never replaces a file the user may not write, and says why.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;

class CBatchWorkbook {
public:
  CBatchWorkbook() = default;
  ~CBatchWorkbook();
  CBatchWorkbook(const CBatchWorkbook&) = delete;
  CBatchWorkbook& operator=(const CBatchWorkbook&) = delete;

  // Starts the workbook for `targetPath` with its title row; false (with the reason) when
  // the working file cannot be created.
  bool Create(const QString& targetPath);
  // Writes `texts` as text cells into sheet row `row`, column by column; empty texts leave
  // their cells empty. False for a row past the sheet's last row.
  bool WriteRow(int row, const QStringList& texts);
  // Completes the working file and saves it as the target, replacing a file the user chose
  // to overwrite. False (with the reason; the target as it was) when either step fails.
  bool Save();
  // Why Create or Save failed, in the UI language; empty while nothing failed.
  const QString& Reason() const noexcept { return m_strReason; }

private:
  bool FailWith(int error);

  QString m_strTarget;
  std::unique_ptr<QTemporaryDir> m_pWorkFolder;
  QString m_strWorking;
  QString m_strReason;
  lxw_workbook* m_pBook = nullptr;
  lxw_worksheet* m_pSheet = nullptr;
};
