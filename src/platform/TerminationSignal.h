#pragma once
// SIGTERM (sent at logout, at shutdown and by a plain `kill`) ends the program as a close by
// the user does: the signal handler only writes one byte into a socket pair, and the event
// loop, reading it, calls the given function on the thread that made the object, which
// closes the windows the normal way: the main window's close check decides (a busy device
// keeps it open, as it does for the user), pages stop their workers and every destructor
// runs (temporary folders go), which ending inside the handler would skip.
#include <QObject>

#include <functional>

class QSocketNotifier;

class CTerminationSignal : public QObject {
public:
  // Takes over SIGTERM for the object's life; at most one object at a time.
  explicit CTerminationSignal(std::function<void()> onTerminate, QObject* parent = nullptr);
  ~CTerminationSignal() override;  // SIGTERM is handled as before again
  CTerminationSignal(const CTerminationSignal&) = delete;
  CTerminationSignal& operator=(const CTerminationSignal&) = delete;

  // False when the signal could not be taken over (it then ends the program as before).
  bool IsInstalled() const noexcept { return m_bInstalled; }

private:
  void OnSignalByte();

  std::function<void()> m_onTerminate;
  QSocketNotifier* m_pNotifier = nullptr;
  bool m_bInstalled = false;
};
