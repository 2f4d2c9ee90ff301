#include "platform/LinkChain.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The longest chain followed; the system takes a longer one for a loop as well.
constexpr int kLinkChainMax = 40;

// The folder part of `name` as the system reads it ("." for a bare name).
QByteArray LinkChainFolderOf(const QByteArray& name) {
  const qsizetype slash = name.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// The real path of the folder holding `name` (every link and ".." resolved by the system),
// joined with `tail`; false with errno set when the folder cannot be resolved.
bool LinkChainJoinReal(const QByteArray& name, const QByteArray& tail, QByteArray& joined) {
  char real[PATH_MAX];
  if (::realpath(LinkChainFolderOf(name).constData(), real) == nullptr) return false;
  joined = QByteArray(real);
  if (!joined.endsWith('/')) joined += '/';
  joined += tail;
  return true;
}

// The text of the link `name`; false with errno set when it cannot be read.
bool LinkChainRead(const QByteArray& name, QByteArray& text) {
  QByteArray buffer(PATH_MAX, Qt::Uninitialized);
  const ssize_t size = ::readlink(name.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
  if (size < 0) return false;
  if (size >= buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  text = buffer.left(size);
  return true;
}
}  // namespace

int FollowLinkChain(const QString& path, QString& end) {
  QByteArray name = QFile::encodeName(path);
  int links = 0;
  for (struct stat st {}; ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);) {
    if (++links > kLinkChainMax) return ELOOP;
    QByteArray text;
    if (!LinkChainRead(name, text)) return errno;
    if (text.startsWith('/')) {
      name = text;
    } else if (!LinkChainJoinReal(name, text, name)) {
      return errno;
    }
  }
  if (links > 0) {
    // The end's own folder resolved as well, so that no ".." is left for a textual folding.
    const QByteArray last = name.mid(name.lastIndexOf('/') + 1);
    if (!last.isEmpty() && last != "." && last != ".." && !LinkChainJoinReal(name, last, name)) return errno;
  }
  end = QFile::decodeName(name);
  return 0;
}

QString SystemFolderOf(const QString& path) {
  const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
  const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
  return slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
}
