/*
 * Fills one table of texts by id from tab-separated files and copies single texts out of it. Open
 * reads the neutral file first and at most one language file over it, so the language's entries
 * replace neutral ones and the rest stay. LoadString finds texts only between a successful Open
 * and the next Close.
 */
#include "platform/StringContainer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include "platform/PathNoCase.h"
#include "platform/ReadableFile.h"

namespace {
// Works in one pass from the left: an escaped backslash followed by n gives a backslash and n, not
// a line break. An unknown escape loses its backslash; a lone one at the end stays.
QString Unescape(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != '\\' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const QChar next = text[++i];
    if (next == 'n') out += '\n';
    else if (next == 't') out += '\t';
    else if (next == 'r') out += '\r';
    else out += next;
  }
  return out;
}
}  // namespace

QStringList CStringContainer::LanguageTags(const QLocale& uiLanguage) {
  QStringList tags;
  const QString language = QLocale::languageToCode(uiLanguage.language());
  if (uiLanguage.language() == QLocale::Chinese) {
    tags << (uiLanguage.script() == QLocale::TraditionalChineseScript ? QStringLiteral("zh-Hant")
                                                                       : QStringLiteral("zh-Hans"));
  }
  const QString full = uiLanguage.name().replace('_', '-');
  if (!tags.contains(full)) tags << full;
  if (!tags.contains(language)) tags << language;
  // Moved to the end, where Open stops: de_DE gives de-DE, de, en, and en_US gives en-US, en.
  tags.removeAll(QStringLiteral("en"));
  tags.removeAll(QString());
  tags << QStringLiteral("en");
  return tags;
}

bool CStringContainer::ReadFile(const QString& path, QHash<unsigned, QString>& into) {
  QFile file(path);
  if (!OpenFileForReading(file)) return false;
  const QByteArray data = file.readAll();
  const QString text = QString::fromUtf8(data);
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype tab = line.indexOf(u'\t');
    // Skips a line without a tab (-1) as well as one with no id before it (0).
    if (tab <= 0) continue;
    bool ok = false;
    const unsigned id = line.left(tab).toUInt(&ok);
    if (!ok) continue;
    into.insert(id, Unescape(line.mid(tab + 1)));
  }
  return true;
}

bool CStringContainer::Open(const QString& folder, const QString& baseName, const QLocale& uiLanguage) {
  Close();
  const QString neutral = JoinPathNoCase(folder, baseName + QStringLiteral(".en.txt"));
  if (!ReadFile(neutral, m_strings)) {
    m_strings.clear();
    m_nLastError = QFileInfo::exists(neutral) ? EACCES : kErrorFileNotFound;
    return false;
  }
  // The most specific language file that exists overrides the neutral texts.
  for (const QString& tag : LanguageTags(uiLanguage)) {
    if (tag == QStringLiteral("en")) break;
    const QString path = JoinPathNoCase(folder, baseName + '.' + tag + QStringLiteral(".txt"));
    // Only one language file is used: once de-DE is read, de is not.
    if (ReadFile(path, m_strings)) break;
  }
  m_bOpen = true;
  m_nLastError = 0;
  return true;
}

bool CStringContainer::Close() {
  const bool wasOpen = m_bOpen;
  m_strings.clear();
  m_bOpen = false;
  return wasOpen;
}

int CStringContainer::LoadString(unsigned id, char16_t* buffer, int limit) {
  if (limit <= 0 || buffer == nullptr) return 0;
  const auto it = m_strings.constFind(id);
  if (!m_bOpen || it == m_strings.constEnd() || it->isEmpty()) {
    m_nLastError = kErrorResourceNameNotFound;
    return 0;
  }
  // One unit is kept for the NUL: a text of 10 with limit 5 gives 4. With limit 1 a found text
  // also answers 0, but the buffer then holds the NUL.
  const int count = static_cast<int>(std::min<qsizetype>(it->size(), limit - 1));
  std::copy_n(reinterpret_cast<const char16_t*>(it->utf16()), count, buffer);
  buffer[count] = 0;
  return count;
}
