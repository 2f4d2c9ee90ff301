// Fuzz target for the load-device files: any bytes through one class of the family (picked
// by the input's length, so that mutations reach them all) with two record-selection
// words, then every getter a report or chart would call.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzDeviceTables.h"
#include "tml/CTMLFileTAVCWBalance.h"
#include "tml/CTMLFileTAVCombPlate.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVTensioning.h"
#include "tml/CTMLFileTAVWeight.h"

namespace {
// Reads the records that every class run here shares. It takes the file by its base class, so one
// function serves all five instantiations of Run.
void TouchHeader(const CTMLFileTAV& file) {
  (void)file.m_ID.GetID();
  (void)file.m_DateTime.GetDateTime().ToQDateTime();
  (void)file.m_Parameters.GetSerialText();
  (void)file.m_Parameters.GetCalibDate().ToQDateTime();
  (void)file.m_Parameters.HasFlag(0x80);
  (void)file.m_Suspension.GetSuspensionText();
  (void)file.m_Suspension.GetRatio();
  // Starts at -1 so that each getter also meets an index below zero. Nothing here checks the
  // index, so the getters must cope with it themselves.
  for (int i = -1; i <= 12; ++i) {
    (void)file.m_SensorData.GetSensor(i);
    (void)file.m_SensorData.GetSensorTypeName(i);
    (void)file.m_SensorData.GetSensorSerialText(i);
    (void)file.m_SensorData.GetCalibDate(i).ToQDateTime();
  }
  (void)file.m_arrSensors.Snapshot();
}

// Parses the same bytes once for each selection word, then calls the shared getters and the
// class's own. The result of ParseBytes is dropped on purpose: the getters must also hold on a
// file whose parse failed partway.
template <class File, class Touch>
void Run(const QByteArray& bytes, Touch touch) {
  for (const std::uint32_t flags : {0xFFFFu, 0x3Eu}) {
    // A new object for each word, so no record from the first pass can hide one that 0x3E leaves
    // unread.
    File file;
    (void)file.ParseBytes(bytes, flags);
    TouchHeader(file);
    touch(file);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FillDeviceTablesOnce();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // Taking the length rather than a byte keeps the whole input as file content: 10 bytes go to the
  // weight class, 11 to tensioning.
  switch (size % 5) {
    case 0:
      Run<CTMLFileTAVWeight>(bytes, [](const CTMLFileTAVWeight& f) {
        for (int i = -1; i <= 12; ++i) (void)f.m_SingleWeights.GetWeight(i);
        (void)f.m_SingleWeights.GetTotal();
      });
      break;
    case 1:
      Run<CTMLFileTAVTensioning>(bytes, [](const CTMLFileTAVTensioning& f) {
        (void)f.m_WeightsBefore.GetTotal();
        (void)f.m_WeightsAfter.GetTotal();
        (void)f.m_LifeTimeDiff.GetDiff();
      });
      break;
    case 2:
      Run<CTMLFileTAVCWBalance>(bytes, [](const CTMLFileTAVCWBalance& f) {
        (void)f.m_CarWeight.GetValue();
        (void)f.m_WeightBalance.GetValue();
        (void)f.m_Traction.GetRatioDenominator();
      });
      break;
    case 3:
      Run<CTMLFileTAVCombPlate>(bytes, [](const CTMLFileTAVCombPlate& f) { (void)f.m_Combplate.GetTriggerValue(); });
      break;
    default:
      Run<CTMLFileTAVContinousData>(bytes, [](const CTMLFileTAVContinousData& f) {
        const unsigned count = f.m_Measurement.GetSampleCount();
        // Runs one past the last sample, so an empty measurement still gets a read at sample 0.
        for (unsigned s = 0; s <= count; ++s) {
          for (unsigned c = 0; c <= 12; ++c) (void)f.m_Measurement.GetValue(s, c);
        }
      });
      break;
  }
  return 0;
}
