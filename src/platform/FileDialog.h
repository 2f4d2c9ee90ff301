#pragma once
// File dialogs of the program. Every open and save dialog goes through ShowFileDialog, so that
// tests can answer and record them instead of showing a window.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct FILEDIALOGREQUEST {
  QWidget* pOwner = nullptr;
  bool bSave = false;       // a save dialog (asks before replacing a file), else an open dialog
  QString strCaption;       // empty: the system's title
  QString strFolder;        // the folder it starts in; empty: the system's default place
  QString strFileName;      // the file name it proposes
  QString strFilter;        // Qt form: "CPF files (*.cpf)"; filters separated by ";;"
  QString strDefaultSuffix; // added to a typed name without one (no dot)
  bool bMultiple = false;   // an open dialog that takes several files (ShowOpenFilesDialog)
  bool bFolder = false;     // a folder is chosen, not a file
};

// Shows a modal file dialog on the user-interface thread and returns the chosen path, or an
// empty text when the user cancelled.
QString ShowFileDialog(const FILEDIALOGREQUEST& request);

// An open dialog for several files (bMultiple is set): the chosen paths in the order the
// dialog gives them, none when the user cancelled. A test handler answers them one per line.
QStringList ShowOpenFilesDialog(FILEDIALOGREQUEST request);

// Replaces the interactive dialog; an empty handler restores it. Used by tests.
using FileDialogHandler = std::function<QString(const FILEDIALOGREQUEST&)>;
void SetFileDialogHandler(FileDialogHandler handler);
