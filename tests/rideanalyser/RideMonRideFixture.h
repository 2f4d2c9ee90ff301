#pragma once
// Test rides for the ride monitor's travel detector: a kinematic generator of jerk-limited
// travels (piecewise constant jerk) and a per-sample feeder that writes Z, X, Y, the door
// states, the APS position and the car load into the rings the way the sample processing
// does, then runs one detector step and the zero-offset step.
#include <cmath>
#include <cstdint>
#include <vector>

#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/RideMonTravelDetector.h"

namespace ridemontest {

struct JERKSEGMENT {
  double seconds;
  double jerk;  // m/s³
};

struct RIDESAMPLES {
  std::vector<double> accel;     // m/s²
  std::vector<double> position;  // m
};

// Integrates the segments at `rate` samples per second, starting at rest.
inline RIDESAMPLES GenerateRide(const std::vector<JERKSEGMENT>& segments, int rate) {
  RIDESAMPLES out;
  double a = 0.0, v = 0.0, x = 0.0;
  for (const JERKSEGMENT& seg : segments) {
    const int n = static_cast<int>(std::lround(seg.seconds * rate));
    for (int k = 0; k < n; ++k) {
      a += seg.jerk / rate;
      v += a / rate;
      x += v / rate;
      out.accel.push_back(a);
      out.position.push_back(x);
    }
  }
  return out;
}

// A travel: `rest` s at rest, jerk j up to acceleration acc, held, jerk down to constant speed
// held `cruise` s, the mirror deceleration, `rest` s at rest. sign −1 for a down travel.
inline std::vector<JERKSEGMENT> Travel(double sign, double rest = 3.0, double cruise = 3.0, double j = 1.0,
                                       double acc = 0.8, double hold = 1.0) {
  const double t = acc / j;
  return {{rest, 0.0},  {t, sign * j},     {hold, 0.0}, {t, -sign * j}, {cruise, 0.0},
          {t, -sign * j}, {hold, 0.0}, {t, sign * j},  {rest, 0.0}};
}

// The start of the motion and of the stop in seconds for Travel().
inline double TravelMotionStart(double rest = 3.0) { return rest; }
inline double TravelMotionEnd(double rest = 3.0, double cruise = 3.0, double j = 1.0, double acc = 0.8,
                              double hold = 1.0) {
  return rest + 4 * acc / j + 2 * hold + cruise;
}

struct FEEDSAMPLE {
  double z = 0.0;  // m/s², gravity removed
  double x = 0.0, y = 0.0;
  std::int32_t doorNow = 1, doorPrev = 1;
  std::uint32_t aps = RIDEMON_NO_POSITION;
  std::int16_t load = RIDEMON_NO_LOAD;
};

// What a run of the detector produced.
struct DETECTED {
  std::uint32_t bitsSeen = 0;  // every low bit seen at some step
  std::vector<std::uint16_t> marks;       // marks of the completed travel
  long completedAt = -1;                  // sample at which the travel completed
  std::uint16_t completedEvalIndex = 0;
  long firstSeen[32];
  // The anomalous car movement figures when low 0x800 first appeared.
  std::int32_t carMoveFloor = -1;
  float carMoveDistance = -9999.0f, carMoveLoad = -9999.0f;
  DETECTED() { for (long& f : firstSeen) f = -1; }
};

// Feeds samples; raw offsets (counts) are added to X, Y, Z before the running offsets come
// off, as a sensor's zero would. The first completed travel is recorded and the state reset.
class RIDEFEEDER {
public:
  std::int32_t rawOffset[3] = {0, 0, 0};
  long sample = 0;
  DETECTED result;

  void Feed(const FEEDSAMPLE& in) {
    RIDEMONRUNSTATE& s = RideMonRun();
    RIDEMONDETECTOR& d = s.detector;
    const std::uint16_t i = d.ringIndex;
    const auto put = [&](int channel, double counts, int axis) {
      const long raw = std::lround(counts) + rawOffset[axis];
      static_cast<std::int16_t*>(s.channels[channel].data)[i] = static_cast<std::int16_t>(raw - d.zeroOffsets[axis]);
    };
    put(RIDEMON_CH_X, in.x * RIDEMON_XY_COUNTS_PER_MS2, 0);
    put(RIDEMON_CH_Y, in.y * RIDEMON_XY_COUNTS_PER_MS2, 1);
    put(RIDEMON_CH_Z, in.z * RIDEMON_DETECT_COUNTS_PER_MS2, 2);
    s.doorStateNow[i] = in.doorNow;
    s.doorStatePrev[i] = in.doorPrev;
    static_cast<std::uint32_t*>(s.channels[RIDEMON_CH_APS].data)[i] = in.aps;
    static_cast<std::int16_t*>(s.channels[RIDEMON_CH_LOAD].data)[i] = in.load;
    s.event.low &= ~RIDEMON_EV_ANOMALOUS_CARMOVE;  // a sample bit
    RideMonDetectTravelPhases();
    RideMonTrackZeroOffsets();
    if ((s.event.low & RIDEMON_EV_ANOMALOUS_CARMOVE) != 0 && result.firstSeen[11] < 0) {
      result.carMoveFloor = d.anomalousFloor;
      result.carMoveDistance = d.anomalousDistance;
      result.carMoveLoad = d.anomalousLoad;
    }
    for (int b = 0; b < 32; ++b) {
      if ((s.event.low >> b & 1u) != 0 && result.firstSeen[b] < 0) result.firstSeen[b] = sample;
    }
    result.bitsSeen |= s.event.low;
    if (d.complete && result.completedAt < 0) {
      result.completedAt = sample;
      result.completedEvalIndex = d.evalIndex;
      result.marks.assign(std::begin(d.marks), std::end(d.marks));
    }
    if (d.complete) RideMonResetTravelState();
    ++sample;
  }
};

}  // namespace ridemontest
