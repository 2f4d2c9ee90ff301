#pragma once
// What the online measurement page shares with its device threads: the run and recording
// flags, the measurement id, the project and file numbers, the private temporary folder of
// the page's recordings, and one record per device. Flags and counters are atomic; the
// texts and the calibration date are guarded by the state's lock. The device threads post
// to the page only (`receiver`), which outlives them: it joins them before it goes.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "pages/OnlineFrequencyAnalysis.h"

enum MEAS_STATE : int {
  MEAS_STATE_NONE = 0,
  MEAS_STATE_READY = 1,
  MEAS_STATE_ABSENT = 2,
  MEAS_STATE_FOUND = 3,
};

enum MEAS_DEV : int { MEAS_DEV_ACCEL = 0, MEAS_DEV_SOUND = 1, MEAS_DEV_LOAD = 2 };

inline constexpr int kMeasMaxDevices = 10;

struct MEASDEVICE {
  std::atomic<int> state{MEAS_STATE_NONE};
  std::atomic<uint8_t> finished{0};
  std::atomic<int> lastCounter{0};
  std::atomic<uint8_t> displayReady{1};
  std::atomic<uint8_t> streaming{0};
  std::atomic<double> nominalRate{0.0};
  std::atomic<double> secondRate{0.0};
  // Sync points the device has defined in the sync files of the recording (written by the
  // sync thread after each pass); 0 until it streamed at a pass.
  std::atomic<int> syncPoints{0};
  // Guarded by MEASSHARED::lock.
  QDateTime calibrationDate;
  QString name;
  std::array<uint8_t, 6> identification{};
};

// A copy of a device's texts for the panel.
struct MEASDEVICETEXTS {
  int state = MEAS_STATE_NONE;
  QDateTime calibrationDate;
  QString name;
};

class MEASSHARED {
public:
  explicit MEASSHARED(QObject* receiver);

  std::atomic<uint8_t> run{1};
  std::atomic<uint8_t> recording{0};
  std::atomic<int> projectNumber{0};
  std::atomic<int> fileNumber{0};
  std::array<MEASDEVICE, kMeasMaxDevices> devices;
  // The last 10 seconds of the acceleration axes, for the live spectrum.
  CSpectrumRings rings;
  // The axis the live spectrum shows (0..3: x, y, z, second z).
  std::atomic<uint8_t> spectrumAxis{2};
  // 0 while a spectrum is being computed.
  std::atomic<uint8_t> spectrumIdle{1};
  QObject* const receiver;
  // Called from a device thread when a finished recording could not be stored; the page
  // shows the text. Set before the threads start.
  std::function<void(const QString& text)> storeFailed;

  QString MeasurementId() const;
  void SetMeasurementId(const QString& id);
  MEASDEVICETEXTS Texts(int device) const;
  std::array<uint8_t, 6> Identification(int device) const;
  void SetTexts(int device, const QDateTime& calibrationDate, const QString& name,
                const std::array<uint8_t, 6>& identification);
  // Sets the device's state and posts WM_DEVICE_STATE for it.
  void SetState(int device, int state);

  // The page's own temporary file for the device's recording; never shared with another
  // page or a later page. Empty when no temporary folder could be made.
  QString TemporaryFile(const QString& name) const;
  // Moves a finished recording to <project folder>/<kind>/<sub>/<file number>.<ext> (`sub`
  // may be empty), never replacing a file. The new path, or empty (the file stays where it was).
  QString StoreRecording(const QString& temporary, const QString& kind, const QString& sub,
                         const QString& extension = QStringLiteral("TML")) const;
  // Files a device's finished streaming recording: unless `saved` is false, registers its
  // sensors (when `registerSensors` is given), stores it under <kind>/<sub> and posts
  // `addMessage` with the new path to the main window; a failed save or store is reported
  // with `failText` instead, followed by the path where the recording was kept.
  void FileRecording(bool saved, const QString& temporary, void (*registerSensors)(const QString& path),
                     const QString& kind, const QString& sub, unsigned addMessage, const QString& failText) const;
  // A file that could not be stored in the project: moved to a name of its own in the
  // page's private folder, which is then kept when the page goes, so that the next
  // recording does not overwrite it; the failure is reported with `failText` and that path.
  void KeepUnstored(const QString& temporary, const QString& kind, const QString& sub, const QString& extension,
                    const QString& failText) const;
  // The project folder of the project number.
  QString ProjectFolder() const;

  ~MEASSHARED();
  MEASSHARED(const MEASSHARED&) = delete;
  MEASSHARED& operator=(const MEASSHARED&) = delete;

private:
  mutable std::mutex m_lock;
  QString m_strId;
  QTemporaryDir m_tempDir;
  mutable std::atomic<bool> m_bKeepTempDir{false};
};
