// Every key of the settings page against the code that reads it: on a fresh profile each reader
// applies its own default, so the default each reader passes with the key must be the value the
// page shows for it. Readers that go through the settings table (ReadSettingInt,
// ReadSettingText and the helpers built on them) apply the page's value by construction; this
// test reads the program's sources for every other read of a page key and compares.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <optional>
#include <vector>

#include "core/LanguageStrings.h"
#include "core/SettingsTable.h"
#include "core/UiTextsForTest.h"
#include "platform/GridValue.h"

namespace {

// One value the settings page shows for a key on a fresh profile.
struct SHOWNDEFAULT {
  QString section, key;
  int kind = 0;
  int number = 0;     // integer, choice, check box, colour, font size
  double decimal = 0.0;
  QString text;
};

std::vector<SHOWNDEFAULT> ShownDefaults() {
  std::vector<SHOWNDEFAULT> shown;
  for (const SETTINGDEF& d : BuildSettingsTable(ManualScalingFormat(0)).items) {
    if (d.strKey.isEmpty()) {  // a font: its two keys in its own section
      shown.push_back({d.strSection, QStringLiteral("fntName"), d.nKind, 0, 0.0, d.strDefault});
      shown.push_back({d.strSection, QStringLiteral("fntSizeV3"), d.nKind, d.nDefault, 0.0, {}});
    } else {
      shown.push_back({d.strSection, d.strKey, d.nKind, d.nDefault, d.dDefault, d.strDefault});
    }
  }
  return shown;
}

// One read of a profile key in the sources, with the default it passes.
struct PROFILEREAD {
  QString where;    // file:line
  QString section;  // the literal section; empty when the call names it by a variable
  QString key;
  QString fallback;  // the default argument as written
};

QString SourceLine(const QString& file, const QString& text, qsizetype at) {
  return QStringLiteral("%1:%2").arg(file).arg(text.left(at).count(QLatin1Char('\n')) + 1);
}

// The reads of GetProfileInt, GetProfileString and ProfileColour with a literal key (or one
// built at run time from a written pattern), of QSettings' value("Section/Key", default), and
// of ProfileFont with a literal section (its two keys, its face and size as written or
// declared).
std::vector<PROFILEREAD> ProfileReads(const QString& sourceRoot) {
  static const QRegularExpression call(
      QStringLiteral(R"re(\b(?:GetProfileInt|GetProfileString|ProfileColour)\(\s*(?:(?:QStringLiteral|QLatin1String)\("(\w+)"\)|[\w.]+)\s*,\s*(?:QStringLiteral|QLatin1String)\("(\w+)"\)\s*,\s*((?:[^();]|\((?:[^();]|\([^();]*\))*\))*)\))re"));
  static const QRegularExpression font(
      QStringLiteral(R"re(\bProfileFont\(\s*QStringLiteral\("(\w+)"\)\s*(?:,\s*QStringLiteral\("([^"]*)"\)\s*,\s*(\d+)\s*)?\))re"));
  // The same through QSettings: value("Section/Key", default).
  static const QRegularExpression settings(
      QStringLiteral(R"re(\.value\(\s*(?:QStringLiteral\()?"(\w+)/(\w+)"\)?\s*,\s*((?:[^();]|\([^();]*\))*)\))re"));
  // A key built at run time ("ColorCH%1"): which page key it reads is not written down.
  static const QRegularExpression built(
      QStringLiteral(R"re(\b(?:GetProfileInt|GetProfileString|ProfileColour)\(\s*(?:(?:QStringLiteral|QLatin1String)\("(\w+)"\)|[\w.]+)\s*,\s*QStringLiteral\("(\w*%\d\w*)"\))re"));
  static const QRegularExpression declared(
      QStringLiteral(R"re(ProfileFont\(const QString& section, const QString& face = QStringLiteral\("([^"]*)"\), int points = (\d+)\))re"));
  QFile looks(sourceRoot + QStringLiteral("/src/charts/ChartLooks.h"));
  const QRegularExpressionMatch fontDefaults =
      looks.open(QIODevice::ReadOnly) ? declared.match(QString::fromUtf8(looks.readAll())) : QRegularExpressionMatch();
  EXPECT_TRUE(fontDefaults.hasMatch()) << "the declared defaults of ProfileFont";

  std::vector<PROFILEREAD> reads;
  QDirIterator it(sourceRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(QLatin1String("/core/SettingDefaults.cpp"))) continue;  // the table itself
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll());
    const QString name = path.mid(sourceRoot.size() + 1);
    for (auto m = call.globalMatch(text); m.hasNext();) {
      const QRegularExpressionMatch r = m.next();
      reads.push_back({SourceLine(name, text, r.capturedStart()), r.captured(1), r.captured(2), r.captured(3).trimmed()});
    }
    for (auto m = settings.globalMatch(text); m.hasNext();) {
      const QRegularExpressionMatch r = m.next();
      reads.push_back({SourceLine(name, text, r.capturedStart()), r.captured(1), r.captured(2), r.captured(3).trimmed()});
    }
    for (auto m = built.globalMatch(text); m.hasNext();) {
      const QRegularExpressionMatch r = m.next();
      // Its key is the written pattern; the test names every page key it could stand for.
      reads.push_back({SourceLine(name, text, r.capturedStart()), r.captured(1), r.captured(2), QString()});
    }
    for (auto m = font.globalMatch(text); m.hasNext();) {
      const QRegularExpressionMatch r = m.next();
      const bool written = !r.captured(3).isEmpty();
      const QString where = SourceLine(name, text, r.capturedStart());
      const QString face = written ? r.captured(2) : fontDefaults.captured(1);
      reads.push_back({where, r.captured(1), QStringLiteral("fntName"), QStringLiteral("QStringLiteral(\"%1\")").arg(face)});
      reads.push_back({where, r.captured(1), QStringLiteral("fntSizeV3"), written ? r.captured(3) : fontDefaults.captured(2)});
    }
  }
  return reads;
}

