/*
 * Puts the user's questions and error boxes around database and file work done elsewhere. Each
 * request runs one worker call, turns a failure into a message box and reduces the outcome to a
 * bool. The error messages all end in ShowPageError, which fixes caption and icon.
 */
#include "projects/ProjectPageCommands.h"

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "projects/CProjectDatabase.h"
#include "projects/DbErrorText.h"
#include "projects/DeviceProjectData.h"
#include "projects/ProjectPageFiles.h"
#include "projects/TreeImportExport.h"

namespace {
// "The project data could not be saved in the project database:\n%1\n\n%2" (file, reason).
constexpr int kProjectNotSavedText = 1772;

// A UI string, or its English text when no language is loaded.
QString Text(int id, const char* english) {
  const QString text = UiTextOfId(id);
  return text.isEmpty() ? QString::fromUtf8(english) : text;
}
}  // namespace

bool ConfirmAndDeleteProject(QWidget* owner, CProjectDatabase& db, int DataID, const std::function<bool()>& removeNode) {
  // Refused before the question, so the user is not asked about a project that does not exist.
  if (DataID < 0) return false;
  if (ShowMessageBox(owner, Text(180, "Shall the selected project really be deleted?"), Text(149, "Question"),
                     MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
    return false;
  // The deletion stops at its first failed step, so the error below can appear when the row is
  // already marked deleted or the tree node is already gone.
  if (DeleteProjectData(db, DataID, removeNode)) return true;
  ShowPageError(owner, Text(181, "An error occurred while deleting the project."));
  return false;
}

bool TakeDovProjectDataFile(QWidget* owner, CProjectDatabase& db, const QString& path, int DataID,
                            IProjectDataChooser& chooser) {
  const DEVICEDATARESULT result = TakeDovProjectData(db, path, DataID, chooser);
  if (result == DEVICEDATARESULT::InvalidFile) ShowPageError(owner, InvalidFileFormatText());
  if (result == DEVICEDATARESULT::SaveFailed) ShowProjectSaveError(owner);
  // Only Saved counts as success; a result that is neither this nor one of the two failures above
  // gives false without a message.
  return result == DEVICEDATARESULT::Saved;
}

bool TakeCaldrixProjectDataFile(QWidget* owner, CProjectDatabase& db, const QString& path, int DataID,
                                IProjectDataChooser& chooser) {
  // InvalidFile gets no message on this path, so the false return value is all the caller learns
  // of it.
  const DEVICEDATARESULT result = TakeCaldrixProjectData(db, path, DataID, chooser);
  if (result == DEVICEDATARESULT::SaveFailed) ShowProjectSaveError(owner);
  return result == DEVICEDATARESULT::Saved;
}

void ShowPageError(QWidget* owner, const QString& text) {
  ShowMessageBox(owner, text, Text(182, "Error"), MB_ICONERROR);
}

void ShowProjectSaveError(QWidget* owner) {
  ShowPageError(owner, UiTextOfId(1249));
}

void ShowProjectSaveError(QWidget* owner, CProjectDatabase& db, const QSqlError& error) {
  ShowPageError(owner, DbFailureText(kProjectNotSavedText, db.DatabaseName(), error));
}
