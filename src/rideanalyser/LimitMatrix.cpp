/*
 * Turns the device's limit matrix text into names and numbers, and provides the row labels, name
 * check, formatting and rounding that go with it. Parsing works on the whole text collected so far
 * and keeps no state between calls, so a caller can repeat it as the text grows.
 */
#include "rideanalyser/LimitMatrix.h"

#include <charconv>
#include <cmath>

#include "core/LanguageStrings.h"

// The order is fixed by LimitRowLabel, which fills %1 with the constant text in rows 8 to 11 and
// the non-constant text in rows 12 to 15.
const std::array<const char*, kLimitRows> kLimitRowLabels = {
    "ISO X P/P",
    "ISO X A95",
    "LP 10 Hz X P/P",
    "BP 10-75 Hz X P/P",
    "ISO Y P/P",
    "ISO Y A95",
    "LP 10 Hz Y P/P",
    "BP 10-75 Hz Y P/P",
    "ISO Z %1 P/P",
    "ISO Z %1 A95",
    "LP 10 Hz Z %1 P/P",
    "BP 10-75 Hz Z %1 P/P",
    "ISO Z %1 P/P",
    "ISO Z %1 A95",
    "LP 10 Hz Z %1 P/P",
    "BP 10-75 Hz %1 P/P",
};

QString LimitRowLabel(int row) {
  if (row < 0 || row >= kLimitRows) return QString();
  const QString label = QString::fromLatin1(kLimitRowLabels[static_cast<size_t>(row)]);
  constexpr int kFirstVerticalRow = 8, kFirstNonConstRow = 12;
  constexpr int kTextConst = 320, kTextNonConst = 321;  // "Const.", "Non-const."
  if (row < kFirstVerticalRow) return label;
  return label.arg(UiTextOfId(row < kFirstNonConstRow ? kTextConst : kTextNonConst));
}

namespace {

bool IsLimitSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void SkipLimitSpace(std::string_view text, size_t& at) {
  while (at < text.size() && IsLimitSpace(text[at])) ++at;
}

// A number as "%f" of scanf reads it: white space, an optional sign, the number; then ";".
bool ReadLimitNumber(std::string_view text, size_t& at, float& value) {
  SkipLimitSpace(text, at);
  size_t begin = at;
  if (begin < text.size() && text[begin] == '+') ++begin;
  const char* first = text.data() + begin;
  const char* last = text.data() + text.size();
  // from_chars takes a minus sign itself but no plus; a "+-" is no number.
  if (begin != at && first < last && *first == '-') return false;
  // A number that reaches the end of the text is not accepted, since "1.5" may be the start of
  // "1.57;". For " +2.5;" read from 0, the number begins at 2, the ";" is at 5 and `at` becomes 6.
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec != std::errc() || end == last || *end != ';') return false;
  at = static_cast<size_t>(end - text.data()) + 1;
  return true;
}

}  // namespace

LIMITPARSE ParseLimitMatrixAnswer(std::string_view text, LIMITNAMES& names, LIMITVALUES& rowValues) {
  // Fields are read into local copies, so the caller's arrays change only after the last number
  // was read.
  LIMITNAMES readNames;
  size_t at = 0;
  for (QString& name : readNames) {
    const size_t end = text.find(';', at);
    const size_t length = (end == std::string_view::npos ? text.size() : end) - at;
    // An unfinished name is measured up to the end of the text: 256 characters without ";" are
    // refused at once, while 255 may still be completed. This test must therefore come before the
    // one for a missing ";".
    if (length > static_cast<size_t>(kLimitNameRoom)) return LIMITPARSE::Refused;
    if (end == std::string_view::npos || length == 0) return LIMITPARSE::Incomplete;
    name = QString::fromLatin1(text.data() + at, static_cast<qsizetype>(length));
    at = end + 1;
  }
  LIMITVALUES readValues;
  for (float& value : readValues)
    if (!ReadLimitNumber(text, at, value)) return LIMITPARSE::Incomplete;
  names = readNames;
  rowValues = readValues;
  return LIMITPARSE::Complete;
}

bool IsLimitNameText(const QString& name) {
  if (name.size() > kLimitNameRoom) return false;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    // The gap from 0x7F to 0x9F holds control codes.
    const bool printable = (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0xFF);
    if (!printable || u == ';') return false;
  }
  return true;
}

std::string FormatLimitValue(double value) {
  char buffer[400];  // "%f" of the largest double needs 316 characters
  // to_chars writes no terminating NUL, so the string is built from the two pointers; -0.25 gives
  // "-0.250000".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

// Halves go towards positive infinity: 0.0625 becomes 0.063, but -0.0625 becomes -0.062.
double RoundLimitToThousandths(float value) { return std::floor(static_cast<double>(value) * 1000.0 + 0.5) / 1000.0; }
