#pragma once
// Filing a recording the program made itself into a project: the private temporary file is
// moved to <project folder>/<kind>/<sub>/<number as %08X>.<extension>, never replacing a file.
#include <QString>

#include <cstdint>

// The new path, or empty when the project folder does not exist, the kind folder cannot be
// made or the move failed; the temporary file then stays where it was.
QString StoreRecordingInProject(const QString& temporary, const QString& projectFolder, const QString& kind,
                                const QString& sub, uint32_t number,
                                const QString& extension = QStringLiteral("TML"));
// A recording's file name: the number as "%08X" with the extension.
QString RecordingFileName(uint32_t number, const QString& extension = QStringLiteral("TML"));
// The next free number of a project: one above the highest "%08X" name anywhere in it.
uint32_t NextRecordingNumber(const QString& projectFolder);
