// The load-device page's measurement list: a row per downloaded file, the sensors of the
// files into the sensor registry, and deleting measurements on the instrument.
#include <QLocale>

#include <memory>

#include "controls/CListCtrl_Category_Groups.h"
#include "controls/ColumnWidths.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/SensorRegistry.h"
#include "pages/CTAVDlg.h"
#include "platform/MessageBox.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"
#include "core/PrintfNumber.h"

namespace {
constexpr int kColumnKind = 3;

// The file class of a kind; a traction file is a balance file.
std::unique_ptr<CTMLFileTAV> FileOfKind(int kind) {
  switch (kind) {
    case 0: return std::make_unique<CTMLFileTAVWeight>();
    case 1: return std::make_unique<CTMLFileTAVTensioning>();
    case 2:
    case 4: return std::make_unique<CTMLFileTAVCWBalance>();
    case 3: return std::make_unique<CTMLFileTAVContinousData>();
    case 5: return std::make_unique<CTMLFileTAVCombPlate>();
    default: return nullptr;
  }
}
}  // namespace

void CTAVDlg::CreateListColumns() {
  const std::pair<int, int> columns[] = {{473, 60}, {121, 150}, {122, 150}, {123, 100}, {124, 400}};
  int column = 0;
  for (const auto& [text, width] : columns) {
    m_pList->InsertColumn(column++, UiTextOfId(text), Qt::AlignLeft, static_cast<int>(width * g_dDpiScale));
  }
  SetColumnsFromContent(m_pList->header());
  m_pList->GroupByColumn(kColumnKind);
}

LRESULT CTAVDlg::OnFileMessage(PROGRAMMESSAGE& msg) {
  const int kind = TAVMeasKindOfMessage(msg.message);
  const std::optional<QString> name = msg.TakePayload<QString>();
  if (kind < 0 || !name) return 0;
  // The entry stays even when the file cannot be read; rows find it by its index.
  m_arrMeasurements.push_back({*name, kind});
  const auto index = static_cast<std::intptr_t>(m_arrMeasurements.size() - 1);

  const std::unique_ptr<CTMLFileTAV> file = FileOfKind(kind);
  if (!file->Load(TempPath(kind, *name), g_TAVMeasKinds[kind].dwLoadFlags)) {
    m_unreadable << QString::fromLatin1(g_TAVMeasKinds[kind].szFolder) + QLatin1Char('/') + *name;
    return 0;
  }

  int period = g_nDefaultCalibDays;
  if (file->m_Parameters.IsValid() && period < kMinCalibrationLimitDays) period = kMinCalibrationLimitDays;
  if (file->m_bSensorsRead) {
    for (const SENSORREPORTITEM& sensor : file->m_arrSensors.Snapshot()) {
      AddSensorReportItem(g_arrSensors, sensor.serial, sensor.calibDate, sensor.prodDate, sensor.lastUseDate,
                          sensor.version, period);
    }
  }

  const int row = m_pList->InsertItem(m_pList->GetItemCount() + 1, QString());
  const QDateTime recorded = file->m_DateTime.GetDateTime().ToQDateTime();
  m_pList->SetItemText(row, 1, UiDateTimeText(recorded));
  m_pList->SetItemText(row, 2, file->m_ID.GetID());
  m_pList->SetItemText(row, kColumnKind, UiTextOfId(g_TAVMeasKinds[kind].nUiString));
  m_pList->SetItemData(row, index);
  // A row added to a grouped list stands outside the groups until it is grouped again.
  m_pList->GroupByColumn(kColumnKind);
  return 0;
}

LRESULT CTAVDlg::OnDeleteSelectedMeas(WPARAM, LPARAM) {
  // The worker owns the instrument while it runs.
  if (m_bBusy || m_bJobRunning) return 0;
  if (ShowMessageBox(this, UiTextOfId(150), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return 0;

  const std::vector<int> selected = m_pList->GetSelectedRows();
  if (!selected.empty() && DeleteMeasurement(selected.front())) m_pList->DeleteItem(selected.front());

  // Every checked row once: a deleted row goes, a row that could not be deleted is unchecked.
  for (;;) {
    const int row = FirstCheckedRow();
    if (row < 0 || row >= static_cast<int>(m_arrMeasurements.size())) break;
    if (DeleteMeasurement(row)) {
      m_pList->DeleteItem(row);
    } else {
      m_pList->SetCheck(row, false);
    }
  }
  return 0;
}

bool CTAVDlg::DeleteMeasurement(int row) {
  const std::intptr_t index = m_pList->GetItemData(row);
  if (index < 0 || index >= static_cast<std::intptr_t>(m_arrMeasurements.size())) return false;
  const TAVMEASLISTITEM& entry = m_arrMeasurements[static_cast<size_t>(index)];
  const bool deleted = m_device.ChangeToTopDirectory() &&
                       m_device.ChangeDirectory(QLatin1String(g_TAVMeasKinds[entry.nKind].szFolder)) &&
                       m_device.DeleteFile(entry.strFileName);
  m_device.ChangeToTopDirectory();
  return deleted;
}
