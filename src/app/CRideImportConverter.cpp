#include "app/CRideImportConverter.h"

#include "evaluation/DldImport.h"
#include "evaluation/PmtImport.h"

bool CRideImportConverter::ImportDldFile(const QString& source, const QString& target) {
  return ::ImportDldFile(source, target);
}

bool CRideImportConverter::ImportPmtFile(const QString& source, const QString& target) {
  return ::ImportPmtFile(source, target);
}

void RegisterRideImportConverter() {
  static CRideImportConverter converter;
  SetRideImportConverter(&converter);
}
