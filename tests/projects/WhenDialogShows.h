#pragma once
// Answers a modal dialog from the event loop that its exec() runs: waits for the dialog with
// the given object name to be shown, then hands it to `act`.
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

inline void WhenDialogShows(const QString& name, std::function<void(QDialog&)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [name, act, poll] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog && dialog->objectName() == name && dialog->isVisible()) {
        act(*dialog);
        *poll = nullptr;
        return;
      }
    }
    QTimer::singleShot(5, *poll);
  };
  QTimer::singleShot(0, *poll);
}
