#include "support/TempHome.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testsupport {
namespace {
std::unique_ptr<QTemporaryDir>& HomeDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
}  // namespace

QString TempHome() { return HomeDir() ? HomeDir()->path() : QString(); }

void RedirectHome() {
  HomeDir() = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quillon-test-XXXXXX");
  const QByteArray home = HomeDir()->path().toLocal8Bit();
  qputenv("HOME", home);
  qputenv("XDG_CONFIG_HOME", home + "/.config");
  qputenv("XDG_DATA_HOME", home + "/.local/share");
  qputenv("XDG_CACHE_HOME", home + "/.cache");
  qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
  QDir(HomeDir()->path()).mkpath(".runtime");
  QFile::setPermissions(HomeDir()->path() + "/.runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir(HomeDir()->path()).mkpath("Documents");
}
}  // namespace testsupport
