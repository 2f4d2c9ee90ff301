#pragma once
// The converters of older ride recordings that the project tree's imports reach through
// IRideImportConverter: hand-terminal downloads and vibration-analyser files, converted by
// the evaluation subsystem.
#include "projects/IRideImportConverter.h"

class CRideImportConverter : public IRideImportConverter {
public:
  RIDECONVERSION ImportDldFile(const QString& source, const QString& target) override;
  RIDECONVERSION ImportPmtFile(const QString& source, const QString& target) override;
};

// Sets the program's one converter (RideImportConverter()).
void RegisterRideImportConverter();
