/*
 * Runs the letter-command exchanges with a load-weighing unit over USBXpress and reads its stream
 * of load frames. FindDevice supplies the index for Open and the variant flag that later decides
 * which configuration copy ReadConfig fills. All traffic goes through one handle, so the
 * configuration exchanges first silence the stream, and StartStream has to be called again
 * afterwards. ReadFrame uses m_bNeedAlign as its memory between calls: while it is set, a frame
 * end is searched for before reading, and a bad frame sets it again.
 */
#include "devices/PV12/CPV12Device.h"

#include <string>

#include "platform/CClock.h"
#include "devices/SiDeviceSearch.h"

namespace {
constexpr uint8_t kPV12CR = 13;
constexpr int kPV12Attempts = 20;
constexpr int kPV12PauseMs = 50;
constexpr int kPV12VersionReply = 6;
constexpr int kPV12VersionPolls = 10;
constexpr int kPV12StopRounds = 20;
constexpr int kPV12StopPauseMs = 100;
constexpr int kPV12AlignLimit = 400;
constexpr int kPV12FramePolls = 1000;
constexpr int kPV12FramePauseMs = 10;
constexpr uint32_t kPV12DropChunk = 270;

void PV12Sleep(int ms) { CClock::Get().SleepMs(ms); }
}  // namespace

// Assembles the little-endian load at bytes 2 + 3 * channel: channel 2 with 0x18 0xFC at bytes 8
// and 9 gives 0xFC18, that is -1000 kg. The channel must be 0..11 and is not checked here.
int16_t PV12FrameLoad(const PV12FRAMEBYTES& frame, int channel) noexcept {
  const size_t at = static_cast<size_t>(2 + 3 * channel);
  return static_cast<int16_t>(frame[at] | (frame[at + 1] << 8));
}

uint8_t PV12FrameStatus(const PV12FRAMEBYTES& frame, int channel) noexcept {
  return frame[static_cast<size_t>(4 + 3 * channel)];
}

CPV12Device::~CPV12Device() { Close(); }

void CPV12Device::Close() {
  if (m_hDevice != nullptr) SI_Close(m_hDevice);
  m_hDevice = nullptr;
}

int CPV12Device::FindDevice() {
  Close();
  std::string serial;
  const int index = FindSiDeviceBySerial(
      [](const std::string& text) { return text == kStandardSerial || text == kVariantSerial; }, &serial);
  if (index >= 0) m_bVariant = serial == kVariantSerial;
  return index;
}

bool CPV12Device::Open(int index) {
  Close();
  if (index < 0 || SI_Open(static_cast<uint32_t>(index), &m_hDevice) != SI_SUCCESS) {
    m_hDevice = nullptr;
    return false;
  }
  const bool ready = SI_SetBaudRate(m_hDevice, kBaudRate) == SI_SUCCESS &&
                     SI_SetLineControl(m_hDevice, SI_DATA_BITS_8 | SI_PARITY_NONE | SI_STOP_BITS_1) == SI_SUCCESS &&
                     SI_SetFlowControl(m_hDevice, SI_STATUS_INPUT, SI_HELD_INACTIVE, SI_HELD_INACTIVE, SI_STATUS_INPUT,
                                       SI_STATUS_INPUT, false) == SI_SUCCESS &&
                     SI_SetTimeouts(kTimeoutMs, kTimeoutMs) == SI_SUCCESS;
  if (!ready) Close();
  // A new handle can join the stream in the middle of a frame, so the first read must align.
  m_bNeedAlign = true;
  return ready;
}

bool CPV12Device::WriteBytes(std::span<const uint8_t> bytes) {
  if (m_hDevice == nullptr) return false;
  uint32_t written = 0;
  return SI_Write(m_hDevice, bytes.data(), static_cast<uint32_t>(bytes.size()), &written) == SI_SUCCESS &&
         written == bytes.size();
}

std::optional<uint32_t> CPV12Device::Queued() {
  uint32_t queued = 0;
  uint32_t status = 0;
  if (m_hDevice == nullptr || SI_CheckRXQueue(m_hDevice, &queued, &status) != SI_SUCCESS) return std::nullopt;
  return queued;
}

std::optional<uint8_t> CPV12Device::ReadByte() {
  uint8_t byte = 0;
  uint32_t read = 0;
  if (m_hDevice == nullptr || SI_Read(m_hDevice, &byte, 1, &read) != SI_SUCCESS || read != 1) return std::nullopt;
  return byte;
}