// What a default argument applies, as an integer or a text; nothing for an expression the
// caller supplies (a parameter passed on from elsewhere).
std::optional<long long> IntegerDefault(const QString& written) {
  bool ok = false;
  const long long value = written.toLongLong(&ok, 0);
  return ok ? std::optional(value) : std::nullopt;
}

std::optional<QString> TextDefault(const QString& written) {
  static const QRegularExpression literal(QStringLiteral(R"re(^(?:QStringLiteral|QLatin1String)\("([^"]*)"\)$)re"));
  static const QRegularExpression uiText(QStringLiteral(R"re(^UiTextOfId\((\d+)\)$)re"));
  if (written == QLatin1String("QString()") || written == QLatin1String("{}")) return QString();
  if (const auto m = literal.match(written); m.hasMatch()) return m.captured(1);
  if (const auto m = uiText.match(written); m.hasMatch()) return UiTextOfId(m.captured(1).toInt());
  return std::nullopt;
}

// Whether a read of `read.key` applies what the page shows for `shown`; the reason if not.
std::optional<QString> Mismatch(const PROFILEREAD& read, const SHOWNDEFAULT& shown) {
  if (std::optional<long long> n = IntegerDefault(read.fallback)) {
    // A decimal setting is stored as its value × 1000.
    if (shown.kind == IT_DOUBLE) {
      if (static_cast<double>(*n) / 1000.0 != shown.decimal) return QStringLiteral("%1 / 1000 against %2").arg(*n).arg(shown.decimal);
    } else if (*n != shown.number) {
      return QStringLiteral("%1 against %2").arg(*n).arg(shown.number);
    }
    return std::nullopt;
  }
  if (std::optional<QString> t = TextDefault(read.fallback)) {
    if (*t != shown.text) return QStringLiteral("\"%1\" against \"%2\"").arg(*t, shown.text);
  }
  return std::nullopt;
}

TEST(SettingReaders, EveryReaderOfAPageKeyAppliesTheDefaultThePageShows) {
  ASSERT_TRUE(LoadEnglishUiTexts());
  const std::vector<SHOWNDEFAULT> shown = ShownDefaults();
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(kSettingItemCount + 6));  // six fonts, two keys each
  const std::vector<PROFILEREAD> reads = ProfileReads(QStringLiteral(QUILLON_SOURCE_DIR));
  ASSERT_GT(reads.size(), 100u) << "the sources were not read";

  int compared = 0;
  for (const PROFILEREAD& read : reads) {
    if (read.key.contains(QLatin1Char('%'))) {
      // A page key built at run time must be read through the settings table.
      const QString stem = read.key.left(read.key.indexOf(QLatin1Char('%')));
      for (const SHOWNDEFAULT& s : shown)
        if (s.key.startsWith(stem) && (read.section.isEmpty() || s.section == read.section))
          ADD_FAILURE() << read.where.toStdString() << ": " << s.section.toStdString() << "/" << s.key.toStdString()
                        << " read under a key built at run time with its own default, not through the settings table";
      continue;
    }
    for (const SHOWNDEFAULT& s : shown) {
      // A read naming its section by a variable may read the key of any page section.
      if (s.key != read.key || (!read.section.isEmpty() && s.section != read.section)) continue;
      if (IntegerDefault(read.fallback) || TextDefault(read.fallback)) ++compared;
      if (const std::optional<QString> reason = Mismatch(read, s))
        ADD_FAILURE() << read.where.toStdString() << ": " << s.section.toStdString() << "/" << s.key.toStdString()
                      << " read with " << reason->toStdString() << " on the settings page";
    }
  }
  // The readers with literal defaults found today (units, colours, fonts, filters, ports ...).
  EXPECT_GT(compared, 80);
}

}  // namespace
