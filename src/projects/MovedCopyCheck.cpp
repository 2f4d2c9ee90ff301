/*
 * Auto-delete off refuses silently and a copy that reads back consents; only the remaining case
 * shows the warning box before refusing.
 */
#include "projects/MovedCopyCheck.h"

#include <QDir>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"

bool DeviceMayDeleteMovedRecording(QWidget* page, bool autoDelete, bool copyReadsBack, const QString& copyPath) {
  if (!autoDelete) return false;
  if (copyReadsBack) return true;
  ShowMessageBox(page, UiTextOfId(896).arg(QDir::toNativeSeparators(copyPath)), UiTextOfId(182),
                 MB_OK | MB_ICONWARNING);
  return false;
}
