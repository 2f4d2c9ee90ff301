#include "devices/CFileSystemDevice.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "core/FileHelpers.h"
#include "devices/MeasurementRecords.h"
#include "platform/CClock.h"
#include "platform/CFileSaver.h"
#include "platform/Messaging.h"
#include "tml/CTMLFileVR3.h"

namespace {
constexpr uint8_t kNameEnd = 0x10;
constexpr uint8_t kListingEnd = 0x13;
constexpr int kCommandBufferSize = 256;
constexpr int kListingByteTimeoutMs = 2000;
// Bounds of one listing, so that an instrument that never sends the end mark cannot keep the
// host reading: a FAT folder holds at most 65536 entries, of at most 12 bytes each in 8.3
// form, which even a slow Bluetooth link lists within the deadline.
constexpr int kMaxListingEntries = 65536;
constexpr int kMaxListingBytes = 1 << 20;
constexpr int64_t kListingDeadlineMs = 120000;
constexpr int kReplyTimeoutMs = 1000;
constexpr int kCreateFileTimeoutMs = 3000;

// Chunk sizes and reply time-outs of "DFr" by transport.
constexpr uint32_t kHidChunk = 32768;
constexpr uint32_t kComChunk = 331;
constexpr int kHidChunkTimeoutMs = 4000;
constexpr int kComChunkTimeoutMs = 1000;
// A bad chunk above this size is asked for again with half the size.
constexpr uint32_t kSmallestHalvedChunk = 400;
constexpr int kBadChunksInARow = 10;

constexpr int kStreamFirstPiece = 4;
constexpr uint32_t kStreamPiece = 1024;

// "DCD" with the instrument's own names for the parent and the top folder.
constexpr uint8_t kUpCommand[] = {0x44, 0x43, 0x44, 0x43, 0x44, 0x2E, 0x2E, 0x10};
constexpr uint8_t kTopCommand[] = {0x44, 0x43, 0x44, 0x43, 0x44, 0x2E, 0x10};

// The tag of the record whose data follows the header records.
constexpr char kMeasurementTag[] = "Measurement";

uint32_t LittleU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ByteSum(const uint8_t* data, uint32_t length) {
  uint16_t sum = 0;
  for (uint32_t i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + data[i]);
  return sum;
}
}  // namespace

CFileSystemDevice::CFileSystemDevice(const FILESYSTEMMODEL& model)
    : m_FileModel(model), m_RxBuffer(kReceiveBufferSize) {}

bool CFileSystemDevice::IsPlainFileName(const QString& name) { return ::IsPlainFileName(name); }

CFileSystemDevice::FILESINK CFileSystemDevice::MemorySink(uint8_t* buffer) {
  return [buffer](uint32_t offset, const uint8_t* data, uint32_t length) {
    std::memcpy(buffer + offset, data, length);
    return true;
  };
}

void CFileSystemDevice::OnLinkClosed() {
  m_bFileSystemMode = 0;
  m_dwFilePosition = 0;
}

// ---- commands

bool CFileSystemDevice::PrepareCommand() {
  if (!Purge()) return false;
  return m_bFileSystemMode || EnterFileSystemMode();
}

bool CFileSystemDevice::Acknowledged(const uint8_t* command, int length, int timeoutMs) {
  if (Write(command, length) != length) return false;
  uint8_t reply[4] = {};
  return ReadWithTimeout(reply, 4, timeoutMs) == 4 && reply[0] == 'D' && reply[1] == command[1] &&
         reply[2] == command[2] && reply[3] == 'O';
}

namespace {
// The three letters, the name as low bytes, 0x10: the command's length in `command`.
int BuildNameCommand(const char* letters, const QString& name, uint8_t (&command)[kCommandBufferSize]) {
  std::memcpy(command, letters, 3);
  int length = 3;
  for (const QChar c : name) command[length++] = static_cast<uint8_t>(c.unicode() & 0xFF);
  command[length++] = kNameEnd;
  return length;
}
}  // namespace

bool CFileSystemDevice::NameCommand(const char* letters, const QString& name, int timeoutMs) {
  if (name.size() > kMaxNameLength) return false;  // it would not fit the command
  if (!PrepareCommand()) return false;
  uint8_t command[kCommandBufferSize] = {};
  const int length = BuildNameCommand(letters, name, command);
  return Acknowledged(command, length, timeoutMs);
}

