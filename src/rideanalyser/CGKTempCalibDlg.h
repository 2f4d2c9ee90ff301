#pragma once
// The ride analyser's temperature calibration: Start runs the device's calibration stream on
// a worker (RunFenwynCalibration) while the device warms up by five degrees, the worker fits
// a temperature factor per axis, Write puts the factors into the device and Reset sets the
// device's factors to zero.
//
// The worker posts WM_TEMP_CALIB_RESULT with a code and the values to show; it never touches
// a control. The dialog cannot end while a run is on (Close, Escape and the close box are
// refused), and its destructor stops and joins the worker.
#include <QDialog>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "rideanalyser/CGKDevice.h"
#include "rideanalyser/FenwynCalibRun.h"

class QLabel;
class QPushButton;

class CGKTempCalibDlg : public QDialog {
  Q_OBJECT
public:
  enum : int {
    IDD = 366,
    IDC_START = 1632,
    IDC_TEMPERATURE = 1633,
    IDC_RAW_X = 1634,  // 1634..1636: raw X, Y, Z
    IDC_FACTOR_X = 1637,  // 1637..1639: factors X, Y, Z
    IDC_STOP = 1640,
    IDC_DELTA = 1641,
    IDC_WRITE = 1263,
    IDC_RESET = 1264,
    IDC_CLOSE = 1,  // IDOK
  };

  CGKTempCalibDlg(int port, QWidget* parent = nullptr);
  ~CGKTempCalibDlg() override;

  int DoModal();
  void OnStart();
  void OnStop();
  void OnWrite();
  void OnReset();
  // Close: refused while a run is on, else the dialog ends.
  void OnOK();
  LRESULT OnCalibResult(PROGRAMMESSAGE& msg);

  QWidget* Control(int id) const;
  QPushButton* Button(int id) const;
  bool IsRunning() const { return m_bRunning.load(); }
  const std::array<std::optional<double>, 3>& Factors() const { return m_factors; }

  // Escape and the close box end the dialog only when no run is on.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildControls();
  void Refresh();
  void SetRunningButtons(bool running);
  bool OpenPort();
  // Ends a worker whose run is over; false while one still runs.
  bool EndFinishedWorker();
  bool RefuseWhileRunning();

  CGKDevice m_port;
  int m_nPort = 1;
  std::array<std::optional<double>, 3> m_factors{};
  CALIBSHOWN m_shown;
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bWorkerDone{true};
  std::mutex m_commandLock;
  FENWYNCALIBLINK m_link{m_port, m_commandLock, m_bRunning};

  QLabel* m_pTemperature = nullptr;
  QLabel* m_pDelta = nullptr;
  std::array<QLabel*, 3> m_pRaw{};
  std::array<QLabel*, 3> m_pFactors{};
  CMessageMap m_messageMap{this, {{WM_TEMP_CALIB_RESULT, &CGKTempCalibDlg::OnCalibResult}}};
  std::jthread m_worker;  // last: joined before the members it uses go away
};
