#pragma once
// How reports are mailed: the report file is handed to a mail program on the desktop, which
// sends it with its own accounts; the program keeps no mail server, user name or password.
// The settings live in the profile section "Mail".
#include <QString>

struct MAILSETTINGS {
  // The mail program to start; empty for the desktop's own (xdg-email).
  QString strProgram;
  // Addresses filled in for every report mail, each a comma-separated list.
  QString strTo;
  QString strCc;
  QString strBcc;

  static MAILSETTINGS Load();
  void Save() const;
  bool operator==(const MAILSETTINGS&) const = default;
};
