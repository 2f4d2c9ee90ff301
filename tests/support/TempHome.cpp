#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace testsupport {
namespace {
// The home of the test program that started this one, if any.
constexpr char kParentHomeVariable[] = "QUILLON_TEST_PARENT_HOME";

std::unique_ptr<QTemporaryDir>& HomeDir() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}
}  // namespace

QString TempHome() { return HomeDir() ? HomeDir()->path() : QString(); }

void RedirectHome() {
  // A test program started by another one (a death test's child, a child that is killed)
  // keeps its home below its parent's: what such a child cannot clean up at its end goes
  // with the parent's home, and nothing is left in the folder of temporary files.
  const QString parent = qEnvironmentVariable(kParentHomeVariable);
  const QString below = !parent.isEmpty() && QFileInfo(parent).isDir() ? parent : QDir::tempPath();
  HomeDir() = std::make_unique<QTemporaryDir>(below + "/quillon-test-XXXXXX");
  const QByteArray home = HomeDir()->path().toLocal8Bit();
  qputenv(kParentHomeVariable, home);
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
