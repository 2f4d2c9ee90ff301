/*
 * Carries printer choices between a QPrinter and one settings group, with both functions sharing
 * the same four keys. Stored values are checked before use, so a missing or odd entry does not
 * stop the restore.
 */
#include "platform/report/ReportPrinterSettings.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

void RestorePrinterSettings(QPrinter& printer, const QString& group) {
  QSettings settings;
  settings.beginGroup(group);
  const QString name = settings.value(QStringLiteral("PrinterName")).toString();
  if (!name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull()) printer.setPrinterName(name);
  const int copies = settings.value(QStringLiteral("Copies"), 1).toInt();
  // A stored 0, 1000 or unreadable text (read as 0) leaves the printer's own count.
  if (copies >= 1 && copies <= 999) printer.setCopyCount(copies);
  const int duplex = settings.value(QStringLiteral("Duplex"), int(QPrinter::DuplexNone)).toInt();
  if (duplex >= QPrinter::DuplexNone && duplex <= QPrinter::DuplexShortSide)
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(duplex));
  const int color = settings.value(QStringLiteral("ColorMode"), int(QPrinter::Color)).toInt();
  // Anything but the grayscale value means colour.
  printer.setColorMode(color == QPrinter::GrayScale ? QPrinter::GrayScale : QPrinter::Color);
}

void SavePrinterSettings(const QPrinter& printer, const QString& group) {
  QSettings settings;
  settings.beginGroup(group);
  // With PDF output an empty name is stored, which the next restore skips, keeping the default
  // printer.
  settings.setValue(QStringLiteral("PrinterName"),
                    printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString());
  settings.setValue(QStringLiteral("Copies"), printer.copyCount());
  settings.setValue(QStringLiteral("Duplex"), int(printer.duplex()));
  settings.setValue(QStringLiteral("ColorMode"), int(printer.colorMode()));
}
