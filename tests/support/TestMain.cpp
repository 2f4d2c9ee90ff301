// The main of every test program: a QApplication on the offscreen platform, a private
// HOME, then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "support/TempHome.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  testsupport::RedirectHome();
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Quillon");
  QApplication::setApplicationName("Quillon");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
