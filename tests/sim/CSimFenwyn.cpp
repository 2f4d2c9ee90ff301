/*
 * Answers the analyser's CR-ended commands and streams calibration frames from a second thread.
 * OnReceive gathers the host's bytes in m_pending and runs HandleCommand until no whole command is
 * left; the replies are collected under m_stateLock and sent after it is released. A start command
 * only sets flags and counters: the thread in StreamCalibFrames then wakes, has NextCalibBatch
 * build frames from m_calibRun and sends them, also outside the lock. The test's getters and
 * setters take the same lock, so they may be called while the stream runs.
 */
#include "sim/CSimFenwyn.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <bit>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/CClock.h"

namespace {
constexpr uint8_t kFenwynCR = 0x0D;

enum class FENWYNCMD {
  GetOption, SetOption, GetLimits, SetLimits, GetPassword, SetPassword,
  SetCalib, GetCustomer, SetCustomer, StartStream, StopStream,
};

// A command: its head, then a fixed number of body bytes and CR (body > 0), or a text up to
// CR (body < 0), or nothing (body 0: the head carries its CR).
struct FENWYNCOMMAND {
  std::string_view head;
  int body;
  FENWYNCMD kind;
};
// No head is the start of another, so the order of the table does not decide which command
// matches.
constexpr FENWYNCOMMAND kFenwynCommands[] = {
    {"get_hwoption\r", 0, FENWYNCMD::GetOption},
    {"set_hwoption=", 4, FENWYNCMD::SetOption},
    {"get_limitmatrix\r", 0, FENWYNCMD::GetLimits},
    {"set_limitmatrix=", -1, FENWYNCMD::SetLimits},
    {"get_password\r", 0, FENWYNCMD::GetPassword},
    {"set_password=", -1, FENWYNCMD::SetPassword},
    {"set_calibTemp=", 12, FENWYNCMD::SetCalib},
    {"get_customer\r", 0, FENWYNCMD::GetCustomer},
    {"set_customer=", 1, FENWYNCMD::SetCustomer},
    {"start_calibTemp\r", 0, FENWYNCMD::StartStream},
    {"stop_calibTemp\r", 0, FENWYNCMD::StopStream},
};

// Compares only as many bytes as both sides have, so a head that has arrived in part counts as a
// match: "get_" matches "get_hwoption\r" on 4 bytes. HandleCommand must therefore check the length
// before it takes the head as complete.
bool FenwynStartsWith(const std::vector<uint8_t>& data, std::string_view text) {
  const size_t n = std::min(data.size(), text.size());
  return std::equal(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), data.begin());
}

// Lowest byte first whatever the host's byte order: 0x12345678 goes out as 78 56 34 12 0D.
std::vector<uint8_t> WordAndCR(uint32_t word) {
  return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24), kFenwynCR};
}

void AppendFloatLE(std::vector<uint8_t>& out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bits >> (8 * i)));
}

// The cast to uint16_t keeps the bit pattern of a negative value: -800 is 0xFCE0 and goes out as
// E0 FC.
void AppendI16LE(std::vector<uint8_t>& out, int16_t value) {
  out.push_back(uint8_t(uint16_t(value)));
  out.push_back(uint8_t(uint16_t(value) >> 8));
}

// The device's own reading of a written matrix: six fields up to ";" (empty ones too), then
// 96 numbers each followed by ";", white space allowed before each.
bool ParseWrittenMatrix(std::string_view text, std::array<std::string, 6>& names, std::array<float, 96>& values) {
  size_t at = 0;
  // The outputs are filled while parsing, so after a false return they may hold part of the text.
  // StoreLimitMatrix passes locals and copies them only on success.
  for (std::string& name : names) {
    const size_t end = text.find(';', at);
    if (end == std::string_view::npos) return false;
    name = std::string(text.substr(at, end - at));
    at = end + 1;
  }
  // from_chars skips no white space, hence the loop before it. strchr also finds the NUL that ends
  // its set, so a NUL in the text needs its own test or it would pass as white space.
  for (float& value : values) {
    while (at < text.size() && std::strchr(" \t\r\n", text[at]) && text[at] != '\0') ++at;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // The last number needs its ";" too; text behind the 96th one is not looked at.
    if (ec != std::errc() || end == text.data() + text.size() || *end != ';') return false;
    at = static_cast<size_t>(end - text.data()) + 1;
  }
  return true;
}
}  // namespace

