// A race made on purpose inside a functor handed over to the main thread (ThreadHandOver.h):
// the handing thread writes an int right after the hand-over and the functor writes it again,
// with nothing ordering the two. scripts/tsan runs it and requires ThreadSanitizer to report it:
// the hand-over orders only what was written before it, and the functor's body stays checked.
// The functor writes only once the handing thread has (a relaxed flag tells it, which orders
// nothing): a functor that ran to its end first would free the hand-over's promise before the
// handing call drops its future, and that release and acquire of their shared state really
// orders the handing thread's later write after the functor's.
#include <QCoreApplication>

#include <atomic>
#include <thread>

#include "platform/ThreadHandOver.h"

namespace {

int g_nWrittenTwice = 0;
std::atomic<bool> g_bWrittenAfterTheHandOver{false};
std::atomic<bool> g_bFunctorRan{false};

// The functor handed over: it writes the int in its own body.
struct WRITEINTHEFUNCTOR {
  QCoreApplication* app;
  void operator()() const {
    while (!g_bWrittenAfterTheHandOver.load(std::memory_order_relaxed)) std::this_thread::yield();
    g_nWrittenTwice = 1;
    g_bFunctorRan = true;
    app->quit();
  }
};

[[gnu::noinline]] void WriteAfterTheHandOver() {
  g_nWrittenTwice = 2;
  g_bWrittenAfterTheHandOver.store(true, std::memory_order_relaxed);
}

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
