#pragma once
// Figures and dates on screen in the form of the UI language: the German UI writes no decimal
// point and no English month, the English UI no decimal comma and no German month, whatever
// the process locale. Version numbers after "V", "Version" or the product generation "NADR",
// dates with points ("30.05.26") and thousands groups are no figures.
#include <QRegularExpression>
#include <QString>
#include <QStringList>

inline QStringList ScreenFigureFaults(const QString& text, bool germanUi) {
  static const QRegularExpression point(QStringLiteral("(?<![\\d.,])(\\d+\\.\\d+)(?![\\d]|[.,]\\d)"));
  static const QRegularExpression comma(QStringLiteral("(?<![\\d.,])(\\d+,\\d+)(?![\\d]|[.,]\\d)"));
  static const QRegularExpression thousands(QStringLiteral("^[1-9]\\d{0,2}\\.\\d{3}$"));
  static const QRegularExpression version(QStringLiteral("(version|\\bv|\\bnadr)\\s*$"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression englishMonth(QStringLiteral(
      "\\b(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec|January|February|March|April|June|July|August|"
      "September|October|November|December)\\b"));
  static const QRegularExpression germanMonth(
      QStringLiteral("\\b(Januar|Februar|März|Mai|Juni|Juli|Oktober|Dezember|Mär|Okt|Dez)\\b"));
  QStringList faults;
  for (auto m = (germanUi ? point : comma).globalMatch(text); m.hasNext();) {
    const QRegularExpressionMatch found = m.next();
    if (germanUi && thousands.match(found.captured(1)).hasMatch()) continue;
    if (version.match(text.left(found.capturedStart(1)).trimmed()).hasMatch()) continue;
    faults << QStringLiteral("decimal %1 in '%2'").arg(germanUi ? QStringLiteral("point") : QStringLiteral("comma"), found.captured(1));
  }
  for (auto m = (germanUi ? englishMonth : germanMonth).globalMatch(text); m.hasNext();)
    faults << QStringLiteral("%1 month '%2'").arg(germanUi ? QStringLiteral("English") : QStringLiteral("German"), m.next().captured(1));
  return faults;
}
