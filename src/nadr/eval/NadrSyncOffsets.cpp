#include "nadr/eval/NadrSyncOffsets.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>

#include "tml/CSyncFileSet.h"

namespace {
// Counter rate of a device's sync file; 0 when it has none.
double NadrCounterRate(const CSyncFileSet& set, int device) {
  std::uint16_t rate = 0;
  return set.GetSyncFile(device).m_CounterRate.GetRate(rate) ? rate : 0.0;
}

// The shift of device `other`'s recordings against the test-control unit's clock. A mapping
// reads time_i = factor × time_j + mapped and is made from the events j sent, so the pair is
// taken in whichever order the units' events give; at the first common event device i's time
// is its counter over its rate, which gives j's time there.
double NadrPairShift(const CSyncFileSet& set, int other) {
  const int unit = CSyncFileSet::TestControl;
  double ratio = 0.0;      // time on the unit's clock over the same time on the other's
  double unitFirst = 0.0;  // s, first common event on the unit's clock
  double otherFirst = 0.0;
  if (const SYNCTIMEMAPPING& m = set.GetMapping(unit, other); m.bValid && m.dFactor != 0.0) {
    const double rate = NadrCounterRate(set, unit);
    if (rate == 0.0) return kNadrNoSyncOffset;
    ratio = m.dFactor;
    unitFirst = m.dwCounterFirst / rate;
    otherFirst = (unitFirst - m.dOffset) / m.dFactor;
  } else if (const SYNCTIMEMAPPING& r = set.GetMapping(other, unit); r.bValid && r.dFactor != 0.0) {
    const double rate = NadrCounterRate(set, other);
    if (rate == 0.0) return kNadrNoSyncOffset;
    ratio = 1.0 / r.dFactor;
    otherFirst = r.dwCounterFirst / rate;
    unitFirst = (otherFirst - r.dOffset) / r.dFactor;
  } else {
    return kNadrNoSyncOffset;
  }
  const double shift = (1.0 - ratio) * (unitFirst - otherFirst) / ratio;
  return std::isfinite(shift) ? shift : kNadrNoSyncOffset;
}
}  // namespace

QString NadrSyncSetName(const QString& measurementFolder) {
  QString name = QDir(QDir::cleanPath(measurementFolder)).dirName();
  static const QRegularExpression suffix(QStringLiteral("_\\d{2,}$"));
  name.remove(suffix);
  return name;
}

NADRSYNCOFFSETS NadrSyncOffsets(const QString& measurementFolder) {
  CSyncFileSet set(QDir::cleanPath(measurementFolder), NadrSyncSetName(measurementFolder));
  NADRSYNCOFFSETS offsets;
  offsets.accel = NadrPairShift(set, CSyncFileSet::SensorUnit);
  offsets.load = NadrPairShift(set, CSyncFileSet::Load);
  return offsets;
}
