/*
 * Carries out the exchanges with the ride analyser on the serial port it derives from. An exchange
 * that awaits an answer clears the input queue before its request, so that leftovers of an earlier
 * one are not read as the reply. Answers of fixed length go through WaitQueued and ReadExactly;
 * text answers have no known length, so CollectTextAnswer finds their end by a CR or by a parser.
 * The matrix and password setters prove their success by calling the matching getter.
 */
#include "rideanalyser/CGKDevice.h"

#include <algorithm>
#include <string>

#include "platform/CClock.h"
#include "platform/Endian.h"

namespace {
constexpr uint8_t kCR = 0x0D;
}  // namespace

CGKDevice::CGKDevice() = default;
CGKDevice::~CGKDevice() = default;

bool CGKDevice::DrainInput() {
  uint8_t scrap[kDrainChunk];
  for (int reads = 0; QueuedInput() > 0; ++reads) {
    // Gives up after 29 × 130 = 3770 bytes at most. The queue is looked at before the count, so a
    // line that falls quiet with the last allowed read still succeeds.
    if (reads == kDrainReads) return false;
    Read(scrap, kDrainChunk);
  }
  return true;
}

bool CGKDevice::ClearInput() {
  return DiscardInput() && DrainInput();
}

bool CGKDevice::WaitQueued(int count, int polls, int pauseMs) const {
  if (polls <= 0) return false;
  const CClock& clock = CClock::Get();
  // The first look happens at once, hence one pause fewer than looks: 30 polls of 100 ms give 2900
  // ms. The cast makes the product 64 bits wide.
  const int64_t deadline = clock.TickMs() + int64_t(polls - 1) * pauseMs;
  for (;;) {
    const int queued = QueuedInput();
    // The queue is checked before the clock, so bytes that arrive during the last wait still
    // count, and a single poll gets its one look.
    if (queued >= count) return true;
    const int64_t left = deadline - clock.TickMs();
    if (left <= 0) return false;
    // An empty queue is awaited on the line itself. The line reports itself readable as long
    // as anything is queued, so the rest of a started answer is looked for after short pauses;
    // a port without a descriptor to wait on is looked at `pauseMs` apart.
    if (queued > 0)
      clock.SleepMs(std::min<int64_t>(left, kAnswerRestPauseMs));
    else if (m_hPort >= 0)
      WaitForInput(left);
    else
      clock.SleepMs(std::min<int64_t>(left, pauseMs));
  }
}

bool CGKDevice::WriteCommand(const char* text) {
  std::string bytes(text);
  bytes += static_cast<char>(kCR);
  return WriteBytes(bytes);
}

