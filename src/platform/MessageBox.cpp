/*
 * Shows modal Qt message boxes for callers that use MB_ flags and ID answers: the flags are split
 * into icon and buttons, and the button pressed is mapped back. While a handler is set, it gets
 * the request instead, no Qt box is made, and its answer goes to the caller unchanged.
 */
#include "platform/MessageBox.h"

#include <QMessageBox>

namespace {
// Built on first use, so a handler can be set even during static initialisation.
MessageBoxHandler& BoxHandler() {
  static MessageBoxHandler handler;
  return handler;
}

QMessageBox::Icon IconOf(unsigned type) {
  // Bits 4 to 7 choose the icon; ButtonsOf reads the low four.
  switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons ButtonsOf(unsigned type) {
  switch (type & 0x0F) {
    case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
    case MB_RETRYCANCEL: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

int AnswerOf(int button) {
  switch (button) {
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    case QMessageBox::Retry: return IDRETRY;
    default: return IDOK;
  }
}
}  // namespace

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) {
  QPointer<QMessageBox> shown;
  return ShowMessageBox(owner, text, caption, type, shown);
}

int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type,
                   QPointer<QMessageBox>& shown) {
  if (BoxHandler()) return BoxHandler()({owner, text, caption, type, {}});
  QMessageBox box(IconOf(type), caption, text, ButtonsOf(type), owner);
  // Set before exec, which blocks until the box closes; the pointer turns null when the box is
  // destroyed on return. With a handler it stays as passed.
  shown = &box;
  return AnswerOf(box.exec());
}

int ShowMessageBoxWithDetails(QWidget* owner, const QString& text, const QString& details, const QString& caption,
                              unsigned type) {
  if (BoxHandler()) return BoxHandler()({owner, text, caption, type, details});
  QMessageBox box(IconOf(type), caption, text, ButtonsOf(type), owner);
  box.setDetailedText(details);
  return AnswerOf(box.exec());
}

void SetMessageBoxHandler(MessageBoxHandler handler) { BoxHandler() = std::move(handler); }
