// The ride view's frequency panel: the evaluation frame, the spectrum kinds with their
// maxima, the speed of the frame, and the rotating-part frequencies with their markers and
// the project values they change.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "RideViewFixture.h"
#include "UiTextsForTest.h"
#include "charts/CChartCtrl.h"
#include "charts/CChartCursorCrossMarker.h"
#include "charts/CChartDragLineCursor.h"
#include "core/Profile.h"
#include "rideview/PanelNumbers.h"
#include "rideview/QuantityUnitText.h"
#include "rideview/FrequencyPanelMaximum.h"

namespace {

// A view with 30 s at 100 Hz: Z carries 0.2 m/s² at 5 Hz, the speed is 1 m/s throughout.
struct PANELVIEW : RIDEVIEWFIXTURE {
  // The captions checked below are set here by id, so the expected texts stand in this file and
  // not in a catalogue. In 1142, %3 is the unit and appears twice, once after the maximum (%2) and
  // once after the mean (%4).
  explicit PANELVIEW(PROJECTRECORD project = {}) : RIDEVIEWFIXTURE(QStringLiteral("/nonexistent/ride.tml"), project) {
    SetUiText(235, QStringLiteral("Speed"));
    SetUiText(1142, QStringLiteral("%1 Max: %2 %3 | Av: %4 %3"));
    SetUiText(1396, QStringLiteral("Max %1 @ %2 Hz"));
    SetUiText(1397, QStringLiteral("Max (> 1 Hz) %1 @ %2 Hz"));
    // 3000 samples of 0.01 s give the 30 s, and one 5 Hz period spans 20 samples. The other axes
    // stay at 0, so a peak can come from Z alone.
    FillRawAxes(3000, 0.01, [](int axis, uint32_t i) { return axis == 2 ? 0.2 * std::sin(2 * M_PI * 5.0 * i * 0.01) : 0.0; });
    CRideEvaluator& engine = view->Engine();
    engine.m_nMode = RIDEEVAL_RIDE;
    for (uint32_t i = 0; i < 3000; ++i) engine.m_pSpeed[i] = 1.0;
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) view->ChartDef(chart).nQuantity = chart == 0 ? RIDEQ_SPEED : chart;
    // With 0 to 30 s on the axes, the middle third is the 10 to 20 s that the opening test
    // expects.
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) view->TimeChart(chart)->xAxis->setRange(0.0, 30.0);
  }
  // The id must belong to a label or a line edit: the second cast is used without a null check.
  QString Text(int id) const {
    if (auto* label = qobject_cast<QLabel*>(view->Control(id))) return label->text();
    return qobject_cast<QLineEdit*>(view->Control(id))->text();
  }
  // setText emits textChanged but not textEdited, and emits nothing when the text is the same. A
  // test that expects a reaction must therefore type a different text.
  void Type(int id, const QString& text) { qobject_cast<QLineEdit*>(view->Control(id))->setText(text); }
  // Maximises the Z chart and opens the panel.
  void OpenPanel() {
    view->OnChartDblClk(CMorvaskViewDlg::IDC_CHART_Z);
    // This call toggles the panel: a second one closes it again, which the tests below use.
    view->OnFrequencyAnalysis();
  }
};

// Expected numbers are built with PanelNumberText, so no decimal separator is written out in them.
QString Number(double value, int decimals) { return PanelNumberText(value, decimals); }

}  // namespace

