/*
 * Serves reads at any offset with pread, so the descriptor's own position is neither used nor
 * moved. Short reads come from one kept block, which SetFile drops because its offsets belong to
 * the previous file.
 */
#include "projects/ArchiveFileBlocks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// Up to `length` bytes at `offset`, fewer only at the end of the file; -1 with errno.
qint64 ReadFully(int fd, char* data, quint64 length, quint64 offset) {
  quint64 done = 0;
  while (done < length) {
    const ssize_t got = ::pread(fd, data + done, static_cast<size_t>(length - done), static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<quint64>(got);
  }
  return static_cast<qint64>(done);
}
}  // namespace

void CArchiveFileBlocks::SetFile(int fd) {
  m_fd = fd;
  m_nBlockAt = 0;
  m_nBlockSize = 0;
}

qint64 CArchiveFileBlocks::ReadAt(char* data, quint64 length, quint64 offset) {
  if (length == 0) return 0;
  if (length >= kBlock / 2) return ReadFully(m_fd, data, length, offset);
  // The whole range must be held: with 65536 bytes from offset 0, 100 bytes at 65500 load a new
  // block starting at 65500.
  const bool held = offset >= m_nBlockAt && offset - m_nBlockAt + length <= m_nBlockSize;
  if (!held) {
    if (!m_block) m_block = std::make_unique_for_overwrite<char[]>(kBlock);
    // Emptied first, so a failed read cannot leave overwritten bytes counted as held.
    m_nBlockSize = 0;
    const qint64 got = ReadFully(m_fd, m_block.get(), kBlock, offset);
    if (got < 0) return -1;
    m_nBlockAt = offset;
    m_nBlockSize = static_cast<quint64>(got);
  }
  const quint64 from = offset - m_nBlockAt;
  // Shorter only at the file's end: 100 bytes at 950 of a 1000-byte file give 50.
  const quint64 taken = std::min(length, m_nBlockSize - std::min(from, m_nBlockSize));
  if (taken > 0) std::memcpy(data, m_block.get() + from, static_cast<size_t>(taken));
  return static_cast<qint64>(taken);
}
