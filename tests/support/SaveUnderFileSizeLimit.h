#pragma once
// For a death test's child (run with the "threadsafe" style, so the child starts afresh): under
// a limit on the size of a file (ulimit -f 16), saves a recording's 274 header bytes and then
// 100,000 bytes through the saver over an old file of 4 KiB (the system takes the first write
// call only in part), after `prepare` ran (what the program does before it writes). The child
// prints "refused: <reason>" and ends with 0 when the save was refused with the reason of a
// file too large while the old file stayed byte for byte, with nothing beside it; with 1
// otherwise. A child that the limit's signal ends leaves its temporary folder behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "platform/CFileSaver.h"

namespace testsupport {

template <typename PREPARE>
[[noreturn]] void SaveUnderFileSizeLimit(PREPARE&& prepare) {
  int code = 1;
  {
    QTemporaryDir dir;
    const QString path = dir.filePath("ride.TML");
    const QByteArray old(4096, 'o');
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(old) == old.size()) {
      file.close();
      prepare();
      rlimit before{};
      ::getrlimit(RLIMIT_FSIZE, &before);
      const rlimit limit{16 * 1024, before.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      CFileSaver saver(path);
      const bool saved = saver.Open() && saver.Write(QByteArray(274, 'h')) && saver.Write(QByteArray(100000, 'n')) &&
                         saver.Commit();
      const QString reason = saver.Reason();
      saver.Cancel();
      ::setrlimit(RLIMIT_FSIZE, &before);
      std::fprintf(stderr, "%s: %s\n", saved ? "saved" : "refused", qPrintable(reason));
      QFile kept(path);
      const bool stayed = kept.open(QIODevice::ReadOnly) && kept.readAll() == old;
      const bool alone = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
                         QStringList{"ride.TML"};
      if (!saved && reason == SaveFailureReason(EFBIG) && stayed && alone) code = 0;
    }
  }
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace testsupport
