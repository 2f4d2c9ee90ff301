/*
 * Shows one limit set at a time in a form laid out from a row table and moves it between the
 * edits, m_set and the database. Picking an entry loads m_set and fills the edits; saving goes the
 * other way, through UpdateData() and then SaveCurrent(). m_nCurrentId names the set on show and
 * m_bModified tells whether the edits differ by user input; the handlers keep both in step with
 * the combo and the buttons. OnInitDialog() must run after construction, since the constructor
 * leaves captions and list empty.
 */
#include "projects/CLimitDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/CComboBoxFind.h"
#include "projects/CLimitTable.h"
#include "projects/LimitSetUnits.h"
#include "core/PrintfNumber.h"

namespace {

// One row of the form: its label (UI string), the raw-data limit, the weighted limit (-1 for
// none) and the unit shown beside them.
enum class LIMITROWUNIT { Acceleration, Jerk, Sound, None };
// rawLimit and isoLimit are indices into m_pLimits and m_set.limits, not control ids.
struct LIMITROW {
  int labelText;
  int rawLimit;
  int isoLimit;
  LIMITROWUNIT unit;
};
// Each limit index 0 to 19 stands in exactly one place here; an index left out would have an edit
// outside the grid. The table also fixes the label arrays: 13 rows, and 18 unit labels (six rows
// with two limits give 12, six with one give 6, the last row none). A new row needs larger arrays
// in the header.
constexpr LIMITROW kLimitRows[] = {
    {332, 0, 8, LIMITROWUNIT::Acceleration},  {333, 1, 9, LIMITROWUNIT::Acceleration},
    {334, 2, 10, LIMITROWUNIT::Acceleration}, {335, 3, 11, LIMITROWUNIT::Acceleration},
    {336, 4, 12, LIMITROWUNIT::Acceleration}, {337, 5, 13, LIMITROWUNIT::Acceleration},
    {338, 6, -1, LIMITROWUNIT::Acceleration}, {339, 7, -1, LIMITROWUNIT::Acceleration},
    {341, 14, -1, LIMITROWUNIT::Sound},       {344, 15, -1, LIMITROWUNIT::Jerk},
    {342, 16, -1, LIMITROWUNIT::Acceleration}, {343, 17, -1, LIMITROWUNIT::Acceleration},
    {347, 18, 19, LIMITROWUNIT::None},
};

constexpr int kLimitTextNewEntry = 328;
constexpr int kLimitTextDeleteQuestion = 329;
constexpr int kLimitTextSaveQuestion = 346;
constexpr int kLimitTextQuestion = 149;

constexpr int kLimitTextSaveFailed = 1218;
constexpr int kLimitTextListFailed = 1219;
constexpr int kLimitTextReadFailed = 1220;
constexpr int kLimitTextDeleteFailed = 1221;
constexpr int kLimitTextNotANumber = 1112;

}  // namespace

CLimitDlg::CLimitDlg(CProjectDatabase& db, QWidget* parent) : QWidget(parent), m_db(db) {
  m_set.Clear();
  BuildControls();
}

