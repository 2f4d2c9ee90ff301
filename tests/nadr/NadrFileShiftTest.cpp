// Moving the start of a test's recordings: the record kernels of both layouts, the refused
// shifts, and the two file functions on generated files.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "nadr/eval/NadrFileShift.h"
#include "platform/Endian.h"
#include "sim/CSimNadrTestSet.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// `count` acceleration records of n fast samples, counters from `first`.
QByteArray AccelRecords(int count, int n, std::uint32_t first) {
  const int size = 12 + 2 * n;
  QByteArray bytes(count * size, '\0');
  for (int r = 0; r < count; ++r) {
    auto* rec = reinterpret_cast<std::uint8_t*>(bytes.data()) + r * size;
    rec[0] = 'S';
    endian::StoreU32LE(rec + 1, first + static_cast<std::uint32_t>(r));
    for (int v = 0; v < 3 + n; ++v) endian::StoreU16LE(rec + 5 + 2 * v, static_cast<std::uint16_t>(1000 + r));
    rec[size - 1] = '\n';
  }
  return bytes;
}

// `count` load records of `size` bytes (counter first where the layout has one), value 500 + r.
QByteArray LoadRecords(int count, int size, std::uint32_t first) {
  QByteArray bytes(count * size, '\0');
  for (int r = 0; r < count; ++r) {
    auto* rec = reinterpret_cast<std::uint8_t*>(bytes.data()) + r * size;
    const int valueAt = size == 24 ? 0 : 4;
    if (size != 24) endian::StoreU32LE(rec, first + static_cast<std::uint32_t>(r));
    endian::StoreU16LE(rec + valueAt, static_cast<std::uint16_t>(500 + r));
    if (size != 24) rec[size - 1] = 0x10;
  }
  return bytes;
}

std::uint32_t CounterAt(const QByteArray& bytes, int offset) {
  return endian::LoadU32LE(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + offset);
}

const NadrAccelSample kSampleIndex = [](std::uint32_t index, int channel) { return static_cast<int>(index) * 10 + channel; };

TEST(NadrFileShift, AccelerationRecordsArePaddedOrTrimmedByWholeRecords) {
  struct CASE {
    double offset;
    int records;  // after the shift, of 10
  };
  // 6000 samples/s, 20 per record: 0.01 s is 3 records (truncated from 3.0), a trace less
  // than a record's worth moves nothing.
  for (const CASE& c : {CASE{0.01, 13}, CASE{-0.01, 7}, CASE{0.003, 10}, CASE{-0.0199, 5}, CASE{0.0, 10}}) {
    QByteArray payload = AccelRecords(10, 20, 100);
    ASSERT_TRUE(ShiftAccelRecords(payload, 20, 6000.0, c.offset, kSampleIndex)) << c.offset;
    EXPECT_EQ(payload.size(), c.records * 52) << c.offset;
  }
  QByteArray padded = AccelRecords(10, 20, 100);
  ASSERT_TRUE(ShiftAccelRecords(padded, 20, 6000.0, 0.01, kSampleIndex));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(CounterAt(padded, r * 52 + 1), 97u + r);
  EXPECT_EQ(padded[0], 'S');
  EXPECT_EQ(padded[51], '\n');
  // Slow value c of record r is sample r of channel c, fast value j sample r × n + j of 3.
  const auto* rec1 = reinterpret_cast<const std::uint8_t*>(padded.constData()) + 52;
  EXPECT_EQ(endian::LoadU16LE(rec1 + 5 + 2 * 2), 1 * 10 + 2);
  EXPECT_EQ(endian::LoadU16LE(rec1 + 11 + 2 * 5), (1 * 20 + 5) * 10 + 3);
  QByteArray trimmed = AccelRecords(10, 20, 100);
  ASSERT_TRUE(ShiftAccelRecords(trimmed, 20, 6000.0, -0.01, kSampleIndex));
  EXPECT_EQ(CounterAt(trimmed, 1), 103u);
}

