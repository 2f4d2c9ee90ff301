#pragma once
// The modal question what an escalator recording measured: where the sensor was (handrail or
// steps/pallets), which way the escalator moved and, on a handrail, which side. The caller
// sets the information text shown under the question, runs DoModal and reads the three
// choices after IDOK (-1: none chosen).
//
// Apply closes the dialog only when the position and the direction are chosen and, for a
// handrail, the side; choosing steps/pallets disables the side.
//
// The object itself is no window: DoModal builds the dialog on the user-interface thread.
#include <QPointer>
#include <QString>
#include <QWidget>

class QDialog;

class CMeasInfoEscalatorDlg {
public:
  // Choices of the three groups.
  enum : int { kNone = -1 };
  enum : int { kHandrail = 0, kSteps = 1 };   // m_nPositioning
  enum : int { kUp = 0, kDown = 1 };          // m_nDirection
  enum : int { kLeft = 0, kRight = 1 };       // m_nHandrailSide

  explicit CMeasInfoEscalatorDlg(QWidget* parent = nullptr);

  // IDOK when closed with Apply, IDCANCEL with Cancel, Escape, the close box, or when there
  // is no application.
  int DoModal();

  int m_nPositioning = kNone;
  int m_nDirection = kNone;
  int m_nHandrailSide = kNone;
  QString m_strInfo;

private:
  int RunDialog();

  QPointer<QWidget> m_pParent;
};
