/*
 * Adapts the evaluation subsystem's two file converters to the project tree's import interface and
 * reduces each result to a failure code and a clipped-sample count.
 */
#include "app/CRideImportConverter.h"

#include "evaluation/DldImport.h"
#include "evaluation/PmtImport.h"

namespace {
// The failure field is read only when ok is false; a success reports None.
RIDECONVERSION ConversionOf(const RIDEIMPORTRESULT& result) {
  return {result.ok ? RIDEIMPORTFAILURE::None : result.failure, result.clippedSamples};
}
}  // namespace

RIDECONVERSION CRideImportConverter::ImportDldFile(const QString& source, const QString& target) {
  return ConversionOf(ConvertDldFile(source, target));
}

RIDECONVERSION CRideImportConverter::ImportPmtFile(const QString& source, const QString& target) {
  return ConversionOf(ConvertPmtFile(source, target));
}

void RegisterRideImportConverter() {
  // Static, so the registered pointer stays valid after this function returns.
  static CRideImportConverter converter;
  SetRideImportConverter(&converter);
}
