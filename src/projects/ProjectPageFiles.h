#pragma once
// File work of the project page: the kind of a stored load-device file, a new escalator
// measurement set with its header files, and removing a deleted project's data.
#include <QString>

#include <functional>

class CProjectDatabase;

// The kind of a load-device file by the folder it lies in: SINGLE 3, BALANCE 5, TRACTION 20,
// COMBPLAT 24, ADJUST 4 (names in any case); any other folder 6 (continuous recordings). Only
// that folder counts, so a data root or project name holding such a word changes nothing.
int LoadKindOfFile(const QString& path);

// Creates the next escalator measurement set below <projectFolder>/Escalators: the first free
// folder "%08X" (0, 1, 2, ...), its header file PROJDATA.TML (version 1.0, campaign name
// "unnamed", now), the folders Handrail, Steps and Sound, and Sound/SOUND.TML (likewise).
// Existing folders and files are never replaced. setFolder receives the new set's folder.
// False when a folder cannot be made or a file cannot be written; what was made stays.
bool CreateEscalatorMeasurementSet(const QString& projectFolder, QString& setFolder);

// Deletes project DataID: marks its row deleted; when that worked, removeNode() takes its
// node from the project tree; when that worked, the project folder "projdt<DataID>" is
// deleted with everything in it (links are removed, never followed). False when any step
// failed; the steps after a failed one are not done.
bool DeleteProjectData(CProjectDatabase& db, int DataID, const std::function<bool()>& removeNode);
