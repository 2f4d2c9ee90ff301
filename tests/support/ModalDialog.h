#pragma once
// Runs `act` on the dialog that is shown modally next, once the event loop of its exec()
// runs: widget tests drive modal dialogs with it.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

inline void OnModalDialog(const std::function<void(QDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      OnModalDialog(act);
      return;
    }
    act(*dialog);
  });
}

// Rejects the dialog when the scope ends: an act that stops at a failed check still closes the
// dialog, so that its exec() returns.
struct RejectDialogOnExit {
  QDialog& dialog;
  ~RejectDialogOnExit() { dialog.reject(); }
};
