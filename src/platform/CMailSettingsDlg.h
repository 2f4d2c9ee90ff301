#pragma once
// The settings of the report mail hand-off: which mail program receives the reports (the
// desktop's own or a chosen one) and the addresses filled in for every report mail. OK
// checks a chosen program and writes the settings; Cancel leaves them as they were.
#include <QDialog>

#include "platform/MailSettings.h"

class QLineEdit;
class QRadioButton;

class CMailSettingsDlg : public QDialog {
  Q_OBJECT
public:
  explicit CMailSettingsDlg(QWidget* parent = nullptr);
  ~CMailSettingsDlg() override;

  // The settings as the dialog shows them now.
  MAILSETTINGS Settings() const;
  void accept() override;

  QRadioButton* DesktopChoice() const { return m_pDesktop; }
  QRadioButton* ProgramChoice() const { return m_pOwnProgram; }
  QLineEdit* ProgramEdit() const { return m_pProgram; }
  QLineEdit* ToEdit() const { return m_pTo; }
  QLineEdit* CcEdit() const { return m_pCc; }
  QLineEdit* BccEdit() const { return m_pBcc; }

private:
  void OnBrowse();
  void UpdateEnabling();

  QRadioButton* m_pDesktop = nullptr;
  QRadioButton* m_pOwnProgram = nullptr;
  QLineEdit* m_pProgram = nullptr;
  QWidget* m_pBrowse = nullptr;
  QLineEdit* m_pTo = nullptr;
  QLineEdit* m_pCc = nullptr;
  QLineEdit* m_pBcc = nullptr;
};