// Reply: names, each ended by 0x10 (an empty one too), then 0x13; each byte within 2 s, the
// whole listing within its bounds of entries, bytes and time.
// Bytes 0x80..0xFF are taken as signed and widened, as the instrument's listings always were.
bool CFileSystemDevice::ReadDirectory(bool store) {
  if (!PrepareCommand()) return false;
  if (store) m_DirList.clear();
  const uint8_t command[] = {'D', 'D', 'I', 'R'};
  if (Write(command, 4) != 4) return false;
  const CClock& clock = CClock::Get();
  const int64_t deadline = clock.TickMs() + kListingDeadlineMs;
  QString name;
  int entries = 0;
  for (int bytes = 0; bytes < kMaxListingBytes; ++bytes) {
    const int64_t left = deadline - clock.TickMs();
    if (left <= 0) return false;
    uint8_t byte = 0;
    if (ReadWithTimeout(&byte, 1, static_cast<int>(std::min<int64_t>(left, kListingByteTimeoutMs))) != 1) return false;
    if (byte == kListingEnd) return true;
    if (byte == kNameEnd) {
      if (++entries > kMaxListingEntries) return false;
      if (store) m_DirList.append(name);
      name.clear();
      continue;
    }
    name.append(QChar(static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(byte)))));
  }
  return false;
}

bool CFileSystemDevice::MakeDirectory(const QString& name) {
  return NameCommand("DMD", name, m_FileModel.nMakeDirectoryTimeoutMs);
}

bool CFileSystemDevice::DeleteFile(const QString& name) { return NameCommand("DDF", name, kReplyTimeoutMs); }

bool CFileSystemDevice::CreateFile(const QString& name) { return NameCommand("DMF", name, kCreateFileTimeoutMs); }

bool CFileSystemDevice::ChangeDirectory(const QString& name) {
  if (!NameCommand("DCD", name, kReplyTimeoutMs)) return false;
  // The listing proves the folder can be read; a folder that cannot is left again.
  if (ReadDirectory(false)) return true;
  ChangeDirectoryUp();
  return false;
}

bool CFileSystemDevice::ChangeDirectoryUp() {
  return PrepareCommand() && Acknowledged(kUpCommand, sizeof kUpCommand, kReplyTimeoutMs);
}

bool CFileSystemDevice::ChangeToTopDirectory() {
  return PrepareCommand() && Acknowledged(kTopCommand, sizeof kTopCommand, kReplyTimeoutMs);
}

bool CFileSystemDevice::OpenFileForReading(const QString& name) {
  if (!NameCommand("DOR", name, kReplyTimeoutMs)) return false;
  m_dwFilePosition = 0;
  return true;
}

bool CFileSystemDevice::OpenFileForWriting(const QString& name) {
  if (!NameCommand("DOW", name, kReplyTimeoutMs)) return false;
  m_dwFilePosition = 0;
  return true;
}

bool CFileSystemDevice::CloseFile() {
  m_dwFilePosition = 0;
  if (!PrepareCommand()) return false;
  const uint8_t command[] = {'D', 'C', 'F', kNameEnd};
  return Acknowledged(command, 4, kReplyTimeoutMs);
}

// Reply: "DGSO", then the size as u32 little-endian.
uint32_t CFileSystemDevice::GetFileSize(const QString& name) { return QueryFileSize(name).value_or(0); }

std::optional<uint32_t> CFileSystemDevice::QueryFileSize(const QString& name) {
  if (name.size() > kMaxNameLength || !PrepareCommand()) return std::nullopt;
  uint8_t command[kCommandBufferSize] = {};
  const int length = BuildNameCommand("DGS", name, command);
  if (Write(command, length) != length) return std::nullopt;
  uint8_t reply[8] = {};
  if (ReadWithTimeout(reply, 8, kReplyTimeoutMs) != 8 || std::memcmp(reply, "DGSO", 4) != 0) return std::nullopt;
  return LittleU32(reply + 4);
}

// "DFS" and the position as u32 little-endian.
bool CFileSystemDevice::SeekFile(uint32_t position) {
  const uint8_t command[] = {'D',
                             'F',
                             'S',
                             static_cast<uint8_t>(position),
                             static_cast<uint8_t>(position >> 8),
                             static_cast<uint8_t>(position >> 16),
                             static_cast<uint8_t>(position >> 24)};
  if (!Purge() || !Acknowledged(command, 7, kReplyTimeoutMs)) return false;
  m_dwFilePosition = position;
  return true;
}

// ---- reads

