// The ride view's rotating-part frequencies: the mean car speed of the evaluation frame, the
// suspension and gearbox ratios and the diameters of the sheaves, rollers and two free parts
// give each part's rotation frequency, shown in Hz and rpm and marked (with its harmonics) on
// the spectrum chart. An engine speed gives the main sheave diameter and a free part's
// frequency its diameter. Every value the user changes goes into the view's project record,
// which the close saves.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <memory>

#include "charts/CChartCtrl.h"
#include "charts/CChartDragLineCursor.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/PanelNumbers.h"

namespace {

// π as the frequencies have always been computed with.
constexpr double kPartsPi = 3.1415926535;
// A frequency or diameter that cannot be computed.
constexpr double kPartUnknown = -1.0;
// Where markers of nothing to show go: outside the frequency axis.
constexpr double kPartMarkerAway = -1000.0;
constexpr COLORREF kPartMarkerColour = 0x0080FF;
constexpr int kPartMarkerSize = 15;
constexpr int kHarmonicMarkerSize = 7;

// The part radio buttons in the order of the part numbers 0..6.
constexpr int kPartRadios[] = {1066, 1074, 1084, 1076, 1080, 1088, 1092};

// Rotation frequency (Hz) of a part of diameter d (display unit of k metres) at the
// tangential speed u (m/s); unknown for a diameter of 0 or a result that is no number.
double PartFrequency(double u, double k, double d) {
  if (d == 0.0) return kPartUnknown;
  const double f = u / (k * d * kPartsPi);
  return std::isfinite(f) ? f : kPartUnknown;
}

// The diameter turning at frequency f (Hz) at the speed u; unknown for f ≤ 0, so that a
// frequency of 0 never yields an endless diameter.
double PartDiameter(double u, double k, double f) {
  if (!(f > 0.0)) return kPartUnknown;
  const double d = u / (k * f * kPartsPi);
  return std::isfinite(d) ? d : kPartUnknown;
}

double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

void CMorvaskViewDlg::SetPartEditText(int controlId, const QString& text) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control(controlId))) edit->setText(text);
}

void CMorvaskViewDlg::SetRotationText(int controlId, bool withRpm, bool withHz, double f) {
  auto* label = qobject_cast<QLabel*>(Control(controlId));
  if (!label) return;
  QString text;
  if (f < 0.0) {
    text = withHz && withRpm ? QStringLiteral("- Hz - rpm") : withHz ? QStringLiteral("- Hz") : QStringLiteral("- rpm");
  } else if (withHz && withRpm) {
    text = QStringLiteral("%1 Hz %2 rpm").arg(PanelNumberText(f, 1), PanelNumberText(60.0 * f, 0));
  } else if (withHz) {
    text = QStringLiteral("%1 Hz").arg(PanelNumberText(f, 1));
  } else {
    text = QStringLiteral("%1 rpm").arg(PanelNumberText(60.0 * f, 0));
  }
  label->setText(text);
}

void CMorvaskViewDlg::PlaceRotatingPartMarkers(double f) {
  if (m_pPartMarker) m_pPartMarker->SetValue(f);
  for (size_t i = 0; i < m_pHarmonicMarker.size(); ++i)
    if (m_pHarmonicMarker[i]) m_pHarmonicMarker[i]->SetValue(f == kPartMarkerAway ? f : static_cast<double>(i + 2) * f);
}

