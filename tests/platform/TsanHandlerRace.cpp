// A race made on purpose, of the kind the program's own code could make: a std::thread writes
// an int that a QTimer's handler on the main thread reads, with nothing ordering the two.
// scripts/tsan runs it and requires ThreadSanitizer to report it through the suppressions of
// tests/tsan.supp: a rule that matched the Qt frames below every handler would hide it.
#include <QCoreApplication>
#include <QTimer>

#include <thread>

namespace {

int g_nWrittenByTheThread = 0;

[[gnu::noinline]] void WriteOnTheThread() { g_nWrittenByTheThread = 1; }

[[gnu::noinline]] bool ReadInTheHandler() { return g_nWrittenByTheThread != 0; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::thread writer(WriteOnTheThread);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
    if (ReadInTheHandler()) app.quit();
  });
  poll.start(1);
  const int code = app.exec();
  writer.join();
  return code;
}
