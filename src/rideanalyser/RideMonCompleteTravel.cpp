// End of a travel: the marks of the completed travel as the unit publishes them (index 0 the
// ring index of the window's first sample, the others relative to it) and its direction.
#include "rideanalyser/RideMonSample.h"

bool RideMonCompleteTravel() {
  RIDEMONRUNSTATE& s = RideMonRun();
  const RIDEMONDETECTOR& d = s.detector;
  s.lastMarks.marks[0] = d.marks[0];
  for (int k = 1; k < RIDEMON_MARK_COUNT; ++k) {
    s.lastMarks.marks[k] = (d.marks[k] == RIDEMON_NO_MARK || d.marks[0] == RIDEMON_NO_MARK)
                               ? RIDEMON_NO_MARK
                               : RideMonRingOffset(d.marks[k], -std::int64_t{d.marks[0]});
  }
  s.lastDirection = d.direction;
  return true;
}
