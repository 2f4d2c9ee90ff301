#include "platform/FileDialog.h"

#include <QFileDialog>
#include <QPointer>

#include "platform/RunOnUiThread.h"

namespace {
FileDialogHandler& Handler() {
  static FileDialogHandler handler;
  return handler;
}
}  // namespace

QString ShowFileDialog(const FILEDIALOGREQUEST& request) {
  if (Handler()) return Handler()(request);
  QString chosen;
  RunOnUiThread(
      [&request, &chosen] {
        QPointer<QWidget> owner = request.pOwner;
        QFileDialog dialog(owner, request.strCaption, request.strFolder, request.strFilter);
        dialog.setAcceptMode(request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.strDefaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.strDefaultSuffix);
        if (!request.strFileName.isEmpty()) dialog.selectFile(request.strFileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
        chosen = dialog.selectedFiles().constFirst();
        return 1;
      },
      0);
  return chosen;
}

void SetFileDialogHandler(FileDialogHandler handler) { Handler() = std::move(handler); }