// The thread starts in the body, when the base and the members are constructed, and sleeps until a
// start command sets m_bStreaming.
CSimFenwyn::CSimFenwyn(uint32_t option) : m_nOption(option) {
  m_streamer = std::jthread([this](std::stop_token stop) { StreamCalibFrames(stop); });
}

// Joins while the base and the members still exist, because the thread uses both. The stop request
// ends its waits, which take the stop token; a Send in progress is waited for.
CSimFenwyn::~CSimFenwyn() {
  m_streamer.request_stop();
  if (m_streamer.joinable()) m_streamer.join();
}

uint32_t CSimFenwyn::Option() const {
  std::lock_guard lock(m_stateLock);
  return m_nOption;
}

// Sets the word directly: WriteCount does not count it and SetIgnoreWrites does not hold it back.
void CSimFenwyn::SetOption(uint32_t option) {
  std::lock_guard lock(m_stateLock);
  m_nOption = option;
}

void CSimFenwyn::SetIgnoreWrites(bool ignore) {
  std::lock_guard lock(m_stateLock);
  m_bIgnoreWrites = ignore;
}

int CSimFenwyn::WriteCount() const {
  std::lock_guard lock(m_stateLock);
  return m_nWrites;
}

std::array<std::string, 6> CSimFenwyn::LimitNames() const {
  std::lock_guard lock(m_stateLock);
  return m_names;
}

std::array<float, 96> CSimFenwyn::LimitValues() const {
  std::lock_guard lock(m_stateLock);
  return m_values;
}

// Stores the matrix as given. Drift and name room apply only in StoreLimitMatrix, to what the host
// writes.
void CSimFenwyn::SetLimitMatrix(const std::array<std::string, 6>& names, const std::array<float, 96>& rowValues) {
  std::lock_guard lock(m_stateLock);
  m_names = names;
  m_values = rowValues;
}

// Includes writes whose text did not parse, since HandleCommand counts before it stores.
int CSimFenwyn::LimitWriteCount() const {
  std::lock_guard lock(m_stateLock);
  return m_nLimitWrites;
}

void CSimFenwyn::SetLimitDrift(float delta) {
  std::lock_guard lock(m_stateLock);
  m_fDrift = delta;
}

void CSimFenwyn::SetNameRoom(size_t room) {
  std::lock_guard lock(m_stateLock);
  m_nNameRoom = room;
}

std::string CSimFenwyn::Password() const {
  std::lock_guard lock(m_stateLock);
  return m_strPassword;
}

void CSimFenwyn::SetPassword(const std::string& password) {
  std::lock_guard lock(m_stateLock);
  m_strPassword = password;
}

int CSimFenwyn::PasswordWriteCount() const {
  std::lock_guard lock(m_stateLock);
  return m_nPasswordWrites;
}

std::array<float, 3> CSimFenwyn::CalibFactors() const {
  std::lock_guard lock(m_stateLock);
  return m_factors;
}

void CSimFenwyn::SetRoundFactors(bool round) {
  std::lock_guard lock(m_stateLock);
  m_bRoundFactors = round;
}

int CSimFenwyn::CustomerIndex() const {
  std::lock_guard lock(m_stateLock);
  return m_nCustomer;
}

void CSimFenwyn::SetCustomerIndex(uint8_t index) {
  std::lock_guard lock(m_stateLock);
  m_nCustomer = index;
}

int CSimFenwyn::CustomerWriteCount() const {
  std::lock_guard lock(m_stateLock);
  return m_nCustomerWrites;
}

// From 20 to 22 with 10 frames per degree gives {20,10}, {21,10}, {22,1}; the single frame at the
// end is enough because NextCalibFrame holds the last step. It also counts down when `to` is below
// `from`, and gives one step when they are equal. The loop runs in int, so it cannot overflow at
// the ends of the 16-bit range.
std::vector<std::pair<int16_t, int>> SIMCALIBRUN::Ramp(int16_t from, int16_t to, int framesPerDegree) {
  std::vector<std::pair<int16_t, int>> steps;
  const int step = to >= from ? 1 : -1;
  for (int t = from; t != to; t += step) steps.push_back({int16_t(t), framesPerDegree});
  steps.push_back({to, 1});
  return steps;
}

