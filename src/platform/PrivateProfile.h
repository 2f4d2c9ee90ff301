#pragma once
// The profile (QSettings' file of the program) can hold secrets: the older database's
// password, the wear monitor's settings key, client-secret overrides. It is kept readable and
// writable by its owner alone.
#include <QString>

// Makes the profile file exist with mode 0600 (an existing one is set to it). Qt saves the
// profile through a temporary file that takes the existing file's permissions, so every
// later save keeps the mode. False when the file cannot be made or its mode set.
bool MakeProfilePrivate();

// The same for the profile at `path`.
bool MakeProfileFilePrivate(const QString& path);
