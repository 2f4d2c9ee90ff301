/*
 * Builds and runs the comment dialog on the application's thread, whichever thread calls it; a
 * caller on another thread waits until it closes. Apply first offers the text to m_fnApply, when
 * one is set, and only an accepted text is copied back into m_strComment.
 */
#include "platform/ThreadHandOver.h"
#include "projects/CCommentEditDlg.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"

int CCommentEditDlg::DoModal() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return IDCANCEL;
  auto run = [this] {
    QDialog dialog(m_pParent);
    dialog.setObjectName(QStringLiteral("CCommentEditDlg"));
    const QString title = UiTextOfId(448);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(title, &dialog);
    text->setObjectName(QStringLiteral("static1213"));
    auto* edit = new QPlainTextEdit(m_strComment, &dialog);
    edit->setObjectName(QStringLiteral("edit1261"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("button2"));
    QPushButton* apply = buttons->addButton(UiTextOfId(331), QDialogButtonBox::AcceptRole);  // "Apply"
    apply->setObjectName(QStringLiteral("button1"));
    apply->setDefault(true);
    layout->addWidget(text);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // A false answer from m_fnApply leaves the dialog open with the typed text, so the user can
    // change it or cancel.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, &dialog, edit] {
      if (!m_fnApply || m_fnApply(edit->toPlainText())) dialog.accept();
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
    m_strComment = edit->toPlainText();
    return IDOK;
  };
  // A blocking hand-over to the thread already running would deadlock, so run() is called directly
  // there. Elsewhere the wait keeps result and run alive while the lambda uses them.
  if (QThread::currentThread() == app->thread()) return run();
  int result = IDCANCEL;
  HandOverTo(app, [&result, &run] { result = run(); }, Qt::BlockingQueuedConnection);
  return result;
}
