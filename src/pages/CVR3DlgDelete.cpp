// The acceleration-device page's Delete key: after a question, the selected row's and every
// checked row's measurement are deleted on the device by a worker of their own. While the
// connection worker runs, the measurements are only marked for it, and the file it is
// downloading is abandoned when it is one of them.
#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "pages/CVR3Dlg.h"
#include "platform/MessageBox.h"
#include "platform/ThreadHandOver.h"

LRESULT CVR3Dlg::OnDeleteSelected(WPARAM, LPARAM) {
  // One deletion at a time; a firmware update keeps the device to itself.
  if (m_bDeleting || m_bFlashing) return 0;
  if (ShowMessageBox(this, UiTextOfId(150), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return 0;

  // The selected row's entry first, then the checked rows' in list order, each once.
  std::vector<size_t> entries;
  const auto take = [&](int row) {
    size_t index = 0;
    if (EntryOfRow(row, &index) && std::find(entries.begin(), entries.end(), index) == entries.end()) {
      entries.push_back(index);
    }
  };
  const std::vector<int> selected = m_pList->GetSelectedRows();
  if (!selected.empty()) take(selected.front());
  for (int row = 0; row < m_pList->GetItemCount(); ++row) {
    if (m_pList->GetCheck(row)) take(row);
  }
  if (entries.empty()) return 0;

  if (m_bBusy) {
    // The connection worker owns the device: it deletes them at their turn or at its end.
    for (size_t index : entries) {
      MarkForDeletion(index);
      if (const int row = RowOfItem(index); row >= 0) m_pList->SetCheck(row, false);
    }
    return 0;
  }
  JoinDeleteThread();  // an earlier deletion has ended: m_bDeleting was clear
  m_bDeleting = true;
  m_deleteThread = std::jthread([this, entries] { DeleteOnDeviceThread(entries); });
  return 0;
}

void CVR3Dlg::DeleteOnDeviceThread(std::vector<size_t> entries) {
  for (size_t index : entries) {
    if (m_bStopThread) break;
    const bool deleted = DeleteOnDevice(index);
    // The row is the page's: the answer goes to it as a queued call, dropped with the page.
    HandOverTo(this, [this, index, deleted] { OnDeletedOnDevice(index, deleted); });
  }
  m_bDeleting = false;
}

void CVR3Dlg::OnDeletedOnDevice(size_t index, bool deleted) {
  const int row = RowOfItem(index);
  if (row < 0) return;
  if (deleted) {
    m_pList->DeleteItem(row);
  } else {
    m_pList->SetCheck(row, false);
  }
}

void CVR3Dlg::JoinDeleteThread() {
  if (m_deleteThread.joinable()) m_deleteThread.join();
}
