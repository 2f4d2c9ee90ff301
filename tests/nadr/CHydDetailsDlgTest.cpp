// The cylinder catalogue: its entries, the three ways to the piston area, the checks of the
// entries, and what the hydraulic view stores on Apply.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "NadrViewFixture.h"
#include "nadr/view/CHydDetailsDlg.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "nadr/eval/NadrHydraulicPanel.h"
#include "platform/MessageBox.h"
#include "projects/HydraulicTestSet.h"

namespace {

// Drives the cylinder dialog through its control ids, without running it modally, and compares the
// totals, messages and stored values that result. The dialog tests make a DetailsSetup, which
// fills the dialog's fields, calls OnInitDialog and collects the message boxes that follow. The
// view test instead hands the view a runner in place of the modal run: it operates the controls,
// ends with accept or reject, and the result it returns decides whether the view stores anything.
// The last test covers the number helpers alone.
QLineEdit* DetailsEdit(CHydDetailsDlg& dlg, int id) { return qobject_cast<QLineEdit*>(dlg.Control(id)); }
void Click(CHydDetailsDlg& dlg, int id) { static_cast<QRadioButton*>(dlg.Control(id))->click(); }

// A dialog as the view opens it, in mm² and mm (or `areaUnit`).
// The dialog reads its texts when it is built: the English catalogue comes first.
struct DetailsTexts {
  DetailsTexts() { EXPECT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
};

// The texts are loaded by a base class because bases are constructed before members; in this
// constructor's body the loading would come after dlg had been built.
struct DetailsSetup : DetailsTexts {
  explicit DetailsSetup(int jacks, int areaUnit = 0, double pistonArea = 0.0) {
    const NADRHYDPANELUNITS units = NadrHydPanelUnitsOf(0, areaUnit, 0, 0);
    dlg.m_nJacks = jacks;
    dlg.m_dPistonArea = pistonArea;
    dlg.m_dAreaFactor = units.areaFactor;
    dlg.m_nAreaDecimals = units.areaDecimals;
    dlg.OnInitDialog();
    // Set after OnInitDialog, so messages holds only the boxes raised from here on. Each box is
    // answered with IDOK at once and nothing waits for a user.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      messages << request.strText;
      return IDOK;
    });
  }
  // The handler holds this, so it is removed before the members are destroyed; left in place, a
  // box in a later test would write to a list that is gone.
  ~DetailsSetup() { SetMessageBoxHandler({}); }
  QString Total() { return DetailsEdit(dlg, CHydDetailsDlg::IDC_TOTAL)->text(); }
  CHydDetailsDlg dlg;
  QStringList messages;
};

TEST(CHydDetailsDlg, CatalogueHoldsTheCylindersWithTheirTextsAndAreas) {
  const auto& catalogue = CHydDetailsDlg::Catalogue();
  struct ENTRY {
    std::size_t number;  // 1-based
    const char* text;
    int area;
  };
  // The trailing blanks belong to the catalogue's texts and are compared exactly; entry 1 has
  // none. Number 116 is also the last entry.
  const ENTRY samples[] = {{1, "2-fach ALGI TAZ 11", 1103},          {2, "2-fach ALGI TAZ 14 ", 1414},
                           {31, "2-fach Leistritz 200.2 ", 45396},     {43, "2-fach Schäfer Tele 35/60 ", 1867},
                           {59, "3-fach ALGI TAZ 625 ", 62856},        {80, "3-fach Mayer Typ 50 ", 4423},
                           {88, "Zugkolben ALGI 42/28 Zyl-D 50", 769}, {116, "Zugkolben Leistritz 160/63 Zyl-D 180", 16988}};
  for (const ENTRY& e : samples) {
    EXPECT_EQ(QString::fromUtf8(catalogue[e.number - 1].text), QString::fromUtf8(e.text)) << e.number;
    EXPECT_EQ(catalogue[e.number - 1].area, e.area) << e.number;
  }
  // The samples cover eight entries only. An area of 0 elsewhere would give a total of 0, the same
  // as with nothing selected.
  for (const HYDCYLINDER& c : catalogue) EXPECT_GT(c.area, 0) << c.text;

  DetailsSetup setup(1);
  auto* combo = static_cast<QComboBox*>(setup.dlg.Control(CHydDetailsDlg::IDC_CATALOGUE));
  ASSERT_EQ(combo->count(), 116);
  EXPECT_EQ(combo->itemText(1), "2-fach ALGI TAZ 14 ");
  // Row i of the box is entry i + 1 and carries its area as item data, so index 1 here is sample
  // number 2.
  EXPECT_EQ(combo->itemData(1).toInt(), 1414);
  // It opens with no method chosen and the three inputs disabled.
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_FALSE(setup.dlg.Control(CHydDetailsDlg::IDC_PISTON_AREA)->isEnabled());
  EXPECT_FALSE(setup.dlg.Control(CHydDetailsDlg::IDC_PISTON_DIAMETER)->isEnabled());
  // Empty, not "0": the total gets a figure only once a method is chosen.
  EXPECT_TRUE(setup.Total().isEmpty());
  EXPECT_EQ(setup.dlg.windowTitle(), "Hydraulic cylinders");
}

