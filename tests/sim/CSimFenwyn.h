#pragma once
// The ride analyser's side of its serial text protocol (commands end in CR):
//   "get_hwoption"             -> the 32-bit option word little-endian, CR
//   "set_hwoption=" 4 bytes    -> stores the word, echoes the 4 bytes and CR
//   "get_limitmatrix"          -> "n0;..;n5;" CR LF, 16 rows of six "%f;" CR LF, NUL
//   "set_limitmatrix=" text    -> stores the names and values it parses (no answer)
//   "get_password"             -> the password, CR
//   "set_password=" text       -> stores the password (no answer)
//   "set_calibTemp=" 12 bytes  -> stores X, Y, Z (floats little-endian), echoes them and CR
//   "get_customer"             -> the customer index byte, CR
//   "set_customer=" 1 byte     -> stores the index, echoes it and CR
//   "start_calibTemp"          -> 10-byte calibration frames, SIMCALIBRUN::framesPerTick of them
//                                 every kCalibFrameMs of program time, until "stop_calibTemp";
//                                 the next batch once the link has taken the last
// Bytes that start no command are dropped. Faults, beyond the harness's reply faults: bytes
// sent before the next text answers, a device that keeps each limit off by a fixed amount,
// cuts names to a room of its own, rounds the calibration factors, or echoes a "set_hwoption"
// but keeps its old word.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "sim/CSimDevice.h"

// How the device's temperature and axes move while it streams calibration frames, and how the
// stream goes wrong. Each start of the stream begins the run anew.
struct SIMCALIBRUN {
  enum class FORM {
    Frames,      // whole frames
    NoFrameEnd,  // frames without their 0x03, and no 0x03 anywhere in them
    Split,       // the last bytes of every batch of frames go out with the next batch
    Garbage,     // kGarbage goes out after every garbageEvery-th frame
  };
  // Temperature steps: each temperature is held for its number of frames; the last one for ever.
  std::vector<std::pair<int16_t, int>> temperatures{{20, 1}};
  // Raw X, Y, Z at the first step's temperature, and their drift in digits per °C.
  std::array<int16_t, 3> base{};
  std::array<double, 3> drift{};
  // Every raw value is off by up to this many digits, evenly spread (seeded, repeatable).
  double noise = 0.0;
  uint32_t seed = 1;
  int framesPerTick = 1;
  FORM form = FORM::Frames;
  int garbageEvery = 50;
  // The stream goes quiet after this many bytes (-1: never; 0: it sends nothing at all).
  int64_t stopAfterBytes = -1;

  // Bytes that hold a 0x02 and a 0x03 (not ten apart) to mislead a reader out of step.
  static constexpr std::array<uint8_t, 5> kGarbage{0x55, 0x02, 0x03, 0xAA, 0x02};
  // A rise from `from` to `to` °C, `framesPerDegree` frames per degree, then held at `to`.
  static std::vector<std::pair<int16_t, int>> Ramp(int16_t from, int16_t to, int framesPerDegree);
  // A device warming along Ramp(from, to, framesPerDegree), 25 frames a batch, its axes at
  // 1200, -800 and 16384 digits at `from` and drifting by `drift`.
  static SIMCALIBRUN Warming(int16_t from, int16_t to, int framesPerDegree, std::array<double, 3> drift,
                             double noise = 0.0);
};

class CSimFenwyn : public CSimDevice {
public:
  // Calibration frames follow each other this far apart (program time).
  static constexpr int64_t kCalibFrameMs = 20;
  // At most this many frames go out at once when the stream catches up with a slow host.
  static constexpr int kCalibMostFramesAtOnce = 250;

  explicit CSimFenwyn(uint32_t option = 0);
  ~CSimFenwyn() override;

  // ---- option word
  uint32_t Option() const;
  void SetOption(uint32_t option);
  // Echo "set_hwoption" but keep the word held so far.
  void SetIgnoreWrites(bool ignore);
  // Number of "set_hwoption" commands received.
  int WriteCount() const;

