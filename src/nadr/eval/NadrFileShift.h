#pragma once
// Moving the beginning of a test's recordings so that their first sample lines up with the
// test-control unit's clock: padding in front when the recording device started late,
// trimming when it started early. The sensor unit writes a counter per block of n samples,
// the load device one record per millisecond, hence the two file functions.
//
// A shift that is not finite, or that moves by more records than the recording holds, is
// refused. A refused or failed shift leaves the file as it was; a done one replaces the file
// atomically. Callers shift only files inside the project's measurement folder.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// The padding and trimming of acceleration records (12 + 2n bytes: 'S', int32 counter, three
// slow values, n fast values, '\n') at `rate` samples per second of the fast channel.
// k = offset × rate / n, truncated toward zero: k > 0 puts k records in front, counters
// running up to the first record's, slow value c of record r = sample(r mod 100, c), fast
// value j = sample((r × n + j) mod 600, 3); k < 0 removes the first −k records. False, the
// payload unchanged, when n ≤ 0, rate or offset is not finite, or |k| exceeds the records.
using NadrAccelSample = std::function<int(std::uint32_t index, int channel)>;
bool ShiftAccelRecords(QByteArray& payload, int n, double rate, double offset, const NadrAccelSample& sample);

// The same for load records of `recordSize` bytes (7, 24 or 29), one per millisecond:
// k = offset / 0.001 truncated toward zero. A padding record is a copy of the first record
// (zeros when there is none) whose counter, where the layout has one (7 and 29 bytes), runs
// up to the first record's and whose end byte is 0x10; the 24-byte layout has no counter.
bool ShiftLoadRecords(QByteArray& payload, std::uint32_t recordSize, double offset);

// ShiftAccelRecords on the acceleration file at `path` (rate from its calibration block, 6000
// when that says 0, 1 without a block), saved under the same path.
bool ShiftAccelFileStart(const QString& path, double offset);
// ShiftLoadRecords on the continuous load file at `path`, record size by its version and
// layout, saved under the same path.
bool ShiftLoadFileStart(const QString& path, double offset);