TEST(CHydDetailsDlg, TotalByEachMethod) {
  {  // 2 jacks of the catalogue's 1414 mm².
    DetailsSetup setup(2);
    Click(setup.dlg, CHydDetailsDlg::IDC_SELECT_PISTON);
    EXPECT_EQ(setup.Total(), "0");  // nothing selected yet
    // Changing the selection is enough to renew the total, with no Apply: 2 × 1414 = 2828.
    static_cast<QComboBox*>(setup.dlg.Control(CHydDetailsDlg::IDC_CATALOGUE))->setCurrentIndex(1);
    EXPECT_EQ(setup.Total(), "2828");
    EXPECT_TRUE(setup.messages.isEmpty());
  }
  {  // 1 jack of 100 mm diameter: 7853.98 mm².
    DetailsSetup setup(1);
    Click(setup.dlg, CHydDetailsDlg::IDC_PISTON_DIAMETER_MODE);
    DetailsEdit(setup.dlg, CHydDetailsDlg::IDC_PISTON_DIAMETER)->setText("100");
    EXPECT_EQ(setup.Total(), "7854");
    // The edit shows a rounded figure while the member keeps the fraction: π × 100² / 4 = 7853.98.
    // The view's stored total depends on that difference.
    EXPECT_NEAR(setup.dlg.m_dTotalArea, 7853.981633, 1e-5);
  }
  {  // cm²: 3 × 1103 mm².
    DetailsSetup setup(3, 1);
    Click(setup.dlg, CHydDetailsDlg::IDC_SELECT_PISTON);
    static_cast<QComboBox*>(setup.dlg.Control(CHydDetailsDlg::IDC_CATALOGUE))->setCurrentIndex(0);
    // 3 × 1103 = 3309 mm², which is 33.09 cm². The expected text comes from NadrHydNumberText, so
    // the check does not fix the decimal sign itself.
    EXPECT_EQ(setup.Total(), NadrHydNumberText(33.09, 2));
  }
  {  // An entered area.
    DetailsSetup setup(4);
    Click(setup.dlg, CHydDetailsDlg::IDC_PISTON_AREA_MODE);
    DetailsEdit(setup.dlg, CHydDetailsDlg::IDC_PISTON_AREA)->setText("1500");
    EXPECT_EQ(setup.Total(), "6000");
    // Emptied: an area not entered, no error.
    DetailsEdit(setup.dlg, CHydDetailsDlg::IDC_PISTON_AREA)->clear();
    EXPECT_EQ(setup.Total(), "0");
    EXPECT_TRUE(setup.messages.isEmpty()) << setup.messages.join("|").toStdString();
  }
}

