/*
 * Simulates a device's file store in memory and answers the host's three-letter file commands.
 * OnCommand examines the command at the front of the input and returns its length, 0 when more
 * bytes are needed, or kNotACommand; with `answer` false it only measures and changes nothing.
 * Commands that carry a name go through NameCommand, which works in the current folder, while
 * reads and writes use the open file and m_nPosition. Tests build and inspect the same tree
 * through paths, and journals record what the host did. The public methods lock m_lock, and the
 * reply callback runs while it is held.
 */
#include "sim/CSimFileSystem.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kNameEnd = 0x10;
constexpr uint8_t kListingEnd = 0x13;
constexpr size_t kLongestCommand = 256;

// Repeats the command's three letters and adds the result: "DMDO" for success, "DMDF" for failure.
std::vector<uint8_t> Answer(const std::string& command, bool ok) {
  return {'D', uint8_t(command[1]), uint8_t(command[2]), uint8_t(ok ? 'O' : 'F')};
}

// The sum wraps at 65536: 300 bytes of 0xFF add up to 76500 and give 10964. The cast keeps bytes
// above 0x7F from counting as negative where char is signed.
uint16_t Sum(const char* data, size_t length) {
  uint16_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + uint8_t(data[i]));
  return sum;
}
}  // namespace

CSimFileSystem::CSimFileSystem() = default;

// Empty parts are skipped, so "/a//b/" and "a/b" are the same path, and "" or "/" gives the empty
// path, which stands for the root.
std::vector<std::string> CSimFileSystem::Split(const QString& path) {
  std::vector<std::string> parts;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) parts.push_back(part.toLatin1().toStdString());
  return parts;
}

// Gives null when a part is missing or the path leads through a file; the empty path gives the
// root. The caller holds m_lock, and the pointer is good only until the node is erased.
CSimFileSystem::NODE* CSimFileSystem::Find(const std::vector<std::string>& path) {
  NODE* node = &m_root;
  for (const std::string& name : path) {
    if (!node->bFolder) return nullptr;
    const auto it = node->children.find(name);
    if (it == node->children.end()) return nullptr;
    node = &it->second;
  }
  return node;
}

const CSimFileSystem::NODE* CSimFileSystem::Find(const std::vector<std::string>& path) const {
  return const_cast<CSimFileSystem*>(this)->Find(path);
}

// Creates missing folders on the way and stops before the last part, which the caller adds.
// Writing i + 1 < size() keeps an empty path from wrapping the unsigned size.
CSimFileSystem::NODE* CSimFileSystem::MakeParents(const std::vector<std::string>& path) {
  NODE* node = &m_root;
  for (size_t i = 0; i + 1 < path.size(); ++i) node = &node->children[path[i]];
  return node;
}

// The open file is kept as a path and looked up each time, so deleting it yields null here and a
// failure answer, not a stale pointer.
CSimFileSystem::NODE* CSimFileSystem::OpenNode() { return m_open ? Find(*m_open) : nullptr; }

void CSimFileSystem::AddFolder(const QString& path) {
  std::lock_guard lock(m_lock);
  const auto parts = Split(path);
  // A name that exists already is left as it is; a new node stays with its defaults, which
  // AddFolder relies on to be a folder.
  if (!parts.empty()) MakeParents(parts)->children[parts.back()];
}

void CSimFileSystem::AddFile(const QString& path, const QByteArray& data) {
  std::lock_guard lock(m_lock);
  const auto parts = Split(path);
  if (parts.empty()) return;
  NODE& file = MakeParents(parts)->children[parts.back()];
  file.bFolder = false;
  file.data = data;
}

std::optional<QByteArray> CSimFileSystem::File(const QString& path) const {
  std::lock_guard lock(m_lock);
  const NODE* node = Find(Split(path));
  // A folder gives nothing, like a missing path; an empty file gives an empty array.
  if (!node || node->bFolder) return std::nullopt;
  return node->data;
}

bool CSimFileSystem::Exists(const QString& path) const {
  std::lock_guard lock(m_lock);
  return Find(Split(path)) != nullptr;
}

// The folder's listing then lacks its end byte. A path that does not exist is ignored.
void CSimFileSystem::SetUnlistable(const QString& path) {
  std::lock_guard lock(m_lock);
  if (NODE* node = Find(Split(path))) node->bUnlistable = true;
}

// Replaces the next answered listing only, whichever folder is current.
void CSimFileSystem::SetRawListing(const QByteArray& bytes) {
  std::lock_guard lock(m_lock);
  m_rawListing = bytes;
}

