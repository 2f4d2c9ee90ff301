#pragma once
// The byte link of an instrument: the USB HID-to-UART bridge, or a serial port (the
// instrument's Bluetooth serial link). Device classes put their protocols on top of these
// operations and never touch the bridge or the port themselves. Operations are
// synchronous; one thread uses an object at a time. An operation on a link that is not
// open does nothing and returns its failure value.
#include <QString>

#include <cstdint>
#include <vector>

#include "devices/COMPORTINFO.h"
#include "devices/CSerialPort.h"
#include "platform/HidUart.h"

inline constexpr uint8_t TRANSPORT_HID = 0;
inline constexpr uint8_t TRANSPORT_COM = 1;

class CHIDDevice {
public:
  CHIDDevice();
  virtual ~CHIDDevice();
  CHIDDevice(const CHIDDevice&) = delete;
  CHIDDevice& operator=(const CHIDDevice&) = delete;

  // Index of the first bridge with these ids whose serial string can be read, or -1; with
  // none, the COM port list is refreshed for a Bluetooth search. Selects the HID transport.
  virtual int FindHidDevice(uint16_t vendorId, uint16_t productId);

  // Opens bridge `index` (HID transport) or port number `index` (COM transport), closing
  // an open link first.
  bool Open(int index, uint16_t vendorId, uint16_t productId);
  bool Close();
  // Discards pending input and output.
  bool Purge();
  // Bridge read time-out 2000 ms, write time-out 1000 ms.
  bool SetTimeouts();
  // 8N1 at `baudRate`; on the bridge with `flowControl`, checked by reading the settings back.
  bool ConfigureUart(uint32_t baudRate, uint8_t dataBits, uint8_t parity, uint8_t stopBits, uint8_t flowControl);
  // One byte, waiting up to the bridge's read time-out (the serial port: only a queued byte).
  int ReadByte(uint8_t* byte);
  // Up to `count` bytes, waiting until all came or `timeoutMs` of program time passed.
  int ReadWithTimeout(uint8_t* buffer, int count, int timeoutMs);
  int Write(const uint8_t* data, int length);
  bool CancelIo();
  // Bytes received and not read yet, or -1.
  int GetRxQueueCount();
  // The callback of the port enumeration: appends a copy of `info` to the device's list.
  static void AddComPort(CHIDDevice* device, const COMPORTINFO& info);
  // Index of the first bridge with these ids whose serial string can be read, or -1;
  // `listingFailed` (may be null) tells whether the bridges could not be counted at all.
  static int FindReadableBridge(uint16_t vendorId, uint16_t productId, bool* listingFailed);
  // Empties the COM port list and fills it again with every port the system lists.
  bool RefreshComPorts();

  bool IsOpen() const;

  uint8_t m_nTransport = TRANSPORT_HID;
  std::vector<COMPORTINFO> m_ComPorts;  // from the last enumeration, for the Bluetooth search
  HID_UART_DEVICE m_hHid = nullptr;
  uint16_t m_wVendorId = 0;
  uint16_t m_wProductId = 0;
  QString m_strManufacturer;
  QString m_strProduct;
  QString m_strArticleNumber;
  CSerialPort m_Serial;
};
