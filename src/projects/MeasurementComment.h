#pragma once
// The comment of a measurement file: read with the file class of the measurement's kind,
// edited by the caller, and written back into the file's "Comment" record with every other
// record kept byte for byte (records the class does not know included).
#include <QString>

#include <functional>

enum class COMMENTEDIT {
  NoFile,      // the kind has no comment, or the file does not load
  Unchanged,   // the edit was cancelled; the file was not touched
  Saved,       // the file was written with the new comment
  SaveFailed,  // the file could not be written; it stays as it was
};

// Writes `comment` into the measurement's file; false with the reason (in the UI language, may
// be empty) when it could not, the file then as it was.
using COMMENTSTORE = std::function<bool(const QString& comment, QString& reason)>;
// Gets the file's comment and a store for the edited text; answers true once an edit is stored,
// false when the user gave up (a store may have failed before).
using COMMENTEDITOR = std::function<bool(QString& comment, const COMMENTSTORE& store)>;

// The file that holds the comment of the tree entry at entryPath: an inspection test set
// keeps it in "DOV/PROJDATA.TML" of its folder, every other kind in the entry's own file.
QString MeasurementCommentFile(const QString& entryPath, int kind);

// Loads the file of the measurement of kind at entryPath, hands its comment to edit, and when
// edit answers true stores the edited text in the file (through a temporary file, so that a
// failed save leaves it as it was). Only the "Comment" record changes; a file whose records
// cannot be walked one by one is saved whole by its class instead. Kinds with a comment: the load
// measurements (3, 4, 5, 6, 20, 24), ride and escalator recordings (7, 13, 14), sound (8),
// inspection test sets (9), escalator sets and their sound (12, 15), force (16), ride
// analysis (21) and buffer simulation (23).
COMMENTEDIT EditMeasurementComment(const QString& entryPath, int kind, const std::function<bool(QString&)>& edit,
                                   QString* reason = nullptr);
// The same with the store in the editor's hands, so that a dialog can stay open when a store
// fails. SaveFailed when the last store failed, whether or not the user then gave up.
COMMENTEDIT EditMeasurementComment(const QString& entryPath, int kind, const COMMENTEDITOR& edit);
