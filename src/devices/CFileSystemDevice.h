#pragma once
// The file system that the instruments of the load-device and acceleration-device families
// keep their recordings in, and the transfers of file contents. One command set serves
// both families; what sets them apart is one FILESYSTEMMODEL entry.
//
// Wire form: a command is three letters, for most a name, then the terminator 0x10; a name
// goes out as one byte per character (the low 8 bits of each UTF-16 unit), at most 252 of
// them, so a command fits 256 bytes. Every command is acknowledged with 'D', the two
// letters after 'D' in the command, and 'O' ("DMD" -> "DMDO"); anything else is a failure.
// Every command but "DFS" (seek) switches the instrument into file-system mode first when
// the host has not done so.
//
// File contents travel as checksummed chunks ("DFr": the chunk, then its 16-bit byte sum
// low byte first) or, on old firmware, as an unchecked stream ("DFR"); uploads as "DFW"
// pieces. No operation shows a message; results only. One thread uses an object at a time.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "devices/USB/CHIDDevice.h"

class QObject;

// What sets the file systems of the instrument families apart.
struct FILESYSTEMMODEL {
  int nMakeDirectoryTimeoutMs;    // reply time-out of "DMD"
  int nStreamTimeoutMs;           // time-out of every piece of the streamed read "DFR"
  unsigned nProgressMessage;      // posted to the owner window: lParam percent
  unsigned nTimeLeftMessage;      // posted to the owner window: lParam whole seconds
  unsigned nRowProgressMessage;   // wParam list row, lParam percent of this read; 0: none
};

// Who hears of a read's progress, and how the read maps onto an overall progress bar.
struct TRANSFERPROGRESS {
  QObject* pOwner = nullptr;  // null: no messages
  int nPercentOffset = 0;
  int nPercentSpan = 0;
  int nExpectedSeconds = 0;   // time-left messages count down from this
  int nListRow = -1;          // -1: no row progress
  const std::atomic<uint8_t>* pStop = nullptr;  // set by the owner to abort between chunks
  // Bytes of the whole transfer after this file; while no estimate is known (the first file:
  // nExpectedSeconds 0), the time left is estimated from this file's own rate. -1: none.
  int64_t nBytesAfter = -1;
};

class CFileSystemDevice : public CHIDDevice {
public:
  static constexpr int kMaxNameLength = 252;
  static constexpr int kReceiveBufferSize = 32770;  // the largest chunk and its sum

  explicit CFileSystemDevice(const FILESYSTEMMODEL& model);

  // Switches the instrument into file-system mode and sets m_bFileSystemMode.
  virtual bool EnterFileSystemMode() = 0;

  // Lists the current folder; with `store`, the names replace m_DirList (a listing that
  // breaks off leaves the names completed before it). A listing of more than 65536 names or
  // 1 MiB, or one that has not ended after 120 s of program time, fails.
  bool ReadDirectory(bool store);
  bool MakeDirectory(const QString& name);
  bool DeleteFile(const QString& name);
  // Changes into `name` and lists it; a folder that cannot be listed is left again.
  bool ChangeDirectory(const QString& name);
  bool ChangeToTopDirectory();
  // Opens `name` for the reads; the file position becomes 0.
  bool OpenFileForReading(const QString& name);
  // Closes the open file; the file position is 0 afterwards whatever the outcome.
  bool CloseFile();
  // Size in bytes; 0 for a missing file, an empty file or a failure.
  uint32_t GetFileSize(const QString& name);
  // Size in bytes; nothing when the instrument did not confirm it (a missing file, a name
  // too long, no or a wrong reply), so that an empty file is told from a failed query.
  std::optional<uint32_t> QueryFileSize(const QString& name);
  // Moves the read or write position of the open file. Works outside file-system mode
  // and does not enter it.
  bool SeekFile(uint32_t position);

  // Whether a name from the instrument may become a local file name: not empty, not "."
  // or "..", and without path separators, drive colons or control characters.
  static bool IsPlainFileName(const QString& name);

