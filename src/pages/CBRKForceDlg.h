#pragma once
// The force page: a view tab for one project that keeps looking for the force converter,
// shows its force every 500 ms, tares it, and records the force into a force file that goes
// into the project's BRKForce folder and is announced to the project tree.
//
// ForceThread does the device work and reports by posted messages only; the page's values
// (range, sensitivity, tare, serial, measurement id) and flags are shared with it through
// atomics and a lock. The page joins the thread before it answers WM_TAB_CLOSE.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"

class CBRKDevice;
class CColorStatic;
class CLedButton;
class CTMLFileBRKForce;
class QCPGraph;
class QCustomPlot;
class QLineEdit;
class QPushButton;

class CBRKForceDlg : public QWidget {
  Q_OBJECT

public:
  // Samples a second the chart's time axis assumes.
  static constexpr double kSamplesPerSecond = 5.25;
  static constexpr double kChartWindowSeconds = 10.0;

  // `DataID`: the project whose BRKForce folder takes the recordings.
  explicit CBRKForceDlg(int DataID, QWidget* parent = nullptr);
  ~CBRKForceDlg() override;

  // Reads the "ForceSensor" profile into the edits, builds the chart and starts ForceThread.
  void OnInitDialog();

  // The whole newtons shown for a force of `newtons` (clamped to the int range).
  static int WholeNewtons(double newtons);
  // Sensitivity in mV/V from the profile's "Faktor" (x 10000); the default 2.0 when it is not
  // a positive number.
  static float SensitivityFromProfile();

  int DataID() const { return m_nDataID; }
  // Controls and state, for the page's tests.
  CLedButton* Lamp() const { return m_pLamp; }
  CColorStatic* ForceText() const { return m_pForce; }
  QLineEdit* IdEdit() const { return m_pId; }
  QLineEdit* SerialEdit() const { return m_pSerial; }
  QLineEdit* SensitivityEdit() const { return m_pSensitivity; }
  QLineEdit* RangeEdit() const { return m_pRange; }
  QPushButton* TareButton() const { return m_pTare; }
  QPushButton* StartButton() const { return m_pStart; }
  QCustomPlot* Chart() const { return m_pChart; }
  bool IsRecording() const { return m_bRecord != 0; }
  bool IsFinished() const { return m_bFinished != 0; }
  double Tare() const { return m_dTare; }
  float Range() const { return m_fRange; }
  float Sensitivity() const { return m_fSensitivity; }
  const QStringList& StoreFailures() const { return m_storeFailures; }

  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceState(WPARAM wParam, LPARAM lParam);
  LRESULT OnForceValue(WPARAM wParam, LPARAM lParam);
  LRESULT OnForceRecorded(WPARAM wParam, LPARAM lParam);
  LRESULT OnAddForceFile(PROGRAMMESSAGE& msg);

  void OnRangeChange();
  void OnSensitivityChange();
  void OnSerialChange();
  void OnIdChange();
  void OnTare();
  void OnStartStop();

private:
  // The worker: search, open, read the constants, live values, recordings; until the page
  // closes. Sets the finished flag when it ends.
  void ForceThread();
  // One converter found and ready: live values until it is lost, the page closes or a
  // recording is wanted, which it then makes.
  void RunConverter(CBRKDevice& device);
  // One recording from the start of the stream to the stored file.
  void RecordForce(CBRKDevice& device);
  // Finishes the streamed file; false when anything failed (the file is then dropped).
  static bool FinishForceFile(CTMLFileBRKForce& file, uint32_t bytes, bool writeFailed);
  // Sleeps up to `ms` of program time in short steps; ends early when the page closes or a
  // recording is wanted.
  void PauseLive(int ms) const;
  void StoreRecording(const QString& recording);
  // Shows a store failure on the page's own thread. A recording `kept` in the page's
  // temporary folder is named in the text and the folder then outlives the page.
  void ReportStoreFailure(const QString& text, const QString& kept = QString());
  void StopThread();
  void BuildChart();
  // Fits the chart's axes to the whole recording, inside the plot and clear of the legend.
  void ShowWholeRecording();
  // The file of recording `number` in the page's own temporary folder; empty without one.
  QString RecordingPath(int number) const;

  const int m_nDataID;
  std::atomic<uint8_t> m_bAlive{1};
  std::atomic<uint8_t> m_bFinished{0};
  std::atomic<uint8_t> m_bRecord{0};
  std::atomic<uint8_t> m_bShowSamples{1};
  std::atomic<uint8_t> m_bKeepTemporary{0};
  std::atomic<float> m_fRange{10000.0f};
  std::atomic<float> m_fSensitivity{2.0f};
  std::atomic<double> m_dTare{0.0};
  bool m_bTareRequested = false;
  mutable std::mutex m_textLock;
  QString m_strSerial;  // guarded by m_textLock
  QString m_strId;      // guarded by m_textLock
  QTemporaryDir m_tempDir;
  int m_nRecordings = 0;  // the worker's count of recordings begun
  QStringList m_storeFailures;

  CLedButton* m_pLamp = nullptr;
  CColorStatic* m_pForce = nullptr;
  QLineEdit* m_pId = nullptr;
  QLineEdit* m_pSerial = nullptr;
  QLineEdit* m_pSensitivity = nullptr;
  QLineEdit* m_pRange = nullptr;
  QPushButton* m_pTare = nullptr;
  QPushButton* m_pStart = nullptr;
  QCustomPlot* m_pChart = nullptr;
  QCPGraph* m_pSeries = nullptr;
  std::jthread m_thread;
  CMessageMap m_messageMap{this,
                           {
                               {WM_TAB_CLOSE, &CBRKForceDlg::OnTabClose},
                               {WM_DEVICE_STATE, &CBRKForceDlg::OnDeviceState},
                               {WM_FORCE_VALUE, &CBRKForceDlg::OnForceValue},
                               {WM_FORCE_RECORDED, &CBRKForceDlg::OnForceRecorded},
                               {WM_ADD_FORCE_FILE, &CBRKForceDlg::OnAddForceFile},
                           }};
};
