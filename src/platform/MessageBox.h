#pragma once
// Message boxes of the program. Every box goes through ShowMessageBox, so that tests can
// answer and record them instead of showing a window.
#include <QPointer>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Button sets and icons, with the values the program's callers pass.
enum : unsigned {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_RETRYCANCEL = 0x05,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};

// Answers.
enum : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };

struct MESSAGEBOXREQUEST {
  QWidget* pOwner = nullptr;
  QString strText;
  QString strCaption;
  unsigned nType = MB_OK;
  QString strDetails;  // the box's details part, shown on the user's request and scrolled there
};

// Shows a modal message box and returns the answer (IDOK, IDCANCEL, IDRETRY, IDYES, IDNO).
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type);
// The same; while the box is on screen `shown` points at it, so that the code that asked for
// it can close it early (box->done(QMessageBox::Cancel) answers IDCANCEL). With a test
// handler set, the handler answers and `shown` stays empty.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type,
                   QPointer<QMessageBox>& shown);

// The same with a details part below the text (a long list, say), so that the box stays as high
// as its text however long the details are.
int ShowMessageBoxWithDetails(QWidget* owner, const QString& text, const QString& details, const QString& caption,
                              unsigned type);

// Replaces the interactive box; an empty handler restores it. Used by tests.
using MessageBoxHandler = std::function<int(const MESSAGEBOXREQUEST&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
