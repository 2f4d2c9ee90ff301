/*
 * Turns a compressed wear-monitoring file into a plain recording by running an external program on
 * a copy of it. PackedName is the single test for a packed file and the base of every name used
 * here: the check, the import name and the working files all start from it. UnpackWearMonitorFile
 * copies, starts the program, waits, checks the outcome and renames, in that order. Once the copy
 * exists, each failure goes through one helper that clears the working files.
 */
#include "projects/WearMonitorUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "platform/CClock.h"
#include "platform/FileMove.h"


// The reasons an unpacking fails, as the user reads them.
constexpr int kNotPackedText = 1172;
constexpr int kNoProgramText = 1173;
constexpr int kCannotStartText = 1180;
constexpr int kNotInTimeText = 1181;
constexpr int kExitCodeText = 1182;
constexpr int kNoResultText = 1309;

namespace {

// How long the program may take to start, in program time.
constexpr int kStartMs = 30000;

// The packed name: the file name in capitals with ".TC1" .. ".TC3" read as ".TPQ", then
// every "TC1" .. "TC3" taken out. Empty when the file is not packed.
QString PackedName(const QString& path) {
  // Capitals first, because the suffix tests and replacements below are case-sensitive.
  QString name = QFileInfo(path).fileName().toUpper();
  for (const char* packed : {"TC1", "TC2", "TC3"}) {
    if (!name.endsWith(QLatin1String(packed))) continue;
    for (const char* ext : {".TC1", ".TC2", ".TC3"}) name.replace(QLatin1String(ext), QLatin1String(".TPQ"));
    break;
  }
  // A name ending in "TC1" without the dot got no ".TPQ" above and counts as not packed. The parts
  // are removed only after this test: "TC1REC.TC2" becomes "TC1REC.TPQ", then "REC.TPQ".
  if (!name.endsWith(QLatin1String(".TPQ"))) return {};
  for (const char* part : {"TC1", "TC2", "TC3"}) name.remove(QLatin1String(part));
  return name;
}

QString Replaced(QString name, const char* from, const char* to) {
  return name.replace(QLatin1String(from), QLatin1String(to));
}

}  // namespace

QString WearMonitorUnpackProgram() {
  // Without a data root the default is empty, which UnpackWearMonitorFile reports as having no
  // program.
  const QString fallback = g_strDataRoot.isEmpty() ? QString() : QDir(g_strDataRoot).filePath(QStringLiteral("QVReport/unpq"));
  return GetProfileString(QStringLiteral("WearMonitor"), QStringLiteral("UnpackProgram"), fallback);
}

bool IsPackedWearMonitorFile(const QString& path) { return !PackedName(path).isEmpty(); }

QString UnpackedWearMonitorName(const QString& path) {
  QString name = PackedName(path);
  if (name.isEmpty()) return {};
  // For example, "MACHINE0012.TPQ" has 15 characters and becomes "MACHINE0.TPQ", then
  // "MACHINE0.TML". Long names that share their first 8 characters therefore get the same result.
  if (name.size() > 12) name = name.left(8) + name.right(4);
  return Replaced(name.toUpper(), ".TPQ", ".TML");
}

MEASFILERESULT UnpackWearMonitorFile(const QString& path, const QString& workFolder, int timeoutMs) {
  MEASFILERESULT result;
  const QString name = PackedName(path);
  if (name.isEmpty()) {
    result.error = UiTextOfId(kNotPackedText).arg(QDir::toNativeSeparators(path));
    return result;
  }
  const QDir work(workFolder);
  const QString packed = work.filePath(Replaced(name, ".TPQ", ".tml.pq"));
  const QString unpacked = work.filePath(Replaced(name, ".TPQ", ".tml"));
  const QString local = work.filePath(UnpackedWearMonitorName(path));
  // A failed copy returns directly and not through fail, so files already in the folder under
  // these names are not removed.
  const FILEPLACERESULT copied = CopyFileNoReplace(path, packed);
  if (!copied.ok()) {
    result.error = copied.error;
    return result;
  }
  auto fail = [&](const QString& why) {
    QFile::remove(packed);
    QFile::remove(unpacked);
    result.error = why;
    return result;
  };
  const QString program = WearMonitorUnpackProgram();
  if (program.isEmpty()) return fail(UiTextOfId(kNoProgramText));
  QProcess process;
  process.setProgram(program);
  process.setArguments({packed});
  process.setWorkingDirectory(workFolder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start();
  // A program that cannot be started fails at once; the wait only bounds a slow start.
  if (!process.waitForStarted(CClock::Get().RealMs(kStartMs)))
    return fail(UiTextOfId(kCannotStartText).arg(QDir::toNativeSeparators(program), process.errorString()));
  // The time allowed for the run is counted separately from the time allowed for the start.
  if (!process.waitForFinished(CClock::Get().RealMs(timeoutMs))) {
    process.kill();
    // Waits for the killed program to end, since it may still hold the files that fail removes
    // next.
    process.waitForFinished();
    return fail(UiTextOfId(kNotInTimeText).arg(QDir::toNativeSeparators(program)));
  }
  // The exit status is tested as well, because the exit code means nothing after a crash.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return fail(UiTextOfId(kExitCodeText).arg(QDir::toNativeSeparators(program), QString::number(process.exitCode())));
  if (!QFileInfo(unpacked).isFile())
    return fail(UiTextOfId(kNoResultText).arg(QDir::toNativeSeparators(program)));
  QFile::remove(packed);
  // The program leaves the full name with ".tml", while the import name ends in ".TML" and may be
  // shortened.
  if (unpacked != local) {
    const FILEPLACERESULT moved = MoveFileNoReplace(unpacked, local);
    if (!moved.ok()) return fail(moved.error);
  }
  result.ok = true;
  result.path = local;
  return result;
}
