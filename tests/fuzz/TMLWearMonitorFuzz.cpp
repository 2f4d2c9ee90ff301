// Fuzz target for the wear-monitor and ride-analyser files. Byte 0 picks a version record
// put in front of the rest (none, or a firmware of each sample layout and coding), so that
// fuzzed sample records reach the plain, XOR, delta and combined paths; the rest is parsed
// as it is, with several record-selection words. Every value is then read as the views
// read it, and a ride-analyser file that loads is saved and read back.
#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "TestTMLFiles.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"

namespace {
using tmltest::Record;

unsigned Sum(const CTMLItem& item) {
  unsigned sum = 0;
  for (std::uint32_t i = 0; item.GetData() && i < item.GetLength(); ++i) sum += item.GetData()[i];
  return sum;
}

void TouchOstrel(const CTMLFileOstrel& file) {
  const int samples = std::min(file.m_RawData.GetSampleCount(), 20000);
  for (int i = 0; i <= samples; ++i) {
    for (int axis = 0; axis < 4; ++axis) (void)file.m_RawData.GetValue(static_cast<std::uint32_t>(i), axis);
  }
  for (int i = 0; i <= std::min(file.m_StatusIO.GetSampleCount(), 20000); ++i) (void)file.m_StatusIO.GetSample(i);
  for (int i = 0; i <= std::min(file.m_SingleRopeLoad.GetSampleCount(), 2000); ++i) {
    for (int rope = -1; rope <= 12; ++rope) (void)file.m_SingleRopeLoad.GetLoad(i, rope);
  }
  for (int i = -1; i <= file.m_VTIndices.GetCount(); ++i) (void)file.m_VTIndices.GetAt(i);
  for (int i = -1; i <= file.m_ULTime.GetCount(); ++i) (void)file.m_ULTime.GetAt(i);
  (void)file.m_TractionData.GetSampleCount();
  (void)file.m_AccDistanceWeightIO.GetSampleCount();
  (void)file.m_Date.GetDateTime().ToQDateTime();
  (void)file.m_Serial.Get();
  (void)file.m_Comment.Get();
  unsigned sum = 0;
  for (const CTMLItem* item : std::initializer_list<const CTMLItem*>{&file.m_RawData, &file.m_WeightData, &file.m_StatusIO,
                               &file.m_DistanceData, &file.m_SingleRopeLoad, &file.m_TractionData, &file.m_DoorCurrent,
                               &file.m_ULTime}) {
    sum += Sum(*item);
  }
  for (const CTMLQVItemTractionData& door : file.m_DoorACX) sum += Sum(door);
  (void)sum;
}

void TouchFenwyn(CTMLFileFenwyn& file) {
  for (const CTMLGKItemContinousData* samples : {&file.m_RawData, &file.m_AccRaw}) {
    const int count = std::min(samples->GetSampleCount(), 20000);
    for (int i = 0; i <= count; ++i) {
      for (int axis = 0; axis < 4; ++axis) (void)samples->GetValue(static_cast<std::uint32_t>(i), axis);
    }
  }
  (void)file.m_ProdDate.GetDate().ToQDateTime();
  (void)file.m_CalibDate.GetDate().ToQDateTime();
  (void)file.m_Date.GetDateTime().ToQDateTime();
  for (const CTMLGKItemPeak* peaks : file.Peaks()) (void)Sum(*peaks);
  for (int i = -1; i <= file.m_SndData.GetCount(); ++i) (void)file.m_SndData.GetAt(i);
  (void)file.m_LimitNames.Get();
  (void)file.m_ID.Get();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kVersions[] = {nullptr,        "QV V3.10",   "QV V3.11",   "QV V4.1226", "QV V5.132",
                                          "QV V5.1321", "QV V5.1323", "QV V5.1324"};
  const char* version = kVersions[data[0] % 8];
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const QByteArray wear = version ? Record("QV_Version", QByteArray(version)) + rest : rest;
  for (const std::uint32_t flags : {0xFFFFFFFFu, 0x2u, 0x4002u}) {
    CTMLFileOstrel file;
    (void)file.ParseBytes(wear, flags);
    TouchOstrel(file);
  }

  static QTemporaryDir dir;
  for (const std::uint32_t flags : {0xFFFFFFFFu, 0x10u, 0u}) {
    CTMLFileFenwyn file;
    const bool parsed = file.ParseBytes(rest, flags);
    TouchFenwyn(file);
    if (parsed && flags == 0xFFFFFFFFu && file.Save(dir.filePath("fuzz.TML"))) {
      CTMLFileFenwyn again;
      if (again.Load(dir.filePath("fuzz.TML"), flags)) TouchFenwyn(again);
    }
  }
  return 0;
}
