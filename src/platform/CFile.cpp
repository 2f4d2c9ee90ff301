/*
 * Puts one byte-level interface over three devices: a QFile, a QBuffer on bytes in memory, or a
 * CFileSaver. The Open call that succeeds sets m_pDevice and m_bWriting, and these decide what is
 * accepted later: Read refuses a file being written, Write one being read. While reading, the
 * device may stand ahead of the caller by the unread part of m_buffer, so positions are corrected
 * by that amount and a seek discards it.
 */
#include "platform/CFile.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstring>

#include "platform/CFileSaver.h"
#include "platform/ReadableFile.h"

CFile::CFile() = default;

CFile::~CFile() { Abort(); }

bool CFile::OpenRead(const QString& path) {
  if (IsOpen()) Close();
  m_strError.clear();
  auto file = std::make_unique<QFile>(path);
  // Unbuffered: this class buffers itself, and skipped records must not be read ahead.
  if (!OpenFileForReading(*file, &m_strError, QIODevice::Unbuffered)) return false;
  m_strFilePath = path;
  // Taken once here; Seek and Remaining measure against this value even if the file changes size
  // later.
  m_nLength = file->size();
  m_pDevice = std::move(file);
  m_bWriting = m_bWriteFailed = false;
  m_nBytesRead = 0;
  DropBuffer();
  return true;
}

bool CFile::OpenCreate(const QString& path) {
  if (IsOpen()) Close();
  m_strError.clear();
  auto file = std::make_unique<CFileSaver>(path);
  if (!file->Open()) {
    m_strError = file->Reason();
    return false;
  }
  m_strFilePath = path;
  m_nLength = 0;
  m_pDevice = std::move(file);
  m_bWriting = true;
  m_bWriteFailed = false;
  m_nBytesRead = 0;
  DropBuffer();
  return true;
}

bool CFile::OpenMemory(const QByteArray& data) {
  if (IsOpen()) Close();
  m_strError.clear();
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(data);
  if (!buffer->open(QIODevice::ReadOnly)) return false;
  m_strFilePath.clear();
  m_nLength = data.size();
  m_pDevice = std::move(buffer);
  m_bWriting = m_bWriteFailed = false;
  m_nBytesRead = 0;
  DropBuffer();
  return true;
}

bool CFile::Close() {
  if (!m_pDevice) return false;
  bool ok = true;
  if (m_bWriting) {
    // The cast holds because only OpenCreate sets m_bWriting, and it stores a CFileSaver. Such a
    // device must end through Commit or Cancel, as its close() refuses.
    auto* file = static_cast<CFileSaver*>(m_pDevice.get());
    if (m_bWriteFailed) {
      file->Cancel();
      ok = false;
    } else if (!file->Commit()) {
      Fail(file->Reason());
      ok = false;
    }
  } else {
    m_pDevice->close();
  }
  m_pDevice.reset();
  m_bWriting = false;
  DropBuffer();
  return ok;
}

void CFile::Abort() {
  if (!m_pDevice) return;
  if (m_bWriting) {
    static_cast<CFileSaver*>(m_pDevice.get())->Cancel();
  }
  m_pDevice.reset();
  m_bWriting = false;
  DropBuffer();
}

void CFile::Fail(const QString& what) {
  // The first reason is kept until the next Open call clears it, so follow-on failures do not hide
  // the cause.
  if (m_strError.isEmpty()) m_strError = what;
}

std::int64_t CFile::Read(void* data, std::int64_t count) {
  if (!m_pDevice || m_bWriting || count < 0) return -1;
  auto* out = static_cast<std::uint8_t*>(data);
  std::int64_t done = 0;
  // Buffered bytes come before the device's position, so they go out first. With 100 left in the
  // buffer, a Read of 300 copies those and reads the other 200 straight into the caller's memory.
  const int buffered = m_nBufEnd - m_nBufPos;
  if (buffered > 0 && count > 0) {
    const int take = static_cast<int>(std::min<std::int64_t>(buffered, count));
    std::memcpy(out, m_buffer.data() + m_nBufPos, static_cast<size_t>(take));
    m_nBufPos += take;
    done = take;
  }
  while (done < count) {
    const qint64 got = m_pDevice->read(reinterpret_cast<char*>(out + done), count - done);
    if (got < 0) {
      Fail(m_pDevice->errorString());
      // Bytes already delivered are still reported; ReadExact fails anyway because the count is
      // short.
      return done > 0 ? done : -1;
    }
    if (got == 0) break;
    m_nBytesRead += static_cast<std::uint64_t>(got);
    done += got;
  }
  return done;
}

bool CFile::ReadExact(void* data, std::int64_t count) { return Read(data, count) == count; }

bool CFile::ReadByteSlow(std::uint8_t& out) {
  if (!m_pDevice || m_bWriting) return false;
  // Overwrites the whole buffer, so it may run only once ReadByte has used it up.
  const qint64 got = m_pDevice->read(reinterpret_cast<char*>(m_buffer.data()), kBufferSize);
  if (got <= 0) {
    if (got < 0) Fail(m_pDevice->errorString());
    return false;
  }
  m_nBytesRead += static_cast<std::uint64_t>(got);
  m_nBufPos = 0;
  m_nBufEnd = static_cast<int>(got);
  out = m_buffer[m_nBufPos++];
  return true;
}

bool CFile::Write(const void* data, std::int64_t count) {
  if (!m_pDevice || !m_bWriting || count < 0) return false;
  if (m_bWriteFailed) return false;
  if (count == 0) return true;
  auto* file = static_cast<CFileSaver*>(m_pDevice.get());
  if (!file->Write(static_cast<const char*>(data), count)) {
    Fail(file->Reason());
    m_bWriteFailed = true;
    return false;
  }
  return true;
}

bool CFile::Seek(std::int64_t pos) {
  if (!m_pDevice || pos < 0) return false;
  // The end itself is a valid position.
  if (!m_bWriting && pos > m_nLength) return false;
  DropBuffer();
  if (!m_pDevice->seek(pos)) {
    Fail(m_pDevice->errorString());
    return false;
  }
  return true;
}

bool CFile::SkipForward(std::uint64_t count) {
  if (!m_pDevice) return false;
  if (!m_bWriting && count > Remaining()) return false;
  const int buffered = m_nBufEnd - m_nBufPos;
  // Skips within the buffer without touching the device. Otherwise, with 128 bytes read ahead and
  // 20 used, skipping 500 seeks to 520, and bytes 128 to 519 are never read.
  if (count <= static_cast<std::uint64_t>(buffered)) {
    m_nBufPos += static_cast<int>(count);
    return true;
  }
  return Seek(GetPosition() + static_cast<std::int64_t>(count));
}

std::int64_t CFile::GetPosition() const {
  if (!m_pDevice) return 0;
  return m_pDevice->pos() - (m_nBufEnd - m_nBufPos);
}

std::int64_t CFile::GetLength() const {
  if (!m_pDevice) return 0;
  return m_bWriting ? m_pDevice->size() : m_nLength;
}

std::uint64_t CFile::Remaining() const {
  if (!m_pDevice || m_bWriting) return 0;
  const std::int64_t left = m_nLength - GetPosition();
  // Read is not limited by m_nLength, so a file that grew can put the position past it; the answer
  // is then 0 rather than a huge unsigned number.
  return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}
