// The inspection-system page after the listing: the two sync steps, their row messages,
// the matching of the test windows, the downloads that cut the recordings into test files,
// and the page's return to the user when both downloads are done.
#include <QApplication>
#include <QPushButton>

#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "nadr/units/CNadrDOVDlg.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/units/NadrProjectRow.h"
#include "nadr/units/NadrSyncMatching.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

#include <algorithm>

// Both branches take their snapshot of the rows here, on the page's thread; the step works from
// that copy and reports back by messages that carry a record index.
void CNadrDOVDlg::StartSync(NADRUNIT unit) {
  if (unit == NADRUNIT_KL2)
    m_units.StartSyncKL2(NadrSyncRows(m_arrRows), m_nReadAllMode);
  else
    m_units.StartSyncTAV(NadrSyncRows(m_arrRows), m_nReadAllMode);
}

// The item data of a list row holds the record's index in m_arrRows, so the search goes by that
// and not by position: record 0 may stand in list row 3. A record without a list row gives -1,
// which callers must test before they touch a cell.
int CNadrDOVDlg::ListRowOf(std::intptr_t index) const {
  for (int row = 0; row < m_pList->GetItemCount(); ++row)
    if (m_pList->GetItemData(row) == index) return row;
  return -1;
}

// Texts accumulate in the message cell, parted by one space: "A" followed by "B" reads "A B". A
// record that has no list row loses its text silently.
void CNadrDOVDlg::AppendRowMessage(std::intptr_t index, const QString& text) {
  const int row = ListRowOf(index);
  if (row < 0) return;
  const QString now = m_pList->GetItemText(row, NADRCOL_MESSAGES);
  m_pList->SetItemText(row, NADRCOL_MESSAGES, now.isEmpty() ? text : now + QLatin1Char(' ') + text);
}

LRESULT CNadrDOVDlg::OnDOVRowUpdate1(WPARAM wParam, LPARAM lParam) {
  const auto index = static_cast<std::intptr_t>(wParam);
  // The index is checked before the array is touched. The flag is set only at 100 percent or more;
  // a row stuck at 75 because one weighing file did not come stays unmarked.
  if (index >= 0 && index < static_cast<std::intptr_t>(m_arrRows.size()) && lParam >= 100)
    m_arrRows[static_cast<std::size_t>(index)].bWeighingsCopied = true;
  if (const int row = ListRowOf(index); row >= 0)
    m_pList->SetItemText(row, NADRCOL_WEIGHING, NadrPercentText(static_cast<int>(lParam)));
  return 0;
}

// Two kinds of message arrive under one number: with a QString payload it is text for the message
// column, without one it is a sync share for the record. The payload is therefore looked at first.
LRESULT CNadrDOVDlg::OnDOVRowUpdate2(PROGRAMMESSAGE& msg) {
  const auto index = static_cast<std::intptr_t>(msg.wParam);
  if (const QString* text = msg.Payload<QString>()) {
    AppendRowMessage(index, *text);
    return 0;
  }
  if (index < 0 || index >= static_cast<std::intptr_t>(m_arrRows.size())) return 0;
  // Both sync steps add their shares here, on this thread, so that neither is lost.
  NADRMEASLISTITEM& record = m_arrRows[static_cast<std::size_t>(index)];
  // The sum is kept in the record, and only the displayed value is clamped to 0..100. Any other
  // lParam adds nothing and just redraws the cell.
  if (msg.lParam == kNadrRowSyncShare) record.nSyncPercent = NadrAddSyncShare(record.nSyncPercent);
  if (const int row = ListRowOf(index); row >= 0)
    m_pList->SetItemText(row, NADRCOL_SYNC, NadrPercentText(std::clamp(record.nSyncPercent, 0, 100)));
  return 0;
}

