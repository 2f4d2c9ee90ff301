// The main of the benchmarks that build windows: an offscreen application unless a platform
// is named, and message boxes answered OK so that none waits for a click.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "platform/MessageBox.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
