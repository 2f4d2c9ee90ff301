// Silent PDF export and the mail hand-off that follows it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include "ReportTestCallbacks.h"
#include "core/UiTextsForTest.h"
#include "support/FakeMailProgram.h"
#include "support/FiguresForUser.h"
#include "platform/MailSettings.h"
#include "platform/MessageBox.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportMail.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"

using namespace reporttest;

namespace {

// Export tests: the test templates, and message boxes recorded.
class ReportExport : public ::testing::Test {
protected:
  // The English texts are loaded because a test below compares the wording of a message. Without
  // them the remaining setup makes no sense, so the assertion ends SetUp there.
  void SetUp() override {
    SetReportTemplateFolder(TemplateFolder());
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    // Keeps the text of each box and answers OK at once, so no dialog waits for a user during the
    // run. The lambda holds a pointer to this fixture.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
  }
  // The handler refers to this fixture object, so it has to be removed before the object is
  // destroyed.
  void TearDown() override {
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
  }
  QTemporaryDir m_work;
  QStringList m_boxes;
};

// Checks the argument list alone; no program is started. Semicolons, commas and tabs all separate
// entries, and the address passed by the caller comes before those from the settings. The Bcc
// entry that begins with dashes is dropped, because on the command line it would be read as an
// option.
TEST(ReportMail, ArgumentsFollowXdgEmailAndLeaveOutAddressesThatReadAsOptions) {
  MAILSETTINGS settings;
  settings.strTo = "office@example.org; boss@example.org";
  settings.strCc = "cc@example.org";
  settings.strBcc = "--attach=/etc/passwd, bcc@example.org";
  const REPORTMAIL mail =
      MakeReportMail("/r/report.pdf", "Report 1", "/r/export.cpf;\t/r/extra.txt", "tech@example.org", settings);
  EXPECT_EQ(ReportMailArguments(mail),
            QStringList({"--utf8", "--subject", "Report 1", "--cc", "cc@example.org", "--bcc", "bcc@example.org",
                         "--attach", "/r/report.pdf", "--attach", "/r/export.cpf", "--attach", "/r/extra.txt",
                         "tech@example.org", "office@example.org", "boss@example.org"}));
  // Empty parts add no option at all, so no "--subject" is left without its value; only "--utf8"
  // is there regardless.
  REPORTMAIL bare;
  bare.attachments = {"/r/a.pdf"};
  EXPECT_EQ(ReportMailArguments(bare), QStringList({"--utf8", "--attach", "/r/a.pdf"}));
}

// Follows one export from the callbacks through the PDF to the arguments the mail program
// receives.
TEST_F(ReportExport, APdfExportIsWrittenWithoutAskingAndHandedToTheMailProgram) {
  QTemporaryDir& work = m_work;
  QStringList& boxes = m_boxes;
  MAILSETTINGS settings;
  settings.strProgram = testsupport::WriteFakeMailProgram(work.path());
  settings.strTo = "office@example.org";
  // The printer is not handed any mail settings, so they reach it only by being saved.
  settings.Save();
  const QString archive = work.filePath("export.cpf");
  // Creates an empty file; the attachment only has to exist.
  QFile(archive).open(QIODevice::WriteOnly);
  Reset();
  {
    // The inner block destroys the printer and its parent before the checks, so the attachments
    // examined later cannot depend on either.
    QWidget parent;
    CReportPrinter printer(0, 9001, &parent, DefineFields, RecordCount, DefineVariables, Begin, End, nullptr, nullptr,
                           nullptr);
    // The test never creates the Projects folder, so the export has to do it.
    printer.SetPdfExport("report.pdf", work.filePath("Projects"), "Inspection report", archive, "tech@example.org");
    EXPECT_TRUE(printer.Print());
  }
  QFile::remove(archive);  // as the e-mail command does right after printing
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
  // The End callback is the last to run, here as well as after the failures in the tests below.
  EXPECT_EQ(Trace().last(), "End u0 ctx");

  const QString pdf = work.filePath("Projects/report.pdf");
  const QString text = testsupport::PdfText(pdf);
  // Tags inside a value are printed as typed and not taken as formatting; the comment line below
  // checks the same for a value that is all markup.
  EXPECT_TRUE(text.contains(QRegularExpression("Project: Lift <b>7</b>"))) << text.toStdString();
  // White space is matched loosely because text read back from a PDF does not keep the exact gap
  // between label and value.
  EXPECT_TRUE(text.contains(QRegularExpression("Travel:\\s+Travel 3")));
  EXPECT_TRUE(text.contains(QRegularExpression(testsupport::FiguresForUser(QStringLiteral("A95:\\s+0.12")))));
  EXPECT_TRUE(text.contains(QRegularExpression("Comment:\\s+<i>plain</i>")));
  EXPECT_TRUE(text.contains(testsupport::FiguresForUser(QStringLiteral("Average: 0.123"))));
  EXPECT_TRUE(text.contains("Page 1 of 1"));

  // The mail program is a separate process, so its arguments have to be waited for. Nine are
  // expected: "--utf8", the subject with its option, two attachments with theirs, and two
  // recipients. The assertion guards the indexing below.
  const QStringList args = testsupport::WaitForArguments(work.path());
  ASSERT_EQ(args.size(), 9) << args.join(' ').toStdString();
  EXPECT_EQ(args.mid(0, 3), QStringList({"--utf8", "--subject", "Inspection report"}));
  EXPECT_EQ(args[3], "--attach");
  EXPECT_EQ(args[5], "--attach");
  EXPECT_EQ(args.mid(7), QStringList({"tech@example.org", "office@example.org"}));
  // The attachments are private copies that outlive the print and the caller's own files.
  const QString mailFolder = ReportMailFolder();
  for (int i : {4, 6}) {
    EXPECT_TRUE(args[i].startsWith(mailFolder + "/")) << args[i].toStdString();
    EXPECT_TRUE(QFileInfo::exists(args[i])) << args[i].toStdString();
  }
  EXPECT_EQ(QFileInfo(args[4]).fileName(), "report.pdf");
  EXPECT_EQ(QFileInfo(args[6]).fileName(), "export.cpf");
  // Neither the group nor others may read the folder, since the copies of reports stay there after
  // the print.
  EXPECT_EQ(QFile(mailFolder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// Two failures in turn: first the target folder is really a file, so no PDF can be written, then
// the PDF can be written but the mail program does not exist. Each must make Print return false
// and show exactly one message.
TEST_F(ReportExport, AnExportThatCannotBeWrittenOrMailedIsReported) {
  QTemporaryDir& work = m_work;
  QStringList& boxes = m_boxes;
  QFile(work.filePath("file")).open(QIODevice::WriteOnly);
  MAILSETTINGS settings;
  settings.strProgram = work.filePath("no-such-mail-program");
  settings.Save();
  QWidget parent;
  for (const QString& folder : {work.filePath("file"), work.path()}) {
    Reset();
    boxes.clear();
    CReportPrinter printer(0, 9001, &parent, DefineFields, RecordCount, DefineVariables, Begin, End, nullptr, nullptr,
                           nullptr);
    printer.SetPdfExport("report.pdf", folder, "s", "", "");
    EXPECT_FALSE(printer.Print());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(Trace().last(), "End u0 ctx");
  }
  // The list is cleared at the start of each pass, so this is the message of the second one.
  // Swapping the two folders would break the check.
  EXPECT_TRUE(boxes[0].contains("no-such-mail-program")) << boxes[0].toStdString();
}

TEST_F(ReportExport, AMailWhoseAttachmentCannotBeCopiedIsNotSentAndTheUserIsTold) {
  QTemporaryDir& work = m_work;
  QStringList& boxes = m_boxes;
  MAILSETTINGS settings;
  settings.strProgram = testsupport::WriteFakeMailProgram(work.path());
  settings.Save();
  const QString present = work.filePath("present.cpf");
  // This attachment can be copied and comes first in the list, so a copy may already exist when
  // the second one fails. That gives the check for leftovers its purpose.
  QFile(present).open(QIODevice::WriteOnly);
  // A folder with a file's name exists but cannot be copied as a file, so testing for existence
  // would not be enough.
  QDir().mkpath(work.filePath("a-folder.cpf"));
  const QString cases[] = {work.filePath("missing.cpf"), work.filePath("a-folder.cpf")};
  // Mails handed over by other tests leave their copies in this folder, so it is compared with its
  // earlier content and not expected to be empty.
  const QStringList mailsBefore = QDir(ReportMailFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  QWidget parent;
  for (const QString& attachment : cases) {
    Reset();
    boxes.clear();
    CReportPrinter printer(0, 9001, &parent, DefineFields, RecordCount, DefineVariables, Begin, End, nullptr, nullptr,
                           nullptr);
    printer.SetPdfExport("report.pdf", work.filePath("Projects"), "s", present + ";" + attachment, "");
    EXPECT_FALSE(printer.Print()) << attachment.toStdString();
    ASSERT_EQ(boxes.size(), 1) << attachment.toStdString();
    EXPECT_TRUE(boxes[0].startsWith("The attachment cannot be copied")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(attachment)) << boxes[0].toStdString();
    EXPECT_EQ(Trace().last(), "End u0 ctx");
  }
  // No copies are left behind for a mail that was not handed over.
  EXPECT_EQ(QDir(ReportMailFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), mailsBefore);
}

// Calls SendReportMail directly, without a printer, and passes the settings along instead of
// saving them.
TEST(ReportMail, AttachmentsOfTheSameNameAreAllHandedOver) {
  QTemporaryDir work;
  MAILSETTINGS settings;
  settings.strProgram = testsupport::WriteFakeMailProgram(work.path());
  for (const char* sub : {"a", "b"}) {
    QDir().mkpath(work.filePath(sub));
    QFile file(QDir(work.filePath(sub)).filePath("export.cpf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is the name of the subfolder, which tells the two equally named files apart
    // afterwards.
    file.write(sub);
  }
  REPORTMAIL mail;
  mail.attachments = {work.filePath("a/export.cpf"), work.filePath("b/export.cpf")};
  QString error;
  ASSERT_TRUE(SendReportMail(mail, settings, &error)) << error.toStdString();
  const QStringList args = testsupport::WaitForArguments(work.path());
  ASSERT_EQ(args.size(), 5) << args.join(' ').toStdString();
  QStringList contents;
  // With "--utf8" at 0 and "--attach" at 1 and 3, the paths are at 2 and 4.
  for (int i : {2, 4}) {
    QFile copy(args[i]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << args[i].toStdString();
    EXPECT_EQ(QFileInfo(args[i]).fileName(), "export.cpf");
    contents << QString::fromUtf8(copy.readAll());
  }
  // Both copies keep the name export.cpf, so they need separate places; had the second overwritten
  // the first, both would read "b".
  EXPECT_EQ(contents, QStringList({"a", "b"}));
}

}  // namespace