void CSimFileSystem::SetUndeletable(const QString& path) {
  std::lock_guard lock(m_lock);
  if (NODE* node = Find(Split(path))) node->bUndeletable = true;
}

// The name appears in the listing of `path` but gets no node, so commands that look it up do not
// find it.
void CSimFileSystem::AddListedName(const QString& path, const QByteArray& name) {
  std::lock_guard lock(m_lock);
  if (NODE* node = Find(Split(path))) node->listedNames.push_back(name);
}

QString CSimFileSystem::CurrentFolder() const {
  std::lock_guard lock(m_lock);
  return Joined(m_current);
}

bool CSimFileSystem::FileOpen() const {
  std::lock_guard lock(m_lock);
  return m_open.has_value();
}

uint32_t CSimFileSystem::Position() const {
  std::lock_guard lock(m_lock);
  return m_nPosition;
}

QString CSimFileSystem::Joined(const std::vector<std::string>& path) {
  QStringList parts;
  for (const std::string& p : path) parts.append(QString::fromLatin1(p.c_str()));
  return parts.join(u'/');
}

// Counts file contents only; names and folders take no room against the capacity.
size_t CSimFileSystem::BytesBelow(const NODE& node) {
  size_t bytes = node.bFolder ? 0 : static_cast<size_t>(node.data.size());
  for (const auto& [name, child] : node.children) bytes += BytesBelow(child);
  return bytes;
}

// Gathers files at every depth under their path from the root; a folder without files leaves no
// entry.
void CSimFileSystem::CollectFiles(const NODE& node, const QString& prefix, std::map<QString, QByteArray>& files) {
  for (const auto& [name, child] : node.children) {
    const QString path = (prefix.isEmpty() ? QString() : prefix + u'/') + QString::fromLatin1(name.c_str());
    if (child.bFolder)
      CollectFiles(child, path, files);
    else
      files[path] = child.data;
  }
}

QStringList CSimFileSystem::Journal() const {
  std::lock_guard lock(m_lock);
  return m_journal;
}

// Clears the name commands and the reads as well, so BytesRead starts from 0 again.
void CSimFileSystem::ClearJournal() {
  std::lock_guard lock(m_lock);
  m_journal.clear();
  m_nameCommands.clear();
  m_reads.clear();
}

QStringList CSimFileSystem::Reads() const {
  std::lock_guard lock(m_lock);
  return m_reads;
}

// Adds the last field of the matching entries: "R a/b 0 100" and "R a/b 100 50" give 150. The
// space after the path keeps "a/bc" out, and seeks start with "S". `path` must be spelled as
// Joined writes it, without a leading slash.
std::uint64_t CSimFileSystem::BytesRead(const QString& path) const {
  std::lock_guard lock(m_lock);
  std::uint64_t bytes = 0;
  const QString prefix = QStringLiteral("R ") + path + QLatin1Char(' ');
  for (const QString& read : m_reads) {
    if (read.startsWith(prefix)) bytes += read.section(QLatin1Char(' '), -1).toULongLong();
  }
  return bytes;
}

QStringList CSimFileSystem::NameCommands() const {
  std::lock_guard lock(m_lock);
  return m_nameCommands;
}

// Checked only when the host writes; files added by a test may exceed it. Nothing means no limit.
void CSimFileSystem::SetCapacity(std::optional<size_t> bytes) {
  std::lock_guard lock(m_lock);
  m_capacity = bytes;
}

std::map<QString, QByteArray> CSimFileSystem::Files(const QString& path) const {
  std::lock_guard lock(m_lock);
  std::map<QString, QByteArray> files;
  const std::vector<std::string> parts = Split(path);
  if (const NODE* node = Find(parts); node && node->bFolder) CollectFiles(*node, Joined(parts), files);
  return files;
}