std::optional<uint8_t> CPV12Device::ReadByteRetrying(int attempts) {
  // Pauses come between attempts, not before the first; with the 1000 ms read time-out, 20
  // attempts on a silent unit last about 21 s.
  for (int i = 0; i < attempts; ++i) {
    if (i > 0) PV12Sleep(kPV12PauseMs);
    if (auto byte = ReadByte()) return byte;
    if (m_hDevice == nullptr) break;
  }
  return std::nullopt;
}

void CPV12Device::DropQueued() {
  std::array<uint8_t, kPV12DropChunk> sink{};
  // The queue is asked again after each read, so bytes arriving meanwhile are dropped too; a queue
  // of 600 goes in chunks of 270, 270 and 60.
  for (auto queued = Queued(); queued && *queued > 0; queued = Queued()) {
    uint32_t read = 0;
    const uint32_t want = std::min<uint32_t>(*queued, kPV12DropChunk);
    if (SI_Read(m_hDevice, sink.data(), want, &read) != SI_SUCCESS && read == 0) return;
  }
}

QString CPV12Device::GetVersion() {
  if (m_hDevice == nullptr) return {};
  // Flushing first keeps old bytes out of the reply, whose text is taken by fixed position.
  if (SI_FlushBuffers(m_hDevice, true, true) != SI_SUCCESS || !WriteLetter('V')) return {};
  for (int pauses = 0; pauses < kPV12VersionPolls; ++pauses) {
    const auto queued = Queued();
    if (!queued) return {};
    if (*queued >= kPV12VersionReply + 1) break;
    PV12Sleep(kPV12PauseMs);
  }
  std::array<uint8_t, kPV12VersionReply> reply{};
  uint32_t read = 0;
  if (SI_Read(m_hDevice, reply.data(), kPV12VersionReply, &read) != SI_SUCCESS || read != kPV12VersionReply) return {};
  QString text;
  for (size_t i = 2; i < kPV12VersionReply; ++i) text.append(QChar(reply[i]));
  return text;
}

bool CPV12Device::Stop() {
  if (!WriteLetter('X')) return false;
  // The unit may still be sending what it had begun; bounded, so a unit that never falls
  // quiet cannot hold the caller.
  for (int round = 0; round < kPV12StopRounds; ++round) {
    const auto queued = Queued();
    if (!queued || *queued == 0) break;
    PV12Sleep(kPV12StopPauseMs);
    SI_FlushBuffers(m_hDevice, true, true);
  }
  return true;
}

bool CPV12Device::ReadConfig() {
  if (m_hDevice == nullptr) return false;
  if (!WriteLetter('X')) return false;
  PV12Sleep(kPV12PauseMs);
  // The echo is expected as the very next byte, so leftovers of the stream must be gone before 'D'
  // is sent.
  DropQueued();
  PV12Sleep(kPV12PauseMs);
  if (!WriteLetter('D')) return false;
  PV12Sleep(kPV12PauseMs);
  const auto echo = ReadByteRetrying(kPV12Attempts);
  PV12Sleep(kPV12PauseMs);
  if (echo != uint8_t('D')) return false;
  // The image may come in pieces; each attempt waits up to the read time-out.
  PV12IMAGE image{};
  uint32_t have = 0;
  for (int attempt = 0; attempt < kPV12Attempts && have < kPV12ImageSize; ++attempt) {
    if (attempt > 0) PV12Sleep(kPV12PauseMs);
    uint32_t read = 0;
    // Progress is judged by `read` alone, so a piece that came before a time-out is kept and the
    // next attempt asks for the rest: after a first 50 bytes, 128 - 50 = 78.
    SI_Read(m_hDevice, image.data() + have, kPV12ImageSize - have, &read);
    have += read;
  }
  if (have != kPV12ImageSize) return false;
  PV12Sleep(kPV12PauseMs);
  const auto end = ReadByteRetrying(kPV12Attempts);
  PV12Sleep(kPV12PauseMs);
  if (end != kPV12CR) return false;
  // Only a complete image closed by CR gets here, so a failed exchange leaves the earlier
  // configuration copy in place.
  if (m_bVariant)
    m_VariantConfig = UnpackPV12VariantConfig(image);
  else
    m_Config = UnpackPV12Config(image);
  return true;
}

bool CPV12Device::WriteConfig(const PV12CONFIG& config) { return WriteImage(PackPV12Config(config)); }

bool CPV12Device::WriteVariantConfig(const PV12VARIANTCONFIG& config) {
  return WriteImage(PackPV12VariantConfig(config));
}

