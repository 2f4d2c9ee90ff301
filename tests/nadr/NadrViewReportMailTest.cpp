// The e-mail of the inspection report: the arguments the mail program receives (subject,
// attachments, recipient), the PDF and the project archive handed over, and what is left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "NadrViewReportFixture.h"
#include "core/AppGlobals.h"
#include "core/Profile.h"
#include "platform/MailSettings.h"
#include "projects/CProjectArchive.h"
#include "reports/ReportMail.h"
#include "support/FakeMailProgram.h"

namespace {

using namespace nadrviewtest;

class NadrViewMail : public NadrViewReport {
protected:
  void SetUp() override {
    NadrViewReport::SetUp();
    MAILSETTINGS settings;
    settings.strProgram = testsupport::WriteFakeMailProgram(m_work.path());
    settings.Save();
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return m_answer;
    });
  }
  void TearDown() override {
    MAILSETTINGS{}.Save();
    NadrViewReport::TearDown();
  }
  static void SetMail(const QString& subject, int addName, int addSerial, const QString& address, int addArchive) {
    WriteProfileString("NADRreportEmail", "subject", subject);
    WriteProfileInt("NADRreportEmail", "addProjName", addName);
    WriteProfileInt("NADRreportEmail", "addProjSerial", addSerial);
    WriteProfileString("NADRreportEmail", "address", address);
    WriteProfileInt("NADRreportEmail", "addCPFfile", addArchive);
  }
  // Sends the mail and returns the mail program's arguments.
  QStringList Mail() {
    QFile::remove(m_work.filePath("args.txt"));
    m_view->OnEmailReport();
    return testsupport::WaitForArguments(m_work.path());
  }
  // The mails handed over so far (each has a folder of its own).
  static int HandedOver() {
    return static_cast<int>(QDir(ReportMailFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
  }
  // Files the mail left in the data root's shared Projects folder.
  static QStringList LeftInProjects() {
    return QDir(QDir(g_strDataRoot).filePath("Projects")).entryList(QDir::Files);
  }

  QTemporaryDir m_work;
  int m_answer = IDOK;
};

TEST_F(NadrViewMail, TheReportAndTheArchiveGoToTheMailProgram) {
  OpenEvaluated([](PROJECTRECORD& r) { r.aFabriknummer = "S-100"; });
  KeepChecked(2);
  SetMail("Report", 1, 1, "tech@example.org", 1);
  const QStringList args = Mail();
  ASSERT_EQ(args.size(), 8) << args.join(' ').toStdString() << m_boxes.join('|').toStdString();
  EXPECT_EQ(args.mid(0, 3), QStringList({"--utf8", "--subject", "Report Lift A S-100"}));
  EXPECT_EQ(args[3], "--attach");
  EXPECT_EQ(args[5], "--attach");
  EXPECT_EQ(args[7], "tech@example.org");
  EXPECT_EQ(QFileInfo(args[4]).fileName(), "report.pdf");
  EXPECT_EQ(QFileInfo(args[6]).fileName(), "export.cpf");
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('\n').toStdString();

  // The PDF is the report of the checked tests with its front page.
  const QString text = testsupport::PdfText(args[4]);
  EXPECT_TRUE(text.contains("Lift inspection report")) << text.toStdString();
  EXPECT_TRUE(InOrder(text, CheckedHeadersOnScreen())) << text.toStdString();
  // The archive is one the project import reads.
  PROJECTIMPORTRESULT imported;
  EXPECT_TRUE(CProjectArchive::ImportProject(m_page->Database(), args[6], imported)) << imported.error.toStdString();
  EXPECT_GE(imported.DataID, 0);

  // A second mail: again nothing in the shared Projects folder, the first mail's files kept
  // for its mail program.
  EXPECT_EQ(Mail().size(), 8);
  EXPECT_TRUE(QFileInfo::exists(args[4]));
  EXPECT_TRUE(LeftInProjects().isEmpty()) << LeftInProjects().join(' ').toStdString();
}

TEST_F(NadrViewMail, SubjectRecipientAndAttachmentsFollowTheSettings) {
  OpenEvaluated([](PROJECTRECORD& r) { r.aFabriknummer = "S-100"; });
  KeepChecked(1);
  struct CASE {
    const char* subject;
    int addName, addSerial;
    const char* address;
    int addArchive;
    NADRMAILREQUEST expected;
  };
  const CASE cases[] = {
      {"Report", 0, 0, "", 0, {"Report", "", false}},
      {"Report", 1, 0, "a@example.org", 1, {"Report Lift A", "a@example.org", true}},
      {"R", 0, 1, "a@example.org", 0, {"R S-100", "a@example.org", false}},
      {"R", 1, 1, "", 2, {"R Lift A S-100", "", true}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.subject);
    SetMail(c.subject, c.addName, c.addSerial, c.address, c.addArchive);
    const NADRMAILREQUEST request = m_view->MailRequest();
    EXPECT_EQ(request.subject, c.expected.subject);
    EXPECT_EQ(request.recipient, c.expected.recipient);
    EXPECT_EQ(request.withArchive, c.expected.withArchive);
  }
  // Without a subject setting the report's title is the subject.
  QSettings().remove("NADRreportEmail");
  EXPECT_EQ(m_view->MailRequest().subject, "Lift inspection report");

  // Without the archive the PDF goes alone; a recipient that reads as an option is refused.
  SetMail("Report", 1, 1, "--help", 0);
  QStringList args = Mail();
  ASSERT_EQ(args.size(), 5) << args.join(' ').toStdString();
  EXPECT_EQ(QFileInfo(args[4]).fileName(), "report.pdf");
  args.removeAt(4);
  EXPECT_EQ(args, QStringList({"--utf8", "--subject", "Report Lift A S-100", "--attach"}));
}

TEST_F(NadrViewMail, AnArchiveThatCannotBeWrittenIsAskedAbout) {
  // A project the database does not know: the project page writes no archive.
  OpenEvaluated([](PROJECTRECORD& r) { r.DataID = 4711; });
  KeepChecked(1);
  SetMail("Report", 0, 0, "", 1);
  const int before = HandedOver();
  m_answer = IDNO;
  m_view->OnEmailReport();
  // The project page says why; then the question.
  ASSERT_EQ(m_boxes.size(), 2) << m_boxes.join('|').toStdString();
  EXPECT_TRUE(m_boxes[0].contains("could not be exported")) << m_boxes[0].toStdString();
  EXPECT_TRUE(m_boxes[1].contains("Send the report without it?")) << m_boxes[1].toStdString();
  EXPECT_EQ(HandedOver(), before);  // no mail

  m_answer = IDYES;
  const QStringList args = Mail();
  ASSERT_EQ(args.size(), 5) << args.join(' ').toStdString();  // the PDF alone
  EXPECT_EQ(QFileInfo(args[4]).fileName(), "report.pdf");
  EXPECT_TRUE(LeftInProjects().isEmpty());
}

}  // namespace