void CMorvaskViewDlg::UpdateRotatingParts() {
  const double v = std::fabs(m_dFrameSpeedMean);
  const int diameterUnit = ReadSettingInt("Units", "Diameter");
  const double k = GetDiameterUnitFactor(diameterUnit, DIA_M);

  if (auto* gearbox = qobject_cast<QAbstractButton*>(Control(1069))) gearbox->setChecked(m_bGearbox);
  SetRadioChecks(kPartRadios, m_nRotatingPart >= 0 && m_nRotatingPart < 7 ? kPartRadios[m_nRotatingPart] : -1);

  if ((m_nSuspOut == 0 || (m_bGearbox && m_nGearOut == 0)) && m_fEngineRpm == 0.0f) {
    PlaceRotatingPartMarkers(kPartMarkerAway);
    return;
  }
  // The edits written here are no input; the guard is restored, not cleared, so that a fill
  // that holds it keeps holding it.
  const bool wasUpdating = m_bUpdatingParts;
  m_bUpdatingParts = true;

  const double vRope = m_nSuspOut != 0 ? v * m_nSuspIn / m_nSuspOut : kPartUnknown;
  double fMain = kPartUnknown;
  double fEngine = kPartUnknown;
  if (m_bEngineSpeedGiven) {
    fEngine = m_fEngineRpm / 60.0;
    bool mainKnown = true;
    if (!m_bGearbox) fMain = fEngine;
    else if (m_nGearIn == 0) mainKnown = false;
    else fMain = fEngine * m_nGearOut / m_nGearIn;
    if (mainKnown) {
      const double diameter = vRope == kPartUnknown ? kPartUnknown : PartDiameter(vRope, k, fMain);
      if (diameter == kPartUnknown) {
        SetPartEditText(1067, PanelNumberText(0.0, 0));
      } else {
        m_dDiaTraction = diameter;
        SetPartEditText(1067, PanelNumberText(m_dDiaTraction, 0));
      }
    }
  } else {
    fMain = vRope == kPartUnknown ? kPartUnknown : PartFrequency(vRope, k, m_dDiaTraction);
    fEngine = m_bGearbox && m_nGearOut != 0 && fMain != kPartUnknown ? fMain * m_nGearIn / m_nGearOut : fMain;
    m_fEngineRpm = static_cast<float>(fEngine * 60.0);
    SetPartEditText(1107, PanelNumberText(fEngine == kPartUnknown ? 0.0 : m_fEngineRpm, 0));
  }
  const double fSecondary = vRope == kPartUnknown ? kPartUnknown : PartFrequency(vRope, k, m_dDia2Traction);
  // The rollers run at car speed, not rope speed.
  const double fCwRoller = PartFrequency(v, k, m_dDiaCWRoller);
  const double fCarRoller = PartFrequency(v, k, m_dDiaCarRoller);

  // The two free parts: the diameter gives the frequency, or the frequency the diameter.
  const auto freePart = [&](double u, bool diameterGiven, double& diameter, double& frequency, int frequencyEdit,
                            int diameterEdit) {
    if (diameterGiven) {
      frequency = u == kPartUnknown ? kPartUnknown : PartFrequency(u, k, diameter);
      SetPartEditText(frequencyEdit, frequency == kPartUnknown ? QString() : PanelNumberText(frequency, 1));
    } else {
      diameter = u == kPartUnknown ? kPartUnknown : PartDiameter(u, k, frequency);
      SetPartEditText(diameterEdit, diameter == kPartUnknown ? QString() : PanelNumberText(diameter, 0));
    }
  };
  freePart(v, m_bDiaOptCarGiven, m_dDiaOptCar, m_dFreqOptCar, 1359, 1089);
  freePart(vRope, m_bDiaOptRopeGiven, m_dDiaOptRope, m_dFreqOptRope, 1360, 1093);

  SetRotationText(1073, true, true, fMain);
  SetRotationText(1087, true, true, fSecondary);
  SetRotationText(1079, true, true, fCwRoller);
  SetRotationText(1083, true, true, fCarRoller);
  SetRotationText(1075, false, true, fEngine);
  SetRotationText(1091, true, false, m_dFreqOptCar);
  SetRotationText(1095, true, false, m_dFreqOptRope);

  if (m_pSpectrumChart) {
    CChartCtrl& chart = *m_pSpectrumChart;
    const auto makeMarker = [&chart](int size, bool line, bool labelAtTop) {
      auto marker = std::make_unique<CChartDragLineCursor>(&chart, chart.xAxis);
      marker->SetColor(kPartMarkerColour);
      marker->SetFixed(true);
      marker->SetMarker(true);
      marker->SetLineVisible(line);
      marker->SetMarkerSize(size);
      marker->SetLabel(QString());
      marker->SetLabelAtTop(labelAtTop);
      return static_cast<CChartDragLineCursor*>(chart.AttachCustomCursor(std::move(marker)));
    };
    const auto remove = [&chart](CChartDragLineCursor*& marker) {
      if (marker) chart.RemoveCursor(marker->GetCursorId());
      marker = nullptr;
    };
    if (!m_pPartMarker && m_nRotatingPart >= 0) m_pPartMarker = makeMarker(kPartMarkerSize, true, true);
    for (CChartDragLineCursor*& harmonic : m_pHarmonicMarker) {
      if (!m_bShowHarmonics) remove(harmonic);
      else if (!harmonic && m_nRotatingPart >= 0) harmonic = makeMarker(kHarmonicMarkerSize, false, false);
    }
    const double frequencies[] = {fMain, fEngine, fSecondary, fCwRoller, fCarRoller, m_dFreqOptCar, m_dFreqOptRope};
    if (m_nRotatingPart >= 0 && m_nRotatingPart < 7) {
      PlaceRotatingPartMarkers(frequencies[m_nRotatingPart]);
    } else {
      remove(m_pPartMarker);
      for (CChartDragLineCursor*& harmonic : m_pHarmonicMarker) remove(harmonic);
      chart.RefreshCtrl();
    }
  }
  m_bUpdatingParts = wasUpdating;
}

