#pragma once
// The file system of a simulated instrument: folders and files in memory, and the device
// side of the file commands. Names are byte strings compared exactly (the host is
// expected to send them as the instrument spells them).
//
//   "DDIR"                 the names of the current folder, each followed by 0x10, then 0x13;
//                          a folder is listed as its name in angle brackets ("<IMGVER>")
//   "DMD" name 0x10        makes a folder                        "DMDO" / "DMDF"
//   "DDF" name 0x10        deletes a file or an empty folder      "DDFO" / "DDFF"
//   "DMF" name 0x10        makes an empty file (or empties one)   "DMFO" / "DMFF"
//   "DCD" name 0x10        into a folder; "CD.." the parent, "CD." the top   "DCDO" / "DCDF"
//   "DOR" / "DOW" name 0x10  opens a file for reading / writing, position 0   "D..O" / "D..F"
//   "DCF" 0x10             closes the open file                   "DCFO"
//   "DGS" name 0x10        "DGSO" and the size u32 little-endian  / "DGSF"
//   "DFS" u32              moves the position (not past the end)  "DFSO" / "DFSF"
//   "DFr" u16 n            n bytes from the position and their 16-bit sum little-endian
//                          / "DFrF" when the file is not open or has fewer bytes left
//   "DFR"                  the rest of the file from the position / "DFRF"
//   "DFW" u16 n, n bytes   written at the position                "DFWO" / "DFWF"
//                          (also "DFWF" when the bytes would pass the capacity)
//
// The journal keeps what changed, in order: "MD <path>" for a folder made, "W <path>" for a
// file closed after it was opened for writing, "DF <path>" for a file or folder deleted.
// Beside it, the read log keeps what was read, in order: "S <path> <position>" for a seek,
// "R <path> <offset> <bytes>" for a chunk or a stream sent.
// Thread-safe: the test's calls and the device side may come from different threads.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CSimFileSystem {
public:
  // Length of input that starts no file command.
  static constexpr size_t kNotACommand = static_cast<size_t>(-1);
  // Receives a reply: the command's three letters and the bytes.
  using REPLY = std::function<void(const std::string& command, std::vector<uint8_t> bytes)>;

  CSimFileSystem();

  // ---- the test's side; paths are names joined by '/', from the top folder
  void AddFolder(const QString& path);
  void AddFile(const QString& path, const QByteArray& data);
  std::optional<QByteArray> File(const QString& path) const;
  bool Exists(const QString& path) const;
  // The folder accepts "DCD" but its listing stops before the end mark.
  void SetUnlistable(const QString& path);
  // The next listing is these bytes instead of the folder's names.
  void SetRawListing(const QByteArray& bytes);
  // The instrument refuses to delete the file or folder `path` ("DDFF"), as a protected one.
  void SetUndeletable(const QString& path);
  // Every listing of the folder `path` also shows `name`, with no file behind it (a name
  // that no file of this file system could have, such as "../x").
  void AddListedName(const QString& path, const QByteArray& name);
  // The current folder as a path ("" at the top).
  QString CurrentFolder() const;
  bool FileOpen() const;
  uint32_t Position() const;
  // What changed so far (see above), and forgetting it together with the name commands and
  // the read log.
  QStringList Journal() const;
  void ClearJournal();
  // The seeks and reads so far (see above), and the bytes sent of the file `path`.
  QStringList Reads() const;
  std::uint64_t BytesRead(const QString& path) const;
  // Every name command answered so far, as its three letters, a space and the name
  // ("DCD B012", "DMF FNT20_LF.RLE"; the top folder is "DCD CD.").
  QStringList NameCommands() const;
  // The bytes all files together may hold; nothing: no limit.
  void SetCapacity(std::optional<size_t> bytes);
  // The paths of the files below `path` (the top folder: ""), each with its bytes.
  std::map<QString, QByteArray> Files(const QString& path = QString()) const;

  // ---- the device's side
  // Handles the file command at the start of `input` (which starts with 'D'): the bytes it
  // took, 0 while it is incomplete, kNotACommand when none starts there. With `answer`
  // false the command is taken without a reply.
  size_t OnCommand(std::span<const uint8_t> input, const REPLY& reply, bool answer);

private:
  struct NODE {
    bool bFolder = true;
    bool bUnlistable = false;
    bool bUndeletable = false;
    QByteArray data;
    std::vector<QByteArray> listedNames;
    std::map<std::string, NODE> children;
  };
  NODE* Find(const std::vector<std::string>& path);
  const NODE* Find(const std::vector<std::string>& path) const;
  NODE* Current() { return Find(m_current); }
  NODE* OpenNode();
  static std::vector<std::string> Split(const QString& path);
  NODE* MakeParents(const std::vector<std::string>& path);
  size_t NameCommand(std::span<const uint8_t> input, const std::string& command, const REPLY& reply, bool answer);
  // A path of names as the journal writes it.
  static QString Joined(const std::vector<std::string>& path);
  static size_t BytesBelow(const NODE& node);
  static void CollectFiles(const NODE& node, const QString& prefix, std::map<QString, QByteArray>& files);

  mutable std::mutex m_lock;
  NODE m_root;
  std::vector<std::string> m_current;
  std::optional<std::vector<std::string>> m_open;  // path of the open file
  bool m_bOpenForWriting = false;
  uint32_t m_nPosition = 0;
  std::optional<QByteArray> m_rawListing;
  QStringList m_journal;
  QStringList m_reads;
  QStringList m_nameCommands;
  std::optional<size_t> m_capacity;
};
