#pragma once
// The tables that judge a safeties test: the stopping distances allowed under A17.1 and
// SS 550 by rated speed, and the highest tripping speed of an overspeed governor. A table
// row applies to speeds up to 1.1 × its row speed (computed in double); the first row whose
// limit is not below the speed is taken, without interpolation. A speed above the last limit
// or not a number takes no row.

// Distance (mm) within the A17.1 row of the speed (m/s), both ends included; the table is in
// inches and ft/min. False without a row and for a distance that is not a number.
bool CheckStoppingDistanceA17(double distanceMm, double speed);
// The same on the SS 550 table (mm, m/s).
bool CheckStoppingDistanceSS550(double distanceMm, double speed);
// The highest governor tripping speed (m/s) for a rated speed (m/s); 999.9 without a row.
double MaxGovernorTrippingSpeed(double speed);
