#include "platform/report/PreviewZoomField.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/PlatformTexts.h"

namespace {

// The zoom the preview takes, in percent (Qt's own bounds).
constexpr double kLowestZoomPercent = 1.0;
constexpr double kHighestZoomPercent = 1000.0;

// The UI language's numbers without thousands groups, as every figure of the program.
QLocale ZoomFigureLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

QLocale QtZoomFigureLocale() {
  QLocale locale = QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

// "38,5 %" in German, "38.5%" in English; a whole factor without decimals.
QString ZoomText(double percent) {
  const double rounded = std::round(percent * 10.0) / 10.0;
  const int decimals = rounded == std::floor(rounded) ? 0 : 1;
  return PlatformText(201, "%1%").arg(ZoomFigureLocale().toString(rounded, 'f', decimals));
}

// The factor of a zoom text written in locale's form, with or without its percent sign.
std::optional<double> ZoomOfText(QString text, const QLocale& locale) {
  text.remove(QLatin1Char('%'));
  bool ok = false;
  const double percent = locale.toDouble(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return percent;
}

// What the user may type: up to four digits, one decimal in the UI language's form, spaces and
// the percent sign.
QValidator* MakeZoomValidator(QObject* parent) {
  const QString point = QRegularExpression::escape(ZoomFigureLocale().decimalPoint());
  return new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\s*\\d{1,4}(%1\\d?)?\\s*%?\\s*").arg(point)), parent);
}

// The fit buttons let go of their fitting, as the dialog does when the user picks a factor.
void StopFittingPreview(QPrintPreviewDialog& dialog) {
  auto* width = dialog.findChild<QAction*>(QStringLiteral("fitWidthAction"));
  auto* page = dialog.findChild<QAction*>(QStringLiteral("fitPageAction"));
  if (!width || !page) return;
  if (QActionGroup* group = width->actionGroup()) group->setExclusive(false);
  width->setChecked(false);
  page->setChecked(false);
}

// Rewrites a factor the dialog wrote in the C form into the UI language's form; text the user
// is typing is left alone.
void ShowQtZoomInUiForm(QLineEdit& edit) {
  if (edit.isModified()) return;
  const std::optional<double> percent = ZoomOfText(edit.text(), QtZoomFigureLocale());
  if (!percent) return;
  const QString shown = ZoomText(*percent);
  if (shown != edit.text()) edit.setText(shown);
}

}  // namespace

void ShowPreviewZoomInUiLanguage(QPrintPreviewDialog& dialog) {
  auto* combo = dialog.findChild<QComboBox*>();
  auto* preview = dialog.findChild<QPrintPreviewWidget*>();
  if (!combo || !preview || !combo->lineEdit()) return;
  QLineEdit* edit = combo->lineEdit();

  for (int i = 0; i < combo->count(); ++i) {
    if (const std::optional<double> percent = ZoomOfText(combo->itemText(i), QtZoomFigureLocale()))
      combo->setItemText(i, ZoomText(*percent));
  }
  edit->setValidator(MakeZoomValidator(edit));
  ShowQtZoomInUiForm(*edit);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { ShowQtZoomInUiForm(*edit); });

  // A factor typed or picked is read in the UI language's form (the dialog would read it in
  // the C form and ignore "38,5 %").
  QObject::disconnect(combo, nullptr, &dialog, nullptr);
  QObject::disconnect(edit, nullptr, &dialog, nullptr);
  const auto apply = [&dialog, preview, edit] {
    const std::optional<double> typed = ZoomOfText(edit->text(), ZoomFigureLocale());
    if (!typed) return;
    const double percent = std::clamp(*typed, kLowestZoomPercent, kHighestZoomPercent);
    preview->setZoomFactor(percent / 100.0);
    edit->setText(ZoomText(percent));
    StopFittingPreview(dialog);
  };
  QObject::connect(edit, &QLineEdit::editingFinished, &dialog, apply);
  QObject::connect(combo, &QComboBox::currentIndexChanged, &dialog, apply);
}
