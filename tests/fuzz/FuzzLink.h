#pragma once
// An instrument whose replies come from a fuzz input, behind the HID-to-UART bridge layer or
// the USBXpress layer, so that the real device classes read them through their real links.
//
// The input is a sequence of replies, each a 16-bit length (low byte first) and that many
// bytes (fewer when the input ends). Every command the host writes releases the next reply,
// and so does every read that waits while nothing is pending, as an instrument that streams;
// a reply of length 0 is silence for that wait. On the USBXpress link, where the host looks at
// its queue between pauses instead of waiting, the second look in a row that finds nothing
// releases the next reply too. When the input is used up, every wait ends unanswered. Program time is manual while a link lives: a wait that gets nothing moves it on
// by its length, so time-outs take no real time.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "platform/CHidBackend.h"
#include "platform/CSiBackend.h"

class CFuzzReplies {
public:
  explicit CFuzzReplies(std::span<const uint8_t> input) : m_input(input) {}
  // Moves the next reply into the pending bytes; false when there is none or it is silence.
  bool Release();
  // Up to `count` pending bytes; waits of `timeoutMs` (0: only look) release a reply when
  // nothing is pending and otherwise pass as time. With `looksRelease`, so does the second
  // look in a row that finds nothing.
  size_t Read(uint8_t* buffer, size_t count, int timeoutMs, bool looksRelease = false);
  size_t Pending() const { return m_pending.size(); }
  void Purge() { m_pending.clear(); }
  // Nothing pending and no reply left.
  bool Exhausted() const { return m_pending.empty() && m_nNext + 2 > m_input.size(); }

private:
  std::span<const uint8_t> m_input;
  size_t m_nNext = 0;
  std::deque<uint8_t> m_pending;
  bool m_bLookedEmpty = false;
};

// Manual program time for the life of the object.
class CFuzzManualTime {
public:
  CFuzzManualTime();
  ~CFuzzManualTime();
  CFuzzManualTime(const CFuzzManualTime&) = delete;
  CFuzzManualTime& operator=(const CFuzzManualTime&) = delete;
};

// One bridge "fuzz" of any vendor and product id; installed as the HID backend while it lives.
class CFuzzHidBackend : public CHidBackend {
public:
  explicit CFuzzHidBackend(std::span<const uint8_t> input);
  ~CFuzzHidBackend() override;
  std::optional<std::vector<HID_DEVICE_ENTRY>> Enumerate(uint16_t vendorId, uint16_t productId) override;
  std::unique_ptr<CHidReportPort> Open(const std::string& path) override;

private:
  CFuzzManualTime m_time;
  CFuzzReplies m_replies;
};

// One USBXpress device with the serial string "381926" (the pressure sensor); installed as the
// USBXpress backend while it lives.
class CFuzzSiBackend : public CSiBackend {
public:
  explicit CFuzzSiBackend(std::span<const uint8_t> input);
  ~CFuzzSiBackend() override;
  std::optional<std::vector<SI_DEVICE_ENTRY>> Enumerate() override;
  std::unique_ptr<CSiPort> Open(const std::string& path) override;

private:
  CFuzzManualTime m_time;
  CFuzzReplies m_replies;
};
