// The acceleration-device page's measurement list: a row per measurement found on the
// device, filled from its converted header, with the download state of each row, and the
// sensors of the files into the sensor registry.
#include <QLocale>
#include <QStyle>

#include "controls/CListCtrl_Category_Groups.h"
#include "controls/ColumnWidths.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/SensorRegistry.h"
#include "pages/CVR3Dlg.h"
#include "tml/CTMLFileVR3.h"
#include "core/PrintfNumber.h"

namespace {
// Every record but the samples.
constexpr uint32_t kVR3ListLoadFlags = 0x2FD;
// Row progress of a file that came whole.
constexpr LPARAM kVR3RowComplete = 999;

// The file name without ".TML", as a measurement without an identification is listed.
QString NameWithoutExtension(const QString& name) {
  return name.endsWith(QLatin1String(".TML"), Qt::CaseInsensitive) ? name.left(name.size() - 4) : name;
}
}  // namespace

void CVR3Dlg::CreateListColumns() {
  const std::pair<int, int> columns[] = {{473, 60}, {121, 85}, {190, 75}, {122, 150}, {123, 150}, {124, 400}};
  int column = 0;
  for (const auto& [text, width] : columns) {
    m_pList->InsertColumn(column++, UiTextOfId(text), Qt::AlignLeft, static_cast<int>(width * g_dDpiScale));
  }
  // The status text shares its column with the group indent and the row's check box.
  const int statusWidth = static_cast<int>(60 * g_dDpiScale) + m_pList->indentation() +
                          m_pList->style()->pixelMetric(QStyle::PM_IndicatorWidth);
  m_pList->setColumnWidth(kVR3ColumnStatus, statusWidth);
  SetColumnsFromContent(m_pList->header());
  m_pList->GroupByColumn(kVR3ColumnDate);
}

bool CVR3Dlg::LoadListFile(const QString& name, CTMLFileVR3& file) {
  return file.Load(TempPath(name), kVR3ListLoadFlags);
}

LRESULT CVR3Dlg::OnFileDownloaded(PROGRAMMESSAGE& msg) {
  const std::optional<QString> name = msg.TakePayload<QString>();
  if (!name) return 0;
  const auto index = static_cast<size_t>(msg.wParam);
  CTMLFileVR3 file;
  const bool readable = LoadListFile(*name, file);

  const int row = m_pList->InsertItem(m_pList->GetItemCount() + 1, QString());
  m_pList->SetItemData(row, static_cast<std::intptr_t>(index));
  if (readable) {
    FillRow(row, file, *name);
  } else {
    // Listed all the same, so that it is downloaded and seen; the row fills once the whole
    // file came and can be read.
    m_pList->SetItemText(row, kVR3ColumnId, NameWithoutExtension(*name));
    m_pList->SetItemText(row, kVR3ColumnKind, UiTextOfId(278));
    m_pList->SetItemText(row, kVR3ColumnSensor, QString(UiTextOfId(805)).replace(QLatin1String("%s"), *name));
    m_unreadRows.insert(index);
  }
  // A row added to a grouped list stands outside the groups until it is grouped again.
  m_pList->GroupByColumn(kVR3ColumnDate);
  return 0;
}

void CVR3Dlg::FillRow(int row, const CTMLFileVR3& file, const QString& name) {
  int period = g_nDefaultCalibDays;
  if (file.m_Parameters.IsValid() && period < kMinCalibrationLimitDays) period = kMinCalibrationLimitDays;
  if (file.m_bSensorAdded) {
    for (const SENSORREPORTITEM& sensor : file.m_arrSensorItems.Snapshot()) {
      AddSensorReportItem(g_arrSensors, sensor.serial, sensor.calibDate, sensor.prodDate, sensor.lastUseDate,
                          sensor.version, period);
    }
  }

  const QDateTime recorded = file.m_DateTime.GetDateTime().ToQDateTime();
  m_pList->SetItemText(row, kVR3ColumnDate, UiDateText(recorded.date()));
  m_pList->SetItemText(row, kVR3ColumnTime, UiTimeText(recorded.time()));
  const QString id = file.m_ID.GetID();
  m_pList->SetItemText(row, kVR3ColumnId, id.isEmpty() ? NameWithoutExtension(name) : id);
  m_pList->SetItemText(row, kVR3ColumnKind, UiTextOfId(278));

  QString serial = file.m_Parameters.GetSerialText();
  if (serial.size() > 7) serial = serial.right(7);
  const QDate calibrated = file.m_Parameters.IsValid() ? file.m_Parameters.GetCalibDate().ToQDateTime().date()
                                                       : COleDateTime().ToQDateTime().date();
  m_pList->SetItemText(row, kVR3ColumnSensor,
                       QStringLiteral("%1 S/N %2, %3 %4")
                           .arg(UiTextOfId(270), serial, UiTextOfId(111),
                                UiDateText(calibrated)));
}

int CVR3Dlg::RowOfItem(size_t index) const {
  for (int row = 0; row < m_pList->GetItemCount(); ++row) {
    if (m_pList->GetItemData(row) == static_cast<std::intptr_t>(index)) return row;
  }
  return -1;
}

LRESULT CVR3Dlg::OnRowProgress(WPARAM wParam, LPARAM lParam) {
  const auto index = static_cast<size_t>(wParam);
  const int row = RowOfItem(index);
  if (row < 0 || IsRowMoved(row)) return 0;
  m_pList->SetItemText(row, kVR3ColumnStatus,
                       lParam == kVR3RowComplete ? QStringLiteral("OK") : QString::asprintf("%d%%", static_cast<int>(lParam)));
  // A row listed without its header is filled from the whole file.
  if (lParam == kVR3RowComplete && m_unreadRows.count(index) != 0) {
    const std::optional<VR3MEASLISTITEM> entry = m_items.At(index);
    CTMLFileVR3 file;
    if (entry && LoadListFile(entry->LocalName, file)) {
      m_unreadRows.erase(index);
      FillRow(row, file, entry->LocalName);
      m_pList->GroupByColumn(kVR3ColumnDate);
    }
  }
  return 0;
}
