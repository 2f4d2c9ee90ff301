/*
 * Turns a report's subject, address lists and files into a started mail program that works on its
 * own copies of the attachments. MakeReportMail gathers the data with the address lists still
 * unsplit; SendReportMail copies the files into a fresh folder below ReportMailFolder and hands
 * the changed mail to ReportMailArguments, which splits the addresses. Folders nest as mail root,
 * process id, single mail, and the process id in the name lets a later run tell a dead run's
 * folder from a live one's.
 */
#include "reports/ReportMail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include "core/LanguageStrings.h"
#include "platform/LockedTempFolder.h"

namespace {

constexpr int kTextAttachmentNotCopied = 942;
constexpr int kTextMailProgramNotStarted = 943;

QStringList Addresses(const QStringList& lists) {
  static const QRegularExpression separators(QStringLiteral("[,;]"));
  QStringList addresses;
  for (const QString& list : lists)
    for (const QString& part : list.split(separators, Qt::SkipEmptyParts)) {
      const QString address = part.trimmed();
      // Trimming comes before the dash test, so that a leading blank cannot hide the dash: "one;
      // -two, " yields only "one".
      if (!address.isEmpty() && !address.startsWith(QLatin1Char('-'))) addresses.append(address);
    }
  return addresses;
}

// The parent of every run's mail folder.
QString MailRoot() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("mail"));
}

// Rebuilds the path the way ReportMailFolder made it, because a Qt post routine is a plain
// function and gets no arguments.
void RemoveOwnFolder() {
  QDir(QDir(MailRoot()).filePath(QString::number(QCoreApplication::applicationPid()))).removeRecursively();
}

}  // namespace

QStringList ReportMailArguments(const REPORTMAIL& mail) {
  QStringList args{QStringLiteral("--utf8")};
  if (!mail.strSubject.isEmpty()) args << QStringLiteral("--subject") << mail.strSubject;
  for (const QString& a : Addresses(mail.cc)) args << QStringLiteral("--cc") << a;
  for (const QString& a : Addresses(mail.bcc)) args << QStringLiteral("--bcc") << a;
  for (const QString& file : mail.attachments) args << QStringLiteral("--attach") << file;
  args << Addresses(mail.to);
  return args;
}

REPORTMAIL MakeReportMail(const QString& pdfPath, const QString& subject, const QString& attachmentList,
                          const QString& recipient, const MAILSETTINGS& settings) {
  // Unlike in the address lists, a comma does not separate here, so a path containing one stays
  // whole.
  static const QRegularExpression separators(QStringLiteral("[;\t]"));
  REPORTMAIL mail;
  mail.strSubject = subject;
  mail.to = {recipient, settings.strTo};
  mail.cc = {settings.strCc};
  mail.bcc = {settings.strBcc};
  mail.attachments.append(pdfPath);
  for (const QString& file : attachmentList.split(separators, Qt::SkipEmptyParts))
    if (!file.trimmed().isEmpty()) mail.attachments.append(file.trimmed());
  return mail;
}

QString ReportMailFolder() {
  // The static makes the clean-up, the folder and the post routine happen once per process, on the
  // first call.
  static const QString folder = [] {
    const QDir root(MailRoot());
    // What ended runs left behind.
    for (const QFileInfo& entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      bool ok = false;
      const qint64 pid = entry.fileName().toLongLong(&ok);
      // A name that is no number is removed without asking for a process; the folder of another
      // instance that still runs stays.
      if (!ok || !ProcessRuns(pid)) QDir(entry.absoluteFilePath()).removeRecursively();
    }
    const QString own = root.filePath(QString::number(QCoreApplication::applicationPid()));
    QDir().mkpath(own);
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qAddPostRoutine(RemoveOwnFolder);
    return own;
  }();
  return folder;
}

bool SendReportMail(const REPORTMAIL& mail, const MAILSETTINGS& settings, QString* error) {
  // One folder per mail, so that two mails never share an attachment name.
  QTemporaryDir folder(QDir(ReportMailFolder()).filePath(QStringLiteral("mail-XXXXXX")));
  if (!folder.isValid()) {
    if (error) *error = folder.errorString();
    return false;
  }
  REPORTMAIL copy = mail;
  copy.attachments.clear();
  for (qsizetype i = 0; i < mail.attachments.size(); ++i) {
    const QString& file = mail.attachments[i];
    // A second attachment of the same name goes into a sub-folder of its own.
    QString target = folder.filePath(QFileInfo(file).fileName());
    if (QFileInfo::exists(target)) {
      // The index keeps the sub-folders apart: of three files named a.pdf, the second goes to
      // 1/a.pdf and the third to 2/a.pdf.
      const QString sub = folder.filePath(QString::number(i));
      QDir().mkpath(sub);
      target = QDir(sub).filePath(QFileInfo(file).fileName());
    }
    // A mail without one of its attachments is not what the user asked for: none goes out.
    if (!QFileInfo(file).isFile() || !QFile::copy(file, target)) {
      if (error) *error = QString(UiTextOfId(kTextAttachmentNotCopied)).replace(QLatin1String("%s"), QDir::toNativeSeparators(file));
      return false;
    }
    copy.attachments.append(target);
  }
  const QString program = settings.strProgram.trimmed().isEmpty() ? QStringLiteral("xdg-email") : settings.strProgram.trimmed();
  // The arguments go over as a list without a shell, so blanks and quotes in a subject or path
  // need no escaping. The program setting is likewise taken whole as one program name, not split
  // into options.
  if (!QProcess::startDetached(program, ReportMailArguments(copy))) {
    if (error) *error = QString(UiTextOfId(kTextMailProgramNotStarted)).replace(QLatin1String("%s"), program);
    return false;
  }
  // The detached program reads the folder after this function has returned. Each earlier return
  // leaves auto-removal on, which deletes the copies made so far.
  folder.setAutoRemove(false);
  return true;
}
