#pragma once
// The online measurement page: records the acceleration device, a sound level meter and the
// load device of one project at once, with sync files that put them on one time base. One panel per device (name, calibration date, state), a live chart per
// device with a sliding 10-second window, the measurement id and one record button. The
// device threads (OnlineStreams.h) do the device work and report through the page's
// messages; the page owns the shared state and joins the threads before it closes. Inside
// the acceleration chart a bar series shows the live spectrum of the chosen axis.
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "pages/OnlineMeasurementState.h"
#include "pages/OnlineFrequencyAnalysis.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"

class CColorStatic;
class QCPBars;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CMeasurementDlg : public QWidget {
  Q_OBJECT

public:
  // `projectNumber`: the project's data id; its folder is "projdt<number>".
  explicit CMeasurementDlg(int projectNumber, QWidget* parent = nullptr);
  ~CMeasurementDlg() override;

  // Texts, panels, charts and the file number; then the device threads start.
  void OnInitDialog();

  MEASSHARED& Shared() { return m_shared; }
  bool IsRecording() const { return m_shared.recording != 0; }
  QPushButton* RecordButton() const { return m_pRecord; }
  QLineEdit* IdEdit() const { return m_pId; }
  QCustomPlot* Chart(int device) const { return m_panels[static_cast<size_t>(device)].chart; }
  QString StateText(int device) const;
  QString CalibrationText(int device) const;
  QString NameText(int device) const;
  // Live points drawn so far on the chart of `device` (all channels).
  int PointCount(int device) const;
  // Points of the live spectrum now drawn, and the top of its frequency axis.
  int SpectrumPointCount() const;
  double SpectrumTopFrequency() const;
  QRadioButton* SpectrumAxisButton(int axis) const { return m_spectrumRadios[static_cast<size_t>(axis)]; }
  // Texts of the store failures reported so far.
  const QStringList& StoreFailures() const { return m_storeFailures; }

  // Record/stop (button 1147).
  void OnRecord();

  LRESULT OnDeviceState(WPARAM wParam, LPARAM lParam);
  LRESULT OnChannelGain(WPARAM wParam, LPARAM lParam);
  LRESULT OnChannelOffset(WPARAM wParam, LPARAM lParam);
  LRESULT OnAccelData(PROGRAMMESSAGE& msg);
  LRESULT OnLoadData(PROGRAMMESSAGE& msg);
  LRESULT OnSoundData(WPARAM wParam, LPARAM lParam);
  LRESULT OnSpectrumReady(PROGRAMMESSAGE& msg);
  // Radio buttons of the spectrum axis: 0 x, 1 y, 2 z, 3 second z.
  void OnSpectrumAxis(int axis);
  LRESULT OnAddFile(PROGRAMMESSAGE& msg);
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);

private:
  struct PANEL {
    QLabel* name = nullptr;
    CColorStatic* calibration = nullptr;
    QLabel* stateText = nullptr;
    QLabel* stateIcon = nullptr;
    QCustomPlot* chart = nullptr;
    std::array<QCPGraph*, 12> series{};
    std::array<uint16_t, 12> gains{};
    std::array<uint16_t, 12> offsets{};
    double unitFactor = 1.0;
    MEASDEVICETEXTS shown;
    bool shownOnce = false;
  };

  QWidget* BuildPanel(int device, const QString& title);
  QWidget* BuildSpectrumAxisGroup(QWidget* parent);
  void SetupChartAxes(int device);
  void SetupChartSeries(int device);
  void UpdateDevicePanel(int device);
  // Lets the device post its next live point once the refresh interval has passed.
  void ArmRefreshTick(int device);
  // Appends one point per shown channel at `t` seconds and moves the window to [t - 10, t].
  void AppendPoints(int device, double t, const std::array<double, 12>& values, int channels);
  void StopThreads();
  // Runs `stream` on a thread of its own that tells the page when it has ended.
  void StartStreamThread(void (*stream)(MEASSHARED&));
  // A stream thread has ended (queued from it): a close waiting for it may finish.
  void OnStreamThreadEnded();
  // Joins the ended threads and answers the close.
  void FinishClose();
  // Starts the spectrum thread on the chosen axis unless one is still computing.
  void StartSpectrum();
  void DrawSpectrum(const ONLINESPECTRUM& spectrum);

  MEASSHARED m_shared;
  unsigned m_nDeviceCount = 3;
  std::array<PANEL, 3> m_panels;
  QPushButton* m_pRecord = nullptr;
  QLineEdit* m_pId = nullptr;
  std::vector<std::jthread> m_threads;
  size_t m_nEndedThreads = 0;  // stream threads that have told the page they ended
  bool m_bClosing = false;
  bool m_bCloseAnswered = false;
  WPARAM m_closeWParam = 0;
  LPARAM m_closeLParam = 0;
  std::jthread m_spectrumThread;
  QCPBars* m_pSpectrumBars = nullptr;
  std::array<QRadioButton*, 4> m_spectrumRadios{};
  // A spectrum that came while the chart was not ready to draw; drawn at the next refresh.
  std::optional<ONLINESPECTRUM> m_pendingSpectrum;
  QStringList m_storeFailures;
  CMessageMap m_messageMap{this,
                           {
                               {WM_DEVICE_STATE, &CMeasurementDlg::OnDeviceState},
                               {WM_MEAS_CHANNEL_PARAM1, &CMeasurementDlg::OnChannelGain},
                               {WM_MEAS_CHANNEL_PARAM2, &CMeasurementDlg::OnChannelOffset},
                               {WM_MEAS_ACCEL_DATA, &CMeasurementDlg::OnAccelData},
                               {WM_MEAS_LOAD_DATA, &CMeasurementDlg::OnLoadData},
                               {WM_MEAS_SOUND_DATA, &CMeasurementDlg::OnSoundData},
                               {WM_SPECTRUM_READY, &CMeasurementDlg::OnSpectrumReady},
                               {WM_ADD_ACCEL_FILE, &CMeasurementDlg::OnAddFile},
                               {WM_ADD_SOUND_FILE, &CMeasurementDlg::OnAddFile},
                               {WM_ADD_LOAD_FILE, &CMeasurementDlg::OnAddFile},
                               {WM_TAB_CLOSE, &CMeasurementDlg::OnTabClose},
                           }};
};
