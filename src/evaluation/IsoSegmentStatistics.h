#pragma once
// Segments of steady operation of an escalator recording, between its quiet periods, with the
// mean and the maximum of the running ISO r.m.s. over each.
#include "evaluation/RideResultStore.h"
#include "evaluation/TravelDetection.h"

// Minimum length of a segment in samples: a movement between two quiet periods must be longer.
inline constexpr int kIsoSegmentMinSamples = 5000;

// Reads the running ISO r.m.s. (pDisplacementY) and, in mode 3, the 1 Hz Z (pLowPass1Z) of the
// range; writes the quiet flags to pWork2 and a moving average to pWork3 (mode 3) or pWork1
// (mode 4).
//  1. quiet flags, 1.0 where quiet:
//     mode 3: moving average of the 1 Hz Z over trunc(2 / dt) samples; with min, max and the
//             histogram mode M of the running r.m.s., quiet where |average| < (max − min)/50 + M;
//     mode 4: moving average a of the running r.m.s. over 100 samples; with min m0, max and
//             mode M of a, quiet where |a − m0| < 3 (max − m0)/50 + M;
//  2. quiet runs shorter than 4 s, then 2 s, are removed;
//  3. a movement runs from a falling flag step to the next rising one; it becomes a segment
//     when it is longer than kIsoSegmentMinSamples (mode 3: shrunk by trunc(2 / dt) samples
//     at both ends); after a movement that is not, no further segment is formed; at most
//     kMaxTravels segments;
//  4. without any segment, one segment over the whole range;
//  5. mean and maximum (from 0) of the running r.m.s. over start .. end − 1 of each;
//  6. a last segment whose mean is below 0.3 × the mean of the one before is dropped.
// Indices are relative to the range. Returns 0; 23 for a mode other than 3 or 4; 24 for a
// segment without samples (also a range of fewer than 2 samples).
int IsoSegmentStatistics(const TRAVELINPUT& in, int nMode, ISOSEGMENT* pSegments, int& nCount);
