#pragma once
// The sensor unit of the lift inspection system: the acceleration device's protocol with
// the unit's own USB identity and its own remembered Bluetooth port.
#include "devices/VR3/CVR3Device.h"

class CKL2Device : public CVR3Device {
public:
  static constexpr int kSampleRecordSize = 24;  // kVR3SampleRecordSize

  CKL2Device();
  ~CKL2Device() override;

  // Reads `count` 24-byte sample records, from sample number `first` on, out of the
  // "Measurement" record at the file position of the open file. Record: 'S', the sequence
  // number u32 little-endian, 18 bytes of samples, 0x13. `count` out: records read (cut to
  // what the file holds); `total` out: records in the file. False when any record read is
  // not framed by 'S' and 0x13.
  bool ReadMeasurementSamples(uint32_t first, int& count, uint8_t* buffer, int& total);
};
