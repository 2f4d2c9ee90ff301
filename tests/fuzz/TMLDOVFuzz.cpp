// Fuzz target for the inspection-system test file and the escalator campaign files: any
// bytes, parsed with several record-selection words; every decoded value is then used as
// the views would use it, and the test entries are changed as the test views change them.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "core/DeviceCharTable.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {
void Touch(CTMLFileDOV& file) {
  (void)file.m_Parameters.GetSerialText();
  (void)file.m_Parameters.GetCalibDate().ToQDateTime();
  (void)file.m_Parameters.GetProdDate().ToQDateTime();
  (void)file.m_Parameters.GetCharLayout();
  (void)file.m_ProjectData.GetProjectName();
  (void)file.m_ProjectData.GetLiftSerialNo();
  (void)file.m_ProjectData.SetProjectName(QStringLiteral("LIFT 42 \u00E9xtra long name"));
  (void)file.m_ProjectData.SetLiftSerialNo(QStringLiteral("S7"));
  if (file.m_Parameters.IsValid()) (void)file.m_Parameters.SetParameters(file.m_Parameters.m_Parameters);
  CTMLDOVItemTestData& tests = file.m_TestData;
  for (const std::uint8_t code : {0, 2, 4, 8, 16, 32, 64, 3}) (void)tests.GetTestCount(code);
  const int count = tests.GetTestCount(0);
  for (int i = -1; i <= count; ++i) {
    std::uint8_t code = 0;
    std::int32_t start = 0, end = 0;
    (void)tests.GetTest(i, code, start, end);
    (void)tests.SetTestType(i, 16);
  }
  (void)file.IsHydraulicLift();
  (void)file.m_arrSensors.Snapshot();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool tablesFilled = [] {
    FillDeviceCharTable();
    return true;
  }();
  (void)tablesFilled;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const std::uint32_t flags : {0xFFFFu, 0x1u, 0xFBFEu}) {
    CTMLFileDOV dov;
    (void)dov.ParseBytes(bytes, flags);
    Touch(dov);
    CTMLFileEscalator campaign;
    (void)campaign.ParseBytes(bytes, flags);
    (void)campaign.m_DateTime.GetDateTime().ToQDateTime();
    (void)campaign.m_CampaignName.Get();
  }
  CTMLFileEscalatorSound sound;
  (void)sound.ParseBytes(bytes, 0);
  for (int i = -1; i <= sound.m_PositionArray.GetCount(); ++i) (void)sound.m_PositionArray.GetAt(i);
  (void)sound.m_IndicatorK2A.Get();
  return 0;
}
