#pragma once
// The sync files of one measurement, up to one per device, and the linear mapping between
// the time bases of every pair of devices derived from the sync events they share.
//
// Devices and their sync files below the project folder (name = the measurement's name):
//   0 acceleration device  ACC/VR3/<name>.SNC
//   1 sound level meter    Sound/<name>.SNC
//   2 load device          Load/MEAS/<name>.SNC
//   3 test-control unit    DOV/<name>.SNC
//   4 sensor unit          ACC/KL2/<name>.SNC
// Names are matched without regard to case.
#include <QString>

#include <array>
#include <cstdint>

#include "tml/CTMLFileSync.h"

// Mapping of device j's time onto device i's: time_i = factor x time_j + offset, times in
// seconds (counter / counter rate).
struct SYNCTIMEMAPPING {
  double dFactor = 0.0;
  std::uint32_t dwCounterFirst = 0xFFFFFFFFu;  // device i's counter at the first common event
  std::uint32_t dwCounterLast = 0;             // device i's counter at the last common event
  double dOffset = 0.0;
  bool bValid = false;
};

class CSyncFileSet {
public:
  static constexpr int kDeviceCount = 5;
  enum Device : int { Acceleration = 0, Sound = 1, Load = 2, TestControl = 3, SensorUnit = 4 };
  using DeviceID = std::array<std::uint8_t, CTMLSyncItemItselfID::kIdSize>;

  // Loads the sync files of `measurementName` (its extension is dropped) below
  // `projectFolder`.
  CSyncFileSet(const QString& projectFolder, const QString& measurementName);
  // The project folder is the path up to and including its component that contains
  // "projdt"; the measurement is the path's last component. A path without "projdt"
  // gives an empty set.
  explicit CSyncFileSet(const QString& measurementPath);

  // Forgets every file and mapping, loads the five sync files and maps every pair.
  void LoadSyncFiles();
  // Computes the mapping of device j onto device i (both 0..4, different); false, the
  // mapping not valid, when the two files share fewer than two usable events, a counter
  // rate is missing or 0, or the counters did not move between the events.
  bool CalcTimeMapping(int i, int j);
  // Loads `path` as the sync file of `device`; the mapping is not recomputed. True when
  // the file loaded with its own id.
  bool AddSyncFile(int device, const QString& path);

  // The measurement file beside the device's sync file (".SNC" becomes ".TML").
  QString GetTMLPath(int device) const;
  // The last component of `path` without its extension.
  static QString GetMeasurementName(const QString& path);

  // Mapping of device j onto device i; the initial, invalid mapping for indices outside 0..4.
  const SYNCTIMEMAPPING& GetMapping(int i, int j) const noexcept;
  const CTMLFileSync& GetSyncFile(int device) const noexcept;
  int GetLoadedCount() const noexcept { return m_nLoaded; }
  int GetFilesLoaded(int device) const noexcept;

  QString m_strProjectFolder;
  QString m_strMeasurementName;
  int m_nLoaded = 0;
  std::array<int, kDeviceCount> m_nFilesPerDevice{};
  std::array<DeviceID, kDeviceCount> m_DeviceID{};
  std::array<std::array<SYNCTIMEMAPPING, kDeviceCount>, kDeviceCount> m_Mapping{};
  std::array<CTMLFileSync, kDeviceCount> m_SyncFiles;
  std::array<QString, kDeviceCount> m_strSyncPath;

private:
  static bool IsDevice(int device) noexcept { return device >= 0 && device < kDeviceCount; }
  // Loads the device's sync file from `path` with every record and takes its own id.
  bool LoadDevice(int device, const QString& path);
};