void CMorvaskViewDlg::FillRotatingParts() {
  // The project's ratios and diameters become the working values and the engine speed is
  // computed from them. The guard is held over the whole fill: what the fill writes into the
  // edits is no input, so a rounded or a filled 0 never replaces a value.
  const PROJECTRECORD& project = m_measurement.project;
  m_bEngineSpeedGiven = false;
  m_bDiaOptCarGiven = m_bDiaOptRopeGiven = true;
  m_nSuspIn = static_cast<unsigned>(project.SuspIn);
  m_nSuspOut = static_cast<unsigned>(project.SuspOut);
  m_nGearOut = static_cast<unsigned>(project.GearOut);
  m_nGearIn = static_cast<unsigned>(project.GearIn);
  m_dDiaTraction = FiniteOrZero(project.DiaTraction);
  m_dDia2Traction = FiniteOrZero(project.Dia2Traction);
  m_dDiaCWRoller = FiniteOrZero(project.DiaCWRoller);
  m_dDiaCarRoller = FiniteOrZero(project.DiaCarRoller);
  m_dDiaOptCar = FiniteOrZero(project.DiaOptCar);
  m_dDiaOptRope = FiniteOrZero(project.DiaOptRope);
  const bool wasUpdating = m_bUpdatingParts;
  m_bUpdatingParts = true;
  const struct {
    int edit;
    int value;
  } ratios[] = {{1063, project.SuspIn}, {1065, project.SuspOut}, {1070, project.GearOut}, {1072, project.GearIn}};
  for (const auto& ratio : ratios) SetPartEditText(ratio.edit, QString::number(ratio.value));
  const struct {
    int edit;
    double value;
  } diameters[] = {{1067, m_dDiaTraction}, {1085, m_dDia2Traction}, {1077, m_dDiaCWRoller},
                   {1081, m_dDiaCarRoller}, {1089, m_dDiaOptCar},   {1093, m_dDiaOptRope}};
  for (const auto& diameter : diameters) SetPartEditText(diameter.edit, PanelNumberText(diameter.value, 0));
  SetPartEditText(1107, PanelNumberText(0.0, 0));
  m_bUpdatingParts = wasUpdating;
  UpdateRotatingParts();
}

// --- Edits, check and radio buttons ----------------------------------------------------------

