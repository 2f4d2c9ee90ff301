/*
 * Gives the shared VR3 link protocol the KL2 model's identity and adds a read of raw sample
 * records, which fails as a whole as soon as one record lacks its frame marks.
 */
#include "devices/VR3/CKL2Device.h"

#include "devices/VR3/VR3SampleRecord.h"

CKL2Device::CKL2Device() { SetModel(g_VR3Models[VR3MODEL_KL2]); }

CKL2Device::~CKL2Device() = default;

bool CKL2Device::ReadMeasurementSamples(uint32_t first, int& count, uint8_t* buffer, int& total) {
  const bool read = ReadRecords(
      [this](uint8_t* target, uint32_t bytes) { return ReadFileBlock(target, bytes, nullptr, 0, 0, 0); }, first, count,
      buffer, kSampleRecordSize, 1, total);
  if (!read) return false;
  for (int i = 0; i < count; ++i) {
    if (!IsFramedVR3Record(buffer + size_t(i) * kSampleRecordSize)) return false;
  }
  return true;
}
