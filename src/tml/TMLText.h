#pragma once
// Text conversions of the record payloads: numbers in the C locale whatever the process
// locale, and the scanf-like reads the record formats were defined with, bounded by the
// payload instead of relying on a terminator.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CTMLItem;

namespace tmltext {

// The payload bytes as text, up to the first NUL or the end.
std::string_view AsText(const std::uint8_t* data, std::size_t size) noexcept;

// Reads `text` against a scanf pattern made of literal characters and one "%f" where
// `literal` says: a blank in the pattern matches any run of white space (also none), other
// characters must match exactly, "%f" skips white space and converts one number (sign,
// digits, point, exponent). Answers the number when it was converted; what follows it is
// not looked at, as scanf does.
std::optional<float> ScanFloat(std::string_view text, std::string_view prefix);

// Reads consecutive "%<width>d" fields (white space before a field is skipped, then an
// optional sign and digits, at most `width` characters). Answers how many were converted
// before the first failure; `out` holds them.
int ScanFixedInts(std::string_view text, int width, int* out, int count);

// Cursor reads in the manner of scanf over `text` from `pos`. Each answers nothing and
// leaves `pos` where it was when its field does not match; on success `pos` moves behind it.
// "%d": white space, an optional sign, decimal digits; a value outside int does not match.
std::optional<int> ScanInt(std::string_view text, std::size_t& pos);
// "%f": white space, then a decimal number (sign, digits, point, exponent) or, as scanf
// reads them, "nan", "inf" and "infinity" in any letter case. The value is a double; a
// number outside the range of double does not match.
std::optional<double> ScanNumber(std::string_view text, std::size_t& pos);
// Literal pattern text: a blank matches any run of white space (also none), any other
// character itself.
bool ScanLiteral(std::string_view text, std::size_t& pos, std::string_view pattern);

// "%.<decimals>f" of `value` in the C locale.
std::string FormatFixed(double value, int decimals);

// UTF-16LE bytes as text, up to the first NUL character or the end; an odd last byte is dropped.
QString FromUtf16LE(const std::uint8_t* data, std::size_t size);
// Text as UTF-16LE bytes, no terminator.
void ToUtf16LE(const QString& text, std::uint8_t* out) noexcept;

// Stores an id of exactly `width` characters as the item's payload (2 x width bytes of
// UTF-16LE): the text cut (never between the halves of a surrogate pair) or padded with
// blanks. Answers the stored text, or nothing when no buffer can be had.
std::optional<QString> StoreFixedWidthID(CTMLItem& item, const QString& text, int width);
// The text without its trailing blanks.
QString TrimTrailingBlanks(QString text);

}  // namespace tmltext
