// Delta-group decoding speed: a packed channel-sequential XYZ stream of 1,000,000 samples
// per axis set (125,000 groups), the same count in the unpacked interleaved form that
// decodes in its own buffer, and the other packed streams of a wear-monitor recording.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchDeltaStreams.h"
#include "tml/CTMLItem.h"

namespace {
constexpr std::size_t kGroups = 125000;  // 1 + 8 x 125,000 samples

// Each group takes 51 bytes, three leading bytes (one per channel) and 48 delta bytes for 8
// samples x 3 channels x 2 bytes, behind 6 start bytes. That makes 6 + 125,000 x 51 = 6,375,006
// bytes for 6,000,006 decoded ones.
std::vector<std::uint8_t> PlainInterleaved() {
  std::vector<std::uint8_t> out(6, 0x10);
  for (std::size_t g = 0; g < kGroups; ++g) {
    // The cast keeps the low eight bits of g, so the pattern repeats every 256 groups; group 0
    // gets A5, A4, A7.
    for (int c = 0; c < 3; ++c) out.push_back(static_cast<std::uint8_t>(0xA5 ^ g ^ c));
    for (int i = 0; i < 48; ++i) out.push_back(static_cast<std::uint8_t>(i & 0x7));
  }
  return out;
}

// Times the decode alone: sequential picks the decoder and packed is handed on to it.
void Run(benchmark::State& state, const std::vector<std::uint8_t>& stream, bool packed, bool sequential) {
  CTMLItem item("QV_RawData");
  for (auto _ : state) {
    state.PauseTiming();
    // Decoding replaces the item's payload, so the encoded stream is put back before each round,
    // with the clock stopped.
    item.SetPayload(stream.data(), static_cast<std::uint32_t>(stream.size()));
    state.ResumeTiming();
    const std::uint32_t n = sequential ? item.DecodeDeltaXYZ(packed) : item.DecodeDeltaXYZInterleaved(packed);
    // One start sample and eight per group, each three 16-bit values: 6 x 1,000,001 = 6,000,006
    // bytes. A shorter result would make a broken decode look fast.
    if (n != 6 * (1 + 8 * kGroups)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(item.GetData());
  }
  // An item is one XYZ sample, not one value or byte.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(1 + 8 * kGroups));
}

void BM_DecodePackedXYZ1M(benchmark::State& state) {
  // Static, because the library may call this function several times while it looks for an
  // iteration count; the stream is built once.
  static const std::vector<std::uint8_t> stream = benchdelta::PackedXYZ(kGroups);
  Run(state, stream, true, true);
}
BENCHMARK(BM_DecodePackedXYZ1M)->Unit(benchmark::kMillisecond);

void BM_DecodePlainInterleavedXYZ1M(benchmark::State& state) {
  static const std::vector<std::uint8_t> stream = PlainInterleaved();
  Run(state, stream, false, false);
}
BENCHMARK(BM_DecodePlainInterleavedXYZ1M)->Unit(benchmark::kMillisecond);
// The interleaved packed streams of the hour recording of the wear-monitor benchmark, a
// million samples each, decoded in an item's buffer: bytes/s counts the stream's bytes.
void RunPacked(benchmark::State& state, const std::vector<std::uint8_t>& stream,
               std::uint32_t (*decode)(CTMLItem&), std::uint32_t decodedSize) {
  CTMLItem item("Samples");
  for (auto _ : state) {
    state.PauseTiming();
    // The item holds decoded samples after a round, so the packed stream is set again outside the
    // timed part.
    item.SetPayload(stream.data(), static_cast<std::uint32_t>(stream.size()));
    state.ResumeTiming();
    if (decode(item) != decodedSize) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(item.GetData());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(stream.size()));
}

// The start sample counts too, which gives 1,000,001 rather than a round million.
constexpr std::uint32_t kSamples = 1 + 8 * kGroups;

void BM_DecodePackedLoad1M(benchmark::State& state) {
  static const auto stream = benchdelta::PackedInterleaved({1}, benchdelta::Starts16(1, 320), kGroups, 11);
  // The lambda captures nothing and so converts to the plain function pointer that RunPacked
  // takes. One 16-bit channel gives 2,000,002 bytes.
  RunPacked(state, stream, [](CTMLItem& i) { return i.DecodeDeltaChannels(1, true); }, 2 * kSamples);
}
BENCHMARK(BM_DecodePackedLoad1M)->Unit(benchmark::kMillisecond);

void BM_DecodePackedInt321M(benchmark::State& state) {
  static const auto stream = benchdelta::PackedInterleaved({1}, {0, 0, 1, 0}, kGroups, 13);
  // One 32-bit value per sample: 4,000,004 bytes.
  RunPacked(state, stream, [](CTMLItem& i) { return i.DecodeDeltaInt32(true); }, 4 * kSamples);
}
BENCHMARK(BM_DecodePackedInt321M)->Unit(benchmark::kMillisecond);

void BM_DecodePackedRopes1M(benchmark::State& state) {
  static const auto stream =
      benchdelta::PackedInterleaved({1, 1, 1, 1, 1, 1}, benchdelta::Starts16(6, 900), kGroups, 14);
  // Six channels of two bytes: 12,000,012 bytes.
  RunPacked(state, stream, [](CTMLItem& i) { return i.DecodeDeltaChannels(6, true); }, 12 * kSamples);
}
BENCHMARK(BM_DecodePackedRopes1M)->Unit(benchmark::kMillisecond);

void BM_DecodePackedDoorCurrents1M(benchmark::State& state) {
  static const auto stream = benchdelta::PackedInterleaved({2, 2, 2, 2}, benchdelta::Starts16(4, 2000), kGroups, 17);
  RunPacked(state, stream, [](CTMLItem& i) { return i.DecodeDeltaChannels(4, true); }, 8 * kSamples);
}
BENCHMARK(BM_DecodePackedDoorCurrents1M)->Unit(benchmark::kMillisecond);

void BM_DecodePackedTraction1M(benchmark::State& state) {
  static const auto stream = benchdelta::PackedInterleaved({1, 2, 2, 2}, benchdelta::TractionHeader(), kGroups, 15);
  // A traction sample decodes to 16 bytes, twice the 8 of the four door currents, although both
  // have four channels.
  RunPacked(state, stream, [](CTMLItem& i) { return i.DecodeDeltaTraction(true); }, 16 * kSamples);
}
BENCHMARK(BM_DecodePackedTraction1M)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