bool CPV12Device::WriteImage(const PV12IMAGE& image) {
  if (m_hDevice == nullptr) return false;
  // Used for failed writes up to "PROG": they close the handle, while a missing or wrong answer
  // returns false and leaves it open.
  auto fail = [this] {
    Close();
    return false;
  };
  if (!WriteLetter('X')) return fail();
  PV12Sleep(kPV12PauseMs);
  bool quiet = false;
  for (int i = 0; i < kPV12Attempts && !quiet; ++i) {
    // A read that yields no byte within the time-out is taken as the end of the stream; after each
    // byte that does come, 'X' is sent again, for 20 reads at most.
    if (!ReadByte()) {
      quiet = true;
    } else {
      if (!WriteLetter('X')) return fail();
      PV12Sleep(kPV12PauseMs);
    }
  }
  if (!quiet || m_hDevice == nullptr) return false;
  PV12Sleep(100);
  if (!WriteLetter('W')) return fail();
  PV12Sleep(200);
  if (!WriteBytes(image)) return fail();
  PV12Sleep(200);
  const uint8_t prog[] = {'P', 'R', 'O', 'G'};
  if (!WriteBytes(prog)) return fail();
  PV12Sleep(100);
  for (int i = 0; i < kPV12Attempts; ++i) {
    const auto queued = Queued();
    if (!queued) return false;
    if (*queued >= 2) break;
    PV12Sleep(kPV12PauseMs);
  }
  std::array<uint8_t, 2> answer{};
  uint32_t read = 0;
  if (SI_Read(m_hDevice, answer.data(), 2, &read) != SI_SUCCESS || read != 2) return false;
  if (answer[0] != 'P' || answer[1] != 'O') return false;
  for (int i = 0; i < kPV12Attempts; ++i) {
    if (!Queued().value_or(0) || !ReadByte()) break;
    PV12Sleep(kPV12PauseMs);
  }
  PV12Sleep(kPV12PauseMs);
  return WriteLetter('Y');
}

bool CPV12Device::StartStream() {
  if (!Stop() || !WriteLetter('B') || !WriteLetter('S')) return false;
  PV12Sleep(kPV12PauseMs);
  m_bNeedAlign = true;
  return true;
}

bool CPV12Device::Align() {
  int total = 0;
  int searched = 0;
  while (total < kPV12AlignLimit) {
    const auto byte = ReadByte();
    if (!byte) return false;
    ++total;
    if (*byte != kPV12CR) {
      ++searched;
      continue;
    }
    // A CR inside the load data can end the search too early; ReadFrame then finds a first byte
    // other than 'L', unless chance puts one there, and has the next call align again.
    if (searched > 0) return true;
    // A CR as the very first byte may be a load byte: search again once a frame is queued.
    if (!WaitForFrame(true)) return false;
  }
  return false;
}

bool CPV12Device::WaitForFrame(bool afterAlign) {
  // In normal reading, 1000 polls of 10 ms allow about 10 s. After an alignment only every
  // hundredth poll pauses, ten pauses of 50 ms, so the wait is about 0.5 s plus the time of the
  // polls themselves.
  for (int poll = 0; poll < kPV12FramePolls; ++poll) {
    const auto queued = Queued();
    if (!queued) return false;
    if (*queued >= kPV12FrameSize) return true;
    if (!afterAlign)
      PV12Sleep(kPV12FramePauseMs);
    else if (poll % 100 == 0)
      PV12Sleep(kPV12PauseMs);
  }
  return false;
}

CPV12Device::FRAME CPV12Device::ReadFrame(PV12FRAMEBYTES& frame) {
  frame.fill(0);
  if (m_hDevice == nullptr) return FRAME::TimedOut;
  // Remembered before the flag is cleared, since the wait below depends on whether this call
  // aligned.
  const bool afterAlign = m_bNeedAlign;
  if (m_bNeedAlign) {
    if (!Align()) return FRAME::TimedOut;
    m_bNeedAlign = false;
  }
  if (!WaitForFrame(afterAlign)) return FRAME::TimedOut;
  uint32_t read = 0;
  const SI_STATUS status = SI_Read(m_hDevice, frame.data(), kPV12FrameSize, &read);
  if (status != SI_SUCCESS || read != kPV12FrameSize || frame[0] != 'L') {
    m_bNeedAlign = true;
    return FRAME::Bad;
  }
  return FRAME::Good;
}
