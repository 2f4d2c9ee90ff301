#pragma once
// The project tree's rename of an inspection test set: the user id it shows and the new name
// saved to its data file. The tree asks the user and changes the caption by the result.
#include <QString>

#include <optional>

// The user id an inspection test set shows: read from its data file "DOV/PROJDATA.TML";
// nothing when the file cannot be read.
std::optional<QString> TestSetUserId(const QString& setFolder);

// Gives the inspection test set at `setFolder` the name `name`: its campaign name and the
// user id of its project data, saved to its data file. Answers the node's new caption, read
// back from the saved file; nothing when the file cannot be read or saved (the caption then
// stays as it was).
std::optional<QString> RenameTestSet(const QString& setFolder, const QString& name);
