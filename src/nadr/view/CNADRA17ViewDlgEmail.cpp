// The e-mail command of the test view: the inspection report as a PDF, optionally with the
// project's archive, handed to the mail program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrReportJob.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "reports/CReportPrinter.h"

namespace {
constexpr const char* kNadrMailSection = "NADRreportEmail";

int NadrMailInt(const char* key) { return ReadSettingInt(kNadrMailSection, key); }
}  // namespace

NADRMAILREQUEST CNADRA17ViewDlg::MailRequest() const {
  NADRMAILREQUEST request;
  request.subject = ReadSettingText(kNadrMailSection, "subject");
  if (NadrMailInt("addProjName") != 0) request.subject += QLatin1Char(' ') + m_measurement.project.Name;
  if (NadrMailInt("addProjSerial") != 0) request.subject += QLatin1Char(' ') + m_measurement.project.aFabriknummer;
  request.recipient = ReadSettingText(kNadrMailSection, "address");
  request.withArchive = NadrMailInt("addCPFfile") != 0;
  return request;
}

bool CNADRA17ViewDlg::ExportProjectArchive(const QString& path) {
  QWidget* main = window();
  if (main == nullptr || main == this) return false;
  // The main window answers 0 whatever the project page did; the send returns only once the
  // page is done, and the path lies in this mail's own new folder, so the archive was written
  // exactly when the file is there.
  QString target = path;
  SendMessage(main, WM_EXPORT_PROJECT_TO_FILE, 0, m_measurement.project.DataID, MakeMessagePayload(&target));
  return QFileInfo(path).isFile();
}

void CNADRA17ViewDlg::OnEmailReport() {
  if (WaitForEvaluation(&CNADRA17ViewDlg::OnEmailReport)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SaveReportHeaderLines();
  const NADRMAILREQUEST request = MailRequest();
  // The report and the archive are written into a folder of this mail alone; the mail hand-off
  // keeps its own copies for the mail program, so the folder goes when the command ends.
  QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("quillon-mail-XXXXXX")));
  if (!folder.isValid()) {
    QApplication::restoreOverrideCursor();
    ShowMessageBox(this, UiTextOfId(925).arg(folder.errorString()), QString(),
                   MB_OK | MB_ICONERROR);
    return;
  }
  QString attachments;
  if (request.withArchive) {
    const QString archive = folder.filePath(QStringLiteral("export.cpf"));
    if (ExportProjectArchive(archive)) {
      attachments = archive;
    } else {
      QApplication::restoreOverrideCursor();
      const int answer = ShowMessageBox(
          this, UiTextOfId(924), QString(),
          MB_YESNO | MB_ICONQUESTION);
      if (answer != IDYES) return;
      QApplication::setOverrideCursor(Qt::WaitCursor);
    }
  }
  {
    CReportPrinter printer(0, ReportTemplateId(), this, &NadrReportDefineRecord, &NadrReportCountRecords,
                           &NadrReportDefineVariables, &NadrReportHasOwner, &NadrReportCleanup, nullptr, nullptr, nullptr);
    printer.SetPdfExport(QStringLiteral("report.pdf"), folder.path(), request.subject, attachments, request.recipient);
    m_strReportFolder = printer.JobFolder();
    QApplication::restoreOverrideCursor();
    printer.Print();
  }
  m_strReportFolder.clear();
}
