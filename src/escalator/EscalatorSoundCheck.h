#pragma once
// Whether the sound data of an escalator campaign are complete enough for its report, and the
// smallest difference between the ride-quality levels and the ambient level.
//
// A value counts as present when its array is valid, the position lies inside the array and
// the value is above 0. The checks walk the positions 0 .. n−1 of "NoOfMeasPos" but stop at
// the first missing value, so a huge position count read from a file costs no more than the
// arrays it really holds.
#include <QString>

class CTMLFileEscalatorSound;

// The methods of "SoundLevelMethod".
enum ESCALATORSOUNDMETHOD : int {
  ESCSOUND_RIDE_QUALITY = 0,
  ESCSOUND_ISO11201 = 1,
  ESCSOUND_ISO11205 = 2,
};

// What the minimum level difference answers when there is nothing to compare.
inline constexpr double kNoSoundLevelDifference = 99999990.0;

struct ESCALATORSOUNDCHECK {
  bool complete = false;
  QString classText;    // the measuring method's text (the list's group of the sound row)
  QString problemText;  // why the data are not complete; empty when they are
};

// The campaign's completeness rule for a loaded sound file and the project's running
// direction (0 up, 1 down, 2 both; any other value tests no position).
ESCALATORSOUNDCHECK CheckEscalatorSound(const CTMLFileEscalatorSound& file, int direction);

// The smallest of "RQupArray"[i] − "AmbientArray"[i] and "RQdownArray"[i] − "AmbientArray"[i]
// over the positions i < "NoOfMeasPos", a missing value counting as 0; kNoSoundLevelDifference
// for methods other than 1 and 2 and when there is no position.
double MinimumSoundLevelDifference(const CTMLFileEscalatorSound& file, int method);
