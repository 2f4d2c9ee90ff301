// How hydraulic results are presented: pressure units and decimals, pressure factors, weight
// by pressure, and the result lines of each kind.
#include <gtest/gtest.h>

#include <QSettings>

#include <vector>

#include "core/PrintfNumber.h"
#include "core/UiTextsForTest.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "projects/ProjectRecord.h"

namespace {

// A figure as the user reads it: its point is the user's decimal separator.
QString Shown(const char* figure) { return QString::fromUtf8(figure).replace('.', UserDecimalSeparator()); }

// Builds the catalogue path by swapping the ".en.txt" ending for the asked language, so "de" reads
// the file ending in ".de.txt" next to it. The texts are shared by the whole program: a test that
// loads another language has to load "en" again before it ends.
bool LoadCatalogue(const char* language) {
  return LoadUiTextsFromCatalogue(QString::fromUtf8(QUILLON_EN_TEXTS).replace(".en.txt", QStringLiteral(".%1.txt").arg(language)));
}

}  // namespace

TEST(NadrHydraulicValues, PressureInTheDisplayUnit) {
  struct Case {
    int unit;
    double kPa;
    const char* text;
    const char* unitText;
  };
  // Bar shows one decimal (4567 kPa / 100 = 45.67, read as 45.7), ksi three, the others none. 100
  // kPa is 750.06 Torr. Unit 9 matches none of the units above it: the figure stays in kPa and the
  // unit text is empty.
  const Case cases[] = {
      {PRESS_KPA, 4567.4, "4567", "kPa"}, {PRESS_BAR, 4567.0, "45.7", "bar"},
      {PRESS_TORR, 100.0, "750", "Torr"}, {PRESS_PSI, 4567.0, "662", "psi"},
      {PRESS_KSI, 4567.0, "0.662", "ksi"}, {9, 4567.0, "4567", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const NADRHYDUNITS units = NadrHydraulicUnits(c.unit, LOAD_KG);
    EXPECT_EQ(NadrPressureText(c.kPa, units), Shown(c.text));
    EXPECT_EQ(units.pressureText, c.unitText);
  }
}

TEST(NadrHydraulicValues, FactorsAgainstTheStaticPressure) {
  ASSERT_TRUE(LoadCatalogue("en"));
  EXPECT_EQ(NadrPressureFactorText(4567.0, 3000.0), Shown("1.5"));
  // An exact binary tie rounds to the even digit, as printf's "%.1f" does.
  EXPECT_EQ(NadrPressureFactorText(1250.0, 1000.0), Shown("1.2"));
  // 1.35 has no exact binary form; the nearest double lies slightly above it, so this is no tie
  // and rounds up to 1.4, unlike 1.25 above.
  EXPECT_EQ(NadrPressureFactorText(1350.0, 1000.0), Shown("1.4"));
  // Without a static pressure there is nothing to divide by: the text is a dash and the factor
  // itself is empty, not 0.
  EXPECT_EQ(NadrPressureFactorText(4567.0, std::nullopt), "-");
  EXPECT_FALSE(NadrPressureFactor(4567.0, std::nullopt));
  EXPECT_DOUBLE_EQ(NadrPressureFactor(6000.0, 3000.0).value(), 2.0);
  // Fixed words in place of the catalogue's make the label's build visible: text 1027, then in
  // brackets text 1029 for a measured static pressure or 1028 for a given one.
  SetUiText(1027, QStringLiteral("Factor"));
  SetUiText(1029, QStringLiteral("meas."));
  SetUiText(1028, QStringLiteral("given"));
  EXPECT_EQ(NadrPressureFactorLabel(false), "Factor (given)");
  EXPECT_EQ(NadrPressureFactorLabel(true), "Factor (meas.)");
}

TEST(NadrHydraulicValues, RecordingDurationRoundsAsPrintf) {
  // 25 samples of 0.01 s = 0.25 s in binary: a tie between 0.2 and 0.3; 5 x 0.05 s = 0.25 s.
  struct Case {
    // 75 x 0.01 s is the tie at 0.75 s, which goes up to the even digit 0.8 where 0.25 s goes down
    // to 0.2. No samples at all still read as a figure, 0.0.
    int count;
    double interval;
    const char* text;
  } const cases[] = {{25, 0.01, "0.2"}, {5, 0.05, "0.2"}, {75, 0.01, "0.8"}, {0, 0.01, "0.0"}, {1000, 0.0125, "12.5"}};
  for (const Case& c : cases) {
    CNadrEval eval;
    // The duration is count times interval of row 19, the pressure row; setting the two is enough,
    // no samples are allocated.
    eval.channels.rowCount[19] = c.count;
    eval.channels.rowInterval[19] = c.interval;
    EXPECT_EQ(NadrRecordingDurationText(eval), Shown(c.text)) << c.count << " x " << c.interval;
  }
}

TEST(NadrHydraulicValues, WeightByPressure) {
  // 4000 kPa on 11349 mm² is a force of 45396 N, and divided by 9.80665 m/s² that is 4629.10 kg.
  // The result is a mass in kg, which NadrWeightText then turns into the display unit: at 9.81
  // m/s² it reads 45.41 kN.
  EXPECT_NEAR(NadrWeightByPressure(4000.0, 11349.0).value(), 4629.10, 0.005);
  EXPECT_FALSE(NadrWeightByPressure(4000.0, std::nullopt));
  EXPECT_EQ(NadrWeightText(NadrWeightByPressure(4000.0, 11349.0).value(), NadrHydraulicUnits(PRESS_KPA, LOAD_KG)), "4629");
  EXPECT_EQ(NadrWeightText(NadrWeightByPressure(4000.0, 11349.0).value(), NadrHydraulicUnits(PRESS_KPA, LOAD_KN)),
            Shown("45.41"));
}

// Holds one evaluation, one project and the measured mean with every number present. Lines() reads
// them at each call, so a test takes away a number in m_project or m_mean first and asks for the
// lines afterwards.
class NadrHydraulicLinesTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadCatalogue("en")); }
  void SetUp() override {
    // A direct hydraulic lift of 1000 kg on 11349 mm²: the rated load adds 864 kPa to the
    // 1636 kPa its static-pressure test measured with the car empty, 2500 kPa.
    m_project.Elevator_Type = 1;
    // 1000 kg x 9.81 m/s² on 11349 mm² is 0.864 N/mm², the 864 kPa named above.
    m_project.ratedLoad = 1000.0;
    // The given 3000 kPa differs from the measured 2500 kPa, so the two factors of one peak differ
    // as well and a mix-up between them shows.
    m_project.hyd_static_pressure = 3000;
    m_project.hyd_eff_area_total = 11349;
    m_mean = 1636.0;
    m_eval.hydOverPressure.peak = 4567.0;
    m_eval.hydHandPump = {true, 4200.0, 100.0};
    // The braces fill the fields in their declared order: here the minimum comes before the drop,
    // while the system pressure below has its maximum before its minimum.
    m_eval.hydRuptureValve = {true, 1500.0, 2500.0};
    m_eval.hydSystemPressure = {true, 4500.0, 3000.0};
    m_eval.hydStaticPressure.mean = 1636.0;
    m_eval.hydWeightByPressure.mean = 4000.0;
    m_eval.AllocChannel(19, 8000, 0.0005);
  }
  NADRHYDLINES Lines(std::uint8_t code, int pressureUnit = PRESS_BAR, int loadUnit = LOAD_KG) const {
    return NadrHydraulicLines(code, m_eval, NADRHYDNUMBERS{NadrProjectNumbersOf(m_project), m_mean},
                              NadrHydraulicUnits(pressureUnit, loadUnit));
  }
  static int ShownLines(const NADRHYDLINES& lines) {
    int shown = 0;
    for (const NADRHYDLINE& line : lines) shown += line.shown ? 1 : 0;
    return shown;
  }
  CNadrEval m_eval;
  PROJECTRECORD m_project;
  std::optional<double> m_mean;  // of the set's static-pressure test
};

