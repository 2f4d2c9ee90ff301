#pragma once
// Moving a temporary test set into a project: the whole folder "<inspection data
// folder>/Temp/<d>" becomes "<project folder>/NADR/<d>", or "<d>_01", "<d>_02", ... when
// that name is taken. Nothing in the project is ever replaced, not even an empty folder.
#include <QString>

#include "platform/FileMove.h"

struct NADRSETMOVE {
  FILEPLACERESULT result;  // Done, or Failed with its reason (never Exists)
  QString target;          // the stored set's folder when it was moved
  bool readBack = false;   // the stored set reads back whole, file for file as the source was
};

// Moves the temporary set `d` into the project folder `projectFolder` (its "NADR" folder is
// made when missing). With `forceCopy` the copy path of a move across file systems is taken.
NADRSETMOVE NadrMoveTestSetToProject(const QString& nadrFolder, const QString& d, const QString& projectFolder,
                                     bool forceCopy = false);
