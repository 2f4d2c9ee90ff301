#pragma once
// Reading an archive file at any offset through one block read ahead. A ZIP reader walks the
// directory and the local headers a few bytes at a time, and every one of those reads would
// be a system call of its own: a read shorter than half a block is served from a block of
// kBlock bytes read with one call instead, the next block read only where a read leaves it;
// a longer read goes to the system at once. The blocks follow the reads, so that a file read
// in its own order is read once.
#include <QtGlobal>

#include <memory>

class CArchiveFileBlocks {
public:
  static constexpr quint64 kBlock = 64 * 1024;

  // Reads from the open descriptor `fd` (-1: none), which stays the caller's; what was read
  // ahead from another one is forgotten.
  void SetFile(int fd);

  // Reads up to `length` bytes at `offset` into `data`, fewer only at the end of the file;
  // -1 with errno set when the system refused.
  qint64 ReadAt(char* data, quint64 length, quint64 offset);

private:
  int m_fd = -1;
  std::unique_ptr<char[]> m_block;  // kBlock bytes, made at the first read ahead
  quint64 m_nBlockAt = 0;           // the file offset of the block's first byte
  quint64 m_nBlockSize = 0;         // the bytes the block holds
};
