#pragma once
// The 12-channel load-weighing unit, a USBXpress device with a UART behind it (230400 Bd,
// 8N1, no handshake). Commands are single letters; "X" stops the unit's stream and opens
// every other sequence:
//   "V"                                   version: 6 bytes, the text is bytes 2..5
//   "D"                                   'D', the 128-byte image (PV12Config.h), CR
//   "X" "W" image "PROG" ... "Y"          writes the image; the unit answers "PO" to "PROG"
//   "X" "B" "S"                           starts the stream of 40-byte load frames
// The serial string tells the standard unit ("PV12_2816") from the variant
// ("PV12_2816_RQV"), whose image has another layout.
//
// Every operation blocks on the calling thread and fails at once while the handle is null.
// Time-outs and pauses are program time (CClock). One thread uses the object at a time.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/PV12/PV12Config.h"
#include "platform/SiUSBXp.h"

// One load frame of the stream:
//   0        'L'
//   1        not interpreted
//   2 + 3k   int16 load of channel k+1 (k = 0..11), low byte first, kg
//   4 + 3k   status of channel k+1; not 0 marks the channel
//   38       not interpreted
//   39       CR
inline constexpr int kPV12FrameSize = 40;
inline constexpr int kPV12Channels = 12;
using PV12FRAMEBYTES = std::array<uint8_t, kPV12FrameSize>;

int16_t PV12FrameLoad(const PV12FRAMEBYTES& frame, int channel) noexcept;
uint8_t PV12FrameStatus(const PV12FRAMEBYTES& frame, int channel) noexcept;

class CPV12Device {
public:
  static constexpr const char* kStandardSerial = "PV12_2816";
  static constexpr const char* kVariantSerial = "PV12_2816_RQV";
  static constexpr uint32_t kBaudRate = 230400;
  static constexpr uint32_t kTimeoutMs = 1000;

  CPV12Device() = default;
  ~CPV12Device();
  CPV12Device(const CPV12Device&) = delete;
  CPV12Device& operator=(const CPV12Device&) = delete;

  // Index of the first device whose serial string is exactly one of the two strings, or -1;
  // sets the variant flag by the string that matched. Closes a held handle first.
  int FindDevice();
  // Opens device `index` with the unit's line settings and the process-wide time-outs of
  // 1000 ms. Any failing step leaves the handle null.
  bool Open(int index);
  void Close();
  bool IsOpen() const noexcept { return m_hDevice != nullptr; }
  bool IsVariant() const noexcept { return m_bVariant; }

  // The four characters of the version reply; empty on any failure.
  QString GetVersion();
  // Reads the image into m_Config or m_VariantConfig (by the variant flag).
  bool ReadConfig();
  // Writes an image; true when the unit accepted it. A failed write of a command, the image
  // or "PROG" closes the handle. The device's copies are not changed.
  bool WriteConfig(const PV12CONFIG& config);
  bool WriteVariantConfig(const PV12VARIANTCONFIG& config);
  // Sends "X" and flushes while input keeps arriving; true when the letter was sent.
  bool Stop();

  // Stops the unit and starts its stream ("B", "S"); the next frame is read after an
  // alignment.
  bool StartStream();
  enum class FRAME {
    Good,      // 40 bytes beginning with 'L'
    Bad,       // a short read or another first byte; the next read aligns first
    TimedOut,  // no frame end found or no frame came in time: the stream is lost
  };
  // Reads the next frame into `frame`; for a bad frame `frame` holds what did arrive (the
  // rest is zero).
  FRAME ReadFrame(PV12FRAMEBYTES& frame);

  SI_HANDLE Handle() const noexcept { return m_hDevice; }

  PV12CONFIG m_Config;
  PV12VARIANTCONFIG m_VariantConfig;

private:
  bool WriteBytes(std::span<const uint8_t> bytes);
  bool WriteLetter(char letter) {
    const auto byte = static_cast<uint8_t>(letter);
    return WriteBytes(std::span<const uint8_t>(&byte, 1));
  }
  std::optional<uint32_t> Queued();
  // One byte within the read time-out.
  std::optional<uint8_t> ReadByte();
  // One byte, up to `attempts` reads 50 ms apart.
  std::optional<uint8_t> ReadByteRetrying(int attempts);
  void DropQueued();
  bool WriteImage(const PV12IMAGE& image);
  // Reads single bytes up to a CR that follows another byte of the same search.
  bool Align();
  // Waits until a whole frame is queued; `afterAlign` selects the wait after an alignment.
  bool WaitForFrame(bool afterAlign);

  SI_HANDLE m_hDevice = nullptr;
  bool m_bVariant = false;
  bool m_bNeedAlign = true;
};
