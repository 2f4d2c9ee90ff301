#pragma once
// A binary file opened for reading, or created for writing through a temporary file.
//
// Writing never touches an existing file until Close: the bytes go to a temporary file
// beside the target, and Close renames it onto the target only when every write
// succeeded. A failed save therefore leaves the old file as it was, and a file object
// destroyed while still open for writing leaves nothing behind.
//
// Reading is buffered in small blocks so that record headers cost few system calls while
// records that are skipped are seeked over and never read; BytesRead() counts what was
// taken from the device.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QIODevice;

class CFile {
public:
  CFile();
  virtual ~CFile();
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens an existing regular file for reading; false when it cannot be opened, or is a FIFO,
  // a socket or a device (never waited for), with the reason in ErrorString().
  bool OpenRead(const QString& path);
  // Creates or replaces `path` for writing (see above); false when the temporary file
  // cannot be created.
  bool OpenCreate(const QString& path);
  // Reads a copy of `data` as if it were a file (parsers of bytes already in memory).
  bool OpenMemory(const QByteArray& data);

  bool IsOpen() const noexcept { return m_pDevice != nullptr; }
  bool IsWriting() const noexcept { return m_bWriting; }
  // The path given to the last OpenRead or OpenCreate.
  const QString& GetFilePath() const noexcept { return m_strFilePath; }

  // Closes the file. For a file being written: flushes and renames the temporary file
  // onto the target; answers false when any write, the flush or the rename failed, and
  // the target is then unchanged. Answers true for a file being read, false when nothing
  // was open.
  bool Close();
  // Closes a file being written without touching the target.
  void Abort();

  // Reads up to `count` bytes; answers the number read (0 at the end, -1 on an error).
  std::int64_t Read(void* data, std::int64_t count);
  // Reads exactly `count` bytes, or answers false.
  bool ReadExact(void* data, std::int64_t count);
  bool ReadByte(std::uint8_t& out) {
    if (m_nBufPos < m_nBufEnd) {
      out = m_buffer[m_nBufPos++];
      return true;
    }
    return ReadByteSlow(out);
  }

  // Writes `count` bytes at the current position. A failure is remembered: Close then
  // answers false and does not replace the target.
  bool Write(const void* data, std::int64_t count);
  bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }

  // Moves to an absolute position. When reading, the position must lie within the file.
  bool Seek(std::int64_t pos);
  // Moves `count` bytes forward without reading them; false, not moving, when fewer
  // bytes than that are left in a file being read.
  bool SkipForward(std::uint64_t count);
  std::int64_t GetPosition() const;
  // Length of the file being read, or of what has been written so far.
  std::int64_t GetLength() const;
  // Bytes left between the position and the end of a file being read.
  std::uint64_t Remaining() const;

  // Bytes taken from the device since the file was opened (read-ahead included).
  std::uint64_t BytesRead() const noexcept { return m_nBytesRead; }
  // Description of the last failure.
  const QString& ErrorString() const noexcept { return m_strError; }

private:
  bool ReadByteSlow(std::uint8_t& out);
  void DropBuffer() noexcept { m_nBufPos = m_nBufEnd = 0; }
  void Fail(const QString& what);

  static constexpr int kBufferSize = 128;

  std::unique_ptr<QIODevice> m_pDevice;
  bool m_bWriting = false;
  bool m_bWriteFailed = false;
  QString m_strFilePath;
  QString m_strError;
  std::int64_t m_nLength = 0;  // of a file being read
  std::uint64_t m_nBytesRead = 0;
  std::array<std::uint8_t, kBufferSize> m_buffer{};
  int m_nBufPos = 0;
  int m_nBufEnd = 0;
};
