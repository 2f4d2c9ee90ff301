#pragma once
// Test inputs for the ride monitor's sample processing: the kinematic rides of
// RideMonRideFixture.h turned into the caller's counts, with digital input words for doors
// and switches, rope loads and APS counts, fed through RideMonProcessSample.
#include <cmath>
#include <cstdint>
#include <vector>

#include "RideMonRideFixture.h"
#include "rideanalyser/RideMonSample.h"

namespace ridemontest {

// Acceleration in m/s² as the caller's counts.
inline std::int16_t InputCounts(double ms2) {
  return static_cast<std::int16_t>(std::lround(ms2 * RIDEMON_XY_COUNTS_PER_MS2));
}

// Door input words with the closed signal on port 1 (bit 0) and the open signal on port 2
// (bit 1), both active high; a moving door has neither.
enum RIDEDOOR : std::int32_t { DOOR_MOVING = 0, DOOR_CLOSED = 0x1, DOOR_OPEN = 0x2 };

inline void OneDoorWithBothSignals(RIDEMONCONFIG& c) {
  c.noOfDoors = 1;
  c.doors[0].closedPort = 1;
  c.doors[0].openPort = 2;
}

// A run of one input word: `samples` samples of `word`.
struct INPUTRUN {
  long samples;
  std::int32_t word;
};

inline std::vector<std::int32_t> InputTrack(const std::vector<INPUTRUN>& runs) {
  std::vector<std::int32_t> out;
  for (const INPUTRUN& r : runs) out.insert(out.end(), static_cast<std::size_t>(r.samples), r.word);
  return out;
}

// Feeds samples and keeps what the caller saw.
class SAMPLEFEEDER {
public:
  long sample = 0;
  std::vector<std::uint64_t> words;  // every returned word

  std::uint64_t Feed(RIDEMONSAMPLEIN in) {
    const std::uint64_t w = RideMonProcessSample(in);
    words.push_back(w);
    ++sample;
    return w;
  }
  std::uint64_t Feed(double zMs2, std::int32_t inputs = 0) {
    RIDEMONSAMPLEIN in;
    in.z = InputCounts(zMs2);
    in.inputs = inputs;
    in.ropeLoads.fill(RIDEMON_NO_LOAD);
    return Feed(in);
  }
  // Samples at which `bit` (of the 64-bit word) was returned.
  std::vector<long> SamplesWith(std::uint64_t bit) const {
    std::vector<long> at;
    for (std::size_t k = 0; k < words.size(); ++k)
      if ((words[k] & bit) != 0) at.push_back(static_cast<long>(k));
    return at;
  }
};

inline constexpr std::uint64_t High(std::uint32_t bit) { return std::uint64_t{bit} << 32; }

}  // namespace ridemontest
