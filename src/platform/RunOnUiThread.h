#pragma once
// Runs a piece of work (a modal dialog) on the user-interface thread and answers its
// result: directly when called there, else the calling thread blocks until it has run. The
// user-interface thread must then not be waiting for the caller. Without an application the
// work does not run and `noApplication` is answered.
#include <atomic>
#include <functional>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include "platform/ThreadHandOver.h"

inline int RunOnUiThread(const std::function<int()>& work, int noApplication) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return noApplication;
  if (QThread::currentThread() == app->thread()) return work();
  // The blocking call hands the work over and the result back through Qt's event queue: the
  // hand-over (ThreadHandOver.h) and the atomic result make both visible to ThreadSanitizer,
  // which does not see inside Qt.
  std::atomic<int> result{noApplication};
  MarkHandOver(app);
  QMetaObject::invokeMethod(
      app,
      [&work, &result]() QUILLON_HANDED_OVER {
        TakeHandOver(QCoreApplication::instance());
        result.store(work(), std::memory_order_release);
      },
      Qt::BlockingQueuedConnection);
  return result.load(std::memory_order_acquire);
}
