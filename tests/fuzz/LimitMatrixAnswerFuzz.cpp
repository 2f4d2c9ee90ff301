// Fuzz target for the ride analyser's answer to "get_limitmatrix": the parse either reads all
// six names (each 1..255 characters without ";") and 96 numbers, or leaves the caller's fields
// untouched; a complete text stays complete with more bytes behind it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rideanalyser/LimitMatrix.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  LIMITNAMES names = {"untouched"};
  LIMITVALUES values{};
  values[0] = -1234.5f;
  const LIMITPARSE result = ParseLimitMatrixAnswer(text, names, values);
  if (result == LIMITPARSE::Complete) {
    for (const QString& name : names)
      if (name.isEmpty() || name.size() > kLimitNameRoom || name.contains(u';')) __builtin_trap();
    LIMITNAMES again;
    LIMITVALUES more{};
    const std::string longer = std::string(text) + "x;1;";
    if (ParseLimitMatrixAnswer(longer, again, more) != LIMITPARSE::Complete || again != names) __builtin_trap();
  } else if (names[0] != QStringLiteral("untouched") || values[0] != -1234.5f) {
    __builtin_trap();
  }
  return 0;
}
