// Fuzz target for the delta-group sample decoders and the running-XOR decoding of the
// record items. Byte 0 picks the decoder and the packed flag, byte 1 the channel count of
// the channel decoder; the rest is the payload. Under the sanitizers any read or write
// outside the payload or the decoded buffer stops the run.
#include <cstddef>
#include <cstdint>

#include "tml/CTMLItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t select = data[0];
  const int channels = data[1];
  const auto* payload = data + 2;
  const auto length = static_cast<std::uint32_t>(size - 2);
  const bool packed = (select & 0x8) != 0;

  CTMLItem item("Samples");
  if (!item.SetPayload(payload, length)) return 0;
  std::uint32_t decoded = 0;
  switch (select % 8) {
    case 0: decoded = item.DecodeDeltaInt32(packed); break;
    case 1: decoded = item.DecodeDeltaXYZ(packed); break;
    case 2: decoded = item.DecodeDeltaXYZInterleaved(packed); break;
    case 3: decoded = item.DecodeDeltaChannels(channels, packed); break;
    case 4: decoded = item.DecodeDeltaTraction(packed); break;
    default: item.DecodeRunningXor(1u << (select % 3), static_cast<std::size_t>(channels)); break;
  }
  // Every byte the item now claims must be readable.
  unsigned sum = 0;
  for (std::uint32_t i = 0; i < item.GetLength(); ++i) sum += item.GetData()[i];
  if (decoded != 0 && decoded != item.GetLength()) __builtin_trap();
  return static_cast<int>(sum & 0);
}
