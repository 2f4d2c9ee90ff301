#pragma once
// The text of a PDF as pdftotext (poppler-utils) reads it, with the page layout kept, so a
// label and its value stand on one line; pages are separated by form feeds.
#include <QProcess>
#include <QString>

namespace testsupport {

inline QString PdfText(const QString& pdfPath) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
  if (!process.waitForFinished(10000) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace testsupport
