/*
 * Keeps one process-wide text source, guarded by a mutex.
 */
#include "platform/PlatformTexts.h"

#include <mutex>

namespace {
std::mutex g_platformTextMutex;
std::function<QString(int)> g_platformTextSource;
}  // namespace

void SetPlatformTextSource(std::function<QString(int id)> source) {
  std::lock_guard lock(g_platformTextMutex);
  g_platformTextSource = std::move(source);
}

QString PlatformText(int id, const char* english) {
  // Copied under the lock but called after its release, so a source may call these functions
  // itself without a deadlock.
  std::function<QString(int)> source;
  {
    std::lock_guard lock(g_platformTextMutex);
    source = g_platformTextSource;
  }
  const QString text = source ? source(id) : QString();
  return text.isEmpty() ? QString::fromUtf8(english) : text;
}