  // ---- limit matrix: names in column order, values in row order (index r × 6 + c), m/s²
  std::array<std::string, 6> LimitNames() const;
  std::array<float, 96> LimitValues() const;
  void SetLimitMatrix(const std::array<std::string, 6>& names, const std::array<float, 96>& rowValues);
  // Number of "set_limitmatrix" commands received.
  int LimitWriteCount() const;
  // Every value stored from now on is kept `delta` off the value sent.
  void SetLimitDrift(float delta);
  // Names stored from now on are cut to `room` characters (0: kept whole).
  void SetNameRoom(size_t room);

  // ---- password
  std::string Password() const;
  void SetPassword(const std::string& password);
  int PasswordWriteCount() const;

  // ---- temperature factors X, Y, Z
  std::array<float, 3> CalibFactors() const;
  // Factors are stored and echoed rounded to three decimals.
  void SetRoundFactors(bool round);

  // ---- customer index
  int CustomerIndex() const;
  void SetCustomerIndex(uint8_t index);
  int CustomerWriteCount() const;

  // ---- calibration stream: the raw X, Y, Z and the temperature of the frames sent
  // Every frame the same sample.
  void SetCalibSample(int16_t x, int16_t y, int16_t z, int16_t temperature);
  void SetCalibRun(const SIMCALIBRUN& run);
  // Number of "start_calibTemp" commands received.
  int StreamStarts() const;
  bool IsStreaming() const;
  // Not streaming, and the last batch of frames is written out.
  bool IsStreamQuiet() const;
  // Since the last start, the first batch of frames is made and handed to the link (a run
  // that sends nothing has made it too).
  bool HasSentFirstBatch() const;
  // Number of frames sent since the device started.
  int FramesSent() const;

  // ---- faults
  // These bytes go out just before the next limit-matrix or password answer, as its start.
  void SetGarbageBeforeAnswer(std::vector<uint8_t> bytes);

protected:
  void OnReceive(std::span<const uint8_t> bytes) override;

private:
  // Handles the command at the start of m_pending: false when it needs more bytes.
  bool HandleCommand(std::vector<std::vector<uint8_t>>& replies);
  std::vector<uint8_t> LimitMatrixAnswer() const;
  void StoreLimitMatrix(const std::string& text);
  std::vector<uint8_t> WithGarbage(std::vector<uint8_t> answer);
  void StreamCalibFrames(std::stop_token stop);
  // The bytes of the run's next `frames` frames (state under m_stateLock).
  std::vector<uint8_t> NextCalibBatch(int frames);
  std::vector<uint8_t> NextCalibFrame();

  mutable std::mutex m_stateLock;
  std::condition_variable_any m_streamWake;
  std::vector<uint8_t> m_pending;
  uint32_t m_nOption = 0;
  bool m_bIgnoreWrites = false;
  int m_nWrites = 0;
  std::array<std::string, 6> m_names;
  std::array<float, 96> m_values{};
  int m_nLimitWrites = 0;
  float m_fDrift = 0.0f;
  size_t m_nNameRoom = 0;
  std::string m_strPassword;
  int m_nPasswordWrites = 0;
  std::array<float, 3> m_factors{};
  bool m_bRoundFactors = false;
  uint8_t m_nCustomer = 0;
  int m_nCustomerWrites = 0;
  SIMCALIBRUN m_calibRun;
  bool m_bStreaming = false;
  bool m_bSendingBatch = false;  // the streamer writes a batch outside the lock
  int m_nFrames = 0;
  int m_nStreamStarts = 0;
  int64_t m_nRunFrames = 0;  // frames of the current run
  int64_t m_nRunBytes = 0;   // bytes of the current run sent
  std::vector<uint8_t> m_calibCarry;  // held back for the next batch (split frames)
  std::mt19937 m_calibNoise;
  std::vector<uint8_t> m_garbage;
  std::jthread m_streamer;  // last: started once everything it reads exists
};
