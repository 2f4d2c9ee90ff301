#pragma once
// The prompt for the ride analyser's current password: one field that hides what is typed,
// Apply and Cancel.
#include <QDialog>

class QLineEdit;
class QPushButton;

class CPassDlg : public QDialog {
  Q_OBJECT
public:
  enum : int { IDD = 340, IDC_PASSWORD = 1153 };

  explicit CPassDlg(QWidget* parent = nullptr);
  ~CPassDlg() override;

  // The text typed (empty at start).
  QString Password() const;

private:
  void OnInitDialog();

  QLineEdit* m_pPassword = nullptr;
  QPushButton* m_pOK = nullptr;
  QPushButton* m_pCancel = nullptr;
};
