#pragma once
// Reading a range of records out of the "Measurement" record of a measurement file, from
// wherever the file's bytes come: an instrument's open file or a local copy of it.
//
// Record header, 17 bytes: '<', the data length as u32 little-endian, "Measurement", '>';
// the data is a sequence of equal-sized records, the first carrying its sequence number.
#include <cstdint>
#include <functional>

// Reads `count` bytes from the current position into `buffer`, moving the position on.
using RECORDBYTESREAD = std::function<bool(uint8_t* buffer, uint32_t count)>;
// Moves the position to `position`.
using RECORDSEEK = std::function<bool(uint32_t position)>;

// Reads records `first`.. of the "Measurement" record that starts at `headerPosition` (the
// current position). `count` in: records wanted, out: records read (cut to what the record
// holds); `total` out: records the record holds. A non-zero sequence number of the first
// record (u32 little-endian at `sequenceOffset`) turns `first` into an index: first - base,
// 0 when base is not below first.
bool ReadMeasurementRecords(const RECORDBYTESREAD& read, const RECORDSEEK& seek, uint32_t headerPosition,
                            uint32_t first, int& count, uint8_t* buffer, int recordSize, int sequenceOffset,
                            int& total);
