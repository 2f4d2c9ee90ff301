// The acceleration-device page's device information (axes with their ranges and sample
// rates, identity, calibration, firmware, memory, battery) and the sample-rate setting.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <array>

#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "core/PrintfNumber.h"
#include "pages/CVR3Dlg.h"
#include "pages/DevicePageParts.h"
#include "platform/WallClock.h"

namespace {
// Parameter block bytes the page reads, beside CVR3Device's own offsets.
constexpr int kVR3AxesOffset = 64;    // bit 0 X, 1 Y, 2 Z, 3 second Z
constexpr int kVR3MemoryOffset = 65;  // 0 = 2 GB, 1 = 4 GB, 2 = 8 GB
constexpr int kVR3RangeOffset = 79;   // measuring range in g: X, Y, Z, second Z
constexpr uint8_t kVR3AxesXYZ = 0x07;
constexpr uint8_t kVR3AxisZ2 = 0x08;
constexpr int kVR3AxisZ2Index = 3;

// The entries of the two rate lists, in list order; the first is the device's default.
constexpr std::array<uint16_t, 4> kVR3Rates = {1000, 500, 250, 125};
constexpr std::array<uint16_t, 5> kVR3Rates2 = {6000, 3000, 1500, 750, 375};

// The list index of `rate`; 0 (the default) for a rate the list does not offer.
template <size_t N>
int RateIndex(const std::array<uint16_t, N>& rates, uint16_t rate) {
  const auto it = std::find(rates.begin(), rates.end(), rate);
  return it == rates.end() ? 0 : static_cast<int>(it - rates.begin());
}

// The rate of the list's selected entry; no selection counts as the first entry.
template <size_t N>
uint16_t SelectedRate(const std::array<uint16_t, N>& rates, const QComboBox& list) {
  const int index = list.currentIndex();
  return rates[index >= 0 && static_cast<size_t>(index) < N ? static_cast<size_t>(index) : 0];
}

uint16_t RateWord(const CVR3Device& device, int axis) {
  const size_t at = static_cast<size_t>(CVR3Device::kRateOffset + 2 * axis);
  return static_cast<uint16_t>(device.m_Params[at] | (device.m_Params[at + 1] << 8));
}

void SetRateWord(CVR3Device& device, int axis, uint16_t rate) {
  const size_t at = static_cast<size_t>(CVR3Device::kRateOffset + 2 * axis);
  device.m_Params[at] = static_cast<uint8_t>(rate & 0xFF);
  device.m_Params[at + 1] = static_cast<uint8_t>(rate >> 8);
}

// The axis's rate in Hz; a rate word of 0 stands for the axis's default.
uint16_t AxisRate(const CVR3Device& device, int axis) {
  const uint16_t rate = RateWord(device, axis);
  if (rate != 0) return rate;
  return axis == kVR3AxisZ2Index ? kVR3Rates2[0] : kVR3Rates[0];
}

double MemoryGigabytes(uint8_t code) {
  switch (code) {
    case 0: return 2.0;
    case 1: return 4.0;
    case 2: return 8.0;
    default: return 0.0;
  }
}
}  // namespace

LRESULT CVR3Dlg::OnDeviceInfo(WPARAM, LPARAM lParam) {
  if (lParam == 0) return 0;
  // The configuration is read; the listing and the downloads follow.
  SetStatusText(UiTextOfId(107));
  const uint8_t axes = m_device.m_Params[kVR3AxesOffset];
  for (int k = 0; k < 4; ++k) m_pAxis[k]->SetLedState((axes >> k) & 1);
  ShowAxisValues();
  m_pId->setText(m_device.GetDeviceIdText());

  const size_t calib = CVR3Device::kCalibrationDayOffset;
  const QDate calibrated(2000 + m_device.m_Params[calib + 2], m_device.m_Params[calib + 1], m_device.m_Params[calib]);
  if (calibrated.isValid()) {
    m_pCalib->setText(UiDateText(calibrated));
    const int limit = std::max(g_nDefaultCalibDays, kMinCalibrationLimitDays);
    SetFieldHighlight(m_pCalib, calibrated.daysTo(CurrentLocalDateTime().date()) > limit);
  }
  m_pMemory->setText(PrintfFixedForUser(MemoryGigabytes(m_device.m_Params[kVR3MemoryOffset]), 2) + QStringLiteral(" GB"));
  m_pBattery->setText(PrintfFixedForUser(4.5, 2) + QStringLiteral(" Ah"));

  m_pRateGroup->show();
  m_pSaveRates->show();
  m_controls[IDC_RATE_LABEL]->setVisible((axes & kVR3AxesXYZ) != 0);
  m_pRate->setVisible((axes & kVR3AxesXYZ) != 0);
  m_controls[IDC_RATE2_LABEL]->setVisible((axes & kVR3AxisZ2) != 0);
  m_pRate2->setVisible((axes & kVR3AxisZ2) != 0);
  SelectRates();
  return 0;
}

void CVR3Dlg::ShowAxisValues() {
  const uint8_t axes = m_device.m_Params[kVR3AxesOffset];
  for (int k = 0; k < 4; ++k) {
    if (((axes >> k) & 1) == 0) continue;
    const int range = m_device.m_Params[static_cast<size_t>(kVR3RangeOffset + k)];
    m_pAxisValue[k]->setText(QStringLiteral("\u00B1%1 g, %2 Hz").arg(range).arg(AxisRate(m_device, k)));
  }
}

void CVR3Dlg::SelectRates() {
  const uint8_t axes = m_device.m_Params[kVR3AxesOffset];
  // X, Y and Z share one rate; the list shows the Z axis's.
  if ((axes & kVR3AxesXYZ) != 0) m_pRate->setCurrentIndex(RateIndex(kVR3Rates, RateWord(m_device, 2)));
  if ((axes & kVR3AxisZ2) != 0) m_pRate2->setCurrentIndex(RateIndex(kVR3Rates2, RateWord(m_device, kVR3AxisZ2Index)));
}

LRESULT CVR3Dlg::OnFirmwareVersion(WPARAM wParam, LPARAM) {
  const double version = static_cast<double>(wParam & 0xFFFF) / 1000.0;
  m_pVersion->setText(QStringLiteral("V ") + PrintfFixed(version, 2));
  SetFieldHighlight(m_pVersion, RoundTo(version, 2) < RoundTo(kCurrentFirmware, 2));
  return 0;
}

void CVR3Dlg::OnSaveRates() {
  // A worker owns the device while it runs.
  if (DeviceInUse()) return;
  m_pRateGroup->show();
  const uint8_t axes = m_device.m_Params[kVR3AxesOffset];
  const uint16_t rate = (axes & kVR3AxesXYZ) != 0 ? SelectedRate(kVR3Rates, *m_pRate) : kVR3Rates[0];
  const uint16_t rate2 = (axes & kVR3AxisZ2) != 0 ? SelectedRate(kVR3Rates2, *m_pRate2) : kVR3Rates2[0];

  const auto savedBlock = m_device.m_Params;
  const uint16_t savedChecksum = m_device.m_wChecksum;
  for (int k = 0; k < kVR3AxisZ2Index; ++k) SetRateWord(m_device, k, rate);
  SetRateWord(m_device, kVR3AxisZ2Index, rate2);
  if (!m_device.WriteParameters()) {
    // The device keeps its rates: so do the block and the lists.
    m_device.m_Params = savedBlock;
    m_device.m_wChecksum = savedChecksum;
    SelectRates();
  }
  ShowAxisValues();
}
