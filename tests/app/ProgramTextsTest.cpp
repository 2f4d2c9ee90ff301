// Texts of the lower layers' own windows come from the catalogue of the UI language once the
// program has registered its views, also when the language is loaded after the registration.
#include <gtest/gtest.h>

#include "app/ProgramViews.h"
#include "core/UiTextsForTest.h"
#include "platform/report/ReportPreview.h"

namespace {
TEST(ProgramTexts, ReportPreviewSpeaksTheLanguageLoadedAfterTheRegistration) {
  RegisterProgramViews();
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_SOURCE_DIR "/resources/lang/Quillon.de.txt")));
  const REPORTPREVIEWTEXTS texts = ReportPreviewTexts();
  EXPECT_EQ(texts.strPdf, QString::fromUtf8("PDF…"));
  EXPECT_EQ(texts.strExportPdf, "Als PDF exportieren");
  EXPECT_EQ(texts.strPictures, QString::fromUtf8("Bilder…"));
  EXPECT_EQ(texts.strExportPictures, "Als Bilder exportieren");
}
}  // namespace
