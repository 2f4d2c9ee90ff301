// Fuzz target for the replies of the instruments' file systems: listings, folder changes,
// checksummed chunk reads and streamed reads, downloads into a local file, the readers of
// recorded samples, and the conversion of a measurement file's header records. Byte 0 picks
// the operation, bytes 1..4 its numbers; the rest are the replies (FuzzLink.h).
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzDevice.h"
#include "FuzzLink.h"
#include "devices/TAV/CDOVDevice.h"
#include "devices/TAV/CTAVDevice.h"
#include "devices/VR3/CKL2Device.h"
#include "devices/VR3/CVR3Device.h"

namespace {
const QTemporaryDir& Folder() {
  static const QTemporaryDir folder;
  return folder;
}

// Bytes a read may ask for: up to three HID chunks.
std::uint32_t ByteCount(const FUZZCALL& call) { return 1 + (call.Arg16(1) | std::uint32_t(call.Arg(3) & 1) << 16); }

void Check(bool holds) {
  if (!holds) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FUZZCALL call(data, size, 5);
  CFuzzHidBackend bridge(call.replies);
  const std::uint8_t operation = call.Arg(0) % 12;
  const std::uint32_t count = ByteCount(call);
  std::vector<std::uint8_t> buffer(count + 64);

  if (operation < 7) {
    CTAVDevice device;
    if (!OpenOnFuzzBridge(device)) return 0;
    device.m_bFileSystemMode = call.Arg(4) & 1;  // else the mode is entered first
    switch (operation) {
      case 0:
        if (device.ReadDirectory(true)) Check(device.m_DirList.size() <= 65536);
        break;
      case 1:
        device.m_DirList = {"kept"};
        device.ChangeDirectory("LOAD");
        Check(device.m_DirList == QStringList{"kept"});
        break;
      case 2: {
        const std::uint32_t before = device.m_dwFilePosition;
        if (device.ReadFileBlock(buffer.data(), count, nullptr, 0, 100, 10)) Check(device.m_dwFilePosition == before + count);
        break;
      }
      case 3:
        device.ReadFileStream(buffer.data(), count, nullptr, 0, 100, 10);
        break;
      case 4: {
        std::uint32_t fileSize = call.Arg(4) & 2 ? count : 0;  // known, or asked for
        device.DownloadFile("00000001.TML", Folder().filePath("download.tml"), fileSize, nullptr, 0, 100, 10);
        break;
      }
      case 5: {
        const int recordSize = 4 + call.Arg(4) % 60;
        int records = static_cast<int>(count % 64);
        int total = 0;
        std::vector<std::uint8_t> samples(static_cast<std::size_t>(records) * static_cast<std::size_t>(recordSize));
        const int wanted = records;
        if (device.ReadMeasurementSamples(call.Arg16(1), records, samples.data(), recordSize, total))
          Check(records >= 0 && records <= wanted && records <= total);
        break;
      }
      case 6:
        device.ReadImageVersion();
        break;
    }
    return 0;
  }

  if (operation == 7) {
    CDOVDevice device;
    if (!OpenOnFuzzBridge(device)) return 0;
    device.m_bFileSystemMode = 1;
    device.ReadFileBlock(buffer.data(), count, nullptr, 0, 100, 10);
    return 0;
  }

  if (operation == 8) {
    CKL2Device device;
    if (!OpenOnFuzzBridge(device)) return 0;
    device.m_bFileSystemMode = 1;
    device.m_fVersion = call.Arg(4) & 1 ? 1.05f : -1.0f;  // chunked, or streamed for old firmware
    int records = static_cast<int>(count % 64);
    const int wanted = records;
    int total = 0;
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(records) * 24);
    if (device.ReadMeasurementSamples(call.Arg16(1), records, samples.data(), total))
      Check(records >= 0 && records <= wanted && records <= total);
    return 0;
  }

  CVR3Device device;
  if (!OpenOnFuzzBridge(device)) return 0;
  device.m_bFileSystemMode = call.Arg(4) & 1;
  device.m_fVersion = call.Arg(4) & 2 ? 1.05f : -1.0f;
  switch (operation) {
    case 9: {
      const std::atomic<std::uint8_t> stop{0};
      device.ReadFileBlock(buffer.data(), count, nullptr, 0, 100, 10, 3, &stop);
      break;
    }
    case 10: {
      std::uint32_t fileSize = call.Arg(4) & 4 ? count : 0;
      device.DownloadFile("00000002.TML", Folder().filePath("vr3.tml"), fileSize, nullptr, 0, 100, 10);
      break;
    }
    default:
      device.ConvertDataFile("00000003.TML", Folder().filePath("converted.tml"), call.Arg(4) & 4 ? count : 0, nullptr);
      break;
  }
  return 0;
}
