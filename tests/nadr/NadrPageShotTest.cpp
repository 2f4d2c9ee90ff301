// The page as a user sees it with the three simulated units connected and the test-control
// unit's projects listed, synchronised and their recordings cut into tests, in English. With
// QUILLON_SHOT set, the picture is saved there for a look.
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include "NadrPageFixture.h"
#include "controls/CLedButton.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/UiTextsForTest.h"
#include "sim/CSimNadrScenario.h"

namespace {
using namespace nadrtest;
using Page = NadrPage;

void LoadEnglishTexts() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }

TEST_F(Page, ShowsTheThreeConnectedUnits) {
  LoadEnglishTexts();
  // Three projects on the test-control unit, listed as the unit connects.
  CSimNadrScenario scenario;
  scenario.Clock(SIMUNIT_LOAD).rate = 1000;  // one sample per tick, as the load files read
  SIMSCENARIOPROJECT& first = scenario.AddProject("B0001");
  first.tests = {{4, 1.0, 1.0}, {4, 2.5, 1.0}, {64, 4.0, 1.0}};
  first.tieWeighing = true;
  SIMSCENARIOPROJECT& second = scenario.AddProject("B0002");
  second.projectName = "MAIN STREET 4";
  second.tests = {{8, 1.0, 1.0}, {2, 2.5, 1.0}, {32, 4.0, 1.0}};
  second.weighings = false;
  scenario.AddProject("B0003").projectName = "NO TESTS";
  QString error;
  ASSERT_TRUE(scenario.Fill(m_dov.Files(), m_kl2.Files(), m_tav.Files(), &error)) << error.toStdString();
  MakePage();
  m_page->resize(690, 640);
  m_page->show();
  Connect(NADRUNIT_DOV);
  Connect(NADRUNIT_KL2);
  Connect(NADRUNIT_TAV);
  // The sync steps and the downloads follow the listing; the picture shows their outcome.
  ASSERT_TRUE(WaitUntil([&] { return m_page->IsDownloadDone(NADRUNIT_KL2) && m_page->IsDownloadDone(NADRUNIT_TAV); }));
  ASSERT_TRUE(WaitIdle(NADRUNIT_KL2) && WaitIdle(NADRUNIT_TAV));
  QCoreApplication::sendPostedEvents();
  const QImage shot = m_page->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const QString path = qEnvironmentVariable("QUILLON_SHOT"); !path.isEmpty()) {
    EXPECT_TRUE(shot.save(path));
  }
  for (NADRUNIT unit : {NADRUNIT_TAV, NADRUNIT_KL2, NADRUNIT_DOV}) EXPECT_EQ(m_page->Led(unit)->GetLedState(), 1);
  EXPECT_EQ(m_page->List()->GetItemCount(), 3);
}

}  // namespace