// 25 frames per 20 ms tick are 1250 frames a second of program time: with 50 frames per degree, a
// degree passes in 40 ms.
SIMCALIBRUN SIMCALIBRUN::Warming(int16_t from, int16_t to, int framesPerDegree, std::array<double, 3> drift,
                                 double noise) {
  SIMCALIBRUN run;
  run.temperatures = Ramp(from, to, framesPerDegree);
  run.base = {1200, -800, 16384};
  run.drift = drift;
  run.noise = noise;
  run.framesPerTick = 25;
  return run;
}

// Replaces the whole run, so noise, drift, form and byte limit set earlier return to their
// defaults.
void CSimFenwyn::SetCalibSample(int16_t x, int16_t y, int16_t z, int16_t temperature) {
  SIMCALIBRUN run;
  run.temperatures = {{temperature, 1}};
  run.base = {x, y, z};
  SetCalibRun(run);
}

// Later code relies on these bounds: NextCalibFrame takes front() and back() of the temperatures
// and a remainder by garbageEvery, and the streamer divides by framesPerTick. The frame count and
// the noise generator are left alone, so a run set during a stream continues at the current frame
// number; only a start command begins it at its first step.
void CSimFenwyn::SetCalibRun(const SIMCALIBRUN& run) {
  std::lock_guard lock(m_stateLock);
  m_calibRun = run;
  if (m_calibRun.temperatures.empty()) m_calibRun.temperatures = {{20, 1}};
  m_calibRun.framesPerTick = std::max(1, m_calibRun.framesPerTick);
  m_calibRun.garbageEvery = std::max(1, m_calibRun.garbageEvery);
}

int CSimFenwyn::StreamStarts() const {
  std::lock_guard lock(m_stateLock);
  return m_nStreamStarts;
}

bool CSimFenwyn::IsStreaming() const {
  std::lock_guard lock(m_stateLock);
  return m_bStreaming;
}

// Both flags matter: after a stop command the streamer may still be inside Send with a batch made
// before it.
bool CSimFenwyn::IsStreamQuiet() const {
  std::lock_guard lock(m_stateLock);
  return !m_bStreaming && !m_bSendingBatch;
}

// The frame count rises and m_bSendingBatch is set under one hold of the lock, so this cannot turn
// true between making the first batch and sending it.
bool CSimFenwyn::HasSentFirstBatch() const {
  std::lock_guard lock(m_stateLock);
  return m_nRunFrames > 0 && !m_bSendingBatch;
}

// Frames are counted as NextCalibFrame makes them, including those that stopAfterBytes then cuts
// off. A new start does not reset the count.
int CSimFenwyn::FramesSent() const {
  std::lock_guard lock(m_stateLock);
  return m_nFrames;
}

void CSimFenwyn::SetGarbageBeforeAnswer(std::vector<uint8_t> bytes) {
  std::lock_guard lock(m_stateLock);
  m_garbage = std::move(bytes);
}

// Clears the garbage once used, so it precedes one answer only. The caller holds m_stateLock.
std::vector<uint8_t> CSimFenwyn::WithGarbage(std::vector<uint8_t> answer) {
  answer.insert(answer.begin(), m_garbage.begin(), m_garbage.end());
  m_garbage.clear();
  return answer;
}

std::vector<uint8_t> CSimFenwyn::LimitMatrixAnswer() const {
  std::string text;
  for (const std::string& name : m_names) text += name + ';';
  text += "\r\n";
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 6; ++c) {
      // Room for the longest float: 39 digits before the point, 6 after it, the point and a sign
      // make 47. to_chars ignores the locale, so 1.5 is always "1.500000".
      char number[64];
      const auto [end, ec] = std::to_chars(number, number + sizeof number, double(m_values[r * 6 + c]),
                                           std::chars_format::fixed, 6);
      text.append(number, ec == std::errc() ? end : number);
      text += ';';
    }
    text += "\r\n";
  }
  std::vector<uint8_t> answer(text.begin(), text.end());
  answer.push_back(0);  // the device ends its text like a C string
  return answer;
}

