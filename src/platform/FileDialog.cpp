/*
 * Answers file requests either from an installed handler or from a Qt dialog run on the
 * user-interface thread. Both public functions look for the handler first, and an empty one leads
 * to RunDialog. A cancelled dialog travels back as an empty list, which ShowFileDialog turns into
 * an empty text.
 */
#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QPointer>

#include "platform/FileDialogColumns.h"
#include "platform/RunOnUiThread.h"

namespace {
FileDialogHandler& Handler() {
  static FileDialogHandler handler;
  return handler;
}

// The interactive dialog: every path chosen, none when cancelled.
QStringList RunDialog(const FILEDIALOGREQUEST& request) {
  QStringList chosen;
  // The lambda uses the request and the result list by reference, so both must live until it has
  // run.
  RunOnUiThread(
      [&request, &chosen] {
        QPointer<QWidget> owner = request.pOwner;
        QFileDialog dialog(owner, request.strCaption, request.strFolder, request.strFilter);
        ShowFileColumnsInUiLanguage(dialog);
        dialog.setAcceptMode(request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A folder request takes precedence over bSave and bMultiple in choosing the file mode.
        if (request.bFolder) {
          dialog.setFileMode(QFileDialog::Directory);
          dialog.setOption(QFileDialog::ShowDirsOnly);
        } else if (request.bSave) {
          dialog.setFileMode(QFileDialog::AnyFile);
        } else {
          dialog.setFileMode(request.bMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
        if (!request.strDefaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.strDefaultSuffix);
        if (!request.strFileName.isEmpty()) dialog.selectFile(request.strFileName);
        if (dialog.exec() != QDialog::Accepted) return 0;
        chosen = dialog.selectedFiles();
        return 1;
      },
      0);
  return chosen;
}
}  // namespace

QString ShowFileDialog(const FILEDIALOGREQUEST& request) {
  if (Handler()) return Handler()(request);
  const QStringList chosen = RunDialog(request);
  return chosen.isEmpty() ? QString() : chosen.constFirst();
}

QStringList ShowOpenFilesDialog(FILEDIALOGREQUEST request) {
  // The request is a by-value copy, so setting these flags leaves the caller's own unchanged.
  request.bSave = false;
  request.bMultiple = true;
  // Empty lines are dropped, so an empty answer gives an empty list, just as a cancelled dialog
  // does.
  if (Handler()) return Handler()(request).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return RunDialog(request);
}

void SetFileDialogHandler(FileDialogHandler handler) { Handler() = std::move(handler); }
