#pragma once
// What the main window's close check needs of a device page: its busy state and a way to
// close its device connections. The load-device, acceleration-device and 12-channel-unit
// pages hold one connection; the inspection-system page holds three (load device, sensor
// unit, test-control unit, in that order).
//
// The close check runs on the user-interface thread while the page's workers may run, so
// IsBusy must read state that the workers write atomically.
class IDevicePageConnections {
public:
  virtual ~IDevicePageConnections() = default;

  // Number of device connections of the page.
  virtual int ConnectionCount() const = 0;
  // Whether a worker of connection `i` runs (connect, download, update, sync); a page with one
  // connection answers its busy flag.
  virtual bool IsBusy(int i) const = 0;
  // Closes connection `i`; nothing when it is closed already. The device reports the closed
  // link to its page as on any disconnect.
  virtual void CloseConnection(int i) = 0;
};
