#include "pages/BatchWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <clocale>
#include <filesystem>
#include <system_error>

#include <locale.h>

#include "pages/BatchReportLine.h"

namespace {

// libxlsxwriter prints the numbers of the workbook's XML (row heights, column widths, page
// margins) with the C library's formatting, which follows LC_NUMERIC: under a locale with a
// decimal comma the file would be broken. The guard puts this thread alone into the C
// numeric locale while the library works, leaving every other thread as it is.
class CBatchNumericLocaleGuard {
public:
  CBatchNumericLocaleGuard() {
    m_c = newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE));
    if (m_c != locale_t{}) m_previous = uselocale(m_c);
  }
  ~CBatchNumericLocaleGuard() {
    if (m_c == locale_t{}) return;
    uselocale(m_previous);
    freelocale(m_c);
  }
  CBatchNumericLocaleGuard(const CBatchNumericLocaleGuard&) = delete;
  CBatchNumericLocaleGuard& operator=(const CBatchNumericLocaleGuard&) = delete;

private:
  locale_t m_c{};
  locale_t m_previous{};
};

}  // namespace

CBatchWorkbook::~CBatchWorkbook() {
  if (m_pBook) {
    const CBatchNumericLocaleGuard cNumbers;
    workbook_close(m_pBook);
    QFile::remove(m_strWorking);
  }
}

bool CBatchWorkbook::Create(const QString& targetPath) {
  if (m_pBook || targetPath.isEmpty()) return false;
  const CBatchNumericLocaleGuard cNumbers;
  const QFileInfo target(targetPath);
  m_strTarget = target.absoluteFilePath();
  m_strWorking = target.absoluteDir().filePath(QStringLiteral(".%1.part").arg(target.fileName()));
  QFile::remove(m_strWorking);
  const QByteArray working = QFile::encodeName(m_strWorking);
  m_pBook = workbook_new(working.constData());
  if (m_pBook == nullptr) return false;
  m_pSheet = workbook_add_worksheet(m_pBook, "Sheet1");
  if (m_pSheet == nullptr || !workbook_add_worksheet(m_pBook, "Sheet2") || !workbook_add_worksheet(m_pBook, "Sheet3"))
    return false;
  lxw_format* title = workbook_add_format(m_pBook);
  format_set_bold(title);
  format_set_text_wrap(title);
  format_set_align(title, LXW_ALIGN_CENTER);
  format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
  worksheet_set_row(m_pSheet, 0, 45, nullptr);
  worksheet_set_column(m_pSheet, 0, kBatchReportColumns - 1, 14, nullptr);
  for (int column = 0; column < kBatchReportColumns; ++column)
    worksheet_write_string(m_pSheet, 0, static_cast<lxw_col_t>(column), BatchReportTitle(column), title);
  return true;
}

bool CBatchWorkbook::WriteRow(int row, const QStringList& texts) {
  if (m_pSheet == nullptr || row < 0 || static_cast<lxw_row_t>(row) >= LXW_ROW_MAX) return false;
  const CBatchNumericLocaleGuard cNumbers;
  for (int column = 0; column < texts.size() && column < LXW_COL_MAX; ++column) {
    if (texts[column].isEmpty()) continue;
    const QByteArray utf8 = texts[column].toUtf8();
    if (worksheet_write_string(m_pSheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               utf8.constData(), nullptr) != LXW_NO_ERROR)
      return false;
  }
  return true;
}

bool CBatchWorkbook::Save() {
  if (m_pBook == nullptr) return false;
  lxw_error closed = LXW_NO_ERROR;
  {
    const CBatchNumericLocaleGuard cNumbers;
    closed = workbook_close(m_pBook);
  }
  m_pBook = nullptr;
  m_pSheet = nullptr;
  std::error_code error;
  if (closed == LXW_NO_ERROR) {
    std::filesystem::rename(QFile::encodeName(m_strWorking).toStdString(),
                            QFile::encodeName(m_strTarget).toStdString(), error);
    if (!error) return true;
  }
  QFile::remove(m_strWorking);
  return false;
}
