#pragma once
// Requests of the project page that talk to the user: deleting a project from the tree, and
// taking over the project data of a test-control unit file or of an inspection device's
// recording.
#include <QString>

#include <functional>

class QSqlError;
class QWidget;
class CProjectDatabase;
class IProjectDataChooser;

// Nothing for a negative DataID. Asks "Shall the selected project really be deleted?" (Yes,
// No, Cancel); any answer but Yes changes nothing. Otherwise marks the row, removes the node
// with removeNode and deletes the project folder; when a step failed, shows the error. True
// when everything was deleted.
bool ConfirmAndDeleteProject(QWidget* owner, CProjectDatabase& db, int DataID, const std::function<bool()>& removeNode);

// Takes over the project data of the test-control unit file at path for project DataID
// (DeviceProjectData.h), asking with chooser where values differ. A missing project or a file
// that does not hold project data shows the invalid-file-format text (UI string 284), a failed write the save
// error. True when written.
bool TakeDovProjectDataFile(QWidget* owner, CProjectDatabase& db, const QString& path, int DataID,
                            IProjectDataChooser& chooser);

// The same for a recording of the lift inspection measuring device; a missing project or a file
// that does not load shows nothing.
bool TakeCaldrixProjectDataFile(QWidget* owner, CProjectDatabase& db, const QString& path, int DataID,
                                IProjectDataChooser& chooser);

// A failure of the page, shown with the caption "Error" and the error icon.
void ShowPageError(QWidget* owner, const QString& text);

// "The project data could not be saved.": a write to the project database failed.
void ShowProjectSaveError(QWidget* owner);
// The same naming the database file of `db` and why it took no change (`error`).
void ShowProjectSaveError(QWidget* owner, CProjectDatabase& db, const QSqlError& error);