void CLimitDlg::BuildControls() {
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  m_pCombo = new CComboBoxFind(this);
  m_pCombo->setObjectName(QString::number(IDC_LIMIT_COMBO));
  m_pCombo->setMinimumWidth(260);
  m_pNameLabel = new QLabel(this);
  m_pName = new QLineEdit(this);
  m_pName->setObjectName(QString::number(IDC_LIMIT_NAME));
  m_pApply = new QPushButton(this);
  m_pApply->setObjectName(QString::number(IDC_LIMIT_APPLY));
  m_pDelete = new QPushButton(this);
  m_pDelete->setObjectName(QString::number(IDC_LIMIT_DELETE));
  head->addWidget(m_pCombo);
  head->addSpacing(16);
  head->addWidget(m_pNameLabel);
  head->addWidget(m_pName, 1);
  head->addWidget(m_pApply);
  head->addWidget(m_pDelete);
  top->addLayout(head);

  auto* grid = new QGridLayout;
  m_pRawLabel = new QLabel(this);
  m_pIsoLabel = new QLabel(this);
  grid->addWidget(m_pRawLabel, 0, 1, 1, 2);
  grid->addWidget(m_pIsoLabel, 0, 3, 1, 2);
  // The edits are created in index order, before the rows place them, so the Tab key goes from
  // limit 0 to limit 1 down the raw column, not across to limit 8. textEdited fires for typing
  // only, so ShowLimitSet() can fill the edits without marking the set modified.
  for (int i = 0; i < kLimitCount; ++i) {
    m_pLimits[i] = new QLineEdit(this);
    m_pLimits[i]->setObjectName(QString::number(kLimitEditIds[i]));
    m_pLimits[i]->setAlignment(Qt::AlignRight);
    m_pLimits[i]->setMaximumWidth(120);
    connect(m_pLimits[i], &QLineEdit::textEdited, this, &CLimitDlg::OnEditChange);
  }
  // Unit labels are numbered as they are created: row by row, raw before weighted. SetCaptions()
  // walks the table in the same order to find them again, so the two loops must change together.
  int unitLabel = 0;
  for (int row = 0; row < static_cast<int>(std::size(kLimitRows)); ++row) {
    const LIMITROW& r = kLimitRows[row];
    m_pRowLabels[row] = new QLabel(this);
    grid->addWidget(m_pRowLabels[row], row + 1, 0);
    grid->addWidget(m_pLimits[r.rawLimit], row + 1, 1);
    if (r.unit != LIMITROWUNIT::None) {
      m_pUnitLabels[unitLabel] = new QLabel(this);
      grid->addWidget(m_pUnitLabels[unitLabel++], row + 1, 2);
    }
    if (r.isoLimit >= 0) {
      grid->addWidget(m_pLimits[r.isoLimit], row + 1, 3);
      if (r.unit != LIMITROWUNIT::None) {
        m_pUnitLabels[unitLabel] = new QLabel(this);
        grid->addWidget(m_pUnitLabels[unitLabel++], row + 1, 4);
      }
    }
  }
  grid->setColumnStretch(5, 1);
  top->addLayout(grid);
  top->addStretch(1);

  connect(m_pName, &QLineEdit::textEdited, this, &CLimitDlg::OnEditChange);
  // activated comes from a choice by the user, not from setCurrentIndex(), so the handlers can
  // move the selection without starting another change of set.
  connect(m_pCombo, &QComboBox::activated, this, &CLimitDlg::OnSelchangeLimitSet);
  connect(m_pApply, &QPushButton::clicked, this, &CLimitDlg::OnSave);
  connect(m_pDelete, &QPushButton::clicked, this, &CLimitDlg::OnDelete);
}

void CLimitDlg::OnInitDialog() {
  SetCaptions();
  EnableLimitControls(false);
  m_pApply->setEnabled(false);
  m_pDelete->setEnabled(false);
  if (!FillLimitSetList()) ShowMessageBox(this, UiTextOfId(kLimitTextListFailed), QString(), MB_OK | MB_ICONERROR);
}

void CLimitDlg::SetCaptions() {
  m_pNameLabel->setText(UiTextOfId(345));
  m_pApply->setText(UiTextOfId(331));
  m_pDelete->setText(UiTextOfId(280));
  m_pRawLabel->setText(UiTextOfId(319));
  m_pIsoLabel->setText(UiTextOfId(322));
  const QString acc = GetAccUnitName(ReadSettingInt("Units", "Acceleration"));
  const QString jerk = GetJerkUnitName(ReadSettingInt("Units", "Jerk"));
  int unitLabel = 0;
  for (int row = 0; row < static_cast<int>(std::size(kLimitRows)); ++row) {
    const LIMITROW& r = kLimitRows[row];
    // The texts are format strings of the string table: "%%" shows one "%".
    m_pRowLabels[row]->setText(UiTextOfId(r.labelText).replace(QStringLiteral("%%"), QStringLiteral("%")));
    if (r.unit == LIMITROWUNIT::None) continue;
    const QString unit = r.unit == LIMITROWUNIT::Jerk    ? jerk
                         : r.unit == LIMITROWUNIT::Sound ? QStringLiteral("dB(A)")
                                                         : acc;
    // Takes as many labels as BuildControls() made for this row: row 0 uses labels 0 and 1, row 6
    // with its single limit only label 12.
    for (int column = 0; column < (r.isoLimit >= 0 ? 2 : 1); ++column) m_pUnitLabels[unitLabel++]->setText(unit);
  }
}