// Text that does not parse leaves the stored matrix as it was. Otherwise the faults are applied
// once, on storing: with a drift of 0.5 a sent 2.0 is kept, and later read back, as 2.5.
void CSimFenwyn::StoreLimitMatrix(const std::string& text) {
  std::array<std::string, 6> names;
  std::array<float, 96> values{};
  if (!ParseWrittenMatrix(text, names, values)) return;
  for (std::string& name : names)
    if (m_nNameRoom > 0 && name.size() > m_nNameRoom) name.resize(m_nNameRoom);
  for (float& value : values) value += m_fDrift;
  m_names = names;
  m_values = values;
}

// Takes one command or one stray byte off the front of m_pending and returns true, so the caller
// can loop; on false m_pending is unchanged and waits for more bytes. Called with m_stateLock
// held, so replies are only collected here.
bool CSimFenwyn::HandleCommand(std::vector<std::vector<uint8_t>>& replies) {
  for (const FENWYNCOMMAND& command : kFenwynCommands) {
    if (!FenwynStartsWith(m_pending, command.head)) continue;
    if (m_pending.size() < command.head.size()) return false;
    size_t total = 0;
    if (command.body == 0) {
      total = command.head.size();
    } else if (command.body > 0) {
      // A binary body is measured by its length, not by searching for CR, because one of its bytes
      // may itself be 0x0D.
      total = command.head.size() + static_cast<size_t>(command.body) + 1;
      if (m_pending.size() < total) return false;
    } else {
      const auto cr = std::find(m_pending.begin() + static_cast<std::ptrdiff_t>(command.head.size()),
                                m_pending.end(), kFenwynCR);
      if (cr == m_pending.end()) return false;
      total = static_cast<size_t>(cr - m_pending.begin()) + 1;
    }
    // Points into m_pending and is valid only until the erase below, so each case copies what it
    // keeps.
    const uint8_t* body = m_pending.data() + command.head.size();
    // A head with body 0 already includes the CR; subtracting one more would wrap the unsigned
    // size.
    const size_t bodySize = command.body == 0 ? 0 : total - command.head.size() - 1;
    const bool endsInCR = m_pending[total - 1] == kFenwynCR;
    switch (command.kind) {
      case FENWYNCMD::GetOption: replies.push_back(WordAndCR(m_nOption)); break;
      case FENWYNCMD::SetOption:
        // Without CR in its place the command is consumed but neither counted, stored nor
        // answered.
        if (!endsInCR) break;
        ++m_nWrites;
        if (!m_bIgnoreWrites) m_nOption = uint32_t(body[0]) | uint32_t(body[1]) << 8 | uint32_t(body[2]) << 16 | uint32_t(body[3]) << 24;
        // Echoes the bytes received, not m_nOption, so an ignored write shows only when the word
        // is read back.
        replies.push_back({body[0], body[1], body[2], body[3], kFenwynCR});
        break;
      case FENWYNCMD::GetLimits: replies.push_back(WithGarbage(LimitMatrixAnswer())); break;
      case FENWYNCMD::SetLimits:
        ++m_nLimitWrites;
        StoreLimitMatrix(std::string(reinterpret_cast<const char*>(body), bodySize));
        break;
      case FENWYNCMD::GetPassword: {
        std::vector<uint8_t> answer(m_strPassword.begin(), m_strPassword.end());
        answer.push_back(kFenwynCR);
        replies.push_back(WithGarbage(std::move(answer)));
        break;
      }
      case FENWYNCMD::SetPassword:
        ++m_nPasswordWrites;
        m_strPassword.assign(reinterpret_cast<const char*>(body), bodySize);
        break;
      case FENWYNCMD::SetCalib: {
        if (!endsInCR) break;
        std::vector<uint8_t> echo;
        for (int i = 0; i < 3; ++i) {
          float factor = 0;
          std::memcpy(&factor, body + 4 * i, 4);  // little-endian host
          // 0.12345 becomes 0.123. The echo below carries the rounded value, so the host can see
          // the difference.
          if (m_bRoundFactors) factor = std::round(factor * 1000.0f) / 1000.0f;
          m_factors[static_cast<size_t>(i)] = factor;
          AppendFloatLE(echo, factor);
        }
        echo.push_back(kFenwynCR);
        replies.push_back(std::move(echo));
        break;
      }
      case FENWYNCMD::GetCustomer: replies.push_back({m_nCustomer, kFenwynCR}); break;
      case FENWYNCMD::SetCustomer:
        if (!endsInCR) break;
        ++m_nCustomerWrites;
        m_nCustomer = body[0];
        replies.push_back({body[0], kFenwynCR});
        break;
      // A start during a stream begins the run again. Seeding here makes each run of the same
      // settings repeat its noise, and a frame count of 0 tells the streamer to send at once.
      case FENWYNCMD::StartStream:
        m_bStreaming = true;
        ++m_nStreamStarts;
        m_nRunFrames = 0;
        m_nRunBytes = 0;
        m_calibCarry.clear();
        m_calibNoise.seed(m_calibRun.seed);
        m_streamWake.notify_all();
        break;
      case FENWYNCMD::StopStream:
        m_bStreaming = false;
        // Cuts the streamer's timed wait short.
        m_streamWake.notify_all();
        break;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(total));
    return true;
  }
  // No head fits, so one byte goes and matching resumes at the next: "xget_customer\r" loses its
  // "x" and is then answered.
  m_pending.erase(m_pending.begin());
  return true;
}