bool CGKDevice::ReadExactly(uint8_t* buffer, int count) {
  int got = 0;
  while (got < count) {
    // Read may deliver less than asked for, so the pieces are gathered. Nothing here waits for
    // missing bytes, which is why the binary exchanges call WaitQueued first.
    const int n = Read(buffer + got, count - got);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

bool CGKDevice::GetHwOption(uint32_t& option) {
  // Answer: offset 0..3 the option word, little-endian; offset 4 CR.
  if (!ClearInput()) return false;
  if (!WriteCommand("get_hwoption")) return false;
  if (!WaitQueued(5, kAnswerPolls, kAnswerPollMs)) return false;
  uint8_t answer[5];
  if (!ReadExactly(answer, 5) || answer[4] != kCR) return false;
  // Stored only after the CR has been confirmed; the bytes 08 00 00 00 give 0x8.
  option = endian::LoadU32LE(answer);
  return true;
}

bool CGKDevice::DiscardInput() { return IsOpen() && PurgeInput(); }

bool CGKDevice::WriteBytes(std::string_view bytes) {
  const int length = static_cast<int>(bytes.size());
  return Write(reinterpret_cast<const uint8_t*>(bytes.data()), length, false) == length;
}

bool CGKDevice::CollectTextAnswer(std::string& text, bool untilCR,
                                  const std::function<int(const std::string&)>& check) {
  const CClock& clock = CClock::Get();
  const int64_t start = clock.TickMs();
  bool unchecked = false;  // bytes arrived since the last check
  for (;;) {
    // The time limit covers the whole answer. New bytes do not extend it, so a device that never
    // stops sending cannot hold the caller.
    const int64_t left = kTextAnswerMs - (clock.TickMs() - start);
    if (left <= 0) return false;
    uint8_t byte = 0;
    if (Read(&byte, 1) == 1) {
      if (byte == 0) continue;
      if (byte == kCR) {
        if (untilCR) return true;
        continue;
      }
      // Tested before the byte is added, so the text can reach exactly 65536 bytes and the next
      // one fails.
      if (text.size() >= static_cast<size_t>(kMaxTextAnswer)) return false;
      text.push_back(static_cast<char>(byte));
      unchecked = true;
      continue;
    }
    // Reached only when the queue has run empty. Checking once per burst spares the parser a pass
    // over the whole text for each byte. A null check, as GetPassword passes, skips this step.
    if (unchecked && check) {
      unchecked = false;
      const int verdict = check(text);
      if (verdict != 0) return verdict > 0;
    }
    WaitForInput(left);
  }
}

bool CGKDevice::GetLimitMatrix(LIMITVALUES& rowValues, LIMITNAMES& names) {
  if (!DiscardInput() || !WriteCommand("get_limitmatrix")) return false;
  LIMITNAMES readNames;
  LIMITVALUES readValues{};
  std::string text;
  const bool complete = CollectTextAnswer(text, false, [&](const std::string& sofar) {
    switch (ParseLimitMatrixAnswer(sofar, readNames, readValues)) {
      case LIMITPARSE::Complete: return 1;
      case LIMITPARSE::Refused: return -1;
      case LIMITPARSE::Incomplete: break;
    }
    return 0;
  });
  if (!complete) return false;
  // The parser works on locals, so the caller's matrix changes only when a complete answer is
  // there.
  names = readNames;
  rowValues = readValues;
  return true;
}

bool CGKDevice::SetLimitMatrix(const LIMITVALUES& columnValues, const LIMITNAMES& names) {
  // Nothing is discarded at this point, as GetLimitMatrix clears the queue itself before the
  // read-back.
  if (!IsOpen()) return false;
  // Request: "set_limitmatrix=", the six names each followed by ";", LF, then per row the
  // six columns as "%f;" and LF, then CR. Names travel as one byte per character.
  std::string request = "set_limitmatrix=";
  for (const QString& name : names) {
    if (!IsLimitNameText(name)) return false;
    request += name.toLatin1().toStdString();
    request += ';';
  }
  request += '\n';
  for (int r = 0; r < kLimitRows; ++r) {
    for (int c = 0; c < kLimitColumns; ++c) {
      request += FormatLimitValue(columnValues[c * kLimitRows + r]);
      request += ';';
    }
    request += '\n';
  }
  request += static_cast<char>(kCR);
  if (!WriteBytes(request)) return false;
  CClock::Get().SleepMs(kSettleMs);

  LIMITVALUES back{};
  LIMITNAMES backNames;
  if (!GetLimitMatrix(back, backNames)) return false;
  // The two arrays are transposed: column 1, row 2 is index 1 × 16 + 2 = 18 in what was sent and 2
  // × 6 + 1 = 13 in what came back. Both sides are rounded, since the values travelled as decimal
  // text.
  for (int r = 0; r < kLimitRows; ++r)
    for (int c = 0; c < kLimitColumns; ++c)
      if (RoundLimitToThousandths(back[r * kLimitColumns + c]) !=
          RoundLimitToThousandths(columnValues[c * kLimitRows + r]))
        return false;
  return backNames == names;
}

bool CGKDevice::GetPassword(QString& password) {
  if (!DiscardInput() || !WriteCommand("get_password")) return false;
  std::string text;
  if (!CollectTextAnswer(text, true, nullptr)) return false;
  password = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return true;
}

bool CGKDevice::SetPassword(const QString& password) {
  if (!DiscardInput()) return false;
  std::string request = "set_password=";
  for (const QChar c : password) {
    const char16_t u = c.unicode();
    // The whole password is checked while the request is built, before the first byte goes out. A
    // CR inside it would end the command early.
    if (u == 0 || u == kCR || u == '\n' || u > 0xFF) return false;
    request += static_cast<char>(u);
  }
  request += static_cast<char>(kCR);
  if (!WriteBytes(request)) return false;
  CClock::Get().SleepMs(kSettleMs);
  QString back;
  return GetPassword(back) && back == password;
}

bool CGKDevice::SetCalibTemp(float x, float y, float z) {
  if (!DiscardInput()) return false;
  // Request: offset 0..13 "set_calibTemp=", 14..17 X, 18..21 Y, 22..25 Z (IEEE 754 single,
  // little-endian), 26 CR. Answer: the 12 factor bytes and CR.
  uint8_t request[27] = {'s', 'e', 't', '_', 'c', 'a', 'l', 'i', 'b', 'T', 'e', 'm', 'p', '='};
  const float factors[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) endian::StoreF32LE(request + 14 + 4 * i, factors[i]);
  request[26] = kCR;
  // The length is passed explicitly because the float bytes may contain 0 or 0x0D and cannot be
  // treated as text.
  if (Write(request, static_cast<int>(sizeof request), false) != static_cast<int>(sizeof request)) return false;
  // Three floats of 4 bytes and the CR make 13; the wait lasts at most 29 × 50 = 1450 ms.
  if (!WaitQueued(13, kAnswerPolls, kCalibEchoPollMs)) return false;
  for (const float sent : factors) {
    uint8_t echo[4];
    // The floats travel in binary, so an exact comparison is right. A NaN factor never equals its
    // echo and therefore reports failure.
    if (!ReadExactly(echo, 4) || endian::LoadF32LE(echo) != sent) return false;
  }
  uint8_t last = 0;
  return ReadExactly(&last, 1) && last == kCR;
}
