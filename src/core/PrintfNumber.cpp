#include "core/PrintfNumber.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>

std::string PrintfFixedString(double value, int decimals) {
  // std::to_chars with a precision writes what printf writes in the C locale.
  std::array<char, 400> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                       std::max(decimals, 0));
  if (ec != std::errc()) return std::string();
  return std::string(buffer.data(), end);
}

QString PrintfFixed(double value, int decimals) { return QString::fromStdString(PrintfFixedString(value, decimals)); }

QString UserDecimalSeparator() {
  const QString separator = QLocale::system().decimalPoint();
  return separator.isEmpty() ? QStringLiteral(".") : separator;
}

QString PrintfFixedForUser(double value, int decimals) {
  return PrintfFixed(value, decimals).replace(QLatin1Char('.'), UserDecimalSeparator());
}
