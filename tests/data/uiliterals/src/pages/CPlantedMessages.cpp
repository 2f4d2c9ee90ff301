// Texts that reach a message box or a status line on the way round, beside lawful ones.
#include "pages/CPlantedMessages.h"

namespace {
const QString kPlantedSaveFailed = QStringLiteral("The planted file could not be saved.");
}  // namespace

void CPlantedMessages::ShowProblem(const QString& text) { ShowMessageBox(this, text, QString(), MB_OK); }

void CPlantedMessages::Report(int code) {
  auto status = [this](const QString& line) { m_pStatus->setText(line); };
  if (code == 1) ShowProblem(QStringLiteral("Planted message"));
  if (code == 2) ShowProblem(UiTextOfId(872));
  if (code == 3) status(QStringLiteral("Planted status line"));
  if (code == 4) ShowMessageBox(this, kPlantedSaveFailed, UiTextOfId(182), MB_OK);
  if (code == 5) status(QStringLiteral("%1 kN").arg(code));
}