size_t CSimFileSystem::NameCommand(std::span<const uint8_t> input, const std::string& command, const REPLY& reply,
                                   bool answer) {
  const auto end = std::find(input.begin() + 3, input.end(), kNameEnd);
  // Without an end byte the name may still be arriving, but from 256 bytes on the input is no
  // longer taken for a command.
  if (end == input.end()) return input.size() >= kLongestCommand ? kNotACommand : 0;
  const size_t length = static_cast<size_t>(end - input.begin()) + 1;
  // The end byte is part of the length: "DMDab" and 0x10 make 6.
  if (!answer) return length;
  const std::string name(input.begin() + 3, end);
  // Logged before the command is tried, so failed ones appear too.
  m_nameCommands.append(QString::fromLatin1(command.c_str()) + u' ' + QString::fromLatin1(name.c_str()));
  NODE* folder = Current();
  bool ok = false;
  std::vector<uint8_t> extra;
  if (command == "DCD") {
    // Going up fails at the root, while "CD." below returns to the root from anywhere. Other names
    // go down one level and must be a folder in the current one.
    if (name == "CD..") {
      ok = !m_current.empty();
      if (ok) m_current.pop_back();
    } else if (name == "CD.") {
      m_current.clear();
      ok = true;
    } else {
      const auto it = folder->children.find(name);
      ok = it != folder->children.end() && it->second.bFolder;
      if (ok) m_current.push_back(name);
    }
  } else if (command == "DMD") {
    ok = !folder->children.contains(name) && !name.empty();
    if (ok) {
      folder->children[name];
      std::vector<std::string> path = m_current;
      path.push_back(name);
      m_journal.append(QStringLiteral("MD ") + Joined(path));
    }
  } else if (command == "DMF") {
    const auto it = folder->children.find(name);
    // An existing file is emptied, but a folder of that name makes the command fail. The file is
    // not opened by this.
    ok = !name.empty() && (it == folder->children.end() || !it->second.bFolder);
    if (ok) {
      NODE& file = folder->children[name];
      file.bFolder = false;
      file.data.clear();
    }
  } else if (command == "DDF") {
    const auto it = folder->children.find(name);
    // Folders must be empty; a file has no children and passes the same test.
    ok = it != folder->children.end() && it->second.children.empty() && !it->second.bUndeletable;
    if (ok) {
      folder->children.erase(it);
      std::vector<std::string> path = m_current;
      path.push_back(name);
      m_journal.append(QStringLiteral("DF ") + Joined(path));
    }
  } else if (command == "DOR" || command == "DOW") {
    const auto it = folder->children.find(name);
    ok = it != folder->children.end() && !it->second.bFolder;
    if (ok) {
      // Replaces a file already open without the "W" entry that closing it would write. Opening
      // for writing keeps the contents, so writes from position 0 overwrite them.
      m_open = m_current;
      m_open->push_back(name);
      m_bOpenForWriting = command == "DOW";
      m_nPosition = 0;
    }
  } else if (command == "DGS") {
    const auto it = folder->children.find(name);
    ok = it != folder->children.end() && !it->second.bFolder;
    if (ok) {
      // Sent after the four answer bytes, lowest byte first: 1000 gives "DGSO" E8 03 00 00. A
      // failure has no size.
      const uint32_t size = static_cast<uint32_t>(it->second.data.size());
      extra = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    }
  }
  std::vector<uint8_t> bytes = Answer(command, ok);
  bytes.insert(bytes.end(), extra.begin(), extra.end());
  reply(command, std::move(bytes));
  return length;
}

