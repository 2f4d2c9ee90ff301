// Texts of the platform's own windows come from the catalogue of the UI language once the
// program has registered its views, also when the language is loaded after the registration;
// a text the catalogue leaves empty shows its built-in English.
#include <gtest/gtest.h>

#include "app/ProgramViews.h"
#include "core/UiTextsForTest.h"
#include "platform/PlatformTexts.h"

namespace {
TEST(ProgramTexts, PlatformWindowsSpeakTheLanguageLoadedAfterTheRegistration) {
  RegisterProgramViews();
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_SOURCE_DIR "/resources/lang/Quillon.de.txt")));
  const struct {
    int id;
    const char* english;
    const char* shown;
  } cases[] = {{1061, "PDF…", "PDF…"},
               {1062, "Export as PDF", "Als PDF exportieren"},
               {1063, "Pictures…", "Bilder…"},
               {881, "Email", "E-Mail"},
               {1070, "Mail program", "E-Mail-Programm"}};
  for (const auto& c : cases) EXPECT_EQ(PlatformText(c.id, c.english), QString::fromUtf8(c.shown)) << c.id;
  SetUiText(1070, QString());
  EXPECT_EQ(PlatformText(1070, "Mail program"), "Mail program");
}
}  // namespace
