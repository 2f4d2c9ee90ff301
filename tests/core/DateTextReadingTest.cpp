// Dates typed by a user or kept as text in a file, read in both UI languages
// and both process locales: two-digit years around today, four-digit years in
// the short forms, ISO always.
#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "UiTextsForTest.h"
#include "core/DateTextReading.h"
#include "support/TimeZoneScope.h"

namespace {

const QDate kToday(2026, 12, 17);

// The four settings a text is read in: UI language (its catalogue loaded) and
// process locale.
struct SETTING {
  const char* uiLanguage;
  QLocale processLocale;
  const char* name;
};
const std::array<SETTING, 4> kSettings{{
    {"en", QLocale::c(), "English UI, C.UTF-8"},
    {"en", QLocale(QLocale::German, QLocale::Germany), "English UI, de_DE.UTF-8"},
    {"de", QLocale::c(), "German UI, C.UTF-8"},
    {"de", QLocale(QLocale::German, QLocale::Germany), "German UI, de_DE.UTF-8"},
}};

// Loads the catalogues of the UI languages in turn; the texts and the default
// locale the test program had come back at the end.
class DateTextReading : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_locale = QLocale();
    s_texts.assign(&g_szLanguageStrings[0][0],
                   &g_szLanguageStrings[0][0] + std::size(g_szLanguageStrings) * kLanguageSlotWidth);
  }
  static void TearDownTestSuite() {
    QLocale::setDefault(s_locale);
    std::copy(s_texts.begin(), s_texts.end(), &g_szLanguageStrings[0][0]);
  }
  // A text and what it reads as (ISO; "" for nothing) in each of the four
  // settings.
  struct TEXTCASE {
    const char* text;
    std::array<const char*, 4> expected;
  };
  // Reads every case's text with `read` in the four settings.
  template <class Read>
  void ExpectInEverySetting(const std::vector<TEXTCASE>& cases, Read read) {
    for (size_t s = 0; s < kSettings.size(); ++s) {
      ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(kSettings[s].uiLanguage)));
      for (const TEXTCASE& c : cases)
        EXPECT_EQ(read(QString::fromUtf8(c.text), kSettings[s].processLocale), QString::fromLatin1(c.expected[s]))
            << '"' << c.text << "\" " << kSettings[s].name;
    }
  }

  static inline QLocale s_locale;
  static inline std::vector<char16_t> s_texts;
};

}  // namespace

TEST(TwoDigitYears, LieWithinEightyYearsBackAndNineteenAhead) {
  const struct {
    int twoDigits, thisYear, year;
  } cases[] = {
      {26, 2026, 2026}, {99, 2026, 1999}, {0, 2026, 2000},  {45, 2026, 2045}, {46, 2026, 1946},
      {89, 2070, 2089}, {90, 2070, 1990}, {99, 2000, 1999}, {19, 2000, 2019}, {20, 2000, 1920},
  };
  for (const auto& c : cases)
    EXPECT_EQ(YearOfTwoDigits(c.twoDigits, c.thisYear), c.year) << c.twoDigits << " in " << c.thisYear;
}