TEST(CHydDetailsDlg, BadEntriesAreReportedAndStopTheReading) {
  struct CASE {
    const char* jacks;
    const char* area;
    const char* message;
  };
  // 0 and 101 lie just outside the permitted 1 to 100. The last two cases have a valid number of
  // jacks, so the reading gets as far as the area.
  const CASE cases[] = {
      {"0", "1500", "Enter an integer between 1 and 100."},
      {"101", "1500", "Enter an integer between 1 and 100."},
      {"x", "1500", "Enter an integer."},
      {"2", "abc", "\"abc\" in the field \"Piston area\" is not a number.\nNothing was saved."},
      {"2", "-5", "\"-5\" in the field \"Piston area\" is negative; only zero or more can be saved.\nNothing was saved."},
  };
  for (const CASE& c : cases) {
    DetailsSetup setup(0);
    // setText also works on a disabled edit, so both entries are in place before the method is
    // chosen.
    DetailsEdit(setup.dlg, CHydDetailsDlg::IDC_PISTON_AREA)->setText(QString::fromLatin1(c.area));
    DetailsEdit(setup.dlg, CHydDetailsDlg::IDC_JACKS)->setText(QString::fromLatin1(c.jacks));
    // Filling the edits may already raise boxes; after this, the list holds only what choosing the
    // method reports.
    setup.messages.clear();
    Click(setup.dlg, CHydDetailsDlg::IDC_PISTON_AREA_MODE);
    // Must be an ASSERT: back() on an empty list is undefined.
    ASSERT_FALSE(setup.messages.isEmpty()) << c.jacks << " " << c.area;
    EXPECT_EQ(setup.messages.back(), QString::fromLatin1(c.message));
    // The method was not read: the total stays 0, and Apply keeps the dialog open.
    EXPECT_EQ(setup.Total(), "0");
    // Without show() the visibility check below would fail even for a dialog that stayed open.
    // That check is needed beside result(), which is also 0 after a reject.
    setup.dlg.show();
    static_cast<QPushButton*>(setup.dlg.Control(CHydDetailsDlg::IDOK_BUTTON))->click();
    EXPECT_EQ(setup.dlg.result(), 0);
    EXPECT_TRUE(setup.dlg.isVisible());
  }
}

using nadrviewtest::NadrView;

class NadrHydDetails : public NadrView {
protected:
  // Writes the test set first, then opens it with the record altered by change. Failures are
  // EXPECTs because ASSERT cannot be used in a function that returns a value; a view of another
  // type comes back as null, which the caller must check.
  CNADRHydViewDlg* OpenSet(const std::function<void(PROJECTRECORD&)>& change) {
    EXPECT_TRUE(QDir().mkpath(m_folder));
    EXPECT_TRUE(WriteHydraulicTestFile(m_folder, 1, Stored(), "T", COleDateTime(2026, 1, 2, 3, 4, 5)));
    return dynamic_cast<CNADRHydViewDlg*>(Open(change));
  }
};

