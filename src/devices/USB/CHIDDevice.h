#pragma once
// The byte link of an instrument: the USB HID-to-UART bridge, or a serial port (the
// instrument's Bluetooth serial link). Device classes put their protocols on top of these
// operations and never touch the bridge or the port themselves. Operations are
// synchronous; one thread uses an object at a time. An operation on a link that is not
// open does nothing and returns its failure value.
#include <QString>

class QObject;

#include <cstdint>
#include <functional>
#include <vector>

#include "devices/CIntelHexImage.h"
#include "devices/COMPORTINFO.h"
#include "devices/CSerialPort.h"
#include "platform/HidUart.h"

inline constexpr uint8_t TRANSPORT_HID = 0;
inline constexpr uint8_t TRANSPORT_COM = 1;

// Where an instrument's search looks for it.
inline constexpr int TAV_FIND_HID = 0;                 // the HID bridge only
inline constexpr int TAV_FIND_BLUETOOTH = 1;           // the Bluetooth serial ports only
inline constexpr int TAV_FIND_HID_THEN_BLUETOOTH = 2;  // the bridge first, then Bluetooth

// Where the last search for an instrument looked.
struct LINKSEARCH {
  bool bBridge = false;        // the HID bridge was searched
  std::vector<int> ComPorts;   // the serial ports tried, each once, in order
};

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
  // Closes the link; whatever the instrument was switched into over it is forgotten
  // (OnLinkClosed), also when the close fails, so that the next link starts afresh.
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

  // ---- boot loader
  // Sends one image line (ending with its carriage return) and waits for the boot loader's
  // answer: ':' accepts; a text ending in '>' accepts unless it holds '*', which asks for
  // the line again; '>' alone refuses. All sends of a line share one window of 1000 ms and
  // at most 10 sends are made.
  bool SendHexLine(const uint8_t* line, int length);
  // Sends '+' and reads single bytes until the boot loader echoes '+' (true), sending '+'
  // again after each read that brought no echo and a pause of `pauseMs`. False when
  // `windowMs` passed without the echo (`sendFailed` false) or a send failed (true).
  bool AwaitBootEcho(int windowMs, int pauseMs, bool& sendFailed);
  // Reads single bytes until `awaited` comes (true) or `timeoutMs` passed.
  bool WaitForByte(uint8_t awaited, int timeoutMs);
  // Sends every line of `image` with SendHexLine, posting `progressMessage` with the percent
  // of the image's bytes sent (counted before each line) to `owner` (null: none). False at
  // the first line that fails.
  bool SendImageLines(const CIntelHexImage& image, QObject* owner, unsigned progressMessage);

  // Purge, then `length` command bytes; false when either fails.
  bool SendCommand(const uint8_t* command, int length);
  // SendCommand, then up to `count` reply bytes within `timeoutMs`: the number read, or -1
  // when the command could not be sent.
  int Exchange(const uint8_t* command, int commandLength, uint8_t* reply, int count, int timeoutMs);

  uint8_t m_nTransport = TRANSPORT_HID;
  LINKSEARCH m_LastSearch;  // filled by every search of FindOnBridgeOrBluetooth
  std::vector<COMPORTINFO> m_ComPorts;  // from the last enumeration, for the Bluetooth search
  HID_UART_DEVICE m_hHid = nullptr;
  uint16_t m_wVendorId = 0;
  uint16_t m_wProductId = 0;
  QString m_strManufacturer;
  QString m_strProduct;
  QString m_strArticleNumber;
  CSerialPort m_Serial;

protected:
  // Called by every Close: a derived device forgets the state it set up over the link.
  virtual void OnLinkClosed() {}

  // The search of the instruments that sit behind the bridge or a Bluetooth serial port:
  // the first bridge with these ids whose serial string can be read (modes 0 and 2; a
  // bridge library that cannot count its devices ends the search), then (modes 1 and 2)
  // the port remembered in the profile under section "Bluetooth", key `profileKey`, then
  // every "BTHMODEM" port of a fresh port list. `probe` tells whether the instrument
  // answers on a port; a listed port that answers is remembered. Returns the bridge index
  // or the port number and sets the transport kind to match; -1 when nothing was found.
  int FindOnBridgeOrBluetooth(uint16_t vendorId, uint16_t productId, int mode, const QString& profileKey,
                              const std::function<bool(int)>& probe);
  // Opens serial port `port` at `baud`, sends `request` and waits (polling every
  // millisecond) up to `timeoutMs` for `count` bytes to be queued; reads them into `reply`.
  // The port is closed again whatever the outcome. The number of bytes read, or -1 when
  // the port could not be opened or configured.
  static int ProbeSerialPort(int port, int baud, const uint8_t* request, int requestLength, uint8_t* reply, int count,
                             int timeoutMs);
};