TEST_F(DateTextReading, DatesInEveryUiLanguageAndProcessLocale) {
  ExpectInEverySetting(
      {
          {"17.12.26", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {"17.12.2026", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {" 17.12.26 ", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {"1.2.26", {"2026-02-01", "2026-02-01", "2026-02-01", "2026-02-01"}},
          {"17.12.99", {"1999-12-17", "1999-12-17", "1999-12-17", "1999-12-17"}},
          {"01.01.45", {"2045-01-01", "2045-01-01", "2045-01-01", "2045-01-01"}},
          {"01.01.46", {"1946-01-01", "1946-01-01", "1946-01-01", "1946-01-01"}},
          {"29.02.00", {"2000-02-29", "2000-02-29", "2000-02-29", "2000-02-29"}},  // 1900 had none
          // The English UI's forms, typed before a switch to German, read in the German UI too.
          {"12/17/26", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {"12/17/2026", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {"2/3/99", {"1999-02-03", "1999-02-03", "1999-02-03", "1999-02-03"}},
          // Slashes are the English form, month first, whatever the UI language; points the German.
          {"01/02/2026", {"2026-01-02", "2026-01-02", "2026-01-02", "2026-01-02"}},
          {"01.02.2026", {"2026-02-01", "2026-02-01", "2026-02-01", "2026-02-01"}},
          {"2026-12-17", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {"Thursday, December 17, 2026", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {"Donnerstag, 17. Dezember 2026", {"2026-12-17", "2026-12-17", "2026-12-17", "2026-12-17"}},
          {"Thursday, 17 December 2026", {"2026-12-17", "", "2026-12-17", ""}},  // the C locale's long form
          {"17 Dec 2026", {"2026-12-17", "", "2026-12-17", ""}},                 // and its short one
          {"31.02.2026", {"", "", "", ""}},
          {"13/13/26", {"", "", "", ""}},
          {"17.12.", {"", "", "", ""}},
          {"17.12.202", {"", "", "", ""}},
          {"17.12.26 14:05", {"", "", "", ""}},  // a date alone is asked for
          {"", {"", "", "", ""}},
          {"Kalibriert", {"", "", "", ""}},
      },
      [](const QString& text, const QLocale& processLocale) {
        return ReadDateText(text, processLocale, kToday).toString(Qt::ISODate);
      });
}

TEST_F(DateTextReading, DatesWithATimeInEveryUiLanguageAndProcessLocale) {
  ExpectInEverySetting(
      {
          {"17.12.26 14:05",
           {"2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00"}},
          {"17.12.2026 14:05:30",
           {"2026-12-17T14:05:30", "2026-12-17T14:05:30", "2026-12-17T14:05:30", "2026-12-17T14:05:30"}},
          {"12.03.99 10:15:00",
           {"1999-03-12T10:15:00", "1999-03-12T10:15:00", "1999-03-12T10:15:00", "1999-03-12T10:15:00"}},
          {"17.12.26", {"2026-12-17T00:00:00", "2026-12-17T00:00:00", "2026-12-17T00:00:00", "2026-12-17T00:00:00"}},
          {"12/17/26 2:05 PM",
           {"2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00"}},
          {"2026-12-17 14:05:00",
           {"2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00"}},
          {"2026-12-17T14:05:00.250",
           {"2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00"}},
          {"2026-12-17T14:05:00Z",
           {"2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00", "2026-12-17T14:05:00"}},
          {"17 Dec 2026 14:05:00", {"2026-12-17T14:05:00", "", "2026-12-17T14:05:00", ""}},  // C's short form
          {"Thursday, 17 December 2026 14:05:00", {"2026-12-17T14:05:00", "", "2026-12-17T14:05:00", ""}},
          {"17.12.26 25:00", {"", "", "", ""}},
          {"17.12.26 Uhr", {"", "", "", ""}},
          {"14:05", {"", "", "", ""}},
      },
      [](const QString& text, const QLocale& processLocale) {
        const QDateTime read = ReadDateTimeText(text, processLocale, kToday);
        EXPECT_TRUE(!read.isValid() || read.timeSpec() == Qt::LocalTime) << text.toStdString();  // a wall-clock time
        return read.toString(Qt::ISODate);
      });
}

// A day whose midnight the zone skips (Santiago's clocks spring from 00:00 to 01:00 on 6
// September 2026) and a time in the hour Berlin skips on 29 March 2026: each reads as typed,
// a valid date and time with the fields typed.
TEST_F(DateTextReading, DatesAndTimesThatTheZoneSkipsReadAsTyped) {
  const auto asTyped = [](const QString& text, const QLocale& processLocale) {
    const QDateTime read = ReadDateTimeText(text, processLocale, kToday);
    return read.isValid() ? read.date().toString(Qt::ISODate) + QLatin1Char('T') + read.time().toString(Qt::ISODate)
                          : QString();
  };
  {
    const TimeZoneScope zone("America/Santiago");
    const char* const midnight = "2026-09-06T00:00:00";
    ExpectInEverySetting(
        {
            {"06.09.2026", {midnight, midnight, midnight, midnight}},
            {"6.9.26", {midnight, midnight, midnight, midnight}},
            {"9/6/2026", {midnight, midnight, midnight, midnight}},
            {"2026-09-06", {midnight, midnight, midnight, midnight}},
            {"Sunday, September 6, 2026", {midnight, midnight, midnight, midnight}},
            {"06.09.2026 00:30", {"2026-09-06T00:30:00", "2026-09-06T00:30:00", "2026-09-06T00:30:00", "2026-09-06T00:30:00"}},
        },
        asTyped);
  }
  {
    const TimeZoneScope zone("Europe/Berlin");
    const char* const skipped = "2026-03-29T02:30:00";
    ExpectInEverySetting(
        {
            {"29.03.2026 02:30", {skipped, skipped, skipped, skipped}},
            {"3/29/26 2:30 AM", {skipped, skipped, skipped, skipped}},
            {"2026-03-29T02:30:00", {skipped, skipped, skipped, skipped}},
            {"2026-03-29 02:30:00+01:00", {skipped, skipped, skipped, skipped}},
        },
        asTyped);
  }
}