  uint8_t m_bFileSystemMode = 0;
  QStringList m_DirList;          // the names of the last listing made with `store`
  uint32_t m_dwFilePosition = 0;  // the host's copy of the position in the open file

  // Why the last download or header conversion could not be written to the local file (UI
  // language); empty when it was written or failed on the instrument's side.
  const QString& LastLocalWriteError() const noexcept { return m_strLocalWriteError; }

  // Back to the parent of the current folder.
  bool ChangeDirectoryUp();

protected:
  // A closed link leaves file-system mode and the open file behind: an instrument plugged in
  // again starts outside file-system mode and must be switched into it anew.
  void OnLinkClosed() override;

  // Receives the bytes of a read in order: (offset in the read, data, length).
  using FILESINK = std::function<bool(uint32_t offset, const uint8_t* data, uint32_t length)>;

  bool CreateFile(const QString& name);
  bool OpenFileForWriting(const QString& name);

  // Purge, then file-system mode unless already in it.
  bool PrepareCommand();
  // Purge and file-system mode, then the three letters, the name and 0x10; true when
  // the 4-byte acknowledgement came within `timeoutMs`.
  bool NameCommand(const char* letters, const QString& name, int timeoutMs);
  // Sends `command` and awaits the acknowledgement of its letters 1 and 2.
  bool Acknowledged(const uint8_t* command, int length, int timeoutMs);

  // The checksummed chunk read: `count` bytes from the file position into `sink`; a bad
  // chunk is asked for again from the same place, with half the size while it is above
  // 400 bytes; ten bad chunks in a row, or a seek that fails, end the read.
  bool ReadChunks(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress);
  // The streamed read of old firmware: no checksum, no retry.
  bool ReadStream(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress);
  // Posts progress and time left after `done` of `count` bytes of a read begun at `startMs`.
  void PostProgress(const TRANSFERPROGRESS& progress, uint64_t done, uint64_t count, int64_t startMs) const;

  // Purge, then `count` bytes from the file position: the streamed read when `streamed`,
  // else the chunked one.
  bool ReadContents(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress, bool streamed);

  // Downloads the device file `name` (taken in upper case): `size` in: its size when
  // known, 0 to ask; out: the size. The file is opened, read with `read` into a
  // temporary file beside `localPath` and closed; the temporary file takes the place of
  // the local file only once all bytes came. An empty local path reads the file and gives
  // false.
  using FILEREAD = std::function<bool(const FILESINK& sink, uint32_t count)>;
  bool DownloadWith(const QString& name, const QString& localPath, uint32_t& size, const FILEREAD& read);

  // Reads records `first`.. of the "Measurement" record that starts at the file
  // position. `count` in: records wanted, out: records read; `total` out: records the
  // record holds. The first record's sequence number at `sequenceOffset` turns a non-zero
  // numbering into indexes.
  using BLOCKREAD = std::function<bool(uint8_t* buffer, uint32_t count)>;
  bool ReadRecords(const BLOCKREAD& read, uint32_t first, int& count, uint8_t* buffer, int recordSize,
                   int sequenceOffset, int& total);

  // Reads the header records of the measurement file `name` (taken in upper case) from the
  // instrument, up to its "Measurement" record, and saves them as a local acceleration
  // file at `localPath` without measurement data. `knownSize` 0: the size is asked for.
  // `read` reads into a buffer, posting progress to the owner it is given; the record
  // marks, lengths and tags are read with `owner`, record data without. False, with no
  // local file, for any read that fails, a record that does not fit the file, a tag
  // longer than 255 bytes, a file without "Measurement", or a save that fails because the
  // version, parameter or date-time record is missing or not valid.
  using OWNEDREAD = std::function<bool(uint8_t* buffer, uint32_t count, QObject* owner)>;
  bool ConvertHeaderRecords(const QString& name, const QString& localPath, uint32_t knownSize, QObject* owner,
                            const OWNEDREAD& read);

  // A sink that copies into `buffer`.
  static FILESINK MemorySink(uint8_t* buffer);

  const FILESYSTEMMODEL m_FileModel;
  std::vector<uint8_t> m_RxBuffer;
  QString m_strLocalWriteError;
};