TEST_F(NadrHydraulicLinesTest, EachKindShowsItsLinesFromLineOne) {
  // '8' lies outside 'A' to 'J' and gets no lines.
  const std::pair<char, int> counts[] = {{'A', 3}, {'B', 3}, {'C', 3}, {'D', 3}, {'E', 4}, {'F', 4},
                                         {'G', 4}, {'H', 7}, {'I', 2}, {'J', 2}, {'8', 0}};
  for (const auto& [code, count] : counts) {
    SCOPED_TRACE(code);
    const NADRHYDLINES lines = Lines(static_cast<std::uint8_t>(code));
    EXPECT_EQ(ShownLines(lines), count);
    // Index 0 stays unused, so an index equals its line number. Together with the count, the loop
    // below proves that the shown lines run from 1 without a gap.
    EXPECT_FALSE(lines[0].shown);
    for (int i = 1; i <= count; ++i) EXPECT_TRUE(lines[static_cast<std::size_t>(i)].shown) << i;
  }
}

TEST_F(NadrHydraulicLinesTest, ValuesLabelsAndUnits) {
  const NADRHYDLINES a = Lines('A');
  EXPECT_EQ(a[1].label, "Max. pressure");
  EXPECT_EQ(a[1].value, Shown("45.7"));
  EXPECT_EQ(a[1].unit, "bar");
  EXPECT_EQ(a[2].label, "Factor (given)");
  EXPECT_EQ(a[2].value, Shown("1.5"));
  EXPECT_FALSE(a[2].hasUnit);
  EXPECT_EQ(a[3].value, Shown("1.8"));

  const NADRHYDLINES e = Lines('E', PRESS_KPA);
  EXPECT_EQ(e[1].label, "Min. pressure");
  EXPECT_EQ(e[1].value, "1500");
  EXPECT_EQ(e[4].label, "Max. pressure drop");
  EXPECT_EQ(e[4].value, "2500");
  EXPECT_EQ(e[4].unit, "kPa");

  const NADRHYDLINES h = Lines('H');
  EXPECT_EQ(h[4].label, "Min. pressure");
  EXPECT_EQ(h[5].value, Shown("1.0"));
  EXPECT_EQ(h[7].label, "Duration");
  EXPECT_EQ(h[7].value, Shown("4.0"));
  EXPECT_EQ(h[7].unit, "s");

  const NADRHYDLINES i = Lines('I');
  EXPECT_EQ(i[1].label, "Avg. pressure");
  EXPECT_EQ(i[1].value, Shown("16.4"));
  EXPECT_EQ(i[2].label, "Static pressure at rated load (meas.)");
  // 1636 kPa measured plus 864 kPa for the rated load is 2500 kPa.
  EXPECT_EQ(i[2].value, Shown("25.0"));
  EXPECT_EQ(i[2].unit, "bar");

  const NADRHYDLINES j = Lines('J', PRESS_KPA, LOAD_KN);
  EXPECT_EQ(j[1].value, "4000");
  EXPECT_EQ(j[2].label, "Avg. measured weight");
  EXPECT_EQ(j[2].value, Shown("45.41"));
  EXPECT_EQ(j[2].unit, "kN");
  EXPECT_TRUE(j.note.isEmpty());
  for (char code : {'A', 'C', 'E', 'H', 'I'}) EXPECT_TRUE(Lines(static_cast<std::uint8_t>(code)).note.isEmpty()) << code;
}

