// Fuzz target for the lift-ride file: the input read as a whole file with several
// record-selection words, and the input (behind its first byte) taken as a parameter block
// whose checksums are made to fit, so that mutations reach the block's fields in every
// layout. The first byte picks the block's version.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "FuzzDeviceTables.h"
#include "tml/CTMLFile.h"

namespace {

void Seal(QByteArray& block, int from, int at) {
  if (block.size() < at + 2) return;
  unsigned sum = 0;
  for (int i = from; i < at; ++i) sum += static_cast<std::uint8_t>(block[i]);
  const unsigned word = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
  block[at] = static_cast<char>(word >> 8);
  block[at + 1] = static_cast<char>(word & 0xFF);
}

void Touch(const CTMLFile& file) {
  for (const CTMLItemChart* channel : {static_cast<const CTMLItemChart*>(&file.m_XAcceleration),
                                       static_cast<const CTMLItemChart*>(&file.m_YAcceleration),
                                       static_cast<const CTMLItemChart*>(&file.m_ZAcceleration),
                                       static_cast<const CTMLItemChart*>(&file.m_Velocity),
                                       static_cast<const CTMLItemChart*>(&file.m_Jerk),
                                       static_cast<const CTMLItemChart*>(&file.m_Distance)}) {
    for (unsigned i = 0; i <= channel->GetSampleCount(); ++i) (void)channel->GetValue(i);
  }
  (void)file.m_ID.GetID();
  (void)file.m_Parameters.GetSerialText();
  (void)file.m_Parameters.GetCalibDate().IsValid();
  (void)file.m_LiftInfo.GetText(4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FillDeviceTablesOnce();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const std::uint32_t flags : {0xFFFFu, 0x1u | 0x8u | 0x40u, 0x8u | 0x1000u | 0x2u, 0u}) {
    CTMLFile file;
    (void)file.ParseBytes(bytes, flags);
    Touch(file);
  }

  if (size < 1) return 0;
  static constexpr float kVersions[] = {-1.0f, 1.05f, 1.06f, 1.27f};
  QByteArray block = bytes.mid(1);
  Seal(block, 0, 1039);
  Seal(block, 1041, 1100);
  CTMLItemParameters parameters;
  parameters.m_fVersion = kVersions[data[0] % 4];
  parameters.m_bOldLayout = parameters.m_fVersion < 1.06f;
  if (!parameters.SetPayload(block.constData(), static_cast<std::uint32_t>(block.size()))) return 0;
  (void)parameters.Decode();
  parameters.ComputeFactors();
  parameters.SetActiveName(QString(120, u'n'));
  (void)parameters.GetSerialText();
  (void)parameters.GetCalibDate().IsValid();
  (void)parameters.Encode();
  return 0;
}