TEST(MorvaskFrequencyPanel, OpeningSetsTheFrameToTheMiddleThird) {
  PANELVIEW f;
  f.OpenPanel();
  // An assert and not an expectation, as the next lines dereference both cursors.
  ASSERT_TRUE(f.view->m_pFrameStartCursor && f.view->m_pFrameEndCursor);
  EXPECT_DOUBLE_EQ(f.view->m_pFrameStartCursor->GetValue(), 10.0);
  EXPECT_DOUBLE_EQ(f.view->m_pFrameEndCursor->GetValue(), 20.0);
  EXPECT_EQ(f.Text(1057), Number(10.0, 3));
  EXPECT_EQ(f.Text(1059), Number(20.0, 3));
  EXPECT_DOUBLE_EQ(f.view->m_dFrameStart, 10.0);
  EXPECT_DOUBLE_EQ(f.view->m_dFrameEnd, 20.0);
  EXPECT_EQ(f.view->SpectrumKind(), 0);
  // The amplitude spectrum of the frame finds the 5 Hz vibration.
  EXPECT_GT(f.view->m_pSpectrumSerie->dataCount(), 100);
  // Only "@ 5" and the separator are compared, so a peak shown from 5.000 to 5.999 Hz passes and
  // one at 4.999 Hz fails.
  EXPECT_TRUE(f.view->m_pSpectrumInfoText->GetText().contains(QStringLiteral("@ ") + Number(5.0, 3).left(2)))
      << f.view->m_pSpectrumInfoText->GetText().toStdString();
  // Closing removes the frame lines and the speed overlay.
  f.view->OnFrequencyAnalysis();
  EXPECT_FALSE(f.view->m_pFrameStartCursor);
  EXPECT_FALSE(f.view->SpectrumChart()->isVisible());
  EXPECT_EQ(f.view->ChartDef(3).nSpeedSerieId, 0u);
}

TEST(MorvaskFrequencyPanel, FrameEditsMoveTheFrameAndIgnoreText) {
  PANELVIEW f;
  f.OpenPanel();
  // A valid edit must reach both the stored frame start and its cursor line; the refused text
  // further down must leave both ends of that pair alone.
  f.Type(1057, Number(12.5, 3));
  EXPECT_DOUBLE_EQ(f.view->m_dFrameStart, 12.5);
  EXPECT_DOUBLE_EQ(f.view->m_pFrameStartCursor->GetValue(), 12.5);
  f.Type(1059, QStringLiteral("abc"));
  EXPECT_DOUBLE_EQ(f.view->m_dFrameEnd, 20.0);
  EXPECT_DOUBLE_EQ(f.view->m_pFrameEndCursor->GetValue(), 20.0);
}

TEST(MorvaskFrequencyPanel, ReopeningShowsTheAmplitudeSpectrumAgain) {
  PANELVIEW f;
  f.OpenPanel();
  f.view->SetSpectrumKind(1);
  EXPECT_EQ(f.view->SpectrumKind(), 1);
  // Kind 1 uses caption 1397, whose "(> 1 Hz)" tells it apart from caption 1396.
  EXPECT_TRUE(f.view->m_pSpectrumInfoText->GetText().startsWith(QStringLiteral("Max (> 1 Hz)")));
  // The squared cepstrum stays off while its button is disabled.
  f.view->SetSpectrumKind(2);
  EXPECT_EQ(f.view->SpectrumKind(), 1);
  // The first call closes the panel and the second opens it again. Kind 1 must not survive this,
  // and the buttons must follow: 1053 checked for kind 0, 1054 released.
  f.view->OnFrequencyAnalysis();
  f.view->OnFrequencyAnalysis();
  EXPECT_EQ(f.view->SpectrumKind(), 0);
  EXPECT_TRUE(qobject_cast<QAbstractButton*>(f.view->Control(1053))->isChecked());
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(f.view->Control(1054))->isChecked());
}

TEST(MorvaskFrequencyPanel, EscalatorFrameSpeedIsTheRatedSpeedInTheDisplayUnit) {
  PROJECTRECORD project;
  project.ratedSpeed = 1.0;
  PANELVIEW f(project);
  // The mode and the speed unit are set before the panel opens, because the speed text is written
  // while it opens.
  f.view->Engine().m_nMode = RIDEEVAL_ISO_WM;
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 4);
  f.OpenPanel();
  // Put back before the check, as the profile outlives this test. The label already holds its
  // text: 1 m/s * 3.6 = 3.600 km/h, for the maximum and the mean alike.
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 0);
  EXPECT_EQ(f.Text(1061), QStringLiteral("Speed Max: %1 km/h | Av: %1 km/h").arg(Number(3.6, 3)));
}

