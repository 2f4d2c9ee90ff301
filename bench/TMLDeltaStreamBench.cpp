// Delta-group decoding speed: a packed channel-sequential XYZ stream of 1,000,000 samples
// per axis set (125,000 groups), and the same count in the unpacked interleaved form that
// decodes in its own buffer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchDeltaStreams.h"
#include "tml/CTMLItem.h"

namespace {
constexpr std::size_t kGroups = 125000;  // 1 + 8 x 125,000 samples

std::vector<std::uint8_t> PlainInterleaved() {
  std::vector<std::uint8_t> out(6, 0x10);
  for (std::size_t g = 0; g < kGroups; ++g) {
    for (int c = 0; c < 3; ++c) out.push_back(static_cast<std::uint8_t>(0xA5 ^ g ^ c));
    for (int i = 0; i < 48; ++i) out.push_back(static_cast<std::uint8_t>(i & 0x7));
  }
  return out;
}

void Run(benchmark::State& state, const std::vector<std::uint8_t>& stream, bool packed, bool sequential) {
  CTMLItem item("QV_RawData");
  for (auto _ : state) {
    state.PauseTiming();
    item.SetPayload(stream.data(), static_cast<std::uint32_t>(stream.size()));
    state.ResumeTiming();
    const std::uint32_t n = sequential ? item.DecodeDeltaXYZ(packed) : item.DecodeDeltaXYZInterleaved(packed);
    if (n != 6 * (1 + 8 * kGroups)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(item.GetData());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(1 + 8 * kGroups));
}

void BM_DecodePackedXYZ1M(benchmark::State& state) {
  static const std::vector<std::uint8_t> stream = benchdelta::PackedXYZ(kGroups);
  Run(state, stream, true, true);
}
BENCHMARK(BM_DecodePackedXYZ1M)->Unit(benchmark::kMillisecond);

void BM_DecodePlainInterleavedXYZ1M(benchmark::State& state) {
  static const std::vector<std::uint8_t> stream = PlainInterleaved();
  Run(state, stream, false, false);
}
BENCHMARK(BM_DecodePlainInterleavedXYZ1M)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
