#pragma once
// The status word of the ride monitor's evaluation: the last failure of the unit, shared by
// the evaluation part and the run-time part. Operations return false or 255 and leave the
// reason here.
#include <cstdint>

enum RIDEMONSTATUS : std::int16_t {
  RIDEMON_OK = 0,
  RIDEMON_BAD_ARGUMENT = 1,      // rate or seconds 0, travel start not before its stop, an
                                 // index beyond the fed arrays, too few samples for a segment
  RIDEMON_NOT_READY = 2,         // not initialised, or out of memory at initialisation
  RIDEMON_RECORD_TOO_LONG = 3,   // record of capacity samples or more
  RIDEMON_BAD_BAND_WIDTH = 4,    // spectrum band width not above 0
  RIDEMON_BAD_SPECTRUM_MODE = 5, // spectrum mode other than 1 or 2
  RIDEMON_F10T_X = 7,            // the "f10t" chain failed on X, Y, Z
  RIDEMON_F10T_Y = 8,
  RIDEMON_F10T_Z = 9,
  RIDEMON_F1T_Z = 10,            // "f1t" failed on Z
  RIDEMON_ISO_XY_X = 11,         // "iso_xy" failed on X, Y
  RIDEMON_ISO_XY_Y = 12,
  RIDEMON_ISO_Z = 13,            // "iso_z" failed on Z
  RIDEMON_JERK_10HZ = 14,        // jerk slope of the 10 Hz or 1 Hz signal degenerate
  RIDEMON_JERK_1HZ = 15,
  RIDEMON_MOTION_FIRST = 16,     // 16 .. 21: steps of the motion evaluation
  RIDEMON_MOTION_LAST = 21,
  RIDEMON_EMPTY_RECORD = 22,     // record end not after record start
  RIDEMON_SLOT_BUSY = 23,        // no free evaluation slot, or the output still being read
};

// Last status of the unit (one of RIDEMONSTATUS).
extern std::int16_t RideMonStatus;
