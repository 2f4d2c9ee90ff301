/*
 * Turns record payload bytes into numbers and text and back, without a terminator in the data or
 * the process locale playing a part. AsText bounds a payload to a view that the Scan functions can
 * walk. ScanFloat and ScanFixedInts begin at the front of their text, while ScanInt, ScanNumber
 * and ScanLiteral share a cursor owned by the caller and move it only on success, so they can be
 * chained or another pattern tried at the same place. StoreFixedWidthID pads an id and writes it
 * through ToUtf16LE; TrimTrailingBlanks takes such padding off again.
 */
#include "tml/TMLText.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

#include "core/PrintfNumber.h"
#include "platform/Endian.h"
#include "tml/CTMLItem.h"

namespace tmltext {
namespace {
// Written out because std::isspace depends on the locale and is undefined for negative char
// values.
bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

std::size_t SkipSpace(std::string_view text, std::size_t pos) noexcept {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  return pos;
}
}  // namespace

std::string_view AsText(const std::uint8_t* data, std::size_t size) noexcept {
  if (data == nullptr) return {};
  // No NUL within size bytes is a normal case: the view then covers the whole payload.
  const void* nul = std::memchr(data, 0, size);
  const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
  return std::string_view(reinterpret_cast<const char*>(data), length);
}

std::optional<float> ScanFloat(std::string_view text, std::string_view prefix) {
  std::size_t pos = 0;
  for (const char p : prefix) {
    if (IsSpace(p)) {
      pos = SkipSpace(text, pos);
    } else {
      if (pos >= text.size() || text[pos] != p) return std::nullopt;
      ++pos;
    }
  }
  pos = SkipSpace(text, pos);
  // from_chars accepts no leading '+', so the sign is taken here and applied to the result. A
  // second sign, as in "+-5", fails the digit check below.
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Only a decimal number; from_chars would also take "inf" and "nan" texts.
  if (pos >= text.size() || !(IsDigit(text[pos]) || text[pos] == '.')) return std::nullopt;
  float value = 0.0f;
  // A lone "." passes the check above but fails here, and so does a number too large for float
  // such as "1e99".
  const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc()) return std::nullopt;
  return negative ? -value : value;
}

int ScanFixedInts(std::string_view text, int width, int* out, int count) {
  std::size_t pos = 0;
  for (int field = 0; field < count; ++field) {
    pos = SkipSpace(text, pos);
    // The width counts from behind the white space and includes the sign. With width 2, "1234 5"
    // gives 12, 34 and 5, while "-12" gives -1 and then 2.
    const std::size_t limit = std::min(text.size(), pos + static_cast<std::size_t>(width));
    bool negative = false;
    if (pos < limit && (text[pos] == '+' || text[pos] == '-')) {
      negative = text[pos] == '-';
      ++pos;
    }
    int value = 0;
    int digits = 0;
    while (pos < limit && IsDigit(text[pos])) {
      value = value * 10 + (text[pos] - '0');
      ++pos;
      ++digits;
    }
    // A field without digits, even one with a sign, ends the read; out[field] and later entries
    // keep their old values.
    if (digits == 0) return field;
    out[field] = negative ? -value : value;
  }
  return count;
}

std::optional<int> ScanInt(std::string_view text, std::size_t& pos) {
  std::size_t at = SkipSpace(text, pos);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t digits = at;
  long long value = 0;
  while (at < text.size() && IsDigit(text[at])) {
    value = value * 10 + (text[at] - '0');
    // Checking after each digit keeps value from overflowing however long the digit run is. The
    // bound is one above the largest int so that "-2147483648" gets through; the check after the
    // negation turns away the positive 2147483648.
    if (value > 2147483648LL) return std::nullopt;
    ++at;
  }
  if (at == digits) return std::nullopt;
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  pos = at;
  return static_cast<int>(value);
}

std::optional<double> ScanNumber(std::string_view text, std::size_t& pos) {
  std::size_t at = SkipSpace(text, pos);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  // `word` must be in lower case, as only the text's letters are folded. `at` never exceeds
  // text.size(), so the subtraction cannot wrap.
  const auto startsWithNoCase = [&](std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = text[at + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  double value = 0.0;
  // "infinity" has to be tried before "inf", or the cursor would stop in front of "inity".
  if (startsWithNoCase("nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
    at += 3;
  } else if (startsWithNoCase("infinity")) {
    value = std::numeric_limits<double>::infinity();
    at += 8;
  } else if (startsWithNoCase("inf")) {
    value = std::numeric_limits<double>::infinity();
    at += 3;
  } else {
    if (at >= text.size() || !(IsDigit(text[at]) || text[at] == '.')) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value, std::chars_format::general);
    if (ec != std::errc()) return std::nullopt;
    at = static_cast<std::size_t>(end - text.data());
  }
  pos = at;
  return negative ? -value : value;
}

bool ScanLiteral(std::string_view text, std::size_t& pos, std::string_view pattern) {
  std::size_t at = pos;
  for (const char p : pattern) {
    if (IsSpace(p)) {
      at = SkipSpace(text, at);
    } else {
      if (at >= text.size() || text[at] != p) return false;
      ++at;
    }
  }
  pos = at;
  return true;
}

std::string FormatFixed(double value, int decimals) { return PrintfFixedString(value, decimals); }

QString FromUtf16LE(const std::uint8_t* data, std::size_t size) {
  QString text;
  if (data == nullptr) return text;
  // Whole units only: 5 bytes give 2 characters.
  const std::size_t units = size / 2;
  text.reserve(static_cast<qsizetype>(units));
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t unit = endian::LoadU16LE(data + 2 * i);
    if (unit == 0) break;
    text.append(QChar(unit));
  }
  return text;
}

// The caller provides 2 * text.size() bytes at `out`. A surrogate pair goes out as its two units
// in order.
void ToUtf16LE(const QString& text, std::uint8_t* out) noexcept {
  for (qsizetype i = 0; i < text.size(); ++i) endian::StoreU16LE(out + 2 * i, text[i].unicode());
}

std::optional<QString> StoreFixedWidthID(CTMLItem& item, const QString& text, int width) {
  QString id = text.left(width);
  // left() may have kept only the first half of a pair. With width 4, "abc" and a character
  // outside the BMP leave "abc" and a high surrogate; that half is dropped and the padding makes
  // it "abc ".
  if (id.size() == width && text.size() > width && id.back().isHighSurrogate()) id.chop(1);
  id = id.leftJustified(width, u' ');
  // The length is set before GetData is asked for the buffer, since ToUtf16LE fills all 2 * width
  // bytes without a check of its own.
  if (!item.SetLength(2 * static_cast<std::uint32_t>(width))) return std::nullopt;
  ToUtf16LE(id, item.GetData());
  return id;
}

QString TrimTrailingBlanks(QString text) {
  // Only U+0020 is taken off, not tabs or other white space; a text of blanks becomes empty.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1) == u' ') --end;
  text.truncate(end);
  return text;
}

}  // namespace tmltext
