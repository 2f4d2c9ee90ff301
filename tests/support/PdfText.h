#pragma once
// The text of a PDF as pdftotext (poppler-utils) reads it, with the page layout kept, so a
// label and its value stand on one line; pages are separated by form feeds. Empty when the
// file cannot be read.
#include <QString>

#include "support/ProgramOutput.h"

namespace testsupport {

inline QString PdfText(const QString& pdfPath) {
  const auto text = ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
  return text ? QString::fromUtf8(*text) : QString();
}

}  // namespace testsupport
