#pragma once
// The modal "Online settings" dialog: the server (host of a cloud endpoint), the device serial
// and either user name and password or an AppKey. "Test" logs in and fetches the device's
// qv.ini into the device folder on a worker thread; the dialog is disabled meanwhile and
// Cancel aborts the test. The caller fills the members before showing it and reads them after
// "Apply". The password and AppKey field hides what is typed; neither is ever logged.
#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

#include "wearmonitor/OstrelConnTest.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class COstrelConnDlg : public QDialog {
  Q_OBJECT
public:
  explicit COstrelConnDlg(QWidget* parent = nullptr);
  ~COstrelConnDlg() override;

  QString m_strServer;
  QString m_strSerial;
  QString m_strPassword;      // the AppKey in AppKey mode
  QString m_strDeviceFolder;  // where the test writes qv.ini
  bool m_bTested = false;     // a test has fetched the ini file
  QString m_strUser;
  int m_nAuthMode = kOstrelModePassword;
  // Called on Apply with the members updated; the dialog closes only when it answers true (it
  // tells the user why not).
  std::function<bool()> m_fnApply;

  // Shows or hides the user name and names the key field for mode 0 or 1; other values
  // change nothing.
  void SetAuthMode(int mode);
  // Starts the connection test; does nothing while one runs.
  void OnTest();
  bool IsTesting() const noexcept { return m_bTesting; }

  // The members into the controls (at the first showing) and back (on Apply and Test).
  void UpdateControls();
  void UpdateMembers();

  // Controls, for the tests.
  QLineEdit* ServerEdit() const { return m_pServer; }
  QLineEdit* SerialEdit() const { return m_pSerial; }
  QLineEdit* UserEdit() const { return m_pUser; }
  QLineEdit* PasswordEdit() const { return m_pPassword; }
  QLabel* UserLabel() const { return m_pUserLabel; }
  QLabel* PasswordLabel() const { return m_pPasswordLabel; }
  QPushButton* TestButton() const { return m_pTest; }
  QPushButton* CancelButton() const { return m_pCancel; }
  QRadioButton* AppKeyRadio() const { return m_pAppKey; }

public slots:
  void accept() override;
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

signals:
  // The test has ended (after its message box, if any).
  void TestFinished();

private:
  void SetTesting(bool testing);
  void OnTestResult(OSTRELCONNRESULT result);

  QLineEdit* m_pServer = nullptr;
  QLineEdit* m_pSerial = nullptr;
  QLineEdit* m_pUser = nullptr;
  QLineEdit* m_pPassword = nullptr;
  QLabel* m_pUserLabel = nullptr;
  QLabel* m_pPasswordLabel = nullptr;
  QRadioButton* m_pCredentials = nullptr;
  QRadioButton* m_pAppKey = nullptr;
  QPushButton* m_pTest = nullptr;
  QPushButton* m_pApply = nullptr;
  QPushButton* m_pCancel = nullptr;
  bool m_bInitialised = false;
  bool m_bTesting = false;
  std::atomic<bool> m_bRun{false};
  std::jthread m_worker;
};
