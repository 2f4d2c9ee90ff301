/*
 * Turns padded Base64 text into its bytes inside the same buffer. A table built at compile time
 * maps a character to its 6-bit value or to a marker bit; one pass looks for the marker, and only
 * then are groups of four characters packed into three bytes. The write position never overtakes
 * the read position, which makes decoding in place possible.
 */
#include "wearmonitor/CloudBase64.h"

#include <array>
#include <cstdint>

namespace {
// Bit 7 lies outside the values 0 to 63, so it survives when many table entries are ORed together.
constexpr std::uint8_t kNotBase64 = 0x80;

// The 6-bit value of each character of the standard alphabet; kNotBase64 for every other one.
constexpr std::array<std::uint8_t, 256> Base64Values() {
  std::array<std::uint8_t, 256> values{};
  for (std::uint8_t& v : values) v = kNotBase64;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
  return values;
}
constexpr std::array<std::uint8_t, 256> kBase64Values = Base64Values();
}  // namespace

bool DecodeCommonBase64(QByteArray& text) {
  const qsizetype size = text.size();
  if (size % 4 != 0) return false;
  if (size == 0) return true;
  const auto* in = reinterpret_cast<const std::uint8_t*>(text.constData());
  // Only the last two characters can count as padding; an "=" further forward stays in the
  // significant part and gets the text refused, as in "A=B=".
  const int padding = in[size - 1] != '=' ? 0 : in[size - 2] != '=' ? 1 : 2;
  const qsizetype significant = size - padding;
  // Checked whole before anything is written: a refused text stays as it was.
  std::uint8_t seen = 0;
  for (qsizetype i = 0; i < significant; ++i) seen |= kBase64Values[in[i]];
  if (seen & kNotBase64) return false;

  auto* out = reinterpret_cast<std::uint8_t*>(text.data());  // detaches a shared text first
  in = out;
  qsizetype written = 0;
  const qsizetype whole = padding == 0 ? size : size - 4;
  for (qsizetype i = 0; i < whole; i += 4) {
    // All four characters are read before their place is overwritten: "TWFu" gives 19, 22, 5 and
    // 46, together 0x4D616E, "Man".
    const std::uint32_t v = static_cast<std::uint32_t>(kBase64Values[in[i]]) << 18 |
                            static_cast<std::uint32_t>(kBase64Values[in[i + 1]]) << 12 |
                            static_cast<std::uint32_t>(kBase64Values[in[i + 2]]) << 6 | kBase64Values[in[i + 3]];
    out[written] = static_cast<std::uint8_t>(v >> 16);
    out[written + 1] = static_cast<std::uint8_t>(v >> 8);
    out[written + 2] = static_cast<std::uint8_t>(v);
    written += 3;
  }
  // The padded group stays out of the loop because "=" has no 6-bit value: "TWE=" gives two bytes,
  // "TQ==" one.
  if (padding > 0) {
    const qsizetype i = size - 4;
    const std::uint32_t v = static_cast<std::uint32_t>(kBase64Values[in[i]]) << 18 |
                            static_cast<std::uint32_t>(kBase64Values[in[i + 1]]) << 12 |
                            (padding == 1 ? static_cast<std::uint32_t>(kBase64Values[in[i + 2]]) << 6 : 0);
    out[written++] = static_cast<std::uint8_t>(v >> 16);
    if (padding == 1) out[written++] = static_cast<std::uint8_t>(v >> 8);
  }
  text.truncate(written);
  return true;
}
