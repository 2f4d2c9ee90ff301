#pragma once
// USBXpress devices through libusb-1.0: the devices of a list of vendor and product ids,
// bytes over the first interface's bulk endpoints. Devices with a UART behind the USB side
// (the CP210x family) also take the UART's vendor requests for purge, baud rate, line and
// flow control; devices without one refuse the purge request, and then only the computer's
// side is emptied. Safe from any thread: all backends share one libusb context, started
// once per process (see CLibusbSiBackend.cpp).
#include "platform/CSiBackend.h"

#include <QString>

#include <vector>

class CLibusbSiBackend : public CSiBackend {
public:
  struct USB_ID {
    uint16_t vendorId;
    uint16_t productId;
  };
  // The ids the vendor's driver takes by default: the USBXpress id and the UART bridge's id.
  static std::vector<USB_ID> DefaultIds();
  // The default ids and those of the profile value "USBXpress"/"FurtherIds": a list of
  // "VVVV:PPPP" pairs in hexadecimal, separated by commas or blanks, for instruments that
  // carry ids of their own. Entries that are no such pair are left out.
  static std::vector<USB_ID> ConfiguredIds();
  static std::vector<USB_ID> ParseIds(const QString& text);

  explicit CLibusbSiBackend(std::vector<USB_ID> ids = DefaultIds());

  std::optional<std::vector<SI_DEVICE_ENTRY>> Enumerate() override;
  std::unique_ptr<CSiPort> Open(const std::string& path) override;

private:
  std::vector<USB_ID> m_ids;
};
