#pragma once
// Hands an exported report to the mail program of the mail settings (xdg-email when none is
// set). The program is started with an argument list in xdg-email's form:
//   --utf8 [--subject S] [--cc A]... [--bcc A]... --attach FILE... [TO]...
// The attachments are copied into a private folder first, so that the mail program can still
// read them after the caller has moved on or deleted its own files; the folder lives until the
// program ends, and what an ended run left behind is removed at the next start.
#include <QString>
#include <QStringList>

#include "platform/MailSettings.h"

struct REPORTMAIL {
  QString strSubject;
  QStringList to;
  QStringList cc;
  QStringList bcc;
  QStringList attachments;  // files
};

// The argument list for the mail program. Addresses are taken from comma- or semicolon-
// separated lists; one that starts with "-" would read as an option and is left out.
QStringList ReportMailArguments(const REPORTMAIL& mail);

// The mail of a report: the subject, the recipient and extra attachments (a list separated by
// ";" or tabs) of the export, with the To, Cc and Bcc addresses of the settings.
REPORTMAIL MakeReportMail(const QString& pdfPath, const QString& subject, const QString& attachmentList,
                          const QString& recipient, const MAILSETTINGS& settings);

// Copies the attachments into a new private folder and starts the mail program; false with
// the reason in *error when an attachment cannot be copied (then no mail is handed over) or
// the program cannot be started.
bool SendReportMail(const REPORTMAIL& mail, const MAILSETTINGS& settings, QString* error = nullptr);

// The private folder of this run for mail attachments (made when first asked for).
QString ReportMailFolder();
