/*
 * Turns SIGTERM into a callback run from the Qt event loop. The constructor makes the socket pair
 * and notifier before it installs the handler, and the destructor restores the old handler before
 * closing them. The sockets are file-wide because a handler receives no object pointer; -1 means
 * free.
 */
#include "platform/TerminationSignal.h"

#include <QSocketNotifier>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {
// The socket pair: the handler writes into [0], the event loop reads [1].
int g_terminationSockets[2] = {-1, -1};
struct sigaction g_terminationBefore {};

extern "C" void OnTerminationSignal(int) {
  // write may change errno under the code that was interrupted.
  const int saved = errno;
  const char byte = 1;
  // A full socket already tells the loop; nothing else is safe to do here.
  [[maybe_unused]] const ssize_t written = ::write(g_terminationSockets[0], &byte, 1);
  errno = saved;
}
}  // namespace

CTerminationSignal::CTerminationSignal(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), m_onTerminate(std::move(onTerminate)) {
  if (g_terminationSockets[0] >= 0) return;  // another object has it
  // Non-blocking, so a full socket cannot stall the handler and the drain in OnSignalByte ends
  // once it is empty.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_terminationSockets) != 0) {
    g_terminationSockets[0] = g_terminationSockets[1] = -1;
    return;
  }
  m_pNotifier = new QSocketNotifier(g_terminationSockets[1], QSocketNotifier::Read, this);
  connect(m_pNotifier, &QSocketNotifier::activated, this, &CTerminationSignal::OnSignalByte);
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  m_bInstalled = ::sigaction(SIGTERM, &action, &g_terminationBefore) == 0;
  if (!m_bInstalled) {
    delete m_pNotifier;
    m_pNotifier = nullptr;
    ::close(g_terminationSockets[0]);
    ::close(g_terminationSockets[1]);
    g_terminationSockets[0] = g_terminationSockets[1] = -1;
  }
}

CTerminationSignal::~CTerminationSignal() {
  // An object that installed nothing must not close sockets another one is using.
  if (!m_bInstalled) return;
  ::sigaction(SIGTERM, &g_terminationBefore, nullptr);
  delete m_pNotifier;
  ::close(g_terminationSockets[0]);
  ::close(g_terminationSockets[1]);
  g_terminationSockets[0] = g_terminationSockets[1] = -1;
}

void CTerminationSignal::OnSignalByte() {
  char bytes[64];
  // Three signals before the loop runs can leave three bytes but cause one callback.
  while (::read(g_terminationSockets[1], bytes, sizeof bytes) > 0) {
  }
  if (m_onTerminate) m_onTerminate();
}
