/*
 * Copies a range of equal-sized records into the caller's buffer, using only the given read and
 * seek functions. The header and first record are read in sequence from the current position,
 * which must therefore be the header's start; only then does it seek to the range.
 */
#include "devices/MeasurementRecords.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {
constexpr int kMeasurementHeaderSize = 17;
constexpr char kMeasurementRecordTag[] = "Measurement";

uint32_t RecordU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

bool ReadMeasurementRecords(const RECORDBYTESREAD& read, const RECORDSEEK& seek, uint32_t headerPosition,
                            uint32_t first, int& count, uint8_t* buffer, int recordSize, int sequenceOffset,
                            int& total) {
  total = 0;
  if (!buffer || recordSize < sequenceOffset + 4 || count < 0) return false;
  uint8_t header[kMeasurementHeaderSize] = {};
  if (!read(header, kMeasurementHeaderSize)) return false;
  if (header[0] != '<' || std::memcmp(header + 5, kMeasurementRecordTag, 11) != 0 || header[16] != '>') return false;
  // A partial record at the end is not counted: 250 bytes of 100-byte records give 2.
  const uint32_t records = RecordU32(header + 1) / static_cast<uint32_t>(recordSize);
  total = static_cast<int>(std::min<uint32_t>(records, std::numeric_limits<int>::max()));
  if (total == 0) {
    count = 0;
    return false;
  }
  // The first record tells how the instrument numbered them.
  std::vector<uint8_t> firstRecord(static_cast<size_t>(recordSize));
  if (!read(firstRecord.data(), static_cast<uint32_t>(recordSize))) return false;
  const uint32_t base = RecordU32(firstRecord.data() + sequenceOffset);
  uint32_t index = first;
  // With base 100, `first` 103 becomes index 3.
  if (base != 0) index = base < first ? first - base : 0;
  const uint64_t wanted = uint64_t(index) + uint64_t(count);
  if (wanted > uint64_t(total)) {
    if (index > uint32_t(total)) {
      count = 0;
      return false;
    }
    // With 10 records, index 8 and 5 wanted, 2 remain; an index equal to the total leaves 0 and
    // fails below.
    count = total - static_cast<int>(index);
  }
  if (count == 0) return false;
  const uint64_t position = uint64_t(headerPosition) + kMeasurementHeaderSize + uint64_t(index) * uint64_t(recordSize);
  const uint64_t bytes = uint64_t(count) * uint64_t(recordSize);
  // The products are formed in 64 bits so that values too large for the 32-bit callbacks are
  // refused, not wrapped.
  if (position > std::numeric_limits<uint32_t>::max() || bytes > std::numeric_limits<uint32_t>::max()) return false;
  if (!seek(static_cast<uint32_t>(position))) return false;
  return read(buffer, static_cast<uint32_t>(bytes));
}
