#pragma once
// Helpers of the benchmarks that time until something is drawn.
#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

// The main window's place for a page or view: shown at 1366x768 before the open, as the program's
// is; what is opened goes into the returned layout.
inline QVBoxLayout* ShowMainWindowPlace(QWidget& window) {
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  window.resize(1366, 768);
  window.show();
  QApplication::processEvents();
  return layout;
}

// The clock stops once the paint that is about to happen has been made (queued behind it), and
// the waiting loop ends.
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