void CSimFenwyn::OnReceive(std::span<const uint8_t> bytes) {
  std::vector<std::vector<uint8_t>> replies;
  {
    std::lock_guard lock(m_stateLock);
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    while (!m_pending.empty() && HandleCommand(replies)) {
    }
  }
  // Send may call the link's listener, so it runs without m_stateLock. The replies keep the order
  // of their commands.
  for (const auto& reply : replies) Send(reply);
}

// The thread's loop. It holds m_stateLock except while it waits or sends, so the run's state must
// be read afresh after either.
void CSimFenwyn::StreamCalibFrames(std::stop_token stop) {
  const CClock& clock = CClock::Get();
  std::unique_lock lock(m_stateLock);
  // Waits until program time `until` or until the stream stops. The wait goes in short
  // real-time slices, so that a test's change of the clock's speed takes effect at once.
  const auto waitUntil = [&](int64_t until) {
    for (int64_t left = until - clock.TickMs(); left > 0; left = until - clock.TickMs()) {
      const auto slice = std::min<std::chrono::microseconds>(clock.RealDuration(left), std::chrono::milliseconds(5));
      if (m_streamWake.wait_for(lock, stop, slice, [this] { return !m_bStreaming; }) || stop.stop_requested()) return;
    }
  };
  int64_t nextTick = 0;  // program time of the run's next batch
  while (!stop.stop_requested()) {
    if (!m_streamWake.wait(lock, stop, [this] { return m_bStreaming; })) break;
    const int64_t now = clock.TickMs();
    if (m_nRunFrames == 0) nextTick = now;  // a run starts with a batch at once
    // The stream runs no further ahead of the host than the link carries: a batch goes out
    // once the link has taken the one before. A host that stops reading so never finds more
    // than its terminal holds still to come once the device has stopped.
    const bool linkBusy = NextDue().has_value();
    // A run that went quiet sends nothing more: no frames are made for it.
    const bool spent = m_nRunFrames > 0 && m_calibRun.stopAfterBytes >= 0 && m_nRunBytes >= m_calibRun.stopAfterBytes;
    // The frame count must be above 0 for a run to be spent, so a run with stopAfterBytes 0 still
    // makes its first, empty batch, on which HasSentFirstBatch depends. The wait also ends at a
    // frame count of 0, since a restart leaves m_bStreaming true throughout.
    if (spent) {
      m_streamWake.wait(lock, stop, [this] { return !m_bStreaming || m_nRunFrames == 0; });
      continue;
    }
    if (linkBusy || now < nextTick) {
      // A busy link is looked at again after 20 ms. nextTick stays put meanwhile, so the missed
      // ticks are made up later.
      waitUntil(linkBusy ? now + kCalibFrameMs : nextTick);
      continue;
    }
    // The frames of every tick that passed meanwhile go out together, as a device keeps its
    // rate while the host is slow, up to a bound per batch.
    const int64_t ticks = std::min<int64_t>(1 + (now - nextTick) / kCalibFrameMs,
                                            std::max(1, kCalibMostFramesAtOnce / m_calibRun.framesPerTick));
    // With nextTick 100, now 165 and 25 frames per tick, 1 + 65 / 20 = 4 ticks go out and the next
    // is due at 185. With now 1100, 51 ticks are due but 250 / 25 = 10 are sent; the next is due
    // at 1120 and the other 41 are given up. More than 250 frames per tick still go out, one tick
    // at a time.
    nextTick = std::max(nextTick + ticks * kCalibFrameMs, now + kCalibFrameMs);
    std::vector<uint8_t> batch = NextCalibBatch(static_cast<int>(ticks) * m_calibRun.framesPerTick);
    // Only a byte limit of 0 gives an empty batch. A batch passed to Send is one reply for the
    // harness's faults.
    if (!batch.empty()) {
      m_bSendingBatch = true;
      // Released so that OnReceive can take a stop or start command while the batch is written.
      lock.unlock();
      Send(batch);
      lock.lock();
      m_bSendingBatch = false;
    }
  }
}

