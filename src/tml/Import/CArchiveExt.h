#pragma once
// An archive of the older inspection program: the framework's archive content, either
// directly in the file (a plain content stream) or compressed into an "akz" archive.
//
// "akz" archive, integers little-endian:
//   offset 0   3 bytes  "akz" (g_strArchiveSignature)
//   offset 3   1 byte   mode: 3 = body scrambled with a key, any other value = not scrambled
//                       (1 is written)
//   offset 4   uint32   length of the uncompressed content
//   offset 8   uint32   Adler-32 of the body before scrambling (of the zlib stream itself)
//   offset 12  ...      body: the content as one zlib stream (zlib's compress); in mode 3
//                       every byte combined by exclusive-or with the low byte of each key
//                       character in turn
// A file that does not begin with "akz" is the content itself.
//
// A loading archive reads the whole file at construction; when the file cannot be used
// (checksum of a mode-3 body wrong, a body that does not inflate to exactly the stated
// length, a stated length beyond what the body can hold or kMaxContentBytes) the archive
// is aborted: it has no file, ErrorString() says why and every read fails. A storing
// archive collects the content in memory and writes the file at Close.
//
// The caller's file is opened and closed by the caller; the archive never closes it.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "tml/Import/CArchive.h"

class CFile;

class CArchiveExt : public CArchive {
public:
  static constexpr std::size_t kHeaderSize = 12;
  static constexpr std::uint8_t kModePlain = 1;
  static constexpr std::uint8_t kModeScrambled = 3;
  // Largest content an archive holds in memory (the graphs of one older measurement are
  // far smaller).
  static constexpr std::size_t kMaxContentBytes = 256u * 1024u * 1024u;
  // Deflate never packs more than 1032 bytes into one.
  static constexpr std::uint64_t kMaxInflateRatio = 1032;

  // `packed`: read or write the "akz" form (forced on when `key` is not empty); a loading
  // packed archive also reads plain content streams. Not packed: the file holds the
  // content as it is.
  CArchiveExt(CFile* pFile, Mode mode, const QString& key = QString(), bool packed = true);
  // Closes the archive when it still has a file (a storing archive writes it then).
  ~CArchiveExt() override;

  // Storing: writes the file (packed: compressed, checksummed, scrambled with the key) and
  // answers whether every step succeeded. Loading: frees the content. Either way the
  // archive has no file afterwards.
  virtual bool Close();
  // Frees the content without writing; the archive has no file afterwards.
  virtual void Abort();
  // Combines each of `length` bytes with the low byte of every character of `key` in turn
  // (the same both ways). False, changing nothing, when the key is empty.
  virtual bool ApplyKey(std::uint8_t* data, std::size_t length, const QString& key) const;

  // Whether the archive is still attached to its file (not closed, not aborted).
  bool HasFile() const noexcept { return m_pRealFile != nullptr; }
  bool IsPacked() const noexcept { return m_bPacked; }

  QString m_strKey;
  bool m_bPacked = false;

private:
  void OpenForLoading();
  void AbortWith(const QString& what);

  CFile* m_pRealFile = nullptr;
};
