#pragma once
// The save dialog of the program's CSV exports: "*.csv", the CSV filter, the default suffix
// "csv" and the question before an existing file is replaced.
#include <QString>

class QWidget;

// Asks for the target; empty when the user cancelled. The dialog starts in the desktop's
// "Charts" folder when `chartsFolder` is set and that folder exists, else on the desktop (the
// home folder when there is no desktop).
QString AskCsvSavePath(QWidget* owner, bool chartsFolder);
