#pragma once
// Converters of ride recordings from older instruments (hand-terminal downloads, another
// firm's vibration-analyser files) into the acceleration device's TML file. The evaluation
// subsystem provides them; the project tree's ride and escalator imports call them through
// this interface, so that the projects know nothing of the formats.
#include <QString>

class IRideImportConverter {
public:
  virtual ~IRideImportConverter() = default;
  // Converts the hand-terminal download file `source` into the recording `target` (a path
  // ending in ".TML"), writing beside it its sync file (`target` with ".TML" replaced by
  // ".SNC", or `target` + ".SNC") and its sound recording (`target` + ".SND", with its sync
  // file `target` + ".SND.SNC") when the source holds them. False when `source` is no such
  // file.
  virtual bool ImportDldFile(const QString& source, const QString& target) = 0;
  // The same for a vibration-analyser file (".ve2" .. ".ve6").
  virtual bool ImportPmtFile(const QString& source, const QString& target) = 0;
};

// The converter the imports use; none (null) until one is set. Not owned; the setter keeps
// it alive while it is set.
void SetRideImportConverter(IRideImportConverter* converter);
IRideImportConverter* RideImportConverter();