size_t CSimFileSystem::OnCommand(std::span<const uint8_t> input, const REPLY& reply, bool answer) {
  if (input.size() < 3) return 0;
  const std::string command(input.begin(), input.begin() + 3);
  std::lock_guard lock(m_lock);
  if (command == "DDI") {
    if (input.size() < 4) return 0;
    if (input[3] != 'R') return kNotACommand;
    if (!answer) return 4;
    std::vector<uint8_t> listing;
    if (m_rawListing) {
      listing.assign(m_rawListing->begin(), m_rawListing->end());
      m_rawListing.reset();
    } else {
      const NODE* folder = Current();
      for (const auto& [name, node] : folder->children) {
        // A folder "sub" is listed as "<sub>" and the name end byte, a file as its bare name.
        if (node.bFolder) listing.push_back('<');
        listing.insert(listing.end(), name.begin(), name.end());
        if (node.bFolder) listing.push_back('>');
        listing.push_back(kNameEnd);
      }
      for (const QByteArray& name : folder->listedNames) {
        listing.insert(listing.end(), name.begin(), name.end());
        listing.push_back(kNameEnd);
      }
      if (!folder->bUnlistable) listing.push_back(kListingEnd);
    }
    reply(command, std::move(listing));
    return 4;
  }
  if (command == "DMD" || command == "DDF" || command == "DMF" || command == "DCD" || command == "DOR" ||
      command == "DOW" || command == "DGS")
    return NameCommand(input, command, reply, answer);
  if (command == "DCF") {
    if (input.size() < 4) return 0;
    if (input[3] != kNameEnd) return kNotACommand;
    if (answer) {
      // Journalled for a file opened for writing even if nothing was written, but not if it was
      // deleted meanwhile.
      if (m_open && m_bOpenForWriting && OpenNode()) m_journal.append(QStringLiteral("W ") + Joined(*m_open));
      m_open.reset();
      m_nPosition = 0;
      // Succeeds even when no file is open.
      reply(command, Answer(command, true));
    }
    return 4;
  }
  if (command == "DFS") {
    if (input.size() < 7) return 0;
    if (answer) {
      const uint32_t position = uint32_t(input[3]) | uint32_t(input[4]) << 8 | uint32_t(input[5]) << 16 |
                                uint32_t(input[6]) << 24;
      const NODE* file = OpenNode();
      // The position just behind the last byte is allowed, so that a write can append there.
      const bool ok = file && position <= static_cast<uint32_t>(file->data.size());
      if (ok) m_nPosition = position;
      if (ok) m_reads.append(QStringLiteral("S %1 %2").arg(Joined(*m_open)).arg(position));
      reply(command, Answer(command, ok));
    }
    return 7;
  }
  if (command == "DFr") {
    if (input.size() < 5) return 0;
    if (answer) {
      const uint32_t n = uint32_t(input[3]) | uint32_t(input[4]) << 8;
      const NODE* file = OpenNode();
      // At position 90 of 100 bytes, 10 can be read and 11 fail as a whole. The min matters when
      // the open file was emptied after a seek: the position then exceeds the size, and the
      // subtraction would wrap.
      if (!file || m_bOpenForWriting || n > file->data.size() - std::min<size_t>(m_nPosition, file->data.size())) {
        reply(command, Answer(command, false));
      } else {
        const char* data = file->data.constData() + m_nPosition;
        std::vector<uint8_t> bytes(data, data + n);
        // A successful answer has no status bytes: it is the data and then its sum, low byte
        // first, n + 2 bytes in all.
        const uint16_t sum = Sum(data, n);
        bytes.push_back(uint8_t(sum));
        bytes.push_back(uint8_t(sum >> 8));
        m_reads.append(QStringLiteral("R %1 %2 %3").arg(Joined(*m_open)).arg(m_nPosition).arg(n));
        m_nPosition += n;
        reply(command, std::move(bytes));
      }
    }
    return 5;
  }
  if (command == "DFR") {
    if (answer) {
      const NODE* file = OpenNode();
      if (!file || m_bOpenForWriting) {
        reply(command, Answer(command, false));
      } else {
        // Sends the rest of the file without status or sum; at the end of the file that is an
        // empty reply.
        const size_t from = std::min<size_t>(m_nPosition, file->data.size());
        m_reads.append(QStringLiteral("R %1 %2 %3").arg(Joined(*m_open)).arg(from).arg(size_t(file->data.size()) - from));
        reply(command, std::vector<uint8_t>(file->data.begin() + static_cast<qsizetype>(from), file->data.end()));
        m_nPosition = static_cast<uint32_t>(file->data.size());
      }
    }
    return 3;
  }
  if (command == "DFW") {
    if (input.size() < 5) return 0;
    const size_t n = size_t(input[3]) | size_t(input[4]) << 8;
    // Waits for the whole payload, even when only measuring, so data is not mistaken for the next
    // command.
    if (input.size() < 5 + n) return 0;
    if (answer) {
      NODE* file = OpenNode();
      // Only bytes beyond the present end use capacity: writing 30 at position 90 of a 100-byte
      // file grows it by 20.
      const size_t grows = file && file->data.size() < qsizetype(m_nPosition + n)
                               ? m_nPosition + n - static_cast<size_t>(file->data.size())
                               : 0;
      // A write that does not fit is refused whole, leaving file and position unchanged, yet its
      // bytes are still consumed.
      const bool ok = file && m_bOpenForWriting && (!m_capacity || BytesBelow(m_root) + grows <= *m_capacity);
      if (ok) {
        // The file must reach its new size before the copy, or memcpy would write past its end.
        if (file->data.size() < qsizetype(m_nPosition + n)) file->data.resize(qsizetype(m_nPosition + n));
        std::memcpy(file->data.data() + m_nPosition, input.data() + 5, n);
        m_nPosition += static_cast<uint32_t>(n);
      }
      reply(command, Answer(command, ok));
    }
    return 5 + n;
  }
  return kNotACommand;
}