LRESULT CNadrDOVDlg::OnDOVTestsDone(WPARAM wParam, LPARAM lParam) {
  const NADRUNIT unit = lParam == 1 ? NADRUNIT_KL2 : NADRUNIT_TAV;
  // The choice above turns every lParam but 1 into the load device, so this test has to come
  // before the unit is used.
  if (lParam != 0 && lParam != 1) return 0;
  if (wParam != 0) {
    // The step could not run: say so and give the page back to the user.
    ResetBar(Section(unit).progress);
    SetStatus(UiTextOfId(unit == NADRUNIT_KL2 ? 659 : 660));
    m_pList->setEnabled(true);
    if (m_bReadAllRunning) FailReadAll(unit);
    return 0;
  }
  ResetBar(Section(unit).progress);
  m_steps.bSyncDone[unit] = true;
  // In a read-all run ReadAllStep decides what follows. The download flags are cleared first, or
  // those of an earlier run could satisfy the both-done test in OnDOVDownloadDone too early.
  if (m_nReadAllMode != 0) {
    m_steps.bDownloadDone = {};
    ReadAllStep(31);
    return 0;
  }
  OnSyncDone();
  return 0;
}

// Qt stacks override cursors, and each StartDownload asks for the wait cursor while the end of
// both downloads restores it once. Acting only on a change keeps a single cursor on the stack, so
// one restore is enough.
void CNadrDOVDlg::SetWaitCursor(bool wait) {
  if (wait == m_bWaitCursor) return;
  if (wait)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
  m_bWaitCursor = wait;
}

void CNadrDOVDlg::StartDownload(NADRUNIT unit) {
  // The marquee started here runs until OnDOVDownloadDone resets the unit's bar.
  if (Led(unit)->GetLedState() == 0) ShowWaitingMarquee(Section(unit).progress);
  if (unit == NADRUNIT_KL2)
    m_units.StartDownloadKL2(NadrDownloadRows(m_arrRows), m_qwSensorBytesExpected, m_nReadAllMode);
  else
    m_units.StartDownloadTAV(NadrDownloadRows(m_arrRows), m_qwLoadBytesExpected, m_nReadAllMode);
  SetWaitCursor(true);
}

// Each sync step that ends well outside a read-all run comes through here, and the first to finish
// returns at once. Matching has to precede the downloads, since it sums the expected byte counts
// they are started with.
void CNadrDOVDlg::OnSyncDone() {
  if (!m_steps.bSyncDone[NADRUNIT_TAV] || !m_steps.bSyncDone[NADRUNIT_KL2]) return;
  MatchSyncTables();
  const auto needs = [this](bool NADRMEASLISTITEM::*flag) {
    return std::any_of(m_arrRows.begin(), m_arrRows.end(), [flag](const NADRMEASLISTITEM& r) { return r.*flag; });
  };
  const std::pair<NADRUNIT, bool> units[] = {{NADRUNIT_KL2, needs(&NADRMEASLISTITEM::bNeedsSensorUnit)},
                                             {NADRUNIT_TAV, needs(&NADRMEASLISTITEM::bNeedsLoadDevice)}};
  bool started = false;
  for (const auto& [unit, needed] : units) {
    // A unit that no row needs counts as done from the start. If only the sensor unit is needed,
    // the load device's flag is already true and the sensor unit's message alone completes the
    // page.
    m_steps.bDownloadDone[unit] = !needed;
    if (!needed) continue;
    StartDownload(unit);
    started = true;
  }
  if (started) return;
  // With nothing to download, both flags are true by now, so this posted message passes the
  // both-done test and gives the page back by the usual path.
  PostMessage(this, WM_TAV_PROGRESS, 0, 100);
  PostMessage(this, WM_DOV_DOWNLOAD_DONE, 0, 0);
}

