#pragma once
// Measurement files brought into a project's kind folder by the tree's imports, and copies of
// one measurement written out by its export. The user's chosen files are only read: every
// import works on a copy, and nothing in a project folder is ever replaced.
#include <QString>

#include "core/RideImportFailure.h"
#include "projects/MeasurementFiles.h"

// Copies the measurement file `source` of `kind` into `targetFolder` (its own name or the
// first free numbered one), with its sync file under the matching name for the kinds that
// have sync files ("<base>.SNC", else "<file name>.SNC" beside the source), and checks that the copy reads as `kind`. A copy that does not read is
// removed again and the result's error is the text for an invalid file format.
MEASFILERESULT ImportMeasurementFile(const QString& source, int kind, const QString& targetFolder);

// Reads the buffer-calculation text export `textFile` and stores it as a buffer simulation in
// `bufferFolder`, named after the text file with ".tml" added.
MEASFILERESULT ImportBufferText(const QString& textFile, const QString& bufferFolder);

// Writes a copy of the measurement at `path` (with its sync file beside it) to the path the
// user chose. An existing file there is replaced only with `replace` (the user confirmed it),
// and then in one step, so a failure leaves it as it was. The sync file is written only when
// the measurement was.
MEASFILERESULT ExportMeasurementCopy(const QString& path, const QString& chosen, bool replace);

// The text shown for a file that does not read as its kind.
QString InvalidFileFormatText();

// The text shown for an older ride recording `file` whose conversion failed with `failure`;
// the invalid-format text for no reason in particular.
QString RideImportFailureText(RIDEIMPORTFAILURE failure, const QString& file);
