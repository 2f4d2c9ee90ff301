#pragma once
// The sync files of one online recording: one per device (acceleration, sound level meter,
// load device), each logging every sync point that a streaming device defines, with the
// counter of the file's own device at that moment. A reader matches the sync points of two
// files to put their recordings on one time base.
#include <QString>

#include <array>
#include <cstdint>

#include "platform/COleDateTime.h"
#include "tml/CTMLFileSync.h"

inline constexpr int kSyncDevices = 3;  // indexed like the page's devices (MEAS_DEV)
// Sync points are taken in this device order, and entries written to the files in it.
inline constexpr std::array<int, kSyncDevices> kSyncOrder = {0, 2, 1};
// A sync pass every 250 × 20 ms (5 seconds).
inline constexpr int kSyncPassPauses = 250;

// What a device's sync file says about the device itself.
struct SYNCDEVICE {
  std::array<uint8_t, 6> identification{};
  uint16_t counterRate = 0;  // counter ticks per second
};

// One recording's files; Begin once, then passes, then End.
class COnlineSyncSet {
public:
  // Starts the three files at `temporaries` (by device), dated `start`, with the
  // measurement id; a file that cannot be started gets no entries.
  void Begin(const std::array<QString, kSyncDevices>& temporaries, const std::array<SYNCDEVICE, kSyncDevices>& devices,
             const COleDateTime& start, const QString& id);
  // One sync pass: every streaming device defines its next sync point, and every streaming
  // device's file logs it with its own device's counter.
  void Pass(const std::array<bool, kSyncDevices>& streaming, const std::array<uint32_t, kSyncDevices>& counters);
  // Ends every open file. True per device whose file is complete on disk.
  std::array<bool, kSyncDevices> End();
  // The device defined at least one sync point: its file is to be stored.
  bool IsMarked(int device) const { return m_marked[static_cast<size_t>(device)]; }
  // The number of sync points the device defined so far.
  int SyncPoints(int device) const { return m_syncNumber[static_cast<size_t>(device)]; }

private:
  std::array<CTMLFileSync, kSyncDevices> m_files;
  std::array<SYNCDEVICE, kSyncDevices> m_devices{};
  std::array<bool, kSyncDevices> m_open{};
  std::array<bool, kSyncDevices> m_marked{};
  std::array<bool, kSyncDevices> m_writeFailed{};
  std::array<uint16_t, kSyncDevices> m_nextIndex{};
  std::array<uint16_t, kSyncDevices> m_syncNumber{};
  std::array<uint32_t, kSyncDevices> m_bytes{};
};
