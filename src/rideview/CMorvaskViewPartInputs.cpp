// The rotating-part inputs of the frequency panel: the harmonics check box, the drive speed,
// the two free parts' captions and frequencies. Each stores what was entered, records which of
// a part's pair (diameter or speed) was entered last and recomputes the parts; while the
// recomputation writes the edits itself (the update guard), their changes are not inputs.
#include <QAbstractButton>
#include <QLineEdit>

#include <cmath>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/PanelNumbers.h"

namespace {

constexpr int kPartInputDriveRpm = 1107;
constexpr int kPartInputCarText = 1357;
constexpr int kPartInputRopeText = 1358;
constexpr int kPartInputCarFrequency = 1359;
constexpr int kPartInputRopeFrequency = 1360;
// The captions' defaults, as the panel's set-up shows them.
constexpr int kPartInputCarTextDefault = 313;
constexpr int kPartInputRopeTextDefault = 314;

// Writes a caption to the profile when it differs from what the panel would show anyway.
void StorePartCaption(const QWidget* control, const char* key, int defaultText) {
  const auto* edit = qobject_cast<const QLineEdit*>(control);
  if (!edit) return;
  const QString section = QStringLiteral("FFT");
  const QString name = QLatin1String(key);
  if (GetProfileString(section, name, UiTextOfId(defaultText)) == edit->text()) return;
  WriteProfileString(section, name, edit->text());
}

}  // namespace

std::optional<double> CMorvaskViewDlg::ReadPartNumber(int controlId) const {
  const auto* edit = qobject_cast<const QLineEdit*>(Control(controlId));
  if (!edit) return std::nullopt;
  const std::optional<float> value = ParsePanelFloat(edit->text());
  // Speeds and frequencies are never negative.
  if (!value || *value < 0.0f) return std::nullopt;
  return static_cast<double>(*value);
}

void CMorvaskViewDlg::OnHarmonicsOption() {
  m_bShowHarmonics = !m_bShowHarmonics;
  if (auto* check = qobject_cast<QAbstractButton*>(Control(IDC_SHOW_HARMONICS))) check->setChecked(m_bShowHarmonics);
  UpdateRotatingParts();
}

void CMorvaskViewDlg::OnDriveRpmChanged() {
  if (m_bUpdatingParts) return;
  const std::optional<double> rpm = ReadPartNumber(kPartInputDriveRpm);
  if (!rpm || static_cast<float>(*rpm) == m_fEngineRpm) return;
  m_bEngineSpeedGiven = true;
  m_fEngineRpm = static_cast<float>(*rpm);
  UpdateRotatingParts();
}

void CMorvaskViewDlg::TakePartFrequency(int controlId, double& frequency, bool& diameterLeads) {
  if (m_bUpdatingParts) return;
  const std::optional<double> entered = ReadPartNumber(controlId);
  if (!entered || *entered == frequency) return;
  diameterLeads = false;
  frequency = *entered;
  UpdateRotatingParts();
}

void CMorvaskViewDlg::OnCarPartFrequencyChanged() { TakePartFrequency(kPartInputCarFrequency, m_dFreqOptCar, m_bDiaOptCarGiven); }

void CMorvaskViewDlg::OnRopePartFrequencyChanged() {
  TakePartFrequency(kPartInputRopeFrequency, m_dFreqOptRope, m_bDiaOptRopeGiven);
}

void CMorvaskViewDlg::OnCarPartTextChanged() { StorePartCaption(Control(kPartInputCarText), "CARTEXT", kPartInputCarTextDefault); }

void CMorvaskViewDlg::OnRopePartTextChanged() {
  StorePartCaption(Control(kPartInputRopeText), "ROPETEXT", kPartInputRopeTextDefault);
}
