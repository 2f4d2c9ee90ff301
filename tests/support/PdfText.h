#pragma once
// The text of a PDF as pdftotext (poppler-utils) reads it, with the page layout kept, so a
// label and its value stand on one line; pages are separated by form feeds.
//
// Every report read here is checked on the way (scripts/check-report-pdf): a figure "nan",
// "inf", "0.000000", "-9999", "999.9" or "999.99", a unit with no figure before it or after a
// "-", a template tag left in, or a heading as the last line of a page fail the test that
// printed it. A report printed with the
// German texts asks for the German check as well (bGermanTexts): no English text of the
// catalogue, no figure with a decimal point and no English month, whatever the process locale;
// a report printed in the English UI has no decimal comma and no German month.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "support/ProgramOutput.h"

namespace testsupport {

struct PDFCHECK {
  bool bChecked = true;       // false only for a PDF that is no report (or a planted fault)
  bool bGermanTexts = false;  // printed with the German catalogue: no English text in it
  QStringList keepPoint;      // numbers that are no figures and keep their point (versions)
};

// The faults scripts/check-report-pdf finds in a PDF, one a line; empty when there is none or
// the test data folder (QUILLON_TEST_DATA, beside the scripts) is not known; a missing PDF is
// left to the test.
inline QString ReportPdfFaults(const QString& pdfPath, const PDFCHECK& check = {}) {
  const QString data = qEnvironmentVariable("QUILLON_TEST_DATA");
  if (data.isEmpty() || !QFileInfo::exists(pdfPath)) return QString();
  const QDir source(data + QStringLiteral("/../.."));
  QStringList arguments{source.filePath(QStringLiteral("scripts/check-report-pdf"))};
  // The UI language (Qt's default locale, which loading a catalogue sets as start-up does)
  // decides the decimal sign and the month names, whatever the process locale.
  const QLocale ui;
  if (check.bGermanTexts) {
    arguments << QStringLiteral("--german-texts") << source.filePath(QStringLiteral("resources/lang"));
    arguments << QStringLiteral("--ui-language") << QStringLiteral("de");
    for (const QString& text : check.keepPoint) arguments << QStringLiteral("--keep-point") << text;
  } else if (ui.language() == QLocale::English) {
    arguments << QStringLiteral("--ui-language") << QStringLiteral("en");
  }
  arguments << pdfPath;
  arguments.insert(1, QStringLiteral("--exit-zero"));
  const auto output = ProgramOutput(QStringLiteral(QUILLON_PYTHON), arguments);
  if (!output) return QStringLiteral("the report check did not run");
  const QString text = QString::fromUtf8(*output).trimmed();
  return text.endsWith(QStringLiteral("no fault")) ? QString() : text;
}

// With QUILLON_KEEP_REPORTS naming a folder, every PDF read here is also copied there (named
// after the test that printed it), so that its pages can be looked at.
inline void KeepReportPdf(const QString& pdfPath) {
  const QString folder = qEnvironmentVariable("QUILLON_KEEP_REPORTS");
  if (folder.isEmpty() || !QFileInfo::exists(pdfPath)) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()) : QStringLiteral("report");
  QDir().mkpath(folder);
  for (int n = 1;; ++n) {
    const QString target = QDir(folder).filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(n));
    if (!QFileInfo::exists(target)) {
      QFile::copy(pdfPath, target);
      return;
    }
  }
}

inline QString PdfText(const QString& pdfPath, const PDFCHECK& check = {}) {
  KeepReportPdf(pdfPath);
  if (check.bChecked) {
    const QString faults = ReportPdfFaults(pdfPath, check);
    if (!faults.isEmpty()) ADD_FAILURE() << faults.toStdString();
  }
  const auto text = ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
  return text ? QString::fromUtf8(*text) : QString();
}

}  // namespace testsupport
