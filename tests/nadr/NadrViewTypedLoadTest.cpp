// The rated load as a user types it on the German project page, saved and printed on the
// inspection report: "1.260" is 1260 kg there too. An emptied field, and a negative load that
// an older database holds, are a load not entered: "-", the line naming it, no verdict.
#include <gtest/gtest.h>

#include <QLocale>
#include <QPushButton>
#include <QTest>

#include "NadrViewKindFixture.h"
#include "NadrViewReportFixture.h"
#include "core/UiTextsForTest.h"
#include "projects/CProjectRecordWriter.h"
#include "sim/SimNadrKindScripts.h"

namespace {

using namespace nadrviewtest;

class NadrViewTypedLoad : public NadrViewReport {
protected:
  void SetUp() override {
    NadrViewReport::SetUp();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
    // The traction slip and an emergency-brake run: both judged with every weight.
    CSimNadrTestSet set;
    set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3));
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
    ASSERT_TRUE(Write(set));
  }
  void TearDown() override {
    NadrViewReport::TearDown();
    QLocale::setDefault(QLocale::system());
  }
  // Types `text` into the rated-load field of the project page and saves it.
  void TypeRatedLoad(const QString& text) {
    m_page->OnTreeSelectProject(0, m_DataID);
    m_page->Edit(CProjectDlg::IDC_RATED_LOAD)->setText(text);
    static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE))->click();
  }
  // The report of the set, evaluated for the lift with car 1000 kg, counterweight 1500 kg and
  // the rated load as stored.
  QString PrintedReport() {
    const double stored = Stored().ratedLoad;
    EXPECT_NE(Open([stored](PROJECTRECORD& r) {
                NadrKindLift(r, 1000, 1500);
                r.ratedLoad = stored;
              }),
              nullptr);
    EXPECT_TRUE(WaitForState(NADREVAL_DONE));
    m_pdf = QDir(m_folder).filePath("../typed.pdf");
    m_view->SetReportPreview([this](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(m_pdf, "Report")); });
    return PrintText({.bGermanTexts = true}).simplified();
  }
};

TEST_F(NadrViewTypedLoad, TheLoadTypedInGermanIsTheLoadPrinted) {
  TypeRatedLoad("1.260");
  ASSERT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  EXPECT_EQ(Stored().ratedLoad, 1260.0);
  const QString text = PrintedReport();
  ASSERT_FALSE(text.isEmpty());
  EXPECT_TRUE(text.contains("Nennlast 1260 kg")) << text.toStdString();
  // (1500 - 1000) / 1260 = 39.7 %.
  EXPECT_TRUE(text.contains("Gegengewichtsausgleich 40 %")) << text.toStdString();
  EXPECT_TRUE(text.contains("bestanden")) << text.toStdString();
  EXPECT_FALSE(text.contains("fehlt in den Projektdaten")) << text.toStdString();
}

TEST_F(NadrViewTypedLoad, AnEmptiedFieldAndANegativeStoredLoadAreNotEntered) {
  struct CASE {
    const char* what;
    std::function<void()> enter;
  } const cases[] = {
      {"emptied on the page",
       [this] {
         TypeRatedLoad("1.260");
         TypeRatedLoad("");
       }},
      {"negative in an older database",
       [this] {
         PROJECTRECORD record = Stored();
         record.ratedLoad = -400;
         ASSERT_TRUE(CProjectRecordWriter::SaveProjectColumns(m_page->Database(), record, {"ratedLoad"}));
       }},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    c.enter();
    ASSERT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
    EXPECT_EQ(Stored().ratedLoad, 0.0);
    const QString text = PrintedReport();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains("Nennlast -")) << text.toStdString();
    EXPECT_TRUE(text.contains("Gegengewichtsausgleich -")) << text.toStdString();
    EXPECT_EQ(text.count("Nennlast fehlt in den Projektdaten"), 2) << text.toStdString();
    EXPECT_FALSE(text.contains("bestanden")) << text.toStdString();
    EXPECT_FALSE(text.contains("-400")) << text.toStdString();
    CloseTab();
  }
}

