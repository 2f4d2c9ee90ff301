#pragma once
// A sound level meter behind a USBXpress bridge. Two models, told apart by the bridge's
// serial-number string, which the caller matches before Open:
//   model 0 ("527164"): 2400 Bd, 8N1, no handshake; frames 'N' + 10 bytes of text
//     (":", the level, "dB", 0x0A at byte 8, 0x0D at byte 9);
//   model 1 ("pcemsm4"): 9600 Bd, 8N1; an opening exchange of four commands, each answered
//     with 0xA5 and a byte of its own; frames 0xA5 0x0D + the level as two BCD bytes in
//     tenths of dB + two further bytes; a closing exchange (0x55 -> 0xA5 0x1A).
// The level goes out as the 10-byte text that the sound files store. No thread of its own:
// one caller thread at a time; all waits are program time (CClock).
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/SiUSBXp.h"

// The 10 bytes a sound record stores for one level.
using SOUNDLEVELTEXT = std::array<uint8_t, 10>;

class CSoundMeterDevice {
public:
  enum MODEL : uint8_t { MODEL_TEXT = 0, MODEL_BCD = 1 };

  CSoundMeterDevice() = default;
  ~CSoundMeterDevice();
  CSoundMeterDevice(const CSoundMeterDevice&) = delete;
  CSoundMeterDevice& operator=(const CSoundMeterDevice&) = delete;

  // The model whose serial-number string this is; nothing for any other device.
  static std::optional<MODEL> ModelOfSerial(const std::string& serial);

  void SetModel(MODEL model) { m_model = model; }
  MODEL Model() const { return m_model; }
  bool IsOpen() const { return m_handle != nullptr; }

  // Opens USBXpress device `index`, sets its line and, for model 1, runs the opening
  // exchange. A failed exchange leaves the device open; the caller closes it.
  bool Open(uint32_t index);
  // The closing exchange (model 1), then closes. True when nothing was open or the close
  // succeeded.
  bool Close();
  // Close when open, else false.
  bool CloseIfOpen();
  // True when a frame start came within 600 ms.
  bool WaitForFrame();
  // Reads the level data after a frame start into the level (dB) and its text.
  bool ReadLevel(float& level, SOUNDLEVELTEXT& text);
  // Empties the bridge's receive and transmit buffers.
  bool Flush();

  // The text a level of `tenths` tenths of a dB is stored as: ":<dB>.<tenth>dB", zero bytes
  // up to byte 8, then 0x0A 0x0D.
  static SOUNDLEVELTEXT LevelText(int tenths);
  // The level of model 1's two BCD bytes in tenths of a dB; nothing when a digit is no BCD
  // digit.
  static std::optional<int> DecodeBcdLevel(uint8_t high, uint8_t low);
  // The level of model 0's 10-byte text; nothing when its line end is wrong or it holds no
  // number after the colon.
  static std::optional<float> DecodeTextLevel(const SOUNDLEVELTEXT& text);

private:
  enum class HEARD { Pair, Nothing, Failed };
  // Polls up to 200 times, 2 ms apart, one byte a poll into the receive window, until the
  // window holds `first`, `second`.
  HEARD Listen(uint8_t first, uint8_t second);
  // One byte when at least one is queued; 0 none queued, -1 the device failed.
  int ReadQueuedByte(uint8_t& byte);
  int QueuedBytes();
  bool SendByte(uint8_t byte);
  bool WindowIs(uint8_t first, uint8_t second) const { return m_window[0] == first && m_window[1] == second; }
  bool OpeningExchange();

  SI_HANDLE m_handle = nullptr;
  MODEL m_model = MODEL_TEXT;
  std::array<uint8_t, 2> m_window{};  // the last two bytes heard, older first
};