TEST(SpectrumMaximum, EachKindSearchesItsOwnPart) {
  // 20 values at 0.5 Hz resolution: the largest at index 1 (0.5 Hz), the next at 10 (5 Hz),
  // a third at 19 (the cepstrum's last 5 %).
  double values[20] = {};
  values[1] = 9.0, values[10] = 4.0, values[19] = 7.0;
  // Kind 0 searches everything and finds 9.0 at 1 * 0.5 = 0.5 Hz. Kind 1 skips that value because
  // it is not above 1 Hz, and finds 7.0 at 19 * 0.5 = 9.5. Kind 2 leaves out index 1 as well as
  // the tail at index 19, so 4.0 at 10 * 0.5 = 5.0 remains.
  const struct {
    int kind;
    double value;
    double at;
  } cases[] = {{0, 9.0, 0.5}, {1, 7.0, 9.5}, {2, 4.0, 5.0}};
  for (const auto& c : cases) {
    const SPECTRUMMAXIMUM m = FindSpectrumMaximum(c.kind, values, 20, 0.5);
    EXPECT_DOUBLE_EQ(m.dValue, c.value) << c.kind;
    EXPECT_DOUBLE_EQ(m.dAt, c.at) << c.kind;
  }
  // Nothing above 1 Hz: a maximum of 0 at 0 Hz.
  const SPECTRUMMAXIMUM none = FindSpectrumMaximum(1, values, 2, 0.5);
  // With a count of 2 the search sees 0 and 0.5 Hz alone, so the 9.0 at index 1 must not be
  // reported.
  EXPECT_DOUBLE_EQ(none.dValue, 0.0);
  EXPECT_DOUBLE_EQ(none.dAt, 0.0);
}

TEST(SpectrumMaximum, UnitTextsAndSpeedDecimals) {
  EXPECT_EQ(FormatQuantityUnit(RIDEQ_SOUND), QStringLiteral("dB(A)"));
  EXPECT_EQ(FormatQuantityUnit(26), QStringLiteral("m/s²"));
  EXPECT_EQ(FormatQuantityUnit(0), QString());
  EXPECT_EQ(FormatQuantityUnit(27), QString());
  // Pairs of speed unit and decimals. Unit 4 has the three decimals that the escalator test
  // expects for km/h.
  const std::pair<int, int> decimals[] = {{0, 2}, {1, 1}, {2, 0}, {3, 0}, {4, 3}, {5, 3}};
  for (const auto& [unit, expected] : decimals) {
    // GetSpeedDecimals takes no argument and follows the profile, so the unit is written before
    // each call and set back to 0 after the loop.
    WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), unit);
    EXPECT_EQ(GetSpeedDecimals(), expected) << unit;
  }
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), 0);
}

// --- Rotating parts ----------------------------------------------------------------------------