// The project's numbers reach an open view: a rated load saved on the project page while the
// view is open is what the view shows, evaluates and prints, as a view opened afresh does, in
// either UI language. The lift: car 1600 kg, counterweight 2230 kg; rated load 1260 kg
// (balancing 50 %) changed to 630 kg (100 %), with which the loaded car rests and the
// unintended movement has no verdict. Judged under A17, which sets the movement its limits.
TEST_F(NadrViewTypedLoad, AnOpenViewPrintsTheLoadSavedOnThePage) {
  struct LANGUAGE {
    bool german;
    const char* catalogue;
    const char* load1260;
    const char* balance50;
    const char* load630;
    const char* balance100;
    const char* passed;
    const char* failed;
  } const languages[] = {
      {false, ".en.txt", "Rated load 1260 kg", "Counterweight Balancing 50 %", "Rated load 630 kg",
       "Counterweight Balancing 100 %", "passed", "failed"},
      {true, ".de.txt", "Nennlast 1260 kg", "Gegengewichtsausgleich 50 %", "Nennlast 630 kg",
       "Gegengewichtsausgleich 100 %", "bestanden", "nicht bestanden"},
  };
  CSimNadrTestSet set;
  set.SetStandard(NADRSTANDARD_A17);
  set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
  set.AddTest(NADRTEST_UIM, NadrBrakeScript(0.5, 0.0));
  QDir(m_folder).removeRecursively();
  ASSERT_TRUE(Write(set));
  for (const LANGUAGE& language : languages) {
    SCOPED_TRACE(language.catalogue);
    QLocale::setDefault(language.german ? QLocale(QLocale::German, QLocale::Germany) : QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", language.catalogue)));
    const auto print = [&] {
      m_view->SetReportPreview([this](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(m_pdf, "Report")); });
      return PrintText({.bGermanTexts = language.german}).simplified();
    };
    m_pdf = QDir(m_folder).filePath("../copy.pdf");
    m_main->show();
    m_main->resize(1366, 768);
    ASSERT_NE(Open([](PROJECTRECORD& r) { NadrKindLift(r, 1600, 2230, 1260); }), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    const QString before = print();
    EXPECT_TRUE(before.contains(language.load1260)) << before.toStdString();
    EXPECT_TRUE(before.contains(language.balance50)) << before.toStdString();
    EXPECT_EQ(before.count(language.passed), 2) << before.toStdString();

    // The user types the new load on the page and saves it; the view evaluates again.
    m_page->OnTreeSelectProject(0, m_DataID);
    QLineEdit* load = m_page->Edit(CProjectDlg::IDC_RATED_LOAD);
    load->selectAll();
    QTest::keyClicks(load, "630");
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_SAVE))->click();
    ASSERT_EQ(Stored().ratedLoad, 630.0);
    EXPECT_FALSE(m_view->Control(CNADRA17ViewDlg::IDC_PRINT)->isEnabled());
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    EXPECT_EQ(m_view->Measurement().project.ratedLoad, 630.0);
    const QString after = print();
    EXPECT_TRUE(after.contains(language.load630)) << after.toStdString();
    EXPECT_TRUE(after.contains(language.balance100)) << after.toStdString();
    EXPECT_EQ(after.count(language.passed), 1) << after.toStdString();  // the brake's; the movement has none
    EXPECT_FALSE(after.contains(language.failed)) << after.toStdString();
    const QString lang = language.german ? "de" : "en";
    KeepShot(m_main.get(), "inspection-after-page-save-" + lang);
    KeepFile(m_pdf, "inspection-after-page-save-" + lang + ".pdf");

    // A view opened afresh prints the same.
    CloseTab();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    EXPECT_EQ(print(), after);
    CloseTab();
    m_page->OnTreeSelectProject(0, -1);
  }
}

}  // namespace
