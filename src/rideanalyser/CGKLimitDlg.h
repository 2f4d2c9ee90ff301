#pragma once
// The ride analyser's limit matrix dialog: six column names and 96 limits (sixteen rows of six
// columns) in the acceleration unit of the settings, and an optional new device password.
//
// Connected: OnInitDialog opens the port of "Fenwyn/Port", reads the device password, asks
// for it (CPassDlg), compares in constant time and reads the matrix; Apply writes the new
// password (when one is given) and then the matrix, in m/s². The device password is never
// shown. Offline (no device answers and the user agrees): the matrix starts empty, the
// password fields are hidden and Apply saves an offline limit file.
#include <QDialog>
#include <QString>

#include <array>

#include "rideanalyser/CGKDevice.h"
#include "rideanalyser/LimitMatrix.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CGKLimitDlg : public QDialog {
  Q_OBJECT
public:
  enum : int {
    IDD = 339,
    IDC_NAME_FIRST = 1384,  // 1384..1389: the names of columns 0..5
    IDC_NEW_PASSWORD = 1422,
    IDC_NEW_PASSWORD_LABEL = 1423,
    IDC_REPEAT_PASSWORD_LABEL = 1424,
    IDC_REPEAT_PASSWORD = 1425,
  };
  // The value field of column c, row r; its unit label has the next id.
  static int ValueId(int column, int row);

  // Reads the port number and the acceleration unit from the profile.
  explicit CGKLimitDlg(QWidget* parent = nullptr);
  ~CGKLimitDlg() override;

  // Prepares the dialog: true to run it, false when it ends at once (IDCANCEL).
  bool OnInitDialog();
  // OnInitDialog, then the modal run: IDOK after a successful write, else IDCANCEL.
  int DoModal();
  // Apply: writes to the device or, offline, to a limit file; closes the dialog on success.
  void OnOK();

  QWidget* Control(int id) const;
  bool IsOffline() const { return m_bOffline; }
  // The values in column order (index c × 16 + r) in the display unit, and the names, as
  // last taken from or put into the controls.
  const LIMITVALUES& Matrix() const { return m_matrix; }
  const LIMITNAMES& Names() const { return m_names; }
  double DisplayFactor() const { return m_dFactor; }

private:
  void BuildControls();
  void FillControls();
  // Takes names and values from the controls; false (after saying why) when a value is no number.
  bool TakeControls();
  bool ConnectAndCheckPassword(bool& connected);
  bool StartOffline();
  bool SaveOfflineFile();
  bool WriteToDevice();

  CGKDevice m_port;
  int m_nPort = 1;
  int m_nUnit = 0;
  QString m_strUnitName;
  double m_dFactor = 1.0;
  LIMITNAMES m_names;
  LIMITVALUES m_matrix{};
  bool m_bOffline = false;

  std::array<QLineEdit*, kLimitColumns> m_pNames{};
  std::array<QLineEdit*, kLimitCells> m_pValues{};  // column order
  std::array<QLabel*, kLimitCells> m_pUnits{};
  QLineEdit* m_pNewPassword = nullptr;
  QLineEdit* m_pRepeatPassword = nullptr;
  QLabel* m_pNewPasswordLabel = nullptr;
  QLabel* m_pRepeatPasswordLabel = nullptr;
  QPushButton* m_pOK = nullptr;
  QPushButton* m_pCancel = nullptr;
};
