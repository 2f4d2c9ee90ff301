// A race made on purpose inside a functor handed over to the main thread (ThreadHandOver.h):
// the functor writes an int that the handing thread writes again right after the hand-over,
// with nothing ordering the two. scripts/tsan runs it and requires ThreadSanitizer to report it:
// the hand-over orders only what was written before it, and the functor's body stays checked.
#include <QCoreApplication>

#include <atomic>
#include <thread>

#include "platform/ThreadHandOver.h"

namespace {

int g_nWrittenTwice = 0;
std::atomic<bool> g_bFunctorRan{false};

// The functor handed over: it writes the int in its own body.
struct WRITEINTHEFUNCTOR {
  QCoreApplication* app;
  void operator()() const {
    g_nWrittenTwice = 1;
    g_bFunctorRan = true;
    app->quit();
  }
};

[[gnu::noinline]] void WriteAfterTheHandOver() { g_nWrittenTwice = 2; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::thread worker([&app] {
    HandOverTo(&app, WRITEINTHEFUNCTOR{&app});
    WriteAfterTheHandOver();
  });
  const int code = app.exec();
  worker.join();
  return code == 0 && g_bFunctorRan ? 0 : 1;
}
