#include "devices/VR3/CKL2Device.h"

CKL2Device::CKL2Device() { SetModel(g_VR3Models[VR3MODEL_KL2]); }

CKL2Device::~CKL2Device() = default;

bool CKL2Device::ReadMeasurementSamples(uint32_t first, int& count, uint8_t* buffer, int& total) {
  const bool read = ReadRecords(
      [this](uint8_t* target, uint32_t bytes) { return ReadFileBlock(target, bytes, nullptr, 0, 0, 0); }, first, count,
      buffer, kSampleRecordSize, 1, total);
  if (!read) return false;
  for (int i = 0; i < count; ++i) {
    const uint8_t* record = buffer + size_t(i) * kSampleRecordSize;
    if (record[0] != 'S' || record[kSampleRecordSize - 1] != 0x13) return false;
  }
  return true;
}
