#pragma once
// A simulated sound level meter of either model, for the simulated USBXpress bus:
//   model 0: sends 'N' + ":" + the level in 5 characters + "dB" + 0x0A 0x0D, all the time;
//   model 1: answers the opening exchange (0x55 -> A5 0A, 0x77 -> A5 02, 0x99 -> A5 1B,
//     0x88 -> A5 40), then sends A5 0D, the level as two BCD bytes of tenths of dB and two
//     further bytes; 0x55 while open ends the stream and answers A5 1A.
// Frames go out at a fixed rate of program time; frame n carries the level Level(n).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/CSimDevice.h"
#include "sim/CSimRecordStream.h"

class CSimSoundMeter : public CSimDevice {
public:
  // The level of frame n in tenths of a dB.
  using LEVELS = std::function<int(uint32_t frame)>;

  // The default: 60.0 dB rising by 0.1 dB a frame, back to 60.0 after 100 frames.
  static int DefaultLevel(uint32_t frame) { return 600 + static_cast<int>(frame % 100); }

  // `levels` are the levels from the first frame on (model 0 streams from the start).
  explicit CSimSoundMeter(int model, double framesPerSecond = 10.0, LEVELS levels = &DefaultLevel);
  ~CSimSoundMeter() override;

  void SetLevels(LEVELS levels);
  // Model 1: the opening step (1..4) whose reply is held back until its command came this
  // many times (1: the first command is answered).
  void SetReplyAfter(int step, int commands);
  // Model 1: the pair after A5 0D is sent as these bytes instead of the level (a bad frame).
  void SetBadBcdAt(uint32_t frame, uint8_t high, uint8_t low);
  // The same for the next frame sent, whichever number the stream has reached by then.
  void SetBadBcdNext(uint8_t high, uint8_t low);
  // Stops or restarts sending frames (a meter that went quiet).
  void SetQuiet(bool quiet);
  CSimRecordStream& Frames() { return *m_pFrames; }
  bool IsOpened() const;
  // Commands of each opening step received (index 0..3), and closing commands.
  int CommandsOfStep(int step) const;
  int CloseCommands() const;

protected:
  void OnReceive(std::span<const uint8_t> bytes) override;

private:
  std::vector<uint8_t> Frame(uint32_t n);

  const int m_nModel;
  mutable std::mutex m_meterLock;
  LEVELS m_levels = &DefaultLevel;
  int m_replyAfter[4] = {1, 1, 1, 1};
  int m_commands[4] = {0, 0, 0, 0};
  int m_nCloses = 0;
  int m_nStep = 0;  // model 1: opening steps done
  bool m_bQuiet = false;
  std::optional<uint32_t> m_badAt;
  bool m_bBadNext = false;
  uint8_t m_badHigh = 0, m_badLow = 0;
  std::unique_ptr<CSimRecordStream> m_pFrames;
};
