// The page as a user sees it with the three simulated units connected, in English. With
// QUILLON_SHOT set, the picture is saved there for a look.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include "NadrPageFixture.h"
#include "controls/CLedButton.h"
#include "core/UiTextsForTest.h"

namespace {
using namespace nadrtest;
using Page = NadrPage;

void LoadEnglishTexts() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }

TEST_F(Page, ShowsTheThreeConnectedUnits) {
  LoadEnglishTexts();
  MakePage();
  m_page->resize(1000, 640);
  m_page->show();
  Connect(NADRUNIT_DOV);
  Connect(NADRUNIT_KL2);
  Connect(NADRUNIT_TAV);
  QCoreApplication::sendPostedEvents();
  const QImage shot = m_page->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const QString path = qEnvironmentVariable("QUILLON_SHOT"); !path.isEmpty()) {
    EXPECT_TRUE(shot.save(path));
  }
  for (NADRUNIT unit : {NADRUNIT_TAV, NADRUNIT_KL2, NADRUNIT_DOV}) EXPECT_EQ(m_page->Led(unit)->GetLedState(), 1);
}

}  // namespace
