#pragma once
// A printer's choices kept in the profile from one print to the next: the printer, the
// number of copies, duplex and colour. Each kind of report job keeps them under its own group.
#include <QString>

class QPrinter;

// Applies the choices saved under group; a printer that is no longer installed is left out.
void RestorePrinterSettings(QPrinter& printer, const QString& group);
void SavePrinterSettings(const QPrinter& printer, const QString& group);