void CFileSystemDevice::PostProgress(const TRANSFERPROGRESS& progress, uint64_t done, uint64_t count,
                                     int64_t startMs) const {
  if (!progress.pOwner || count == 0) return;
  const float percent = static_cast<float>(done) / static_cast<float>(count) * static_cast<float>(progress.nPercentSpan) +
                        static_cast<float>(progress.nPercentOffset);
  PostMessage(progress.pOwner, m_FileModel.nProgressMessage, 0, static_cast<LPARAM>(static_cast<int>(percent)));
  const double elapsed = static_cast<double>(CClock::Get().TickMs() - startMs) / 1000.0;
  double left = progress.nExpectedSeconds - elapsed;
  if (progress.nExpectedSeconds <= 0 && progress.nBytesAfter >= 0 && done > 0)
    left = elapsed * static_cast<double>(count - std::min(done, count) + static_cast<uint64_t>(progress.nBytesAfter)) /
           static_cast<double>(done);
  // Rounded up: a rest under a second reads as one second, not as no estimate.
  if (left > 0.0) PostMessage(progress.pOwner, m_FileModel.nTimeLeftMessage, 0, static_cast<LPARAM>(std::ceil(left)));
  if (m_FileModel.nRowProgressMessage != 0 && progress.nListRow != -1) {
    const int rowPercent = static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(count));
    PostMessage(progress.pOwner, m_FileModel.nRowProgressMessage, static_cast<WPARAM>(progress.nListRow),
                static_cast<LPARAM>(rowPercent));
  }
}

// Request: "DFr" and the chunk length n as u16 little-endian. Reply: n data bytes and their
// 16-bit byte sum, low byte first; the instrument refuses with "DFrF". A bad chunk is
// asked for again from where the good bytes end; the seek's purge also drops what is left
// of a broken reply.
bool CFileSystemDevice::ReadChunks(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress) {
  if (count == 0) return false;
  const bool hid = m_nTransport == TRANSPORT_HID;
  uint32_t chunk = hid ? kHidChunk : kComChunk;
  const int timeoutMs = hid ? kHidChunkTimeoutMs : kComChunkTimeoutMs;
  const uint32_t start = m_dwFilePosition;
  const int64_t startMs = CClock::Get().TickMs();
  uint32_t done = 0;
  int bad = 0;
  while (done < count && bad < kBadChunksInARow) {
    if (progress.pStop && progress.pStop->load() != 0) return false;  // the owner stopped the read
    const uint32_t n = std::min(chunk, count - done);
    const uint8_t command[] = {'D', 'F', 'r', static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)};
    const bool sent = Write(command, 5) == 5;
    const int want = static_cast<int>(n) + 2;
    const int got = sent ? ReadWithTimeout(m_RxBuffer.data(), want, timeoutMs) : 0;
    const bool refused = got == 4 && std::memcmp(m_RxBuffer.data(), "DFrF", 4) == 0;
    const bool good = sent && got == want && !refused &&
                      ByteSum(m_RxBuffer.data(), n) == uint16_t(m_RxBuffer[n] | m_RxBuffer[n + 1] << 8);
    if (good) {
      if (!sink(done, m_RxBuffer.data(), n)) {
        m_dwFilePosition = start + done;
        return false;
      }
      done += n;
      bad = 0;
      PostProgress(progress, done, count, startMs);
      continue;
    }
    ++bad;
    if (!SeekFile(start + done)) return false;
    if (chunk > kSmallestHalvedChunk) {
      chunk /= 2;
      bad = 0;
    }
  }
  m_dwFilePosition = start + done;
  return done == count;
}

// Request: "DFR". The instrument streams the file from the position on, with no sum; a
// refusal is "DFRF" in place of the first bytes. The read ends when the stream pauses.
bool CFileSystemDevice::ReadStream(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress) {
  if (!Purge() || count == 0) return false;
  const int64_t startMs = CClock::Get().TickMs();
  const uint8_t command[] = {'D', 'F', 'R'};
  if (Write(command, 3) != 3) return false;
  const int timeoutMs = m_FileModel.nStreamTimeoutMs;
  int got = ReadWithTimeout(m_RxBuffer.data(), kStreamFirstPiece, timeoutMs);
  if (got <= 0) return false;
  if (got > 3 && std::memcmp(m_RxBuffer.data(), "DFRF", 4) == 0) return false;
  uint32_t done = 0;
  while (got > 0) {
    // More than was asked for is not the file that was meant.
    if (static_cast<uint32_t>(got) > count - done) return false;
    if (!sink(done, m_RxBuffer.data(), static_cast<uint32_t>(got))) return false;
    done += static_cast<uint32_t>(got);
    PostProgress(progress, done, count, startMs);
    const uint32_t next = std::min(count - done, kStreamPiece);
    got = next == 0 ? 0 : ReadWithTimeout(m_RxBuffer.data(), static_cast<int>(next), timeoutMs);
  }
  if (done != count) return false;
  m_dwFilePosition += count;
  return true;
}

