// Fuzz target for the ride analyser's answers on its serial line: the option word and its
// echo, the whole Bluetooth switch-off, the password and its read-back, the echo of the
// temperature factors, the customer index and its echo, the limit matrix as collected and
// read back, and a whole temperature calibration run on the stream. Byte 0 picks the exchange;
// the rest are the replies (FuzzLink.h), released by each command the host writes, by the
// second look in a row at an empty queue and by each wait for input.
#include <QString>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>

#include "FuzzDevice.h"
#include "FuzzLink.h"
#include "rideanalyser/CGKDevice.h"
#include "rideanalyser/FenwynBluetooth.h"
#include "rideanalyser/FenwynCalibRun.h"
#include "rideanalyser/FenwynCustomerIndex.h"
#include "rideanalyser/LimitMatrix.h"
#include "platform/CClock.h"

namespace {
// The ride analyser's port with its line stood in for by the fuzz replies. Once they are used
// up, `stopWhenDone` (the calibration run's flag) is cleared, as the user's Stop would.
class CFuzzGKDevice : public CGKDevice {
public:
  explicit CFuzzGKDevice(std::span<const std::uint8_t> replies) : m_replies(replies) {}
  ~CFuzzGKDevice() override { m_bOpen = 0; }

  bool Open(int) override {
    m_bOpen = 1;
    return true;
  }
  bool Configure(int, int, int, int, int, bool) override { return IsOpen(); }
  int Write(const std::uint8_t*, int length, bool) override {
    if (!IsOpen() || length <= 0) return 0;
    m_replies.Release();
    return length;
  }
  int Read(std::uint8_t* buffer, int max) override {
    if (!IsOpen() || !buffer || max <= 0) return 0;
    return static_cast<int>(m_replies.Read(buffer, static_cast<std::size_t>(max), 0));
  }
  bool PurgeInput() override {
    m_replies.Purge();
    return true;
  }
  int QueuedInput() const override {
    if (!IsOpen()) return -1;
    m_replies.Read(nullptr, 0, 0, true);  // a look
    return static_cast<int>(m_replies.Pending());
  }
  void WaitForInput(std::int64_t ms) const override {
    if (ms <= 0 || m_replies.Pending() > 0) return;
    if (!m_replies.Release()) CClock::Get().Advance(ms);
    if (m_replies.Exhausted() && m_pStop) m_pStop->store(false);
  }
  std::atomic<bool>* m_pStop = nullptr;

private:
  mutable CFuzzReplies m_replies;
};

void FuzzCalibrationRun(CFuzzGKDevice& device) {
  std::mutex commandLock;
  std::atomic<bool> running{true};
  device.m_pStop = &running;
  const FENWYNCALIBLINK link{device, commandLock, running};
  int last = 0;
  bool ended = false;
  RunFenwynCalibration(link, std::stop_token(), [&](int code, const CALIBSHOWN& shown) {
    // Nothing comes after the end of a run, and only refreshes come before it.
    if (ended || (code < CALIB_START_FAILED || (code > CALIB_REFRESH && code != CALIB_TOO_SHORT))) __builtin_trap();
    ended = code != CALIB_REFRESH;
    for (const auto& factor : shown.factors)
      if (factor && !std::isfinite(*factor)) __builtin_trap();
    if (code == CALIB_DONE && !(shown.factors[0] && shown.factors[1] && shown.factors[2])) __builtin_trap();
    last = code;
  });
  if (!ended || last == 0) __builtin_trap();
}

void FuzzLimitMatrix(CFuzzGKDevice& device, bool write) {
  LIMITNAMES names;
  LIMITVALUES values{};
  if (write) {
    for (int c = 0; c < kLimitColumns; ++c) names[static_cast<std::size_t>(c)] = QStringLiteral("V%1").arg(c);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.25f;
    (void)device.SetLimitMatrix(values, names);
    return;
  }
  if (!device.GetLimitMatrix(values, names)) return;
  for (const QString& name : names)
    if (name.isEmpty() || name.size() > kLimitNameRoom || name.contains(u';')) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FUZZCALL call(data, size, 1);
  const std::uint8_t selector = call.Arg(0);
  const CFuzzManualTime time;
  CFuzzGKDevice device(call.replies);
  if (selector % 10 != 2 && !device.Open(1)) return 0;
  switch (selector % 10) {
    case 0: {
      std::uint32_t option = 0xA5A5A5A5u;
      (void)device.GetHwOption(option);
      break;
    }
    case 1: (void)WriteFenwynHwOption(device, 0x0104u | (selector & 0x08u)); break;
    case 2: (void)DisableFenwynBluetooth(device, 1); break;
    case 3: {
      QString password;
      if (device.GetPassword(password) && (password.contains(QChar(0)) || password.contains(QChar(0x0D)))) __builtin_trap();
      break;
    }
    case 4: (void)device.SetPassword(QStringLiteral("Lift%1").arg(selector)); break;
    case 5: (void)device.SetCalibTemp(1.5f, -0.25f, 3.0f); break;
    case 6: {
      const int index = ReadFenwynCustomerIndex(device);
      if (index < -1 || index > 255) __builtin_trap();
      break;
    }
    case 7: (void)WriteFenwynCustomerIndex(device, selector / 10 % (kFenwynMaxCustomerIndex + 1)); break;
    case 8: FuzzLimitMatrix(device, selector / 10 % 2 == 1); break;
    default: FuzzCalibrationRun(device); break;
  }
  return 0;
}
