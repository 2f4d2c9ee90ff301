#pragma once
// Qt's own dialogs as the program shows them in a UI language: the catalogue's texts, and its
// language as Qt's default locale, as start-up sets them. The parameter is the language, "en"
// or "de". The test run's process locale is German; the German cases run once more in C.UTF-8
// (platform_qt_dialogs_tests.GermanUiInC), so both crossings of UI language and process
// locale are seen.
#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>

#include <string>

#include "core/LanguageStrings.h"
#include "core/UiTextsForTest.h"
#include "platform/PlatformTexts.h"
#include "support/ScreenFigureCheck.h"

class QtDialogInUiLanguage : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(GetParam())));
    SetPlatformTextSource([](int id) { return UiTextOfId(id); });
  }
  void TearDown() override {
    SetPlatformTextSource({});
    QLocale::setDefault(m_locale);
  }
  bool GermanUi() const { return QString::fromLatin1(GetParam()) == QLatin1String("de"); }
  // The figures and months of a shown text that are not in the UI language's form; empty when
  // there are none.
  std::string FigureFaults(const QString& shown) const {
    return ScreenFigureFaults(shown, GermanUi()).join(QStringLiteral("; ")).toStdString();
  }

private:
  const QLocale m_locale;  // the default locale before the test
};

inline std::string UiLanguageName(const ::testing::TestParamInfo<const char*>& info) {
  return QString::fromLatin1(info.param) == QLatin1String("de") ? "GermanUi" : "EnglishUi";
}
