/*
 * Answers a host's letter commands as a simulated device, and acts as its boot loader once '+' has
 * switched it over. OnReceive collects bytes and offers them to OnCommand or OnBootLoader, which
 * return how many they took, 0 to wait for more, or kNotACommand to have one byte skipped. These
 * handlers run under m_stateLock and only queue replies and hook calls. OnReceive carries those
 * out after unlocking, so a hook may call the device's public methods. Commands that start with
 * 'D', apart from DSM, are passed to m_Files.
 */
#include "sim/CSimTAVDevice.h"

#include <algorithm>
#include <cstring>

#include "platform/CClock.h"

namespace {
// A command whose bytes stop coming for this long (program time) is dropped.
constexpr int64_t kCommandGapMs = 10000;
// Two digits each for year, month, day, hour, minute and second, so 250315093000 means 15 March at
// 09:30:00.
constexpr size_t kClockTextLength = 12;
}  // namespace

CSimTAVDevice::CSimTAVDevice(size_t blockLength) : m_nBlockLength(blockLength) {
  // A ramp, so that a misplaced byte shows.
  m_Block.resize(m_nBlockLength);
  // The values run 3, 10, 17 and so on, wrapped to a byte; they repeat only after 256 bytes.
  for (size_t i = 0; i < m_nBlockLength; ++i) m_Block[i] = static_cast<uint8_t>(i * 7 + 3);
}

// Fills in what the load device has beyond a plain block. The stream made here also matters to
// OnCommand, which treats 'A', 'S' and 'X' as commands only when it exists.
CSimTAVDevice::CSimTAVDevice() : CSimTAVDevice(kBlockLength) {
  // The named fields of the load device's block.
  m_Block[252] = 2;  // battery 9 Ah
  m_Block[253] = 1;  // memory 4 GB
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  // Takes bytes 255 to 260, right up to the calibration date at 261.
  std::copy(std::begin(id), std::end(id), m_Block.begin() + 255);
  m_Block[261] = 15;  // calibrated 15 March 2025
  m_Block[262] = 3;
  m_Block[263] = 25;
  m_Channels.resize(kChannelTableSize);
  for (size_t i = 0; i < kChannelTableSize; ++i) m_Channels[i] = static_cast<uint8_t>(255 - i);
  m_Version = {'V', ' ', 3, '.', 0, 8, 0};
  // A frame has 28 bytes: 'S', the counter, twelve values and the end mark. Numbers go low byte
  // first, and only the counter's low 16 bits are sent, so 65536 appears as 0.
  m_pLoadStream = std::make_unique<CSimRecordStream>(*this, 100.0, [](uint32_t counter, bool badEnd) {
    std::vector<uint8_t> frame{'S', static_cast<uint8_t>(counter), static_cast<uint8_t>(counter >> 8)};
    for (int k = 0; k < 12; ++k) {
      const auto value = static_cast<uint16_t>(LoadValue(static_cast<uint16_t>(counter), k));
      frame.push_back(static_cast<uint8_t>(value));
      frame.push_back(static_cast<uint8_t>(value >> 8));
    }
    frame.push_back(badEnd ? uint8_t{0x11} : uint8_t{0x10});
    return frame;
  });
}

void CSimTAVDevice::SetSuspensionCode(uint8_t code) {
  std::lock_guard lock(m_stateLock);
  m_nSuspension = code;
}

// A slow swing of its own per channel around 100 * (channel + 1) counts.
int16_t CSimTAVDevice::LoadValue(uint16_t counter, int channel) {
  // A triangle between 50 below and 50 above the channel's centre. Channel 1 at counter 30 has
  // phase 60 and swing 60, which gives 200 + 60 - 50 = 210. Channel 0 repeats after 200 records,
  // channel 1 after 100.
  const int phase = (counter * (channel + 1)) % 200;
  const int swing = phase < 100 ? phase : 200 - phase;
  return static_cast<int16_t>(100 * (channel + 1) + swing - 50);
}

// Serves both the block sent for 'P' and the one checked for 'W', so the two agree on the sum.
uint16_t CSimTAVDevice::BlockChecksum(const std::vector<uint8_t>& block) const { return ByteSum(block); }

uint16_t CSimTAVDevice::ByteSum(const std::vector<uint8_t>& bytes) {
  uint16_t sum = 0;
  // The sum wraps at 65536: 258 bytes of 0xFF add up to 65790 and give 254.
  for (const uint8_t b : bytes) sum = static_cast<uint16_t>(sum + b);
  return sum;
}

