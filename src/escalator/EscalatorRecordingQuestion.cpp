/*
 * Hands the project tree a callback that runs the modal escalator dialog and turns its fields into
 * one choice. Closing it with anything but OK returns no value, so a cancelled question stays
 * distinct from an answer.
 */
#include "escalator/EscalatorRecordingQuestion.h"

#include "escalator/CMeasInfoEscalatorDlg.h"
#include "platform/MessageBox.h"
#include "projects/CProjectTreeFileCommands.h"

void RegisterEscalatorRecordingQuestion() {
  using CHOICE = CProjectTreeFileCommands::ESCALATORCHOICE;
  CProjectTreeFileCommands::SetEscalatorQuestion(
      [](QWidget* owner, const QString& info, int positioning) -> std::optional<CHOICE> {
    CMeasInfoEscalatorDlg dialog(owner);
    dialog.m_strInfo = info;
    dialog.m_nPositioning = positioning;
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return CHOICE{dialog.m_nPositioning, dialog.m_nDirection, dialog.m_nHandrailSide};
  });
}
