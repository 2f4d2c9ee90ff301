// Fuzz target for the replies of the USBXpress instruments without a target of their own:
// the force converter (constants, samples, its stream), the 12-channel unit (version, its
// configuration image as read and as unpacked, its frame stream) and the sound level meters
// of both models (opening exchange, frames, levels, closing exchange). Byte 0 picks the
// instrument and what is asked; the rest are the replies (FuzzLink.h).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzDevice.h"
#include "FuzzLink.h"
#include "devices/BRK/CBRKDevice.h"
#include "devices/PV12/CPV12Device.h"
#include "devices/PV12/PV12Config.h"
#include "devices/SoundMeter/CSoundMeterDevice.h"

namespace {
constexpr int kFuzzStreamReads = 12;

void FuzzForceConverter(std::uint8_t what) {
  CBRKDevice converter;
  if (!converter.Open(0)) return;
  switch (what % 3) {
    case 0: (void)converter.ReadConstants(); break;
    case 1: {
      const double signal = converter.ReadSample();
      if (std::isnan(signal)) __builtin_trap();
      break;
    }
    default:
      if (converter.StartStream()) {
        for (int i = 0; i < kFuzzStreamReads; ++i) {
          double signal = 0.0;
          const BRKSTREAM got = converter.ReadStreamSample(signal);
          if (got == BRKSTREAM::Lost) break;
          if (got == BRKSTREAM::Sample && !std::isfinite(signal)) __builtin_trap();
        }
        converter.StopStream();
      }
      break;
  }
  converter.Close();
}

void FuzzTwelveChannelUnit(std::uint8_t what) {
  CPV12Device unit;
  if (!unit.Open(0)) return;
  switch (what % 3) {
    case 0: {
      const QString version = unit.GetVersion();
      if (!version.isEmpty() && version.size() != 4) __builtin_trap();
      break;
    }
    case 1: (void)unit.ReadConfig(); break;
    default:
      if (unit.StartStream()) {
        for (int i = 0; i < kFuzzStreamReads; ++i) {
          PV12FRAMEBYTES frame{};
          if (unit.ReadFrame(frame) == CPV12Device::FRAME::TimedOut) break;
        }
        (void)unit.Stop();
      }
      break;
  }
  unit.Close();
}

// The configuration image as the unit sends it: unpacked and packed again, its checksum made
// anew, both layouts.
void FuzzTwelveChannelImage(std::span<const std::uint8_t> bytes) {
  PV12IMAGE image{};
  for (std::size_t i = 0; i < image.size() && i < bytes.size(); ++i) image[i] = bytes[i];
  const PV12IMAGE standard = PackPV12Config(UnpackPV12Config(image));
  const PV12IMAGE variant = PackPV12VariantConfig(UnpackPV12VariantConfig(image));
  for (const PV12IMAGE& packed : {standard, variant}) {
    if (PV12Checksum(packed) != packed[kPV12ImageSize - 1]) __builtin_trap();
  }
}

void FuzzSoundMeter(std::uint8_t what) {
  CSoundMeterDevice meter;
  meter.SetModel(what % 2 == 0 ? CSoundMeterDevice::MODEL_TEXT : CSoundMeterDevice::MODEL_BCD);
  if (meter.Open(0)) {
    for (int i = 0; i < kFuzzStreamReads && meter.WaitForFrame(); ++i) {
      float level = 0.0f;
      SOUNDLEVELTEXT text{};
      if (meter.ReadLevel(level, text) && !std::isfinite(level)) __builtin_trap();
    }
  }
  (void)meter.CloseIfOpen();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FUZZCALL call(data, size, 1);
  const std::uint8_t selector = call.Arg(0);
  if (selector % 4 == 3) {
    FuzzTwelveChannelImage(call.replies);
    return 0;
  }
  CFuzzSiBackend bus(call.replies);
  switch (selector % 4) {
    case 0: FuzzForceConverter(selector / 4); break;
    case 1: FuzzTwelveChannelUnit(selector / 4); break;
    default: FuzzSoundMeter(selector / 4); break;
  }
  return 0;
}
