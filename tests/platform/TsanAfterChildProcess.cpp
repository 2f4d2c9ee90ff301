// Code without a race that runs after a QProcess: scripts/tsan requires ThreadSanitizer to report
// nothing and the program to end well. While a thread waits, a child process runs to its end;
// then another thread adds to an int the main thread wrote under a lock, and the main thread
// waits for the sum under the lock. Had the child's start as ThreadSanitizer sees it reset the program's
// books (tests/support/TsanProcessStart.cpp), the second thread's start would end the program
// ("starting new threads after multi-threaded fork") or the locked accesses would be reported.
#include <QCoreApplication>
#include <QProcess>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

std::mutex g_tsanChildLock;
std::condition_variable g_tsanChildEnded;
bool g_bTsanChildEnded = false;
int g_nTsanLockedValue = 0;

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::thread waiting([] {
    std::unique_lock lock(g_tsanChildLock);
    g_tsanChildEnded.wait(lock, [] { return g_bTsanChildEnded; });
  });
  QProcess child;
  child.start(QStringLiteral("true"), {});
  const bool ran = child.waitForFinished(30000) && child.exitCode() == 0;
  {
    std::lock_guard lock(g_tsanChildLock);
    g_bTsanChildEnded = true;
    g_nTsanLockedValue = 1;
  }
  g_tsanChildEnded.notify_all();
  std::thread adder([] {
    {
      std::lock_guard lock(g_tsanChildLock);
      g_nTsanLockedValue += 1;
    }
    g_tsanChildEnded.notify_all();
  });
  int value = 0;
  {
    std::unique_lock lock(g_tsanChildLock);
    g_tsanChildEnded.wait(lock, [] { return g_nTsanLockedValue == 2; });
    value = g_nTsanLockedValue;
  }
  adder.join();
  waiting.join();
  std::printf("child process ran: %s, sum read under the lock: %d\n", ran ? "yes" : "no", value);
  return ran ? 0 : 1;
}