namespace {

// The panel's group filled from a project with suspension 2:1 and a 500 mm main sheave, at a
// mean frame speed of 1 m/s.
struct PARTSVIEW : RIDEVIEWFIXTURE {
  // The panel is not opened here. The mean speed is set by hand, and before the fill, which
  // computes the rotation from it.
  explicit PARTSVIEW(PROJECTRECORD project = SheaveProject()) : RIDEVIEWFIXTURE(QStringLiteral("/nonexistent/ride.tml"), project) {
    view->m_dFrameSpeedMean = -1.0;  // down: the magnitude counts
    view->FillRotatingParts();
  }
  // Static, so that it can serve as the constructor's default argument and as a fresh copy of the
  // opened record in the close test.
  static PROJECTRECORD SheaveProject() {
    PROJECTRECORD project;
    project.DataID = 9;
    // With 2:1 the rope runs at 2 m/s for a car speed of 1 m/s. The 1:1 gear makes the engine turn
    // as fast as the sheave until a test changes it.
    project.SuspIn = 2, project.SuspOut = 1, project.GearOut = 1, project.GearIn = 1;
    project.DiaTraction = 500.0;
    project.DiaOptRope = 321.0;
    return project;
  }
  QString Text(int id) const {
    if (auto* label = qobject_cast<QLabel*>(view->Control(id))) return label->text();
    return qobject_cast<QLineEdit*>(view->Control(id))->text();
  }
  void Type(int id, const QString& text) { qobject_cast<QLineEdit*>(view->Control(id))->setText(text); }
  // click() does nothing on a disabled button, so the button must be enabled for the test to have
  // an effect.
  void Click(int id) { qobject_cast<QAbstractButton*>(view->Control(id))->click(); }
};

// Both numbers are passed in because the rpm comes from the unrounded frequency: 1.273 Hz shows as
// 1.3 Hz and 76 rpm, whereas 60 * 1.3 would give 78.
QString HzRpm(double hz, double rpm) { return QStringLiteral("%1 Hz %2 rpm").arg(Number(hz, 1), Number(rpm, 0)); }

}  // namespace

TEST(MorvaskRotatingParts, MainSheaveFromTheProjectGivesSheaveAndEngineSpeed) {
  PARTSVIEW f;
  // 2 m/s over a circumference of pi * 0.5 m is 1.273 Hz, or 76.4 rpm.
  EXPECT_EQ(f.Text(1073), HzRpm(1.3, 76));
  EXPECT_EQ(f.Text(1107), QStringLiteral("76"));
  EXPECT_EQ(f.Text(1075), QStringLiteral("%1 Hz").arg(Number(1.3, 1)));
  // The fill is no input: the project keeps its values and the sheave stays the given one.
  EXPECT_FALSE(f.view->m_bEngineSpeedGiven);
  EXPECT_DOUBLE_EQ(f.view->m_dDiaTraction, 500.0);
  EXPECT_DOUBLE_EQ(f.view->EditedProject().DiaTraction, 500.0);
  EXPECT_DOUBLE_EQ(f.view->EditedProject().DiaOptRope, 321.0);
}

TEST(MorvaskRotatingParts, GearboxGivesTheEngineSpeed) {
  PARTSVIEW f;
  f.Click(1069);
  f.Type(1070, QStringLiteral("1"));
  f.Type(1072, QStringLiteral("30"));
  // 1.2732 Hz * 30 = 38.2 Hz, or 2292 rpm. Multiplying the shown 76 rpm would give 2280, so the
  // gear must be applied to the unrounded speed.
  EXPECT_EQ(f.Text(1075), QStringLiteral("%1 Hz").arg(Number(38.2, 1)));
  EXPECT_EQ(f.Text(1107), QStringLiteral("2292"));
  EXPECT_EQ(f.view->EditedProject().GearIn, 30);
}

TEST(MorvaskRotatingParts, EngineSpeedGivesTheMainSheaveDiameter) {
  PROJECTRECORD project = PARTSVIEW::SheaveProject();
  project.SuspIn = 1;
  PARTSVIEW f(project);
  // Setting the fields directly triggers no edit handling, hence the explicit update. The given
  // flag reverses the calculation: at 1:1 the rope runs at 1 m/s and 1450 rpm is 24.17 Hz, so the
  // diameter is 1 / (pi * 24.17) = 0.01317 m, shown as 13 mm.
  f.view->m_fEngineRpm = 1450.0f;
  f.view->m_bEngineSpeedGiven = true;
  f.view->UpdateRotatingParts();
  EXPECT_EQ(f.Text(1067), QStringLiteral("13"));
  EXPECT_EQ(f.Text(1073), HzRpm(24.2, 1450));
  // An engine speed of 0 gives no endless diameter: the sheave keeps its last finite value.
  f.view->m_fEngineRpm = 0.0f;
  f.view->UpdateRotatingParts();
  EXPECT_TRUE(std::isfinite(f.view->m_dDiaTraction));
  EXPECT_NEAR(f.view->m_dDiaTraction, 13.17, 0.01);
  // A calculated diameter stays in the view; the project keeps its own 500 mm.
  EXPECT_DOUBLE_EQ(f.view->EditedProject().DiaTraction, 500.0);
}

