/*
 * Maps port numbers to device paths in QSettings, with no copy kept in memory. The public methods
 * first turn away bad arguments, then hold one shared lock while they read or write. That lock is
 * not recursive, so a public method that called another while holding it would deadlock; shared
 * reading goes through ReadEntries instead.
 */
#include "platform/CSerialPortMap.h"

#include <QLocale>
#include <QMutex>
#include <QSettings>

namespace {
const char kSection[] = "SerialPorts";

// Assign reads and writes the map; one lock keeps two threads from giving out one number twice.
QMutex& MapLock() {
  static QMutex lock;
  return lock;
}

QString KeyOf(int number) { return QStringLiteral("COM") + QLocale::c().toString(number); }

// "COM12" -> 12; anything else -> -1.
int NumberOfKey(const QString& key) {
  // "COM0", "COMx" and a bare "COM" all give -1, so ReadEntries passes over such keys.
  if (!key.startsWith(QLatin1String("COM"))) return -1;
  bool ok = false;
  const int n = QLocale::c().toInt(QStringView(key).mid(3), &ok);
  return ok && n >= 1 ? n : -1;
}

// Takes no lock itself, so the caller must hold it. Entries with an empty path are left out, which
// makes their numbers free for Assign.
std::map<int, QString> ReadEntries() {
  std::map<int, QString> entries;
  QSettings settings;
  settings.beginGroup(kSection);
  for (const QString& key : settings.childKeys()) {
    const int n = NumberOfKey(key);
    const QString path = settings.value(key).toString();
    if (n >= 1 && !path.isEmpty()) entries[n] = path;
  }
  return entries;
}
}  // namespace

QString CSerialPortMap::PathOf(int number) {
  if (number < 1) return {};
  QMutexLocker lock(&MapLock());
  QSettings settings;
  return settings.value(QStringLiteral("%1/%2").arg(kSection, KeyOf(number))).toString();
}

int CSerialPortMap::NumberOf(const QString& path) {
  if (path.isEmpty()) return -1;
  QMutexLocker lock(&MapLock());
  // SetPath can put one path under several numbers; the map runs in ascending order, so the lowest
  // is found.
  for (const auto& [n, p] : ReadEntries())
    if (p == path) return n;
  return -1;
}

int CSerialPortMap::Assign(const QString& path) {
  if (path.isEmpty()) return -1;
  QMutexLocker lock(&MapLock());
  const auto entries = ReadEntries();
  for (const auto& [n, p] : entries)
    if (p == path) return n;
  // With 1, 2 and 4 taken, the loop stops at 3, so a gap left by Remove is filled first.
  int number = 1;
  while (entries.count(number)) ++number;
  QSettings settings;
  settings.setValue(QStringLiteral("%1/%2").arg(kSection, KeyOf(number)), path);
  return number;
}

bool CSerialPortMap::SetPath(int number, const QString& path) {
  if (number < 1 || path.isEmpty()) return false;
  QMutexLocker lock(&MapLock());
  QSettings settings;
  settings.setValue(QStringLiteral("%1/%2").arg(kSection, KeyOf(number)), path);
  return true;
}

void CSerialPortMap::Remove(int number) {
  if (number < 1) return;
  QMutexLocker lock(&MapLock());
  QSettings settings;
  settings.remove(QStringLiteral("%1/%2").arg(kSection, KeyOf(number)));
}

std::map<int, QString> CSerialPortMap::Entries() {
  QMutexLocker lock(&MapLock());
  return ReadEntries();
}
