#pragma once
// Opening a file for reading so that it can never stall the program. Only a regular file is
// opened (links followed, as the system resolves them): a FIFO, a socket or a device is refused
// by its type before anything opens it, and the open itself does not wait (O_NONBLOCK), so that
// one put in place between the look and the open is found on the descriptor and refused too.
// The descriptor is made blocking again for the reads. Every read of a file goes through here.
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
