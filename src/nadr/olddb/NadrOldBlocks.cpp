/*
 * Assembles device blocks, a sensor table and test records in memory from constants plus the few
 * values passed in, such as a calibration date, a serial, a rope sensor type or a test mask. The
 * functions return their results by value and share no changing state, so their order of calls
 * does not matter. What ties them together is the constants at the top: one setting entry goes
 * into both the load device's and the test-control unit's block, and one rope sensor lookup serves
 * both the sensor table and the factor.
 */
#include "nadr/olddb/NadrOldBlocks.h"

#include <algorithm>

#include "platform/Endian.h"
#include "projects/HydraulicTestSet.h"

namespace {

// The unit setting entries both the load device and the test-control unit carry.
constexpr std::array<std::uint8_t, 5> kOldSettingEntry{0x32, 0x17, 0x43, 0x00, 0x1C};
constexpr int kOldSettingEntries = 44;

struct OldRopeSensorKind {
  std::uint8_t serialHigh;  // second serial byte
  std::uint8_t factor;      // byte 9
  std::uint8_t typeCode;    // byte 10
};

// Types 1 and 3 share one kind, and any value outside 1 to 3, zero and negatives included, takes
// the last one, so the lookup cannot fail.
OldRopeSensorKind RopeSensorKind(int ropeSensorType) {
  switch (ropeSensorType) {
    case 1:
    case 3:
      return {0x25, 2, 5};
    case 2:
      return {0x35, 1, 4};
    default:
      return {0x07, 4, 1};
  }
}

// A test kind's record: the mask bit, its type byte and its fixed start and end values.
struct OldTestKind {
  std::uint8_t bit;
  std::uint8_t type;
  std::int32_t start;
  std::int32_t end;
};
// The table's order is the order of the records written. The machine brake has type 0, so only its
// start and end values tell its record from an unfilled one.
constexpr std::array<OldTestKind, 5> kOldTestKinds{{
    {2, 1, 2, 3},     // emergency brake
    {4, 2, 4, 5},     // safeties
    {8, 3, 6, 7},     // traction
    {16, 4, 8, 9},    // buffer
    {32, 0, 10, 11},  // machine brake
}};

}  // namespace

TAVPARAMETERS OldLoadDeviceBlock(const OldDate& calibration) {
  TAVPARAMETERS block;
  std::uint8_t* p = block.data;
  p[1] = 0x05;
  p[2] = 0x01;
  for (int i = 0; i < 12; ++i) endian::StoreU16LE(p + 3 + 2 * i, 0xECEB);
  // 44 entries of 5 bytes take offsets 28 to 247, which keeps them clear of the bytes set at 253
  // and 254.
  for (int i = 0; i < kOldSettingEntries; ++i) std::copy(kOldSettingEntry.begin(), kOldSettingEntry.end(), p + 28 + 5 * i);
  p[253] = 0x01;
  p[254] = 0x07;
  p[TAVPARAMETERS::kSerial + 1] = 0x05;
  std::copy(calibration.begin(), calibration.end(), p + TAVPARAMETERS::kCalibDate);
  std::fill_n(p + TAVPARAMETERS::kProductionDate, 3, std::uint8_t{1});
  return block;
}

int OldRopeSensorFactor(int ropeSensorType) { return RopeSensorKind(ropeSensorType).factor; }

std::array<TAVSENSORENTRY, CTMLTAVItemSensorData::kChannels> OldRopeSensors(int ropeSensorType) {
  const OldRopeSensorKind kind = RopeSensorKind(ropeSensorType);
  std::array<TAVSENSORENTRY, CTMLTAVItemSensorData::kChannels> sensors{};
  for (std::size_t i = 0; i < sensors.size(); ++i) {
    TAVSENSORENTRY& e = sensors[i];
    e.byCalibDay = e.byCalibMonth = e.byCalibYear = 1;
    // Index 9 is channel 10, the last rope sensor; the channels after it get only the date and the
    // parameter 1.
    if (i < 10) {
      e.bySerial[1] = kind.serialHigh;
      e.byParameter = kind.factor;
      e.byType = kind.typeCode;
      e.byActive = 1;
      e.byFlag = 1;
    } else {
      e.byParameter = 1;
    }
  }
  return sensors;
}

VR3CONFIGBLOCK OldAccelSensorBlock(const std::array<std::uint8_t, 6>& serial, const OldDate& calibration) {
  VR3CONFIGBLOCK block;
  block.wOffset.fill(32767);
  block.wGain.fill(4400);
  block.fAxis = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  block.wReserved64 = 0x0208;
  block.byReserved66 = 7;
  block.bySerial = serial;
  block.byCalibDate = calibration;
  block.byProdDate = {1, 1, 1};
  block.byReserved79 = {2, 2, 2, 0x0C};
  block.wRate = {333, 333, 333, 2000};
  block.byDeviceType = 1;
  return block;
}

DOVPARAMETERS OldTestControlBlock() {
  DOVPARAMETERS block;
  block.byCharSet = 0;
  block.bySetting1 = 1;
  block.bySettings.fill(kOldSettingEntry);
  block.byUnitSystem = 0;
  block.byStandard = 1;
  block.bySettings228 = {0, 0, 7};
  block.bySerial = {1, 3, 0, 0, 0, 0};
  block.byCalibDate = {1, 1, 1};
  block.byProdDate = {1, 1, 1};
  block.bySettings243 = {1, 1, 0, 0, 0};
  block.bySettings528 = {4, 0};
  return block;
}

DOVPROJECTDATA OldProjectData(const PROJECTRECORD& record, std::uint8_t testMask) {
  // This has to come first, since the lines below overwrite parts of its result: the names, the
  // flags and the two rope bytes.
  DOVPROJECTDATA data = HydraulicTestProjectData(record, 0);
  data.byProjectName.fill(0xFF);
  data.byLiftSerialNo.fill(0xFF);
  data.byFlags = testMask;
  // Only the low byte is kept, so 300 would be stored as 44.
  data.byRopeDiaZaehl = static_cast<std::uint8_t>(record.ropeDiaZaehl & 0xFF);
  data.byRopeDiaNenn = static_cast<std::uint8_t>(record.ropeDiaNenn & 0xFF);
  return data;
}

std::vector<std::uint8_t> OldTestRecords(std::uint8_t testMask, int count) {
  constexpr std::size_t kRecordSize = 9;
  // A negative count becomes 0 and gives an empty result; without the clamp the cast would turn it
  // into a huge size.
  const std::size_t records = static_cast<std::size_t>(std::clamp(count, 0, 255));
  std::vector<std::uint8_t> bytes(records * kRecordSize, 0);
  std::size_t next = 0;
  for (const OldTestKind& kind : kOldTestKinds) {
    // Mask 0x0A with a count of 3 gives type 1 with 2 and 3, type 3 with 6 and 7, then nine zero
    // bytes. With a count of 1 the second kind is dropped.
    if ((testMask & kind.bit) == 0 || next >= records) continue;
    std::uint8_t* p = bytes.data() + next * kRecordSize;
    p[0] = kind.type;
    endian::StoreI32LE(p + 1, kind.start);
    endian::StoreI32LE(p + 5, kind.end);
    ++next;
  }
  return bytes;
}