std::vector<uint8_t> CSimFenwyn::NextCalibFrame() {
  const SIMCALIBRUN& run = m_calibRun;
  // The temperature step of this frame: the last step holds for ever.
  int64_t left = m_nRunFrames;
  // Kept when the loop runs past every step. With steps {20,10}, {21,10}, {22,1}, frame 15 leaves
  // 5 after the first step and gets 21; frame 30 gets 22.
  int16_t temperature = run.temperatures.back().first;
  for (const auto& [t, frames] : run.temperatures) {
    if (left < frames) {
      temperature = t;
      break;
    }
    left -= frames;
  }
  const double rise = double(temperature) - double(run.temperatures.front().first);
  std::uniform_real_distribution<double> noise(-run.noise, run.noise);
  // Frame: 0x02, X, Y, Z, temperature (signed 16-bit little-endian each), 0x03.
  std::vector<uint8_t> frame = {0x02};
  for (size_t axis = 0; axis < 3; ++axis) {
    // A base of 1200 with a drift of 2.5 gives 1210 after a rise of 4 degrees; cooling makes the
    // rise negative. Without noise the generator is not advanced.
    const double value = run.base[axis] + run.drift[axis] * rise + (run.noise > 0 ? noise(m_calibNoise) : 0.0);
    // Clamped before the cast, so a large drift stays at the limit instead of changing sign.
    AppendI16LE(frame, int16_t(std::clamp<long>(std::lround(value), INT16_MIN, INT16_MAX)));
  }
  AppendI16LE(frame, temperature);
  frame.push_back(0x03);
  ++m_nRunFrames;
  ++m_nFrames;
  // Replaces 0x03 in the values as well, so a temperature of 3 is sent as 19. The frame keeps its
  // 10 bytes.
  if (run.form == SIMCALIBRUN::FORM::NoFrameEnd) {
    for (uint8_t& byte : frame)
      if (byte == 0x03) byte = 0x13;
  }
  // The count already includes this frame: with garbageEvery 50 the garbage follows frames 50, 100
  // and so on.
  if (run.form == SIMCALIBRUN::FORM::Garbage && m_nRunFrames % run.garbageEvery == 0)
    frame.insert(frame.end(), SIMCALIBRUN::kGarbage.begin(), SIMCALIBRUN::kGarbage.end());
  return frame;
}

std::vector<uint8_t> CSimFenwyn::NextCalibBatch(int frames) {
  // Begins with the bytes held back last time; the clear gives the moved-from vector a known
  // state.
  std::vector<uint8_t> batch = std::move(m_calibCarry);
  m_calibCarry.clear();
  for (int i = 0; i < frames; ++i) {
    const std::vector<uint8_t> frame = NextCalibFrame();
    batch.insert(batch.end(), frame.begin(), frame.end());
  }
  // Needs at least one frame, which the caller ensures. At one frame a batch the first batch has 7
  // bytes, later ones 3 old and 7 new.
  if (m_calibRun.form == SIMCALIBRUN::FORM::Split) {
    // Three bytes of the last frame wait for the next batch: the host reads a frame in two.
    m_calibCarry.assign(batch.end() - 3, batch.end());
    batch.resize(batch.size() - 3);
  }
  // With a limit of 25 and one frame a batch, 10, 10 and 5 bytes go out. Bytes held back by a
  // split count only in the batch that carries them.
  if (m_calibRun.stopAfterBytes >= 0) {
    const int64_t room = std::max<int64_t>(0, m_calibRun.stopAfterBytes - m_nRunBytes);
    if (static_cast<int64_t>(batch.size()) > room) batch.resize(static_cast<size_t>(room));
  }
  m_nRunBytes += static_cast<int64_t>(batch.size());
  return batch;
}