// A project number never entered (0): the figures that need it read "-" without a unit, and the
// note below the lines names it; the figures that do not need it stay. The measured static
// pressure at rated load needs the set's static-pressure test, the rated load, the piston area
// and the suspension: without one of them neither it nor a measured factor is shown.
TEST_F(NadrHydraulicLinesTest, AFigureWithoutItsProjectNumberReadsDashAndTheNoteNamesIt) {
  struct CASE {
    const char* what;
    // A plain function pointer, so the lambdas capture nothing and change the fixture's record and
    // mean through their parameters.
    void (*change)(PROJECTRECORD&, std::optional<double>&);
    char code;
    std::vector<int> dashes;  // lines that read "-"
    int unchanged;            // a line that keeps its figure
    std::vector<int> noteIds;
  };
  const CASE cases[] = {
      {"no piston area, weight", [](PROJECTRECORD& r, std::optional<double>&) { r.hyd_eff_area_total = 0; }, 'J', {2}, 1,
       {1817}},
      {"no static pressure given", [](PROJECTRECORD& r, std::optional<double>&) { r.hyd_static_pressure = 0; }, 'H', {2, 5},
       3, {1816}},
      {"no static pressure given, peak", [](PROJECTRECORD& r, std::optional<double>&) { r.hyd_static_pressure = 0; }, 'A',
       {2}, 3, {1816}},
      {"none measured", [](PROJECTRECORD&, std::optional<double>& mean) { mean.reset(); }, 'E', {3}, 2, {1818}},
      {"no rated load, a factor", [](PROJECTRECORD& r, std::optional<double>&) { r.ratedLoad = 0; }, 'E', {3}, 2, {1632}},
      {"no piston area, a factor", [](PROJECTRECORD& r, std::optional<double>&) { r.hyd_eff_area_total = 0; }, 'H', {3, 6},
       2, {1817}},
      {"no suspension, indirect", [](PROJECTRECORD& r, std::optional<double>&) { r.Elevator_Type = 2, r.SuspIn = 0; }, 'A',
       {3}, 2, {1791}},
      {"no rated load, the static pressure test", [](PROJECTRECORD& r, std::optional<double>&) { r.ratedLoad = 0; }, 'I',
       {2}, 1, {1632}},
      {"no rated load nor area, the static pressure test",
       [](PROJECTRECORD& r, std::optional<double>&) { r.ratedLoad = 0, r.hyd_eff_area_total = 0; }, 'I', {2}, 1,
       {1632, 1817}},
  };
  const PROJECTRECORD entered = m_project;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the complete project and mean, otherwise a number removed by an
    // earlier case would add its own dashes and note.
    m_project = entered;
    m_mean = 1636.0;
    c.change(m_project, m_mean);
    const NADRHYDLINES lines = Lines(static_cast<std::uint8_t>(c.code));
    for (int line : c.dashes) {
      EXPECT_EQ(lines[static_cast<std::size_t>(line)].value, "-") << line;
      EXPECT_FALSE(lines[static_cast<std::size_t>(line)].hasUnit) << line;
      EXPECT_TRUE(lines[static_cast<std::size_t>(line)].unit.isEmpty()) << line;
    }
    EXPECT_NE(lines[static_cast<std::size_t>(c.unchanged)].value, "-");
    QStringList note;
    // The expected note is one text per missing number, in the listed order, with line breaks only
    // between them.
    for (int id : c.noteIds) note << UiTextOfId(id);
    EXPECT_EQ(lines.note, note.join('\n'));
  }
  // Both static pressures missing: both named, the given one first.
  m_project = entered;
  m_project.hyd_static_pressure = 0;
  m_mean.reset();
  EXPECT_EQ(Lines('C').note, UiTextOfId(1816) + "\n" + UiTextOfId(1818));
}

TEST_F(NadrHydraulicLinesTest, LabelsReadInTheUsersLanguage) {
  ASSERT_TRUE(LoadCatalogue("de"));
  const NADRHYDLINES h = Lines('H');
  const NADRHYDLINES i = Lines('I');
  const NADRHYDLINES j = Lines('J');
  const NADRHYDLINES e = Lines('E');
  // English comes back before the checks, as the suite loads it only once. The labels already
  // built keep their German text.
  ASSERT_TRUE(LoadCatalogue("en"));
  const struct {
    QString label;
    const char* german;
  } cases[] = {
      {h[1].label, "Max. Druck"},  {h[2].label, "Faktor (gegeben)"}, {h[3].label, "Faktor (gem.)"},
      {h[4].label, "Min. Druck"},  {h[7].label, "Dauer"},            {i[1].label, "Mittl. Druck"},
      {i[2].label, "Statischer Druck bei Nennlast (gem.)"},         {j[2].label, "Mittl. gemessenes Gewicht"},
      {e[4].label, "Max. Druckabfall"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.label, QString::fromUtf8(c.german));
}
