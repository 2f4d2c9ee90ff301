// The main of every test program: a QApplication on the offscreen platform, a private
// HOME, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QThreadPool>

#include "support/TempHome.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testsupport::RedirectHome();
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Quillon");
  QApplication::setApplicationName("Quillon");
  // Qt's pool threads (image conversion and scaling) stay until the program ends instead of
  // ending after half a minute idle: the leak checker, which stops every thread to read its
  // stack, can crash on a thread that is ending at that moment.
  QThreadPool::globalInstance()->setExpiryTimeout(-1);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
#ifdef __SANITIZE_ADDRESS__
  // The leak check runs now, while Qt's threads wait idle, rather than at exit, where the
  // application's end makes them end too; it does not run a second time at exit.
  __lsan_do_leak_check();
#endif
  return result;
}