TEST(MorvaskRotatingParts, RollersTurnAtCarSpeedWhateverTheSuspension) {
  PARTSVIEW f;
  f.Type(1077, QStringLiteral("100"));
  f.Type(1081, QStringLiteral("100"));
  // 1 m/s / (pi * 0.1 m) = 3.18 Hz, or 191 rpm. Taking the 2 m/s rope speed by mistake would show
  // 6.4 Hz.
  EXPECT_EQ(f.Text(1079), HzRpm(3.2, 191));
  EXPECT_EQ(f.Text(1083), HzRpm(3.2, 191));
  EXPECT_EQ(f.Text(1087), QStringLiteral("- Hz - rpm"));  // no secondary sheave
  EXPECT_DOUBLE_EQ(f.view->EditedProject().DiaCWRoller, 100.0);
}

TEST(MorvaskRotatingParts, FreePartsWorkBothWays) {
  PARTSVIEW f;
  // Rope speed 2 m/s: the 321 mm free part at rope speed turns at 1.98 Hz.
  EXPECT_EQ(f.Text(1360), Number(2.0 / (0.001 * 321.0 * 3.1415926535), 1));
  EXPECT_EQ(f.Text(1095), QStringLiteral("%1 rpm").arg(Number(60.0 * 2.0 / (0.001 * 321.0 * 3.1415926535), 0)));
  // No car-speed free part yet: unknown frequency, empty edit.
  EXPECT_EQ(f.Text(1359), QString());
  EXPECT_EQ(f.Text(1091), QStringLiteral("- rpm"));
  f.Type(1089, QStringLiteral("200"));
  // A typed diameter gives the frequency at car speed, 1 / (pi * 0.2) = 1.59 Hz, and is stored in
  // the project.
  EXPECT_EQ(f.Text(1359), Number(1.0 / (0.001 * 200.0 * 3.1415926535), 1));
  EXPECT_DOUBLE_EQ(f.view->EditedProject().DiaOptCar, 200.0);
}

TEST(MorvaskRotatingParts, MarkersStandAtThePartAndItsHarmonics) {
  PARTSVIEW f;
  // Set before the click, so that the harmonics are placed together with the part's marker.
  f.view->m_bShowHarmonics = true;
  f.Click(1066);
  ASSERT_TRUE(f.view->m_pPartMarker);
  // Keep this shortened pi: EXPECT_DOUBLE_EQ below allows 4 ULPs, and M_PI would move the result
  // by far more.
  const double main = 2.0 / (0.001 * 500.0 * 3.1415926535);
  EXPECT_NEAR(f.view->m_pPartMarker->GetValue(), 1.27, 0.005);
  const double expected[] = {2.55, 3.82, 5.09, 6.37, 7.64};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(f.view->m_pHarmonicMarker[static_cast<size_t>(i)]) << i;
    // Index 0 holds the second harmonic, 2 * 1.273 = 2.55 Hz, and index 4 the sixth, 7.64 Hz.
    EXPECT_DOUBLE_EQ(f.view->m_pHarmonicMarker[static_cast<size_t>(i)]->GetValue(), (i + 2) * main) << i;
    EXPECT_NEAR(f.view->m_pHarmonicMarker[static_cast<size_t>(i)]->GetValue(), expected[i], 0.005) << i;
  }
  f.view->m_bShowHarmonics = false;
  // Clearing the flag alone removes nothing; the update does, and leaves the pointers null.
  f.view->UpdateRotatingParts();
  for (CChartDragLineCursor* marker : f.view->m_pHarmonicMarker) EXPECT_FALSE(marker);
  // No speed known and no engine speed: the marker leaves the axis, nothing else changes.
  f.Type(1065, QStringLiteral("0"));
  // Read after the 0 is typed, so the comparison below covers just the update with no engine
  // speed.
  const QString shown = f.Text(1073);
  f.view->m_fEngineRpm = 0.0f;
  f.view->UpdateRotatingParts();
  EXPECT_DOUBLE_EQ(f.view->m_pPartMarker->GetValue(), -1000.0);
  EXPECT_EQ(f.Text(1073), shown);
}