TEST_F(NadrHydDetails, ApplyStoresJacksAreasAndTheTruncatedTotal) {
  CNADRHydViewDlg* view = OpenSet([](PROJECTRECORD& r) {
    r.hyd_noof_pistons = 1;
    r.hyd_eff_area_piston = 1500;
    r.hyd_dia_piston = 90;
    r.hyd_eff_area_total = 1500;
  });
  ASSERT_NE(view, nullptr);
  auto* area = qobject_cast<QLineEdit*>(view->HydControl(CNADRHydViewDlg::IDC_PISTON_AREA));

  // By diameter: shown 7854, stored 7853.
  view->SetDetailsRunner([](CHydDetailsDlg& dlg) {
    EXPECT_EQ(dlg.Control(CHydDetailsDlg::IDC_PISTON_AREA)->property("text").toString(), "1500");
    static_cast<QRadioButton*>(dlg.Control(CHydDetailsDlg::IDC_PISTON_DIAMETER_MODE))->click();
    qobject_cast<QLineEdit*>(dlg.Control(CHydDetailsDlg::IDC_PISTON_DIAMETER))->setText("100");
    // accept() sets the result that the runner returns, and OnHydDetails stores the values on it.
    dlg.accept();
    return dlg.result();
  });
  view->OnHydDetails();
  // This refers to the view's own record, so the checks further down see what each later
  // OnHydDetails stored.
  const PROJECTRECORD& r = view->Measurement().project;
  EXPECT_EQ(r.hyd_eff_area_total, 7853);
  EXPECT_EQ(r.hyd_dia_piston, 100);
  EXPECT_EQ(r.hyd_noof_pistons, 1);
  // The diameter method leaves the stored piston area alone; only the total and the diameter
  // change.
  EXPECT_EQ(r.hyd_eff_area_piston, 1500);
  EXPECT_EQ(area->text(), "7854");
  EXPECT_TRUE(view->ChangedColumns().contains("hyd_eff_area_total"));
  EXPECT_TRUE(view->SaveTimerPending());

  // 2 jacks from the catalogue: the piston area keeps the edit's value.
  view->SetDetailsRunner([](CHydDetailsDlg& dlg) {
    qobject_cast<QLineEdit*>(dlg.Control(CHydDetailsDlg::IDC_JACKS))->setText("2");
    static_cast<QRadioButton*>(dlg.Control(CHydDetailsDlg::IDC_SELECT_PISTON))->click();
    static_cast<QComboBox*>(dlg.Control(CHydDetailsDlg::IDC_CATALOGUE))->setCurrentIndex(1);
    dlg.accept();
    return dlg.result();
  });
  view->OnHydDetails();
  EXPECT_EQ(r.hyd_eff_area_total, 2828);
  EXPECT_EQ(r.hyd_noof_pistons, 2);
  EXPECT_EQ(r.hyd_eff_area_piston, 1500);
  EXPECT_EQ(area->text(), "2828");

  // Cancel changes nothing.
  const PROJECTRECORD before = r;
  view->SetDetailsRunner([](CHydDetailsDlg& dlg) {
    // The entry differs from the stored 2, so a view that read the dialog despite the reject would
    // show up as 5 jacks.
    qobject_cast<QLineEdit*>(dlg.Control(CHydDetailsDlg::IDC_JACKS))->setText("5");
    dlg.reject();
    return dlg.result();
  });
  view->OnHydDetails();
  EXPECT_EQ(r.hyd_noof_pistons, before.hyd_noof_pistons);
  EXPECT_EQ(r.hyd_eff_area_total, before.hyd_eff_area_total);
  EXPECT_EQ(area->text(), "2828");
}

TEST(NadrHydNumbers, TypedNumbersAndTruncation) {
  struct CASE {
    const char* text;
    bool ok;
    double value;
  };
  // Blanks around a number are accepted. "inf" and "nan" are refused although common number
  // parsers take them.
  const CASE cases[] = {{"41.25", true, 41.25}, {" 7 ", true, 7.0}, {"abc", false, 0.0},
                        {"", false, 0.0},       {"inf", false, 0.0}, {"nan", false, 0.0}};
  for (const CASE& c : cases) {
    const std::optional<double> value = ParseNadrHydNumber(QString::fromLatin1(c.text));
    EXPECT_EQ(value.has_value(), c.ok) << c.text;
    if (value) {
      EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
  }
  // The comma form is checked only where the locale writes numbers that way.
  if (QLocale().decimalPoint() == QStringLiteral(",")) {
    EXPECT_EQ(ParseNadrHydNumber("41,25"), 41.25);
  }
  // 0.01 has no exact binary value, so the quotient may land a hair beside 3309; the result must
  // still be 3309, while the next line drops a real fraction.
  EXPECT_EQ(NadrHydTruncated(33.09 / 0.01), 3309);
  EXPECT_EQ(NadrHydTruncated(7853.98), 7853);
  // Truncation goes towards zero; rounding down would give -3.
  EXPECT_EQ(NadrHydTruncated(-2.5), -2);
  // 3e9 exceeds the largest 32-bit signed integer, 2147483647, and yields no value instead of a
  // wrapped one.
  EXPECT_FALSE(NadrHydTruncated(3e9).has_value());
  EXPECT_FALSE(NadrHydTruncated(std::nan("")).has_value());
}

}  // namespace
