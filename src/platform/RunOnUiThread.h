#pragma once
// Runs a piece of work (a modal dialog) on the user-interface thread and answers its
// result: directly when called there, else the calling thread blocks until it has run. The
// user-interface thread must then not be waiting for the caller. Without an application the
// work does not run and `noApplication` is answered.
#include <functional>

#include <QCoreApplication>
#include <QThread>

#include "platform/ThreadHandOver.h"

inline int RunOnUiThread(const std::function<int()>& work, int noApplication) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return noApplication;
  if (QThread::currentThread() == app->thread()) return work();
  // A blocking hand-over (ThreadHandOver.h): the result written there is seen here.
  int result = noApplication;
  HandOverTo(app, [&work, &result] { result = work(); }, Qt::BlockingQueuedConnection);
  return result;
}
