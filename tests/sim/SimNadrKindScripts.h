#pragma once
// Scripts of the traction and buffer tests for generated recordings, with their ground truth.
#include <vector>

// The summed rope load of a traction test: the car is held while the machine pulls on the
// ropes; the car-side load falls until the ropes slip on the sheave and stays at the slipping
// level (`minimumLoad`) while they slip, then the machine stops and the load returns.
struct SIMTRACTIONPULL {
  double restBefore = 1.5;     // s at startLoad
  double startLoad = 1000.0;   // kg
  double pullTime = 1.0;       // s from startLoad down to minimumLoad (half a cosine)
  double minimumLoad = 937.5;  // kg while the ropes slip
  double slipTime = 2.0;       // s
  double recoverTime = 0.3;    // s from minimumLoad to endLoad (half a cosine)
  double endLoad = 1000.0;     // kg
  double restAfter = 1.5;      // s
  double noise = 2.0;          // kg r.m.s. (fixed-seed generator)
};
std::vector<double> SimTractionLoad(const SIMTRACTIONPULL& script, double rate, unsigned seed);

// The retardation on the buffer after the impact: `level` m/s² reached from the previous
// level (0 at the impact) by a half-cosine transition of `ramp` s, then held for `hold` s.
// The last level holds until the car stops.
struct SIMBUFFERLEVEL {
  double level;
  double ramp;
  double hold;
};

// A run onto the buffer: the car at rest, accelerating at 1 m/s² to `speed` (negative:
// downwards), running for `runTime`, then on the buffer with the retardation profile until it
// stops, at rest afterwards.
struct SIMBUFFERRUN {
  double restBefore = 1.0;
  double speed = -1.0;
  double runTime = 0.5;
  std::vector<SIMBUFFERLEVEL> retardation;
  double restAfter = 1.0;
  double noise = 0.02;  // m/s² r.m.s.
};

// What a buffer run makes true.
struct SIMBUFFERTRUTH {
  double impactSpeed = 0.0;      // m/s, signed
  double impactTime = 0.0;       // s from the start of the recording
  double stopTime = 0.0;         // s from the start of the recording
  double meanRetardation = 0.0;  // m/s²: |impactSpeed| over the time from impact to stop
  double peakDuration = 0.0;     // s of the longest stretch of the retardation at or above 2.5 g
};

// The car's vertical acceleration (m/s², gravity not included) of a buffer run at `rate`.
std::vector<double> SimBufferAcceleration(const SIMBUFFERRUN& script, double rate, unsigned seed,
                                          SIMBUFFERTRUTH* truth = nullptr);
