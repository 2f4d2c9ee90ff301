/*
 * Reads sound levels from a meter behind a USBXpress bridge, in one of two frame formats chosen by
 * m_model, which also selects the line speed and so must be right before Open. A reading takes two
 * calls: WaitForFrame consumes bytes up to and including the frame start, and ReadLevel takes what
 * follows, so calling them out of order reads from the wrong place. The BCD model also needs a
 * command exchange on opening and closing. Its two-byte replies and frame starts are recognised in
 * m_window, the last two bytes taken by ReadQueuedByte.
 */
#include "devices/SoundMeter/CSoundMeterDevice.h"

#include <charconv>
#include <cstdio>

#include "platform/CClock.h"

namespace {
constexpr uint8_t kMeterReplyStart = 0xA5;
constexpr uint8_t kMeterBcdFrameMark = 0x0D;
constexpr uint8_t kMeterTextFrameStart = 'N';
constexpr uint16_t kMeterLineControl = SI_DATA_BITS_8 | SI_PARITY_NONE | SI_STOP_BITS_1;
constexpr int kMeterListenPolls = 200;
constexpr int kMeterListenPollMs = 2;
constexpr int kMeterCommandPauseMs = 10;
constexpr int kMeterAttempts = 10;
constexpr int64_t kMeterFrameWaitMs = 600;
constexpr int kMeterBcdFrameScan = 200;
constexpr int kMeterTextFrameScan = 22;
constexpr uint8_t kMeterCloseCommand = 0x55;
constexpr uint8_t kMeterCloseReply = 0x1A;

// The opening exchange of model 1: command, second byte of the expected reply.
struct METERSTEP {
  uint8_t command;
  uint8_t reply;
};
constexpr METERSTEP kMeterOpeningSteps[] = {{0x55, 0x0A}, {0x77, 0x02}, {0x99, 0x1B}, {0x88, 0x40}};
}  // namespace

CSoundMeterDevice::~CSoundMeterDevice() {
  if (m_handle) SI_Close(m_handle);
}

std::optional<CSoundMeterDevice::MODEL> CSoundMeterDevice::ModelOfSerial(const std::string& serial) {
  if (serial == "527164") return MODEL_TEXT;
  if (serial == "pcemsm4") return MODEL_BCD;
  return std::nullopt;
}

int CSoundMeterDevice::QueuedBytes() {
  uint32_t queued = 0, status = 0;
  if (SI_CheckRXQueue(m_handle, &queued, &status) != SI_SUCCESS) return -1;
  return static_cast<int>(queued);
}

int CSoundMeterDevice::ReadQueuedByte(uint8_t& byte) {
  const int queued = QueuedBytes();
  // Zero means nothing is queued and -1 an error; the queue is tested first so that SI_Read is not
  // left waiting for a byte.
  if (queued <= 0) return queued;
  uint32_t got = 0;
  if (SI_Read(m_handle, &byte, 1, &got) != SI_SUCCESS || got != 1) return -1;
  // Shifts the pair: after 0xA5 and then 0x0D it holds {0xA5, 0x0D}, even if the two came in
  // separate polls.
  m_window = {m_window[1], byte};
  return 1;
}

bool CSoundMeterDevice::SendByte(uint8_t byte) {
  uint32_t written = 0;
  return SI_Write(m_handle, &byte, 1, &written) == SI_SUCCESS && written == 1;
}

bool CSoundMeterDevice::Flush() { return m_handle && SI_FlushBuffers(m_handle, true, true) == SI_SUCCESS; }

CSoundMeterDevice::HEARD CSoundMeterDevice::Listen(uint8_t first, uint8_t second) {
  // At most one byte is taken per poll, and 200 polls of 2 ms give about 400 ms. A pair already in
  // the window ends the loop before any read.
  for (int poll = 0; poll < kMeterListenPolls && !WindowIs(first, second); ++poll) {
    CClock::Get().SleepMs(kMeterListenPollMs);
    uint8_t byte = 0;
    if (ReadQueuedByte(byte) < 0) return HEARD::Failed;
  }
  return WindowIs(first, second) ? HEARD::Pair : HEARD::Nothing;
}

