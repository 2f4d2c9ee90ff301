#pragma once
// The tip-of-the-day dialog: a heading, a text, a link, and a "don't show again" box.
// The caller fills the texts before running it and reads the box afterwards.
#include <QDialog>

class QCheckBox;
class QLabel;

class CTODLinkDlg : public QDialog {
  Q_OBJECT
public:
  explicit CTODLinkDlg(QWidget* parent = nullptr);

  QString m_strHeading;
  QString m_strBody;
  QString m_strLinkText;
  QString m_strLinkAddress;
  // Ticked = never offer the dialog again; taken from the box only when the user presses OK.
  bool m_bDontShow = false;

  int exec() override;
  void accept() override;

  QCheckBox* DontShowBox() const noexcept { return m_pDontShow; }
  QLabel* Link() const noexcept { return m_pLink; }

private:
  QLabel* m_pHeading;
  QLabel* m_pBody;
  QLabel* m_pLink;
  QCheckBox* m_pDontShow;
};
