/*
 * Searches folder trees for the highest hexadecimal file number, deletes trees, saves an embedded
 * resource to disk and vets file names. The functions share no state. Both tree walks judge an
 * entry by its own status, not its link target's, which keeps them inside the given folder.
 * File-system errors arrive as error codes and end up in the return values: the search skips what
 * it cannot read, while deletion stops and returns false.
 */
#include "core/FileHelpers.h"

#include <QFile>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/CFileSaver.h"

namespace fs = std::filesystem;

namespace {
fs::path ToPath(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The number formed by the up to eight hexadecimal digits that begin `name`; false when the
// name does not begin with one.
bool LeadingHexNumber(const std::string& name, std::uint32_t& number) {
  // Eight digits of four bits fill the 32-bit value exactly, so the shift never drops a digit.
  // "0000001A.TML" gives 26; "Backup" also counts, as its leading "Bac" gives 0xBAC = 2988.
  std::uint32_t value = 0;
  size_t digits = 0;
  for (; digits < name.size() && digits < 8; ++digits) {
    const int digit = HexDigit(name[digits]);
    if (digit < 0) break;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  if (digits == 0) return false;
  number = value;
  return true;
}

// Works depth first, because a folder can be removed only once it is empty.
bool DeleteTree(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    const fs::file_status status = it->symlink_status(entryError);
    if (entryError) return false;
    if (fs::is_directory(status)) {
      if (!DeleteTree(it->path())) return false;
    } else {
      fs::remove(it->path(), entryError);  // a link goes, its target stays
      if (entryError) return false;
    }
  }
  // A failed listing also ends the loop, so this check tells it apart from a folder that was read
  // to its end.
  if (ec) return false;
  fs::remove(folder, ec);
  return !ec;
}
}  // namespace

std::uint32_t FindHighestTMLNumber(std::uint32_t highest, const QString& folder) {
  // An explicit stack replaces recursion, so deep nesting costs heap memory, not call stack.
  std::vector<fs::path> pending{ToPath(folder)};
  std::set<std::pair<dev_t, ino_t>> searched;
  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    struct stat st {};
    // stat follows links, so a start folder given as a link is searched; links found below it are
    // never pushed.
    if (::stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (!searched.emplace(st.st_dev, st.st_ino).second) continue;  // reached twice (bind mounts)

    std::error_code ec;
    fs::directory_iterator it(current, ec);
    if (ec) continue;
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
      std::error_code statusError;
      const fs::file_status own = it->symlink_status(statusError);
      if (!statusError && fs::is_directory(own)) {
        pending.push_back(it->path());
        continue;
      }
      // A link to a folder is not searched, and like a folder it has no number of its own.
      if (!statusError && fs::is_symlink(own) && fs::is_directory(it->status(statusError))) continue;
      std::uint32_t number = 0;
      // An entry whose status could not be read still counts by its name, since that name is
      // taken.
      if (LeadingHexNumber(it->path().filename().string(), number) && number > highest) highest = number;
    }
  }
  return highest;
}

qint64 ExtractResourceToFile(const QString& resourceType, const QString& outputPath) {
  QFile resource(QStringLiteral(":/%1/253").arg(resourceType));
  if (resourceType.isEmpty() || !resource.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = resource.readAll();
  // A short read returns before the output file is touched.
  if (bytes.size() != resource.size()) return 0;

  return SaveFileBytes(outputPath, bytes) ? bytes.size() : 0;
}

bool DeleteFolderTree(const QString& folder) {
  const fs::path path = ToPath(folder);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::exists(status)) return false;
  if (fs::is_symlink(status)) {
    fs::remove(path, ec);
    return !ec;
  }
  // A regular file is refused here and stays in place.
  return fs::is_directory(status) && DeleteTree(path);
}


bool IsPlainFileName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return true;
}