void CLimitDlg::EnableLimitControls(bool enable) {
  m_pName->setEnabled(enable);
  for (QLineEdit* edit : m_pLimits) edit->setEnabled(enable);
}

bool CLimitDlg::ReadLimitSet(int limitID, LIMITSETDEF& set, bool convert) {
  return ReadLimitSetInUnits(m_db, limitID, set, convert);
}

bool CLimitDlg::SaveLimitSet(int& limitID, LIMITSETDEF set) {
  // The main window is told only once the row is stored, and by a posted message, so its reaction
  // runs after this call.
  if (!CLimitTable::AddLimitSet(m_db, limitID, set)) return false;
  PostMessage(MainWindow(), WM_LIMITS_CHANGED);
  return true;
}

bool CLimitDlg::FillLimitSetList() {
  std::vector<std::pair<int, QString>> sets;
  // The table is read before the combo is cleared, which is what keeps the old list when reading
  // fails.
  if (!CLimitTable::ListLimitSets(m_db, sets)) return false;
  m_pCombo->clear();
  m_pCombo->AddItemWithData(UiTextOfId(kLimitTextNewEntry), -1);
  for (const auto& [limitID, name] : sets) m_pCombo->AddItemWithData(name, limitID);
  // Qt selects the first entry added to an empty combo; this undoes it, so that "New entry" does
  // not look chosen while nothing is loaded.
  m_pCombo->setCurrentIndex(-1);
  return true;
}

void CLimitDlg::ShowLimitSet() {
  const LIMITSETUNITS units = LimitSetDisplayUnits(true);
  m_pName->setText(m_set.name);
  for (int i = 0; i < kLimitCount; ++i) m_pLimits[i]->setText(PrintfFixedForUser(m_set.limits[i], LimitDecimals(units, i)));
}

// Numbers are read in the UI language's format, so with a decimal comma "1,5" gives 1.5. An empty
// edit counts as no number. The values collect in a local set, and m_set is replaced only when all
// of them parse, so a rejected input leaves it as it was.
bool CLimitDlg::UpdateData() {
  const QLocale locale = UiLanguageLocale();
  LIMITSETDEF read;
  read.name = m_pName->text();
  for (int i = 0; i < kLimitCount; ++i) {
    bool ok = false;
    read.limits[i] = locale.toDouble(m_pLimits[i]->text().trimmed(), &ok);
    if (!ok) {
      ShowMessageBox(this, UiTextOfId(kLimitTextNotANumber), QString(), MB_OK | MB_ICONWARNING);
      m_pLimits[i]->setFocus();
      m_pLimits[i]->selectAll();
      return false;
    }
  }
  m_set = read;
  return true;
}

void CLimitDlg::SetModified(bool modified) {
  m_bModified = modified;
  m_pApply->setEnabled(modified);
}

// With m_nCurrentId at -2 no entry is found, and the resulting index -1 clears the selection.
void CLimitDlg::SelectCurrentInCombo() { m_pCombo->setCurrentIndex(m_pCombo->FindItemData(m_nCurrentId)); }

QObject* CLimitDlg::MainWindow() { return window(); }

bool CLimitDlg::SaveCurrent() {
  // Works on a copy of the id, so a failed save leaves m_nCurrentId at -1 and the next attempt
  // still adds a row. If a new set receives id 7, say, no entry carries 7 yet and one is appended
  // at the end of the list, not in name order.
  int limitID = m_nCurrentId;
  if (!SaveLimitSet(limitID, m_set)) {
    ShowMessageBox(this, UiTextOfId(kLimitTextSaveFailed), QString(), MB_OK | MB_ICONERROR);
    return false;
  }
  m_nCurrentId = limitID;
  // The entry of the set shows its (new) name; a new set gets an entry of its own.
  const int index = m_pCombo->FindItemData(limitID);
  if (index >= 0)
    m_pCombo->setItemText(index, m_set.name);
  else
    m_pCombo->AddItemWithData(m_set.name, limitID);
  return true;
}