TEST(MorvaskRotatingParts, RotationTexts) {
  PARTSVIEW f;
  // The flags come as rpm, then Hz, though the text shows Hz first. The frequency 0 is a real
  // value and prints as such, while a negative one means unknown and prints "-".
  const struct {
    bool rpm, hz;
    double f;
    QString text;
  } cases[] = {{true, true, 0.0, HzRpm(0.0, 0)},
               {true, false, -1.0, QStringLiteral("- rpm")},
               {false, true, -1.0, QStringLiteral("- Hz")},
               {true, true, -1.0, QStringLiteral("- Hz - rpm")},
               {true, false, 2.0, QStringLiteral("120 rpm")}};
  for (const auto& c : cases) {
    f.view->SetRotationText(1073, c.rpm, c.hz, c.f);
    EXPECT_EQ(f.Text(1073), c.text) << c.f;
  }
}

TEST(MorvaskRotatingParts, CloseSavesOnlyTheChangedDiameters) {
  PARTSVIEW f;
  f.Type(1081, QStringLiteral("120"));
  SendMessage(f.view, WM_TAB_CLOSE, 3, 1);
  // Runs what the close has posted; the saved records are checked after it.
  DeliverPostedMessages();
  ASSERT_EQ(f.main.saved.size(), 1u);
  // The whole record is handed over, but the column list names just the edited diameter.
  EXPECT_EQ(f.main.savedColumns[0], QStringList{QStringLiteral("DiaCarRoller")});
  const PROJECTRECORD& saved = f.main.saved[0];
  EXPECT_DOUBLE_EQ(saved.DiaCarRoller, 120.0);
  const PROJECTRECORD opened = PARTSVIEW::SheaveProject();
  EXPECT_EQ(saved.SuspIn, opened.SuspIn);
  EXPECT_DOUBLE_EQ(saved.DiaTraction, opened.DiaTraction);
  EXPECT_DOUBLE_EQ(saved.DiaOptRope, opened.DiaOptRope);
  EXPECT_DOUBLE_EQ(saved.DiaOptCar, opened.DiaOptCar);
}

TEST(MorvaskRotatingParts, TextThatIsNoFiniteNumberChangesNothing) {
  PARTSVIEW f;
  // A valid 80 comes first, so that a refused text can be told from a value that was never set.
  f.Type(1077, QStringLiteral("80"));
  // "inf" and "nan" can parse as numbers, so a successful conversion is not enough. "1e39" is
  // finite as a double but beyond the range of a float, and is refused too.
  for (const char* text : {"abc", "inf", "nan", "1e39", ""}) {
    f.Type(1077, QString::fromLatin1(text));
    EXPECT_DOUBLE_EQ(f.view->EditedProject().DiaCWRoller, 80.0) << text;
  }
  // The shown rotation also still belongs to 80 mm: 1 / (pi * 0.08) = 3.98 Hz, or 239 rpm.
  EXPECT_EQ(f.Text(1079), HzRpm(1.0 / (0.001 * 80.0 * 3.1415926535), 60.0 / (0.001 * 80.0 * 3.1415926535)));
}
