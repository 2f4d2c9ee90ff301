/*
 * Sets the process-wide ignore action, with no other signals masked.
 */
#include "platform/FileSizeSignal.h"

#include <csignal>

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}
