#pragma once
// How far the sensor unit's and the load device's recordings of a measurement start off the
// test-control unit's clock, from the measurement's sync files.
#include <QString>

// A shift that cannot be derived (the pair of sync files does not map).
inline constexpr double kNadrNoSyncOffset = -9999.0;

struct NADRSYNCOFFSETS {
  double accel = kNadrNoSyncOffset;  // s, sensor unit against the test-control unit
  double load = kNadrNoSyncOffset;   // s, load device against the test-control unit
};

// The name of a measurement's sync files: the folder's name without the "_NN" suffix (two
// or more digits) that a move into an occupied name added; the sync files keep the name.
QString NadrSyncSetName(const QString& measurementFolder);

// For the pairs (test-control unit, sensor unit) and (test-control unit, load device):
// (1 − ratio) × offset / ratio, where ratio is the time between the first and the last
// common event on the test-control unit's clock over the same on the other's, and offset the
// time of the first common event on the test-control unit's clock minus the same on the
// other's. kNadrNoSyncOffset for a pair without a valid mapping.
NADRSYNCOFFSETS NadrSyncOffsets(const QString& measurementFolder);
