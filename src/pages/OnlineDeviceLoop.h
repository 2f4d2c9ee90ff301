#pragma once
// The loop both online streams run around their device: the device object lives for one
// pass (find, prepare, wait, record) and is searched again after it, until the page closes.
#include <QString>

#include "pages/OnlineMeasurementState.h"
#include "platform/CClock.h"

// The pause between two looks at the device, and between two searches.
inline constexpr int kOnlineDevicePauseMs = 20;

// Runs `pass(device, temporary)` with a fresh `Device` while the page runs; the device's
// temporary file is the page's own `fileName`.
template <class Device, class Pass>
void RunOnlineDeviceLoop(MEASSHARED& page, int index, const QString& fileName, Pass pass) {
  MEASDEVICE& dev = page.devices[index];
  dev.finished = 0;
  const QString temporary = page.TemporaryFile(fileName);
  while (page.run) {
    {
      Device device;
      pass(device, temporary);
    }  // the link closes with the device object
    if (page.run) CClock::Get().SleepMs(kOnlineDevicePauseMs);
  }
  dev.finished = 1;
}

// Waits on a ready device: records once the page's recording flag is set, and ends when
// `present(device)` says the device went away (state absent) or the page closes.
template <class Device, class Present, class Record>
void AwaitOnlineRecording(MEASSHARED& page, int index, Device& device, Present present, Record record) {
  page.SetState(index, MEAS_STATE_READY);
  page.devices[index].streaming = 0;
  while (page.run) {
    if (!present(device)) {
      page.SetState(index, MEAS_STATE_ABSENT);
      return;
    }
    if (page.recording) {
      record();
      return;
    }
    CClock::Get().SleepMs(kOnlineDevicePauseMs);
  }
}