bool CSoundMeterDevice::Open(uint32_t index) {
  if (m_handle) Close();
  if (SI_Open(index, &m_handle) != SI_SUCCESS) {
    m_handle = nullptr;
    return false;
  }
  bool lineSet = false;
  if (m_model == MODEL_BCD) {
    lineSet = SI_SetBaudRate(m_handle, 9600) == SI_SUCCESS && SI_SetLineControl(m_handle, kMeterLineControl) == SI_SUCCESS;
  } else {
    lineSet = SI_SetBaudRate(m_handle, 2400) == SI_SUCCESS &&
              SI_SetLineControl(m_handle, kMeterLineControl) == SI_SUCCESS &&
              SI_SetFlowControl(m_handle, SI_STATUS_INPUT, SI_HELD_INACTIVE, SI_HELD_INACTIVE, SI_STATUS_INPUT,
                                SI_STATUS_INPUT, false) == SI_SUCCESS;
  }
  if (!lineSet) {
    SI_Close(m_handle);
    m_handle = nullptr;
    return false;
  }
  // A failed exchange returns false with the handle still held; a later Open, Close or the
  // destructor releases it.
  return m_model == MODEL_TEXT || OpeningExchange();
}

// Each step listens first and sends its command only when no answer came; an answer heard
// in the tenth attempt comes too late and fails the step.
bool CSoundMeterDevice::OpeningExchange() {
  // Old bytes must not pass for a reply. Between steps no reset is needed, as the four expected
  // second bytes differ.
  m_window = {};
  for (const METERSTEP& step : kMeterOpeningSteps) {
    // A silent meter costs ten rounds of about 410 ms, some 4 s, before the step fails.
    for (int attempt = 1;; ++attempt) {
      const HEARD heard = Listen(kMeterReplyStart, step.reply);
      if (heard == HEARD::Failed) return false;
      Flush();
      if (heard != HEARD::Pair) {
        if (!SendByte(step.command)) return false;
        CClock::Get().SleepMs(kMeterCommandPauseMs);
      }
      if (attempt == kMeterAttempts) return false;
      if (heard == HEARD::Pair) break;
    }
  }
  return true;
}

bool CSoundMeterDevice::Close() {
  if (!m_handle) return true;
  m_window = {};
  if (m_model == MODEL_BCD) {
    // The handle is closed below whether or not the meter confirms; ten silent rounds take about 4
    // s.
    for (int attempt = 0; attempt < kMeterAttempts; ++attempt) {
      if (!WindowIs(kMeterReplyStart, kMeterCloseReply)) {
        if (!SendByte(kMeterCloseCommand)) break;
        CClock::Get().SleepMs(kMeterCommandPauseMs);
      }
      const HEARD heard = Listen(kMeterReplyStart, kMeterCloseReply);
      Flush();
      if (heard == HEARD::Pair) break;
    }
  }
  const bool closed = SI_Close(m_handle) == SI_SUCCESS;
  m_handle = nullptr;
  return closed;
}

bool CSoundMeterDevice::CloseIfOpen() { return m_handle ? Close() : false; }

// The queue is watched closely so that a frame start is taken as soon as it arrives; a
// millisecond's pause between empty looks keeps the wait from holding a processor core.
bool CSoundMeterDevice::WaitForFrame() {
  if (!m_handle) return false;
  const CClock& clock = CClock::Get();
  const int64_t start = clock.TickMs();
  const int scan = m_model == MODEL_BCD ? kMeterBcdFrameScan : kMeterTextFrameScan;
  int read = 0;
  // Bounded twice: by 600 ms for a silent meter, and by 200 or 22 bytes for one that sends without
  // a recognisable start.
  while (read < scan && clock.TickMs() - start < kMeterFrameWaitMs) {
    uint8_t byte = 0;
    const int got = ReadQueuedByte(byte);
    if (got < 0) return false;
    if (got == 0) {
      clock.SleepMs(1);
      continue;
    }
    ++read;
    if (m_model == MODEL_BCD ? WindowIs(kMeterReplyStart, kMeterBcdFrameMark) : byte == kMeterTextFrameStart) return true;
  }
  return false;
}

