/*
 * Parses an ini file into parallel key and value lists per section and answers look-ups from
 * memory. Open fills the lists line by line; the typed getters turn their default into text and go
 * through GetValue, which finds the section, then the key, and enters the default through SetValue
 * when either is missing. A look-up can therefore change the object. One section index addresses
 * the key, value and name lists, so a key must be appended together with its value.
 */
#include "core/CIniEx.h"
#include "core/LanguageStrings.h"
#include "platform/ReadableFile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

namespace {
// A line of the file as text: UTF-8 when it is valid UTF-8, otherwise one character per
// byte (Latin-1), so that older 8-bit files read as they were written.
QString DecodeLine(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end of the line count as an error instead of waiting
  // for more bytes.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);
  return text;
}

// The text without leading and trailing space characters (only ' ', as the file's writers
// pad with spaces).
QString TrimSpaces(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  return text.mid(begin, end - begin);
}

// The start of a value as a C-locale number: leading white space and a '+' are passed over
// as "%d" and "%f" pass over them.
std::string NumberText(const QString& value) {
  std::string text = value.toStdString();
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n' ||
                                 text[start] == '\r' || text[start] == '\v' || text[start] == '\f')) {
    ++start;
  }
  // std::from_chars accepts no '+', so "+5" becomes "5". In "+-5" the '+' stays, which makes the
  // conversion fail and the caller use its default instead of reading -5.
  if (start < text.size() && text[start] == '+' &&
      !(start + 1 < text.size() && (text[start + 1] == '-' || text[start + 1] == '+'))) {
    ++start;
  }
  return text.substr(start);
}
}  // namespace

void CIniEx::ResetContent() {
  m_ppKeyLists.clear();
  m_ppValueLists.clear();
  m_arrSectionNames.clear();
  m_nLastSection = -1;
  m_strPath.clear();
  m_bModified = false;
}

void CIniEx::AddSection(int index) {
  if (static_cast<int>(m_ppKeyLists.size()) <= index) {
    m_ppKeyLists.resize(static_cast<std::size_t>(index) + 1);
    m_ppValueLists.resize(static_cast<std::size_t>(index) + 1);
  }
  m_ppKeyLists[static_cast<std::size_t>(index)].clear();
  m_ppValueLists[static_cast<std::size_t>(index)].clear();
  m_nLastSection = std::max(m_nLastSection, index);
}

void CIniEx::SetSectionName(int index, const QString& name) {
  while (m_arrSectionNames.size() <= index) m_arrSectionNames.append(QString());
  m_arrSectionNames[index] = name;
}

bool CIniEx::Open(const QString& path) {
  if (!m_strPath.isEmpty()) ResetContent();
  // Read only: the file is never written, and a write-protected file must load as well.
  QFile file(path);
  if (!OpenFileForReading(file)) return false;

  m_strPath = path;
  AddSection(0);
  int section = 0;
  QString currentName;
  bool readError = false;
  for (;;) {
    const QByteArray raw = file.readLine();  // empty only at the end or on an error
    if (raw.isEmpty()) {
      readError = file.error() != QFileDevice::NoError;
      break;
    }
    QByteArray bytes = raw;
    // The line feed goes first, so that a line ending in "\r\n" loses both characters.
    if (bytes.endsWith('\n')) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    const QString line = DecodeLine(bytes);

    // The size is tested first because front() and back() need a text that is not empty.
    if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
      ++section;
      AddSection(section);
      currentName = line.mid(1, line.size() - 2);
      continue;
    }
    // Only the first '=' divides the line: "a=b=c" gives the key "a" and the value "b=c".
    const qsizetype equals = line.indexOf(u'=');
    if (equals >= 0) {
      m_ppKeyLists[static_cast<std::size_t>(section)].append(TrimSpaces(line.left(equals)));
      m_ppValueLists[static_cast<std::size_t>(section)].append(TrimSpaces(line.mid(equals + 1)));
    } else {
      m_ppKeyLists[static_cast<std::size_t>(section)].append(line);
      m_ppValueLists[static_cast<std::size_t>(section)].append(QString());
    }
    SetSectionName(section, currentName);
  }
  // The path stays set after a read error, so the next Open still clears the lines kept here.
  if (readError) {
    m_strLastError = UiTextOfId(1053);
    return false;
  }
  return true;
}

int CIniEx::FindSection(const QString& name) const {
  // The name list can be shorter than the section count, because a header without key lines stores
  // no name.
  for (int i = 0; i < m_arrSectionNames.size() && i <= m_nLastSection; ++i) {
    if (m_arrSectionNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

int CIniEx::FindKey(int section, const QString& key) const {
  // Takes the -1 of a failed FindSection as well, so GetValue need not test it in between.
  if (section < 0 || section > m_nLastSection) return -1;
  const QStringList& keys = m_ppKeyLists[static_cast<std::size_t>(section)];
  // Searched from the end so that the later line wins: after "A=1" and "a=2" the answer is 2.
  for (qsizetype i = keys.size() - 1; i >= 0; --i) {
    if (keys[i].compare(key, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

void CIniEx::SetValue(const QString& section, const QString& key, const QString& value) {
  int index = FindSection(section);
  if (index < 0) {
    index = m_nLastSection + 1;
    AddSection(index);
    SetSectionName(index, section);
    m_bModified = true;
  }
  // Only adds: a key already present keeps its value.
  if (FindKey(index, key) < 0) {
    m_ppKeyLists[static_cast<std::size_t>(index)].append(key);
    m_ppValueLists[static_cast<std::size_t>(index)].append(value);
    m_bModified = true;
  }
}

QString CIniEx::GetValue(const QString& section, const QString& key, const QString& defaultValue) {
  const int index = FindSection(section);
  const int keyIndex = FindKey(index, key);
  if (keyIndex < 0) {
    SetValue(section, key, defaultValue);
    return defaultValue;
  }
  QString value = m_ppValueLists[static_cast<std::size_t>(index)][keyIndex];
  // Cut at the last ';', so "a;b;c" gives "a;b". Open trimmed the spaces before this cut, so "12 ;
  // x" gives "12 " with its space.
  const qsizetype comment = value.lastIndexOf(u';');
  if (comment >= 0) value.truncate(comment);
  return value;
}

int CIniEx::GetIntValue(const QString& section, const QString& key, int defaultValue) {
  const std::string text = NumberText(GetValue(section, key, QString::number(defaultValue)));
  int value = 0;
  // Reading stops at the first character that is no digit: "12abc" gives 12. No digits, or a
  // number beyond int, sets the error and yields the default.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  return error == std::errc() ? value : defaultValue;
}

float CIniEx::GetDoubleValue(const QString& section, const QString& key, float defaultValue) {
  char formatted[64];
  // The buffer holds the longest float in this form: a sign, 39 digits, the point and 6 decimals
  // make 47 characters. The text has no terminating NUL, hence the explicit length below; 0.5
  // becomes "0.500000".
  const auto written = std::to_chars(formatted, formatted + sizeof formatted, defaultValue, std::chars_format::fixed, 6);
  const QString defaultText = QString::fromLatin1(formatted, written.ptr - formatted);
  const std::string text = NumberText(GetValue(section, key, defaultText));
  float value = 0.0f;
  // The decimal sign is the point in every locale, so "1,5" reads as 1.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : defaultValue;
}
