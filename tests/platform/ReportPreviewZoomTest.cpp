// The report preview's zoom field and page field show and take figures in the UI language's
// form, whatever the process locale; the dialog's own zooming and fitting keep working.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "QtDialogLanguage.h"
#include "platform/report/CReportJob.h"
#include "platform/report/ReportPreview.h"
#include "support/ModalDialog.h"
#include "support/WaitUntil.h"

namespace {

class PreviewZoom : public QtDialogInUiLanguage {
protected:
  // A report of a few pages, printed through the engine as the program prints one.
  std::shared_ptr<const CReportDocument> TwoPageReport() {
    const QString path = m_dir.filePath("report.html");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<!--part record--><p>{{Row.text}}</p>");
    file.close();
    const int job = CReportJob::Open();
    CReportJob& report = *CReportJob::Find(job);
    EXPECT_EQ(report.PrintStart(path, nullptr, "Printing"), REPORT_OK);
    report.PrintPageObjects();
    QStringList lines;
    for (int i = 0; i < 80; ++i) lines << QStringLiteral("line %1").arg(i);
    report.DefineField("Row.text", lines.join('\n'));
    int result = report.PrintFields();
    while (result == REPORT_WRN_REPEAT_DATA) {
      report.PrintPageObjects();
      result = report.PrintFields();
    }
    EXPECT_EQ(result, REPORT_OK);
    report.PrintEnd();
    auto document = report.Document();
    CReportJob::Close(job);
    return document;
  }
  // The factor a zoom text in the UI language's form stands for, in percent.
  static double PercentOf(QString text) {
    return QLocale().toDouble(text.remove('%').trimmed());
  }
  // "12,5 %" in German, "12.5%" in English.
  QString Percent(const char* figure) const {
    return GermanUi() ? QString::fromLatin1(figure).replace('.', ',') + QStringLiteral(" %")
                      : QString::fromLatin1(figure) + '%';
  }

  QTemporaryDir m_dir;
};

TEST_P(PreviewZoom, FactorsAndPagesShowInTheUiLanguageAndTypedFactorsAreTaken) {
  const auto document = TwoPageReport();
  ASSERT_GE(document->PageCount(), 2);
  bool checked = false;
  OnModalDialog([&](QDialog& shown) {
    const RejectDialogOnExit closer{shown};
    auto* dialog = qobject_cast<QPrintPreviewDialog*>(&shown);
    ASSERT_NE(dialog, nullptr);
    auto* combo = dialog->findChild<QComboBox*>();
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_TRUE(combo && preview);
    QLineEdit* zoom = combo->lineEdit();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return preview->pageCount() >= 2 && !zoom->text().isEmpty(); }));

    // The factors offered and the fitted page's factor.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    const QStringList offered = {Percent("12.5"), Percent("25"),  Percent("50"),  Percent("100"), Percent("125"),
                                 Percent("150"),  Percent("200"), Percent("400"), Percent("800")};
    EXPECT_EQ(items.join(" | ").toStdString(), offered.join(" | ").toStdString());
    EXPECT_EQ(FigureFaults(zoom->text()), "") << zoom->text().toStdString();
    EXPECT_NEAR(PercentOf(zoom->text()), preview->zoomFactor() * 100, 0.051) << zoom->text().toStdString();

    // The page field and the page count beside it.
    QStringList pageTexts;
    for (const QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      if (edit != zoom) pageTexts << edit->text();
    for (const QLabel* label : dialog->findChildren<QLabel*>())
      if (label->text().startsWith(QLatin1String("/ "))) pageTexts << label->text();
    EXPECT_EQ(pageTexts.join(" | ").toStdString(), QStringLiteral("1 | / %1").arg(preview->pageCount()).toStdString());

    // A factor typed in the UI language's form is taken, and the fitting lets go.
    zoom->setFocus();
    zoom->selectAll();
    QTest::keyClicks(zoom, GermanUi() ? "75,5" : "75.5");
    QTest::keyClick(zoom, Qt::Key_Return);
    EXPECT_NEAR(preview->zoomFactor(), 0.755, 1e-9);
    EXPECT_EQ(zoom->text().toStdString(), Percent("75.5").toStdString());
    EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
    auto* fitWidth = dialog->findChild<QAction*>(QStringLiteral("fitWidthAction"));
    ASSERT_NE(fitWidth, nullptr);
    EXPECT_FALSE(fitWidth->isChecked());

    // A factor picked from the list, and one the dialog sets itself when it fits the width.
    combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
    const double picked = combo->currentIndex() == 0 ? 0.125 : 0.25;
    EXPECT_NEAR(preview->zoomFactor(), picked, 1e-9);
    EXPECT_EQ(zoom->text().toStdString(), combo->currentText().toStdString());
    fitWidth->trigger();
    EXPECT_TRUE(fitWidth->isChecked());
    EXPECT_EQ(preview->zoomMode(), QPrintPreviewWidget::FitToWidth);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return std::abs(PercentOf(zoom->text()) - preview->zoomFactor() * 100) < 0.051; }))
        << zoom->text().toStdString() << " at " << preview->zoomFactor();
    EXPECT_EQ(FigureFaults(zoom->text()), "") << zoom->text().toStdString();
    checked = true;
  });
  ShowReportPreview(*document, nullptr, QStringLiteral("Report"), QStringLiteral("PreviewZoomTest"));
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Languages, PreviewZoom, ::testing::Values("en", "de"), UiLanguageName);

}  // namespace
