#include "pages/BatchWorkbook.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>

#include <locale.h>

#include "pages/BatchReportLine.h"
#include "platform/CFileSaver.h"
#include "platform/ReadableFile.h"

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
  }
}

bool CBatchWorkbook::FailWith(int error) {
  // libxlsxwriter gives no system error for every failure: a failure without one is a
  // read or write error of the working file.
  if (m_strReason.isEmpty()) m_strReason = SaveFailureReason(error != 0 ? error : EIO);
  return false;
}

bool CBatchWorkbook::Create(const QString& targetPath) {
  if (m_pBook || targetPath.isEmpty()) return false;
  const CBatchNumericLocaleGuard cNumbers;
  m_strReason.clear();
  m_strTarget = QFileInfo(targetPath).absoluteFilePath();
  errno = 0;  // the working folder's failure is named by what the system last said about it
  m_pWorkFolder = std::make_unique<QTemporaryDir>();
  if (!m_pWorkFolder->isValid()) return FailWith(errno);
  m_strWorking = m_pWorkFolder->filePath(QStringLiteral("workbook.xlsx"));
  const QByteArray working = QFile::encodeName(m_strWorking);
  errno = 0;
  m_pBook = workbook_new(working.constData());
  if (m_pBook == nullptr) return FailWith(errno);
  m_pSheet = workbook_add_worksheet(m_pBook, "Sheet1");
  if (m_pSheet == nullptr || !workbook_add_worksheet(m_pBook, "Sheet2") || !workbook_add_worksheet(m_pBook, "Sheet3"))
    return FailWith(errno);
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
  errno = 0;
  {
    const CBatchNumericLocaleGuard cNumbers;
    closed = workbook_close(m_pBook);
  }
  m_pBook = nullptr;
  m_pSheet = nullptr;
  if (closed != LXW_NO_ERROR) return FailWith(errno);
  QFile working(m_strWorking);
  if (!OpenFileForReading(working)) return FailWith(EIO);
  const QByteArray bytes = working.readAll();
  if (working.error() != QFileDevice::NoError) return FailWith(EIO);
  working.close();
  m_pWorkFolder.reset();
  return SaveFileBytes(m_strTarget, bytes, &m_strReason);
}