void CSimTAVDevice::SetSessionOpen(bool open) {
  std::lock_guard lock(m_stateLock);
  m_bSession = open;
}

bool CSimTAVDevice::SessionOpen() const {
  std::lock_guard lock(m_stateLock);
  return m_bSession;
}

void CSimTAVDevice::SetStatus(uint8_t status) {
  std::lock_guard lock(m_stateLock);
  m_nStatus = status;
}

void CSimTAVDevice::SetVersionReply(const std::array<uint8_t, 7>& reply) {
  SetVersionBytes(std::vector<uint8_t>(reply.begin(), reply.end()));
}

void CSimTAVDevice::SetVersionBytes(const std::vector<uint8_t>& reply) {
  std::lock_guard lock(m_stateLock);
  m_Version = reply;
}

void CSimTAVDevice::SetVersion(uint8_t major, uint8_t tenths, uint8_t hundredths) {
  std::lock_guard lock(m_stateLock);
  // Lengthens a short reply so that the three writes stay inside it. The byte after the major
  // number is left as it is: with the major number at index 2, the tenths go to 4 and the
  // hundredths to 5.
  m_Version.resize(std::max(m_Version.size(), m_nVersionMajorOffset + 4));
  m_Version[m_nVersionMajorOffset] = major;
  m_Version[m_nVersionMajorOffset + 2] = tenths;
  m_Version[m_nVersionMajorOffset + 3] = hundredths;
}

std::vector<uint8_t> CSimTAVDevice::Block() const {
  std::lock_guard lock(m_stateLock);
  return m_Block;
}

void CSimTAVDevice::SetBlock(const std::vector<uint8_t>& block) {
  std::lock_guard lock(m_stateLock);
  m_Block = block;
  // A short block is filled up with zeros and a long one cut, because 'P' sends the whole block
  // and the host expects a fixed length.
  m_Block.resize(m_nBlockLength);
}

void CSimTAVDevice::SetChannelTable(const std::vector<uint8_t>& table) {
  std::lock_guard lock(m_stateLock);
  m_Channels = table;
  m_Channels.resize(kChannelTableSize);
}

QString CSimTAVDevice::ClockText() const {
  std::lock_guard lock(m_stateLock);
  return m_strClock;
}

// The hook runs on the thread that delivers the host's bytes, without m_stateLock held.
void CSimTAVDevice::SetFileCommandHook(FILECOMMANDHOOK hook) {
  std::lock_guard lock(m_stateLock);
  m_fileCommandHook = std::move(hook);
}

bool CSimTAVDevice::FileSystemMode() const {
  std::lock_guard lock(m_stateLock);
  return m_bFileSystem;
}

void CSimTAVDevice::SetFileSystemMode(bool on) {
  std::lock_guard lock(m_stateLock);
  m_bFileSystem = on;
}

// Counts file commands by their three letters, such as DFS, while the overload for a single letter
// counts them together under 'D'.
int CSimTAVDevice::CommandCount(const std::string& command) const {
  std::lock_guard lock(m_stateLock);
  const auto it = m_FileCommands.find(command);
  return it == m_FileCommands.end() ? 0 : it->second;
}

void CSimTAVDevice::FailNextCommand(const std::string& command, const CSimFault& fault, int times) {
  std::lock_guard lock(m_stateLock);
  // Each later reply to this command uses up one entry, so times = 2 affects the next two replies.
  for (int i = 0; i < times; ++i) m_CommandFaults[command].push_back(fault);
}

// A fault queued for the whole command goes before one queued for its first letter, which then
// stays in its queue for a later reply. Needs m_stateLock held.
void CSimTAVDevice::Reply(const std::string& command, std::vector<uint8_t> bytes) {
  auto it = m_CommandFaults.find(command);
  if (it == m_CommandFaults.end() || it->second.empty()) {
    Reply(uint8_t(command[0]), std::move(bytes));
    return;
  }
  m_outgoing.push_back({std::move(bytes), {it->second.front()}});
  it->second.pop_front();
}

bool CSimTAVDevice::Released() const {
  std::lock_guard lock(m_stateLock);
  return m_bReleased;
}

int CSimTAVDevice::CommandCount(uint8_t letter) const {
  std::lock_guard lock(m_stateLock);
  const auto it = m_Commands.find(letter);
  return it == m_Commands.end() ? 0 : it->second;
}

int CSimTAVDevice::SessionToggles() const {
  std::lock_guard lock(m_stateLock);
  return m_nToggles;
}

