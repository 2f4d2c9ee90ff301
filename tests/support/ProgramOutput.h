#pragma once
// Runs a helper program (pdftotext, pdfimages, python3) to its end and returns what it wrote to
// its standard output. The program is started with posix_spawn, not fork: a test process
// runs threads (workers, simulators, Qt's own), and ThreadSanitizer refuses a fork of a
// process with threads whose child goes on running code.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include "support/WaitUntil.h"

namespace testsupport {

// The program's output, or nothing when it could not start, failed, or ran past the time-out
// (then it is killed).
std::optional<QByteArray> ProgramOutput(const QString& program, const QStringList& arguments,
                                        int timeoutMs = kHangTimeoutMs);

}  // namespace testsupport
