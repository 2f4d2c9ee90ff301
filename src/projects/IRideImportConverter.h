#pragma once
// Converters of ride recordings from older instruments (hand-terminal downloads, another
// firm's vibration-analyser files) into the acceleration device's TML file. The evaluation
// subsystem provides them; the project tree's ride and escalator imports call them through
// this interface, so that the projects know nothing of the formats.
#include <QString>

#include <cstdint>

#include "core/RideImportFailure.h"

// What a conversion came to.
struct RIDECONVERSION {
  RIDEIMPORTFAILURE failure = RIDEIMPORTFAILURE::WrongLayout;  // None: the recording was written
  std::uint64_t clippedSamples = 0;  // values beyond the measuring range, held at its limit
  bool Ok() const noexcept { return failure == RIDEIMPORTFAILURE::None; }
};

class IRideImportConverter {
public:
  virtual ~IRideImportConverter() = default;
  // Converts the hand-terminal download file `source` into the recording `target` (a path
  // ending in ".TML"), writing beside it its sync file (`target` with ".TML" replaced by
  // ".SNC", or `target` + ".SNC") and its sound recording (`target` + ".SND", with its sync
  // file `target` + ".SND.SNC") when the source holds them. Says what failed when `source`
  // is no such file, and how many values were clipped when it converted.
  virtual RIDECONVERSION ImportDldFile(const QString& source, const QString& target) = 0;
  // The same for a vibration-analyser file (".ve2" .. ".ve6").
  virtual RIDECONVERSION ImportPmtFile(const QString& source, const QString& target) = 0;
};

// The converter the imports use; none (null) until one is set. Not owned; the setter keeps
// it alive while it is set.
void SetRideImportConverter(IRideImportConverter* converter);
IRideImportConverter* RideImportConverter();