bool CSoundMeterDevice::ReadLevel(float& level, SOUNDLEVELTEXT& text) {
  if (!m_handle) return false;
  const CClock& clock = CClock::Get();
  const int64_t start = clock.TickMs();
  // The BCD model waits for four bytes but takes two; the rest stays queued for the next
  // WaitForFrame to pass over.
  const int needed = m_model == MODEL_BCD ? 4 : static_cast<int>(text.size());
  for (;;) {
    const int queued = QueuedBytes();
    if (queued < 0) return false;
    if (queued >= needed) break;
    if (clock.TickMs() - start >= kMeterFrameWaitMs) return false;
    clock.SleepMs(1);
  }
  if (m_model == MODEL_BCD) {
    std::array<uint8_t, 2> bcd{};
    uint32_t got = 0;
    if (SI_Read(m_handle, bcd.data(), 2, &got) != SI_SUCCESS || got != 2) return false;
    // Both outputs are assigned only once the value has been decoded, so a failure leaves the
    // caller's values as they were.
    const std::optional<int> tenths = DecodeBcdLevel(bcd[0], bcd[1]);
    if (!tenths) return false;
    level = static_cast<float>(*tenths) / 10.0f;
    text = LevelText(*tenths);
    return true;
  }
  SOUNDLEVELTEXT frame{};
  uint32_t got = 0;
  if (SI_Read(m_handle, frame.data(), static_cast<uint32_t>(frame.size()), &got) != SI_SUCCESS || got != frame.size())
    return false;
  const std::optional<float> value = DecodeTextLevel(frame);
  if (!value) return false;
  level = *value;
  text = frame;
  return true;
}

SOUNDLEVELTEXT CSoundMeterDevice::LevelText(int tenths) {
  SOUNDLEVELTEXT text{};
  // Written without the process locale: the files always hold a decimal point.
  char buffer[16];
  // 735 gives ":73.5dB", seven characters, so text[7] stays 0; the largest BCD value, 9999, gives
  // ":999.9dB" and fills all eight.
  const int n = std::snprintf(buffer, sizeof buffer, ":%d.%ddB", tenths / 10, tenths % 10);
  for (int i = 0; i < n && i < 8; ++i) text[static_cast<size_t>(i)] = static_cast<uint8_t>(buffer[i]);
  text[8] = 0x0A;
  text[9] = 0x0D;
  return text;
}

std::optional<int> CSoundMeterDevice::DecodeBcdLevel(uint8_t high, uint8_t low) {
  // Each nibble is one decimal digit: 0x07 0x35 gives 0735, that is 73.5 dB. A nibble above 9
  // rejects the value.
  const int digits[] = {high >> 4, high & 0x0F, low >> 4, low & 0x0F};
  int value = 0;
  for (const int digit : digits) {
    if (digit > 9) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<float> CSoundMeterDevice::DecodeTextLevel(const SOUNDLEVELTEXT& text) {
  if (text[0] != ':' || text[8] != 0x0A || text[9] != 0x0D) return std::nullopt;
  const char* first = reinterpret_cast<const char*>(text.data()) + 1;
  const char* last = reinterpret_cast<const char*>(text.data()) + 8;
  while (first < last && *first == ' ') ++first;
  float value = 0;
  // from_chars takes no leading blanks, hence the loop above, and stops at the first character
  // outside the number, so ": 73.5dB" gives 73.5 whatever the locale.
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end == first) return std::nullopt;
  return value;
}
