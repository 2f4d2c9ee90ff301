#pragma once
// Opening a file for reading so that it can never stall the program. Only a regular file is
// handed out (links followed, as the system resolves them): the open itself never waits
// (O_NONBLOCK: a FIFO opens at once without a writer), and one look at what it opened (fstat)
// refuses a FIFO, a socket or a device by its type, whatever the name held a moment before.
// The descriptor keeps O_NONBLOCK, which does not change how a regular file's reads go. Every
// read of a file goes through here, at the cost of the one look beyond the open.
#include <QFile>
#include <QString>

#include <sys/types.h>

// The error of a name that is no regular file (a FIFO, a socket, a device), beside the
// system's error numbers.
inline constexpr int kNotARegularFile = -1;

// 0 for the mode of a regular file, EISDIR for a folder's, kNotARegularFile for any other.
int RegularFileError(mode_t mode);

// A descriptor open for reading (close-on-exec) on the regular file at `path`, or -1 with
// `error` set: the system's error number, EISDIR for a folder, kNotARegularFile.
int OpenFileForReading(const QString& path, int* error = nullptr);

// Opens `file` (its file name) for reading, with `extra` added to the mode, through
// OpenFileForReading. False with `reason` (FileReadFailureReason) when it is refused.
bool OpenFileForReading(QFile& file, QString* reason = nullptr, QIODevice::OpenMode extra = {});

// Why a file could not be opened or read, in the UI language, for an error of
// OpenFileForReading or a system error number of a read.
QString FileReadFailureReason(int error);
