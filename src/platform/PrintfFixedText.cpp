#include "platform/PrintfFixedText.h"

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