void CMorvaskViewDlg::OnRotatingPartEdit(int controlId) {
  // Only the user's typing counts: the program's own writes hold the guard.
  if (m_bUpdatingParts) return;
  const auto* edit = qobject_cast<QLineEdit*>(Control(controlId));
  if (!edit) return;
  // The value goes into the project's copy, which the other editors of the project share.
  auto store = [this](auto PROJECTRECORD::*field, auto value) {
    m_project->Change([&](PROJECTRECORD& r) { r.*field = value; }, this);
    m_measurement.project = m_project->Record();
  };
  const struct {
    int edit;
    unsigned CMorvaskViewDlg::*member;
    int PROJECTRECORD::*field;
  } ratios[] = {{1063, &CMorvaskViewDlg::m_nSuspIn, &PROJECTRECORD::SuspIn},
                {1065, &CMorvaskViewDlg::m_nSuspOut, &PROJECTRECORD::SuspOut},
                {1070, &CMorvaskViewDlg::m_nGearOut, &PROJECTRECORD::GearOut},
                {1072, &CMorvaskViewDlg::m_nGearIn, &PROJECTRECORD::GearIn}};
  for (const auto& ratio : ratios) {
    if (ratio.edit != controlId) continue;
    const std::optional<int> value = ParsePanelInt(edit->text());
    if (!value) return;
    this->*ratio.member = static_cast<unsigned>(*value);
    store(ratio.field, *value);
    m_bEngineSpeedGiven = false;
    UpdateRotatingParts();
    return;
  }
  // Source: which quantity becomes the given one (none, the main sheave, a free diameter).
  enum class SOURCE { None, MainSheave, FreeCar, FreeRope };
  const struct {
    int edit;
    double CMorvaskViewDlg::*member;
    double PROJECTRECORD::*field;
    bool changedOnly;
    SOURCE source;
  } diameters[] = {{1067, &CMorvaskViewDlg::m_dDiaTraction, &PROJECTRECORD::DiaTraction, true, SOURCE::MainSheave},
                   {1085, &CMorvaskViewDlg::m_dDia2Traction, &PROJECTRECORD::Dia2Traction, false, SOURCE::None},
                   {1077, &CMorvaskViewDlg::m_dDiaCWRoller, &PROJECTRECORD::DiaCWRoller, false, SOURCE::None},
                   {1081, &CMorvaskViewDlg::m_dDiaCarRoller, &PROJECTRECORD::DiaCarRoller, false, SOURCE::None},
                   {1089, &CMorvaskViewDlg::m_dDiaOptCar, &PROJECTRECORD::DiaOptCar, true, SOURCE::FreeCar},
                   {1093, &CMorvaskViewDlg::m_dDiaOptRope, &PROJECTRECORD::DiaOptRope, true, SOURCE::FreeRope}};
  for (const auto& diameter : diameters) {
    if (diameter.edit != controlId) continue;
    const std::optional<float> value = ParsePanelFloat(edit->text());
    if (!value) return;
    const double wide = *value;
    if (diameter.changedOnly && wide == this->*diameter.member) return;
    this->*diameter.member = wide;
    store(diameter.field, wide);
    if (diameter.source == SOURCE::MainSheave) m_bEngineSpeedGiven = false;
    else if (diameter.source == SOURCE::FreeCar) m_bDiaOptCarGiven = true;
    else if (diameter.source == SOURCE::FreeRope) m_bDiaOptRopeGiven = true;
    UpdateRotatingParts();
    return;
  }
}

void CMorvaskViewDlg::OnProjectCopyChanged(const QStringList& columns, const void* editor) {
  m_measurement.project = m_project->Record();
  if (editor == this) return;
  static const QStringList parts = {"SuspIn",      "SuspOut",      "GearIn",       "GearOut",   "DiaTraction",
                                    "Dia2Traction", "DiaCWRoller", "DiaCarRoller", "DiaOptCar", "DiaOptRope"};
  for (const QString& column : columns)
    if (parts.contains(column) && Control(1063) != nullptr) {
      FillRotatingParts();
      return;
    }
}

void CMorvaskViewDlg::OnGearboxClicked() {
  const auto* gearbox = qobject_cast<QAbstractButton*>(Control(1069));
  if (!gearbox) return;
  m_bGearbox = gearbox->isChecked();
  m_bEngineSpeedGiven = false;
  UpdateRotatingParts();
}

void CMorvaskViewDlg::OnRotatingPartSelected(int controlId) {
  for (int part = 0; part < 7; ++part) {
    if (kPartRadios[part] != controlId) continue;
    const auto* radio = qobject_cast<QAbstractButton*>(Control(controlId));
    if (!radio || !radio->isChecked()) return;
    m_nRotatingPart = part;
    UpdateRotatingParts();
    return;
  }
}