LRESULT CNadrDOVDlg::OnDOVRowUpdate3(PROGRAMMESSAGE& msg) {
  const auto index = static_cast<std::intptr_t>(msg.wParam);
  const NADRTESTOUTCOME* outcome = msg.Payload<NADRTESTOUTCOME>();
  if (!outcome || index < 0 || index >= static_cast<std::intptr_t>(m_arrRows.size())) return 0;
  NADRMEASLISTITEM& record = m_arrRows[static_cast<std::size_t>(index)];
  // Outcomes about a whole recording carry test -1 and so mark no test; their text still reaches
  // the message column below.
  if (outcome->written && outcome->test >= 0 && outcome->test < std::min(record.nTestCount, kNadrMaxTests)) {
    const NADRTESTMARK mark = outcome->unit == NADRUNIT_KL2 ? NADRMARK_SENSOR : NADRMARK_LOAD;
    record.aTests[static_cast<std::size_t>(outcome->test)].written[mark] = true;
    (outcome->unit == NADRUNIT_KL2 ? record.qwSensorBytesDone : record.qwLoadBytesDone) += outcome->bytes;
  }
  if (!outcome->text.isEmpty()) AppendRowMessage(index, outcome->text);
  const int percent = NadrRowDownloadPercent(record.qwSensorBytesExpected + record.qwLoadBytesExpected,
                                             record.qwSensorBytesDone + record.qwLoadBytesDone);
  if (const int row = ListRowOf(index); row >= 0) m_pList->SetItemText(row, NADRCOL_MEASUREMENT, NadrPercentText(percent));
  return 0;
}

LRESULT CNadrDOVDlg::OnDOVDownloadDone(WPARAM wParam, LPARAM lParam) {
  if (lParam != 0 && lParam != 1) return 0;
  const NADRUNIT unit = lParam == 1 ? NADRUNIT_KL2 : NADRUNIT_TAV;
  m_steps.bDownloadDone[unit] = true;
  ResetBar(Section(unit).progress);  // ends a waiting marquee
  if (wParam != 0) {
    // The download could not run: the unit's test files are missing, and the page says so.
    SetStatus(NadrUnitNotReadText(unit));
    if (m_bReadAllRunning) {
      FailReadAll(unit);
      return 0;
    }
  }
  if (m_nReadAllMode != 0) ReadAllStep(32);
  // The first unit to report stops here; the page stays locked until the other one is done as
  // well.
  if (!m_steps.bDownloadDone[NADRUNIT_TAV] || !m_steps.bDownloadDone[NADRUNIT_KL2]) return 0;
  m_bReadAllRunning = false;
  SetWaitCursor(false);
  m_pList->setEnabled(true);
  for (int id : {IDC_DOV_CONNECT, IDC_KL2_CONNECT, IDC_TAV_CONNECT}) Button(id)->setVisible(true);
  for (int id : {IDC_READ_ALL_USB, IDC_READ_INDIVIDUALLY, IDC_READ_ALL_BLUETOOTH}) Button(id)->setEnabled(true);
  return 0;
}

// Both totals restart from zero, so matching again does not count a row twice. Rows whose folder
// name is refused or whose match does not load add nothing to them.
void CNadrDOVDlg::MatchSyncTables() {
  m_qwSensorBytesExpected = 0;
  m_qwLoadBytesExpected = 0;
  for (std::size_t i = 0; i < m_arrRows.size(); ++i) {
    NADRMEASLISTITEM& record = m_arrRows[i];
    const std::optional<CNadrMeasurementFolder> folder = CNadrMeasurementFolder::Temporary(g_strNADRFolder, record.strFolder);
    if (!folder) continue;
    const int before = record.nSyncPercent;
    const NADRROWMATCH match = NadrMatchRow(*folder, record);
    if (!match.loaded) continue;
    record.bMatched = true;
    record.qwSensorBytesDone = 0;
    record.qwLoadBytesDone = 0;
    // The marks are cleared together with the byte counts above, because OnDOVRowUpdate3 raises
    // both for each test file written.
    for (SINGLENADRTESTITEM& test : record.aTests) test.written = {};
    m_qwSensorBytesExpected += match.sensorBytes;
    m_qwLoadBytesExpected += match.loadBytes;
    const auto index = static_cast<std::intptr_t>(i);
    // NadrMatchRow gets the record itself and may change its percent, so the cell is redrawn only
    // when the value differs from the one noted before.
    if (record.nSyncPercent != before)
      if (const int row = ListRowOf(index); row >= 0) m_pList->SetItemText(row, NADRCOL_SYNC, NadrPercentText(record.nSyncPercent));
    for (const QString& text : match.messages) AppendRowMessage(index, text);
    if (!match.markSaved)
      AppendRowMessage(index, UiTextOfId(1209));
  }
}
