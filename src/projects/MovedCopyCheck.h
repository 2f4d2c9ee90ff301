#pragma once
// Whether a device page may delete a recording on the device after moving it into a project:
// only with auto-delete on and a copy in the project that reads back whole.
#include <QString>

class QWidget;

// True when the device may delete it. A copy that does not read back whole keeps the
// recording on the device, and the user is told so with the copy's path.
bool DeviceMayDeleteMovedRecording(QWidget* page, bool autoDelete, bool copyReadsBack, const QString& copyPath);
