/*
 * Copies the mail settings between a struct and QSettings; loading and saving must use the same
 * group and key names, or stored values are not found again.
 */
#include "platform/MailSettings.h"

#include <QSettings>

MAILSETTINGS MAILSETTINGS::Load() {
  QSettings settings;
  settings.beginGroup(QStringLiteral("Mail"));
  MAILSETTINGS mail;
  // A key never stored reads as an empty string.
  mail.strProgram = settings.value(QStringLiteral("Program")).toString();
  mail.strTo = settings.value(QStringLiteral("To")).toString();
  mail.strCc = settings.value(QStringLiteral("Cc")).toString();
  mail.strBcc = settings.value(QStringLiteral("Bcc")).toString();
  return mail;
}

void MAILSETTINGS::Save() const {
  QSettings settings;
  settings.beginGroup(QStringLiteral("Mail"));
  settings.setValue(QStringLiteral("Program"), strProgram);
  settings.setValue(QStringLiteral("To"), strTo);
  settings.setValue(QStringLiteral("Cc"), strCc);
  settings.setValue(QStringLiteral("Bcc"), strBcc);
}
