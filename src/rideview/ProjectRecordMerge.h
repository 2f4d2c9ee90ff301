#pragma once
// The ride view's rotating-part panel edits the suspension, gear and diameter values of the
// project (the save group PROJSAVE_SUSPENSION). When the view closes, only the values it
// changed are written, laid over the project's row as it stands now, so that edits made on
// the project page while the view was open survive.
#include <functional>
#include <optional>

#include "projects/ProjectRecord.h"

// Copies into `current` each suspension-group field in which `edited` differs from `opened`
// (the record the view was opened with); answers whether any did.
bool MergeSuspensionEdits(const PROJECTRECORD& opened, const PROJECTRECORD& edited, PROJECTRECORD& current);

// Reads the project's row as it stands; nothing when it cannot be read.
using PROJECTROWREADER = std::function<std::optional<PROJECTRECORD>(int DataID)>;

// The record to save on close: nothing when the view changed no value; else the row re-read
// with the view's changes laid over it, or the view's record when the row cannot be read.
std::optional<PROJECTRECORD> SuspensionRecordToSave(const PROJECTRECORD& opened, const PROJECTRECORD& edited,
                                                    const PROJECTROWREADER& readRow);

// Reads the row from the project database of the profile (a connection of the calling thread).
std::optional<PROJECTRECORD> ReadProjectRowFromDatabase(int DataID);
