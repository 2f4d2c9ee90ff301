#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  const QCoreApplication* app = QCoreApplication::instance();
  // Wakes the wait below every millisecond, so that a state no event announces (a flag another
  // thread sets) is seen as soon as it holds.
  std::optional<QTimer> tick;
  if (app != nullptr && QThread::currentThread() == app->thread()) {
    tick.emplace();
    tick->setTimerType(Qt::PreciseTimer);
    tick->start(1);
  }
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Delivers what is posted, or sleeps until an event or the tick comes: a loop that asked
    // again and again would take the processor from the threads the test waits for, and on a
    // loaded machine hold them back for many times their own work.
    if (tick) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } else {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Messages posted on the way to the state arrive before the test looks at the result.
  QCoreApplication::sendPostedEvents();
  return true;
}

bool WaitUntilWithoutEvents(const std::function<bool()>& done, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
