#pragma once
// The limit-set editor: a tab page on which the user creates, edits and deletes the named
// ride-quality limit sets of table Limits. Limits are edited in the profile's display units
// and stored in SI units. Saving or deleting tells the main window (WM_LIMITS_CHANGED), which
// relays it to the project page. A pending change is offered for saving before another set
// is shown and before the tab closes; a save that fails keeps the change pending.
#include <QWidget>

#include <array>

#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/LimitSetDef.h"

class CComboBoxFind;
class CProjectDatabase;
class QLabel;
class QLineEdit;
class QPushButton;

class CLimitDlg : public QWidget {
public:
  // db is the project database of the owner; it must outlive the page.
  explicit CLimitDlg(CProjectDatabase& db, QWidget* parent = nullptr);

  // Captions and unit labels, every edit disabled, the list filled (a failure is reported).
  void OnInitDialog();

  // Row limitID into set, with conversion into the display units (rounded to their decimals)
  // or in SI units (rounded to 10 decimals; sound and speed percentages to 1). False, set
  // unchanged, when the row cannot be read.
  bool ReadLimitSet(int limitID, LIMITSETDEF& set, bool convert);
  // Stores set (limits in display units) into row limitID; -1 adds a row and limitID receives
  // its number. On success WM_LIMITS_CHANGED goes to the main window.
  bool SaveLimitSet(int& limitID, LIMITSETDEF set);
  // "New entry" (item data -1), then the sets not marked deleted by name. False, with the list
  // untouched, when the table cannot be read.
  bool FillLimitSetList();
  // The edited set into the name and limit edits, each limit with its decimals.
  void ShowLimitSet();
  void EnableLimitControls(bool enable);
  void SetCaptions();

  // Handlers.
  void OnSelchangeLimitSet();
  void OnEditChange();
  void OnSave();
  void OnDelete();
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);

  // -2 nothing selected, -1 the new entry, else the limitID shown.
  int CurrentLimitId() const { return m_nCurrentId; }
  bool IsModified() const { return m_bModified; }

  // Control ids of the page (also the object names "1101", "1103", ... of the controls).
  static constexpr int IDC_LIMIT_COMBO = 1101;
  static constexpr int IDC_LIMIT_NAME = 1103;
  static constexpr int IDC_LIMIT_APPLY = 1139;
  static constexpr int IDC_LIMIT_DELETE = 1159;
  // The edit of each limit 0..19.
  static constexpr std::array<int, kLimitCount> kLimitEditIds = {
      1107, 1112, 1117, 1122, 1127, 1132, 1137, 1142, 1109, 1114,
      1119, 1124, 1129, 1134, 1148, 1151, 1154, 1157, 1140, 1144};

private:
  void BuildControls();
  // Reads the edits into m_set; false (reported, the offending edit focused) when one does not
  // hold a number.
  bool UpdateData();
  // Yes/No/Cancel on a pending change: Yes validates and saves. False when the caller is to
  // stop (Cancel, a failed validation or a failed save); the combo then shows m_nCurrentId
  // again.
  bool ResolvePendingChange();
  // Saves m_set under m_nCurrentId; a new set receives its id. A failure is reported.
  bool SaveCurrent();
  void SelectCurrentInCombo();
  void SetModified(bool modified);
  QObject* MainWindow();

  CProjectDatabase& m_db;
  CComboBoxFind* m_pCombo = nullptr;
  QLineEdit* m_pName = nullptr;
  std::array<QLineEdit*, kLimitCount> m_pLimits{};
  QPushButton* m_pApply = nullptr;
  QPushButton* m_pDelete = nullptr;
  QLabel* m_pNameLabel = nullptr;
  QLabel* m_pRawLabel = nullptr;
  QLabel* m_pIsoLabel = nullptr;
  std::array<QLabel*, 13> m_pRowLabels{};
  std::array<QLabel*, 18> m_pUnitLabels{};  // one per limit edit with a unit

  bool m_bModified = false;
  int m_nCurrentId = -2;
  LIMITSETDEF m_set;  // limits in display units

  CMessageMap m_messageMap{this, {{WM_TAB_CLOSE, &CLimitDlg::OnTabClose}}};
};