bool CLimitDlg::ResolvePendingChange() {
  const int answer = ShowMessageBox(this, UiTextOfId(kLimitTextSaveQuestion), UiTextOfId(kLimitTextQuestion),
                                    MB_YESNOCANCEL | MB_ICONQUESTION);
  // No leaves the edits and m_bModified alone: the caller either loads another set over them or
  // lets the tab close.
  if (answer == IDNO) return true;
  if (answer == IDYES && UpdateData() && SaveCurrent()) {
    SetModified(false);
    return true;
  }
  // The user has already moved the combo to another entry when this is asked on a selection
  // change, so it is set back to the set still on show.
  SelectCurrentInCombo();
  return false;
}

void CLimitDlg::OnSelchangeLimitSet() {
  const int index = m_pCombo->currentIndex();
  if (index < 0) return;
  // The choice is kept as an id before the question, because saving or cancelling there may move
  // the selection.
  const int selectedId = m_pCombo->GetItemData(index);
  if (m_bModified && m_nCurrentId != -2 && !ResolvePendingChange()) return;
  // A set saved just now may have added an entry: the selection is looked up again.
  m_pCombo->setCurrentIndex(m_pCombo->FindItemData(selectedId));
  m_nCurrentId = selectedId;
  EnableLimitControls(true);
  // The new entry has no row yet, so there is nothing to delete, and Apply stays disabled until
  // the user types.
  if (selectedId == -1) {
    m_pDelete->setEnabled(false);
    m_set.Clear();
    ShowLimitSet();
    SetModified(false);
    m_pName->setFocus();
    return;
  }
  LIMITSETDEF read;
  if (!ReadLimitSet(selectedId, read, true)) {
    ShowMessageBox(this, UiTextOfId(kLimitTextReadFailed), QString(), MB_OK | MB_ICONERROR);
    // Back to the state with nothing selected: leaving the previous set's values on show under the
    // id just picked would let a save write them into the wrong row.
    m_nCurrentId = -2;
    m_pCombo->setCurrentIndex(-1);
    m_set.Clear();
    ShowLimitSet();
    EnableLimitControls(false);
    m_pDelete->setEnabled(false);
    SetModified(false);
    return;
  }
  m_set = read;
  ShowLimitSet();
  SetModified(false);
  m_pDelete->setEnabled(true);
}

void CLimitDlg::OnEditChange() { SetModified(true); }

void CLimitDlg::OnSave() {
  // UpdateData() comes first because SaveCurrent() stores m_set, not the edits.
  if (m_nCurrentId == -2 || !UpdateData()) return;
  // A failed save keeps the form as it is, still modified.
  if (!SaveCurrent()) return;
  // After a first save the combo still stands on "New entry"; this moves it to the entry just
  // added. The set now has a row, so Delete becomes available below.
  SelectCurrentInCombo();
  SetModified(false);
  m_pDelete->setEnabled(true);
}

void CLimitDlg::OnDelete() {
  // Covers both -2, nothing selected, and -1, a new entry that has no row.
  if (m_nCurrentId < 0) return;
  if (ShowMessageBox(this, UiTextOfId(kLimitTextDeleteQuestion), UiTextOfId(kLimitTextQuestion),
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (!CLimitTable::DeleteLimitSet(m_db, m_nCurrentId)) {
    ShowMessageBox(this, UiTextOfId(kLimitTextDeleteFailed), QString(), MB_OK | MB_ICONERROR);
    return;
  }
  // The entry is looked up while m_nCurrentId still holds the deleted id. Removing the current
  // entry can make Qt select a neighbour without loading it, hence the reset to -1 afterwards.
  m_pCombo->removeItem(m_pCombo->FindItemData(m_nCurrentId));
  m_nCurrentId = -2;
  m_pCombo->setCurrentIndex(-1);
  m_pDelete->setEnabled(false);
  m_set.Clear();
  ShowLimitSet();
  EnableLimitControls(false);
  SetModified(false);
  // The project page's list drops the set too.
  PostMessage(MainWindow(), WM_LIMITS_CHANGED);
}

LRESULT CLimitDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  // The return value is 0 either way; the tab's owner learns that closing may go on only from
  // WM_TAB_CLOSED, which carries the parameters of the request. Cancel or a failed save posts
  // nothing.
  if (m_pCombo->currentIndex() >= 0 && m_bModified && !ResolvePendingChange()) return 0;
  PostMessage(MainWindow(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
