#pragma once
// The end of a benchmark that times until something is drawn: the clock stops once the paint
// that is about to happen has been made (queued behind it), and the waiting loop ends.
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <chrono>

inline void EndAfterThisPaint(QObject* context, std::chrono::steady_clock::time_point& end, bool& ended,
                              QEventLoop& loop) {
  QMetaObject::invokeMethod(
      context,
      [&end, &ended, &loop] {
        end = std::chrono::steady_clock::now();
        ended = true;
        loop.quit();
      },
      Qt::QueuedConnection);
}