bool CFileSystemDevice::ReadContents(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress,
                                     bool streamed) {
  if (!Purge() || count == 0) return false;
  return streamed ? ReadStream(sink, count, progress) : ReadChunks(sink, count, progress);
}

bool CFileSystemDevice::DownloadWith(const QString& name, const QString& localPath, uint32_t& size,
                                     const FILEREAD& read) {
  const QString deviceName = name.toUpper();
  m_strLocalWriteError.clear();
  if (size == 0) size = GetFileSize(deviceName);
  if (size == 0 || !OpenFileForReading(deviceName)) return false;
  const auto readAndClose = [&](const FILESINK& sink) {
    const bool ok = read(sink, size);
    CloseFile();
    return ok;
  };
  const FILESINK discard = [](uint32_t, const uint8_t*, uint32_t) { return true; };
  if (localPath.isEmpty()) {
    readAndClose(discard);
    return false;
  }
  CFileSaver file(localPath);
  if (!file.Open()) {
    // The instrument is read all the same, as after every open.
    readAndClose(discard);
    m_strLocalWriteError = file.Reason();
    return false;
  }
  const bool ok = readAndClose([&file](uint32_t, const uint8_t* data, uint32_t length) {
    return file.Write(reinterpret_cast<const char*>(data), length);
  });
  if (ok && file.Commit()) return true;
  m_strLocalWriteError = file.Reason();
  file.Cancel();
  return false;
}

// ---- recorded samples

bool CFileSystemDevice::ReadRecords(const BLOCKREAD& read, uint32_t first, int& count, uint8_t* buffer,
                                    int recordSize, int sequenceOffset, int& total) {
  return ReadMeasurementRecords(read, [this](uint32_t position) { return SeekFile(position); }, m_dwFilePosition, first,
                                count, buffer, recordSize, sequenceOffset, total);
}

// ---- header records of a measurement file

namespace {
constexpr int kLongestTag = 255;

// The record of `file` that takes the data of a record tagged `tag`, or null.
CTMLItem* ConvertedItem(CTMLFileVR3& file, const std::string& tag) {
  CTMLItem* const items[] = {&file.m_Version,     &file.m_Parameters,  &file.m_DateTime,    &file.m_ID,
                             &file.m_SensorDataX, &file.m_SensorDataY, &file.m_SensorDataZ, &file.m_SensorDataZ2};
  for (CTMLItem* item : items)
    if (item->GetTag() == tag) return item;
  return nullptr;
}
}  // namespace

// The instrument's file is a sequence of records: '<', the data length n as u32
// little-endian, the tag (1..255 ASCII bytes, no terminator), '>', n data bytes. Records
// come in any order; "Measurement" ends the header.
bool CFileSystemDevice::ConvertHeaderRecords(const QString& name, const QString& localPath, uint32_t knownSize,
                                             QObject* owner, const OWNEDREAD& read) {
  const QString deviceName = name.toUpper();
  m_strLocalWriteError.clear();
  const uint32_t size = knownSize != 0 ? knownSize : GetFileSize(deviceName);
  if (size == 0 || !OpenFileForReading(deviceName)) return false;
  CTMLFileVR3 file;
  uint8_t mark = 0;
  bool ok = read(&mark, 1, owner);
  while (ok && mark == '<') {
    uint8_t length[4] = {};
    if (!read(length, 4, owner)) break;
    const uint32_t n = LittleU32(length);
    std::string tag;
    uint8_t byte = 0;
    while ((ok = read(&byte, 1, owner)) && byte != '>' && tag.size() < kLongestTag) tag.push_back(char(byte));
    if (!ok || byte != '>') break;  // a read failed, or the tag is longer than any tag
    if (tag == kMeasurementTag) {
      CloseFile();
      if (file.Save(localPath)) return true;
      // With the header's three records whole, only the disk can have refused the file.
      if (file.m_Version.IsValid() && file.m_Parameters.IsValid() && file.m_DateTime.IsValid())
        m_strLocalWriteError = file.LastError();
      return false;
    }
    // The data must lie inside the file.
    if (m_dwFilePosition > size || n > size - m_dwFilePosition) break;
    if (CTMLItem* item = ConvertedItem(file, tag)) {
      // A record's data that could not be read leave the conversion, never stale bytes.
      if (!item->SetLength(n) || (n > 0 && !read(item->GetData(), n, nullptr))) break;
      // The records check their own data: a version text, a block with its sum, twelve
      // date digits, an id text; sensor data are taken as they are.
      item->Decode();
    } else if (!SeekFile(m_dwFilePosition + n)) {
      break;
    }
    ok = read(&mark, 1, owner);
  }
  CloseFile();
  return false;
}
