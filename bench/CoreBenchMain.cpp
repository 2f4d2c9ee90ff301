// The main of the benchmarks without windows: a core application whose settings go to a folder
// of their own, never into the user's profile.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QCoreApplication application(argc, argv);
  QCoreApplication::setOrganizationName("Quillon");
  QCoreApplication::setApplicationName("QuillonBench");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