void CSimTAVDevice::FailNext(uint8_t letter, const CSimFault& fault, int times) {
  std::lock_guard lock(m_stateLock);
  for (int i = 0; i < times; ++i) m_Faults[letter].push_back(fault);
}

void CSimTAVDevice::SetBadChecksum(int times) {
  std::lock_guard lock(m_stateLock);
  m_nBadChecksums = std::max(times, 0);
}

void CSimTAVDevice::CountCommand(uint8_t letter) { ++m_Commands[letter]; }

// Queues the reply with at most one fault and sends nothing itself, because the caller holds
// m_stateLock.
void CSimTAVDevice::Reply(uint8_t letter, std::vector<uint8_t> bytes) {
  OUTGOING out{std::move(bytes), {}};
  auto it = m_Faults.find(letter);
  if (it != m_Faults.end() && !it->second.empty()) {
    out.faults.push_back(it->second.front());
    it->second.pop_front();
  }
  m_outgoing.push_back(std::move(out));
}

void CSimTAVDevice::OnReceive(std::span<const uint8_t> bytes) {
  std::vector<OUTGOING> outgoing;
  std::vector<std::pair<std::string, QByteArray>> hookCalls;
  FILECOMMANDHOOK hook;
  {
    std::lock_guard lock(m_stateLock);
    const int64_t now = CClock::Get().TickMs();
    // Keeps a new command from being read as the tail of an abandoned one. After half a 'T'
    // command, a pause of 10000 ms still lets the rest complete it, and 10001 ms does not.
    if (!m_pending.empty() && now - m_nLastInputMs > kCommandGapMs) m_pending.clear();
    m_nLastInputMs = now;
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    while (!m_pending.empty()) {
      // The mode is looked up again for each command, since '+' or '5' may change it in the middle
      // of one batch.
      const size_t taken = m_bBoot ? OnBootLoader(m_pending) : OnCommand(m_pending);
      if (taken == 0) break;  // wait for the rest of the command
      // Dropping a single byte lets the search go on at the next one, so a command behind stray
      // bytes is still found.
      const size_t drop = taken == kNotACommand ? 1 : std::min(taken, m_pending.size());
      m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    outgoing.swap(m_outgoing);
    hookCalls.swap(m_hookCalls);
    hook = m_fileCommandHook;
  }
  if (hook) {
    // Hooks run before the replies leave, so a hook can act before the host sees the answer to the
    // command.
    for (const auto& [command, name] : hookCalls) hook(command, name);
  }
  // Replies leave in order, each with its own faults.
  for (const OUTGOING& out : outgoing) {
    for (const CSimFault& fault : out.faults) InjectFault(fault, 0);
    Send(out.bytes);
  }
}

size_t CSimTAVDevice::OnCommand(std::span<const uint8_t> input) {
  // There is a first byte, as OnReceive calls this only while bytes are pending.
  const uint8_t letter = input[0];
  switch (letter) {
    case '<': {
      if (m_bNoSession) return kNotACommand;
      if (input.size() < 2) return 0;
      if (input[1] != '>') return kNotACommand;
      CountCommand(letter);
      // The same two bytes open and close a session, so a host that sends them once too often ends
      // up in the opposite state.
      m_bSession = !m_bSession;
      // A closed session also ends file system mode, which DSM has to switch on again.
      if (!m_bSession) m_bFileSystem = false;
      ++m_nToggles;
      Reply(letter, {'<', '>'});
      return 2;
    }
    case 'B':
      CountCommand(letter);
      // Outside a session the command is counted but gets no reply, unless the device works
      // without sessions.
      if (m_bSession || m_bNoSession) Reply(letter, {'B', m_nStatus});
      return 1;
    case 'V':
      CountCommand(letter);
      Reply(letter, m_Version);
      return 1;
    case 'A':
      if (!m_pLoadStream) return kNotACommand;
      CountCommand(letter);
      Reply(letter, {'A', m_nSuspension});
      return 1;
    case 'S':
      if (!m_pLoadStream) return kNotACommand;
      CountCommand(letter);
      // The records, which also begin with 'S', are the only answer. The stream's lock is taken
      // here with m_stateLock held, so the framer must not take m_stateLock, or the two threads
      // could wait for each other.
      m_pLoadStream->Start();
      return 1;
    case 'X':
      if (!m_pLoadStream) return kNotACommand;
      CountCommand(letter);
      // Stopping before the reply is queued ensures that no record of this stream is sent after
      // the 'X'.
      m_pLoadStream->Stop();
      Reply(letter, {'X'});
      return 1;
    case 'P': {
      CountCommand(letter);
      uint16_t sum = BlockChecksum(m_Block);
      if (m_nBadChecksums > 0) {
        --m_nBadChecksums;
        // One more than the true sum is wrong for any block, even at 65535, where it wraps to 0.
        sum = static_cast<uint16_t>(sum + 1);
      }
      std::vector<uint8_t> reply{'P'};
      reply.insert(reply.end(), m_Block.begin(), m_Block.end());
      // The low byte goes first: a sum of 0x1234 leaves as 34 12.
      reply.push_back(static_cast<uint8_t>(sum & 0xFF));
      reply.push_back(static_cast<uint8_t>(sum >> 8));
      Reply(letter, std::move(reply));
      return 1;
    }
    case 'W': {
      const size_t header = m_WriteHeader.size();
      // Compares only as much of the header as has come, so a wrong byte is rejected at once
      // instead of after waiting for a whole block.
      if (!std::equal(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(std::min(header, input.size())),
                      m_WriteHeader.begin()))
        return kNotACommand;
      const size_t length = header + m_nBlockLength + 2;
      if (input.size() < length) return 0;
      CountCommand(letter);
      const auto first = input.begin() + static_cast<std::ptrdiff_t>(header);
      std::vector<uint8_t> block(first, first + static_cast<std::ptrdiff_t>(m_nBlockLength));
      const uint8_t a = input[header + m_nBlockLength], b = input[header + m_nBlockLength + 1];
      // The bytes 12 34 mean 0x3412 with the low byte first, otherwise 0x1234.
      const uint16_t sum = m_bWriteSumLowFirst ? static_cast<uint16_t>(a | (b << 8)) : static_cast<uint16_t>((a << 8) | b);
      // The stored block changes only when the sum matches; after an 'E' the former block stays.
      if (sum == BlockChecksum(block)) {
        m_Block = std::move(block);
        Reply(letter, {'W', 'O'});
      } else {
        Reply(letter, {'W', 'E'});
      }
      return length;
    }
    case 'F': {
      CountCommand(letter);
      std::vector<uint8_t> reply{'F'};
      reply.insert(reply.end(), m_Channels.begin(), m_Channels.end());
      Reply(letter, std::move(reply));
      return 1;
    }
    case 'T': {
      if (input.size() < 1 + kClockTextLength) return 0;
      CountCommand(letter);
      const QString text = QString::fromLatin1(reinterpret_cast<const char*>(input.data() + 1), kClockTextLength);
      // A text that is no valid time, such as one with month 13, is taken from the input but gets
      // no reply and leaves the clock text alone.
      if (QDateTime::fromString(text, QStringLiteral("yyMMddHHmmss")).isValid()) {
        m_strClock = text;
        Reply(letter, m_ClockAck);
      }
      return 1 + kClockTextLength;
    }
    case 'D': {
      // Three letters are needed to tell DSM from the file commands.
      if (input.size() < 3) return 0;
      if (input[1] != 'S' || input[2] != 'M') {
        const size_t taken = m_Files.OnCommand(
            input, [this](const std::string& command, std::vector<uint8_t> bytes) { Reply(command, std::move(bytes)); },
            m_bFileSystem);
        // Counted only once complete: while m_Files asks for more, OnReceive offers the same bytes
        // again with each arrival and would count them repeatedly.
        if (taken != 0 && taken != kNotACommand) {
          CountCommand(letter);
          const std::string command(input.begin(), input.begin() + 3);
          ++m_FileCommands[command];
          // The name runs from after the letters to its end mark 0x10, when the command has one.
          const auto begin = input.begin() + 3;
          const auto end = std::find(begin, input.begin() + static_cast<std::ptrdiff_t>(taken), uint8_t{0x10});
          // For these three commands the hook gets an empty name, even if a 0x10 occurs among
          // their bytes.
          const bool named = end != input.begin() + static_cast<std::ptrdiff_t>(taken) && command != "DFr" &&
                             command != "DFS" && command != "DFW";
          // The name is copied because input views m_pending, whose bytes are erased before the
          // hook runs.
          m_hookCalls.emplace_back(command, named ? QByteArray(reinterpret_cast<const char*>(&*begin),
                                                               static_cast<qsizetype>(end - begin))
                                                  : QByteArray());
        }
        return taken;
      }
      CountCommand(letter);
      m_bFileSystem = true;
      Reply(letter, {'D', 'S', 'M', 'O'});
      return 3;
    }
    case '+': {
      CountCommand(letter);
      ++m_nPlus;
      const int64_t now = CClock::Get().TickMs();
      if (m_nFirstPlusMs < 0) m_nFirstPlusMs = now;
      // Time runs from the first '+'. With a delay of 3000 ms, one sent at 2999 ms is only
      // counted, and one at 3000 ms is echoed and enters the boot loader. A negative delay keeps
      // the device out of it.
      if (m_nEchoAfterMs >= 0 && now - m_nFirstPlusMs >= m_nEchoAfterMs) {
        m_bBoot = true;
        m_bLines = false;
        Reply(letter, {'+'});
      }
      return 1;
    }
    case 'Q':
      CountCommand(letter);
      // Ends the session and file system mode without a reply.
      m_bReleased = true;
      m_bSession = false;
      m_bFileSystem = false;
      return 1;
    default:
      return kNotACommand;
  }
}

// ---- boot loader

void CSimTAVDevice::SetBootLoader(int64_t echoAfterMs) {
  std::lock_guard lock(m_stateLock);
  m_nEchoAfterMs = echoAfterMs;
  // Forgets the earlier '+', so that the delay is measured from the next one.
  m_nFirstPlusMs = -1;
}

void CSimTAVDevice::SetLineAnswers(size_t index, std::vector<std::vector<uint8_t>> answers) {
  std::lock_guard lock(m_stateLock);
  // The answers for one image line are used up one per send, and after them the line is accepted
  // with a plain ':'.
  m_LineAnswers[index] = std::deque<std::vector<uint8_t>>(answers.begin(), answers.end());
}

bool CSimTAVDevice::InBootLoader() const {
  std::lock_guard lock(m_stateLock);
  return m_bBoot;
}

std::vector<uint8_t> CSimTAVDevice::BootCommands() const {
  std::lock_guard lock(m_stateLock);
  return m_BootCommands;
}

std::vector<uint8_t> CSimTAVDevice::AcceptedImage() const {
  std::lock_guard lock(m_stateLock);
  return m_Image;
}

int CSimTAVDevice::LineSends() const {
  std::lock_guard lock(m_stateLock);
  return m_nLineSends;
}

int CSimTAVDevice::PlusCount() const {
  std::lock_guard lock(m_stateLock);
  return m_nPlus;
}

size_t CSimTAVDevice::OnBootLoader(std::span<const uint8_t> input) {
  const uint8_t letter = input[0];
  // Image lines are recognised only after '2' has asked for them; before that a ':' is skipped.
  if (m_bLines && letter == ':') {
    const auto cr = std::find(input.begin(), input.end(), uint8_t('\r'));
    if (cr == input.end()) return 0;
    const size_t length = static_cast<size_t>(cr - input.begin()) + 1;
    // Counts repeated sends too, whereas m_nLine moves on only when a line is accepted.
    ++m_nLineSends;
    std::vector<uint8_t> answer{':'};
    auto& scripted = m_LineAnswers[m_nLine];
    if (!scripted.empty()) {
      answer = scripted.front();
      scripted.pop_front();
    }
    // An answer accepts the line if it starts with ':' or ends with '>', but not if it starts with
    // '>' or contains '*'. An empty one refuses the line and sends nothing.
    const bool refused = answer.empty() || answer[0] == '>' ||
                         std::find(answer.begin(), answer.end(), uint8_t('*')) != answer.end() ||
                         (answer[0] != ':' && answer.back() != '>');
    if (!refused) {
      // The line is kept whole, from ':' to the carriage return. A refused line is not stored and
      // m_nLine stays, so sending it again takes the next scripted answer for the same line.
      m_Image.insert(m_Image.end(), input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length));
      ++m_nLine;
    }
    if (!answer.empty()) Reply(':', std::move(answer));
    return length;
  }
  switch (letter) {
    case '+':
      ++m_nPlus;
      Reply(letter, {'+'});
      return 1;
    case '~':
    case '1':
      m_BootCommands.push_back(letter);
      Reply(letter, {'>'});
      return 1;
    case '2':
      m_BootCommands.push_back(letter);
      m_bLines = true;
      m_nLine = 0;
      Reply(letter, {':'});
      return 1;
    case '5':
      m_BootCommands.push_back(letter);
      // Leaves the boot loader without a reply, and the next pending byte already goes to
      // OnCommand.
      m_bBoot = false;
      m_bLines = false;
      return 1;
    default:
      return kNotACommand;
  }
}
