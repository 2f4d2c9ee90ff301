/*
 * Reads the device's text recording line by line: first a fixed block of ten header lines, then
 * samples until an empty line. Load and ParseBytes open the source, and Parse pulls each line
 * through ReadLine, so the position in the file is the only link between the steps. A bad header
 * line ends the parse with its line number, while a bad sample line is merely passed over. The
 * sample rate is derived from the time column, and m_bValid is set only once that rate is
 * positive.
 */
#include "tml/CTMLFileCaldrixRawData.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "tml/TMLText.h"

namespace {

std::string_view View(const QByteArray& line) {
  return std::string_view(line.constData(), static_cast<std::size_t>(line.size()));
}

// Does not check the length: the caller must guarantee that pos + 1 lies inside the text. Parse
// does so by refusing date lines shorter than kMinDateLength.
bool TwoDigits(std::string_view text, std::size_t pos, int& out) {
  if (text[pos] < '0' || text[pos] > '9' || text[pos + 1] < '0' || text[pos + 1] > '9') return false;
  out = (text[pos] - '0') * 10 + (text[pos + 1] - '0');
  return true;
}

// yymmdd: year from the first two characters, month from the third and fourth, day from
// the last two. Any other characters there leave the date invalid.
COleDateTime ReadShortDate(std::string_view text) {
  COleDateTime date(0.0);
  int year = 0;
  int month = 0;
  int day = 0;
  // "240315" gives 2024, month 3, day 15. SetDate runs only when all three pairs are digits, and
  // its own result catches impossible dates such as month 13.
  if (!TwoDigits(text, 0, year) || !TwoDigits(text, 2, month) || !TwoDigits(text, text.size() - 2, day) ||
      date.SetDate(2000 + year, month, day) != COleDateTime::valid) {
    date.SetStatus(COleDateTime::invalid);
  }
  return date;
}

// One "%d" that must read.
bool ReadInt(const QByteArray& line, std::int32_t& out) {
  std::size_t pos = 0;
  const auto value = tmltext::ScanInt(View(line), pos);
  if (!value) return false;
  out = *value;
  return true;
}

}  // namespace

bool CTMLFileCaldrixRawData::Load(const QString& path) {
  if (IsOpen()) Close();
  if (!OpenRead(path)) {
    m_bValid = false;
    m_strLastError = ErrorString();
    return false;
  }
  const bool ok = Parse();
  if (ok) {
    m_strPath = path;
    m_bModified = false;
  }
  Close();
  return ok;
}

bool CTMLFileCaldrixRawData::ParseBytes(const QByteArray& bytes) {
  if (IsOpen()) Close();
  if (!OpenMemory(bytes)) return false;
  const bool ok = Parse();
  Close();
  return ok;
}

QByteArray CTMLFileCaldrixRawData::ReadLine() {
  QByteArray line;
  std::uint8_t byte = 0;
  while (ReadByte(byte)) {
    if (byte == '\n') return line;
    line.append(static_cast<char>(byte));
  }
  // A blank line and the end of the file look the same to callers, which is what ends the sample
  // loop. Bytes gathered without a closing LF are dropped.
  return QByteArray();
}

QString CTMLFileCaldrixRawData::GetFileName() const {
  if (!m_bValid) return QString();
  // Either kind of separator counts, whichever comes last. With none, both searches give -1 and
  // mid(0) keeps the whole text.
  const qsizetype cut = std::max(m_strPath.lastIndexOf(QLatin1Char('/')), m_strPath.lastIndexOf(QLatin1Char('\\')));
  return m_strPath.mid(cut + 1);
}

bool CTMLFileCaldrixRawData::Fail(int line, const char* what) {
  m_strLastError = QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(what));
  return false;
}

bool CTMLFileCaldrixRawData::Parse() {
  m_bValid = false;
  m_strLastError.clear();
  m_arrX.clear();
  m_arrY.clear();
  m_arrZ.clear();
  // Must be reset: the check at the end would otherwise accept the rate of an earlier file when
  // this one has no rising times.
  m_nSampleRate = 0;
  if (!IsOpen() || IsWriting()) {
    m_strLastError = QStringLiteral("the file is not open");
    return false;
  }

  QByteArray line = ReadLine();
  std::size_t pos = 0;
  const auto header = tmltext::ScanNumber(View(line), pos);
  if (!header) return Fail(1, "not a number");
  m_fHeader = *header;

  COleDateTime* const dates[2] = {&m_FirstDate, &m_SecondDate};
  for (int i = 0; i < 2; ++i) {
    line = ReadLine();
    // Only a short line fails the parse; a long enough line that is no date just yields an invalid
    // date.
    if (line.size() < kMinDateLength) return Fail(2 + i, "not a date");
    *dates[i] = ReadShortDate(View(line));
  }
  std::int32_t* const values[6] = {&m_nOffset[0], &m_nOffset[1], &m_nOffset[2], &m_nGain[0], &m_nGain[1], &m_nGain[2]};
  for (int i = 0; i < 6; ++i) {
    if (!ReadInt(ReadLine(), *values[i])) return Fail(4 + i, "not a whole number");
  }
  line = ReadLine();
  if (line.size() < kMinInfoLength) return Fail(10, "text too short");
  m_strInfo = QString::fromLatin1(line);

  double previous = 0.0;
  for (line = ReadLine(); !line.isEmpty(); line = ReadLine()) {
    const std::string_view text = View(line);
    std::size_t p = 0;
    const auto time = tmltext::ScanNumber(text, p);
    // Values are stored only after all four have been read, so the three arrays stay equally long.
    // A skipped line also leaves `previous` alone. A line with only a CR is not empty and is
    // skipped rather than ending the samples.
    if (!time || !std::isfinite(*time) || !tmltext::ScanLiteral(text, p, ";")) continue;
    const auto x = tmltext::ScanInt(text, p);
    if (!x || !tmltext::ScanLiteral(text, p, ";")) continue;
    const auto y = tmltext::ScanInt(text, p);
    if (!y || !tmltext::ScanLiteral(text, p, ";")) continue;
    const auto z = tmltext::ScanInt(text, p);
    if (!z) continue;
    m_arrX.push_back(*x);
    m_arrY.push_back(*y);
    m_arrZ.push_back(*z);
    // Equal or falling times give no rate (1 / 0 would be undefined); the rate stays as
    // the last rising step gave it. A step of more than
    // a second gives 0.
    const double step = *time - previous;
    previous = *time;
    if (step > 0.0) {
      // A step of 0.3 s gives 3.33, cut to 3. Each rising step overwrites the rate, so the last
      // one decides.
      const double rate = std::trunc(1.0 / step);
      const double top = static_cast<double>(std::numeric_limits<std::int32_t>::max());
      // A tiny step gives a rate beyond int32, even infinity, and converting that would be
      // undefined; it is capped at the largest int32 instead.
      m_nSampleRate = static_cast<std::int32_t>(rate < top ? rate : top);
    }
  }
  if (m_nSampleRate <= 0) return Fail(11, "no sample rate: no two samples with rising times");
  m_bValid = true;
  return true;
}
