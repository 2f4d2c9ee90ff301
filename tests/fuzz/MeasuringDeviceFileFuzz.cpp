// Fuzz target for the force-device, pressure-sensor and lift inspection measuring device
// files: any bytes parsed as each of them, then every value read as the views read it.
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "FuzzDeviceTables.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileCaldrix.h"
#include "tml/CTMLFileCaldrixRawData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FillDeviceTablesOnce();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  CTMLFileBRKForce force;
  (void)force.ParseBytes(bytes, 0);
  // The index equal to the sample count is asked for too, so GetValue must cope with one past the
  // end. The cap bounds the run time when the file yields a huge count.
  for (std::uint32_t i = 0; i <= std::min(force.m_Measurement.GetSampleCount(), 20000u); ++i) {
    (void)force.m_Measurement.GetValue(i);
  }
  (void)force.m_ConverterConstants.GetAt(2);
  (void)force.m_Serial.Get();
  (void)force.m_ID.GetID();

  // A new object for each flags value, all bits set and then none, so nothing from the first parse
  // reaches the second.
  for (std::uint32_t flags : {0xFFFFFFFFu, 0u}) {
    CTMLFileBQ1 pressure;
    (void)pressure.ParseBytes(bytes, flags);
    const std::uint32_t count = std::min(pressure.m_Measurement.GetSampleCount(), 20000u);
    // Goes 20 indices past the last sample: a count of 5 reads 0 to 25.
    for (std::uint32_t i = 0; i <= count + 20; ++i) (void)pressure.m_Measurement.GetValue(i);
    (void)pressure.m_arrSensorItems.Snapshot();
    for (int i = 0; i <= pressure.m_Ombr4.GetCount() && i < 1000; ++i) (void)pressure.m_Ombr4.GetAt(i);
  }

  CTMLFileCaldrix caldrix;
  // Unlike the two above, this one is read only after a successful parse, because the loops below
  // index its arrays directly.
  if (caldrix.ParseBytes(bytes)) {
    int low = 0;
    int high = 0;
    (void)caldrix.GetSpeedTolerance(low, high);
    (void)caldrix.GetName();
    (void)caldrix.GetDateTime().ToQDateTime();
    (void)caldrix.IsSpeedOK();
    (void)caldrix.IsA95XOK();
    (void)caldrix.IsPk2PkYOK();
    float sum = 0.0f;
    // Touches each sample the count promises, so a count larger than the stored array shows up as
    // a read out of range.
    for (int i = 0; i < caldrix.m_nSampleCount; ++i) sum += caldrix.m_pSamples[static_cast<std::size_t>(i)].fZ;
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis pairs its own list with its own count, so a mix-up between axes would surface
      // here.
      const auto& list = axis == 0 ? caldrix.m_pViolX : axis == 1 ? caldrix.m_pViolY : caldrix.m_pViolZ;
      for (int i = 0; i < caldrix.m_nViolCount[axis]; ++i) sum += list[static_cast<std::size_t>(i)].fPk2Pk;
    }
    (void)sum;
  }

  CTMLFileCaldrixRawData raw;
  if (raw.ParseBytes(bytes)) {
    (void)raw.GetFileName();
    (void)raw.m_FirstDate.ToQDateTime();
  }
  return 0;
}