TEST(NadrFileShift, LoadRecordsOfEachLayoutArePaddedWithWholeRecordsOfTheirSize) {
  for (int size : {7, 24, 29}) {
    QByteArray trimmed = LoadRecords(10, size, 50);
    ASSERT_TRUE(ShiftLoadRecords(trimmed, static_cast<std::uint32_t>(size), -0.0025));
    EXPECT_EQ(trimmed.size(), 8 * size) << size;

    QByteArray padded = LoadRecords(10, size, 50);
    ASSERT_TRUE(ShiftLoadRecords(padded, static_cast<std::uint32_t>(size), 0.0025));
    ASSERT_EQ(padded.size(), 12 * size) << size;
    // The padding repeats the first record's values.
    EXPECT_EQ(padded.mid(size == 24 ? 0 : 4, 2), LoadRecords(1, size, 50).mid(size == 24 ? 0 : 4, 2)) << size;
    if (size != 24) {
      EXPECT_EQ(CounterAt(padded, 0), 48u) << size;
      EXPECT_EQ(CounterAt(padded, size), 49u) << size;
      EXPECT_EQ(static_cast<std::uint8_t>(padded[size - 1]), 0x10) << size;
    }
  }
}

TEST(NadrFileShift, ShiftsThatAreNotFiniteOrLongerThanTheRecordingAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double offset : {nan, inf, -inf, 0.011, -0.011, -9999.0}) {
    QByteArray load = LoadRecords(10, 7, 0);
    EXPECT_FALSE(ShiftLoadRecords(load, 7, offset)) << offset;
    EXPECT_EQ(load, LoadRecords(10, 7, 0));
  }
  QByteArray accel = AccelRecords(3, 20, 0);
  EXPECT_FALSE(ShiftAccelRecords(accel, 20, 6000.0, 0.02, kSampleIndex));  // 6 records onto 3
  EXPECT_FALSE(ShiftAccelRecords(accel, 0, 6000.0, 0.0, kSampleIndex));
  EXPECT_FALSE(ShiftAccelRecords(accel, 20, nan, 0.01, kSampleIndex));
  EXPECT_EQ(accel, AccelRecords(3, 20, 0));
}

TEST(NadrFileShift, FilesAreRewrittenWithTheirRecordsMoved) {
  QTemporaryDir dir;
  const QString accelPath = dir.filePath("ACCEL000.TML");
  const QString loadPath = dir.filePath("LOAD0000.TML");
  SIMACCELFILE accel;
  accel.vertical.assign(6 * 400, 0.5);
  SIMLOADFILE load;
  load.load.assign(400, 800.0);
  load.singleChannel = true;  // 7-byte records
  ASSERT_TRUE(SimWriteAccelFile(accelPath, accel));
  ASSERT_TRUE(SimWriteLoadFile(loadPath, load));

  // Files hold 6 fast samples per record: 0.01 s at 6000 samples/s is 10 records.
  ASSERT_TRUE(ShiftAccelFileStart(accelPath, 0.01));
  CTMLFileVR3 shiftedAccel;
  ASSERT_TRUE(shiftedAccel.Load(accelPath, kTMLAllRecords));
  EXPECT_EQ(shiftedAccel.m_Measurement.GetSampleCount(0), 410);
  ASSERT_TRUE(ShiftLoadFileStart(loadPath, -0.0025));
  CTMLFileTAVContinousData shiftedLoad;
  ASSERT_TRUE(shiftedLoad.Load(loadPath, kTMLAllRecords));
  EXPECT_EQ(shiftedLoad.m_Measurement.GetSampleCount(), 398u);

  // A refused shift and a missing file write nothing.
  QFile file(loadPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  EXPECT_FALSE(ShiftLoadFileStart(loadPath, 1.0));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_FALSE(ShiftAccelFileStart(dir.filePath("missing.TML"), 0.01));
}

}  // namespace
