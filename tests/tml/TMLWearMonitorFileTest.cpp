// The wear monitor's recording file: firmware gates, combined records, rope counts, factors,
// record selection and a file object read twice.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "TestTMLFiles.h"
#include "tml/CTMLFileOstrel.h"

using tmltest::Bytes;
using tmltest::kEndRecord;
using tmltest::Record;

namespace {
constexpr std::uint32_t kWearAll = 0xFFFFFFFF;

QByteArray Version(const char* text) { return Record("QV_Version", QByteArray(text)); }

QByteArray WearPayload(const CTMLItem& item) {
  return QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength()));
}
}  // namespace

// Two raw samples stored as (1, 2, 3), (1, 2, 3): plain they stay, running XOR makes the
// second (0, 0, 0), and as a delta stream they are three starts and an incomplete group
// (one sample).
TEST(TMLWearMonitorFile, FirmwareVersionDecidesScaleAndCoding) {
  const QByteArray stored = tmltest::LE16({1, 2, 3, 1, 2, 3});
  struct Case {
    const char* version;
    bool scaled;
    QByteArray decoded;
  } cases[] = {
      {"QV V3.10", false, stored},
      {"QV V3.11", true, stored},
      {"QV V5.13229", true, stored},
      {"QV V5.1323", true, tmltest::LE16({1, 2, 3, 0, 0, 0})},
      {"QV V5.13239", true, tmltest::LE16({1, 2, 3, 0, 0, 0})},
      {"QV V5.1324", true, tmltest::LE16({1, 2, 3})},
      {"QV V6.00", true, tmltest::LE16({1, 2, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CTMLFileOstrel file;
    ASSERT_TRUE(file.ParseBytes(Version(c.version) + Record("QV_RawData", stored) + kEndRecord, kWearAll));
    EXPECT_EQ(file.m_RawData.m_bScaled, c.scaled);
    EXPECT_EQ(WearPayload(file.m_RawData), c.decoded);
  }
}

TEST(TMLWearMonitorFile, AccelerationScaleIsTwoGFromFirmware311) {
  // 65535 is the top of the range: +S/2 over the middle 32767.5.
  for (const auto& [version, full] : {std::pair{"QV V3.10", 4.0}, std::pair{"QV V3.11", 39.2266}}) {
    CTMLFileOstrel file;
    ASSERT_TRUE(file.ParseBytes(Version(version) + Record("QV_RawData", tmltest::LE16({65535, 0, 32768})) + kEndRecord, kWearAll));
    EXPECT_DOUBLE_EQ(file.m_RawData.GetValue(0, 0), full / 2);
    EXPECT_DOUBLE_EQ(file.m_RawData.GetValue(0, 1), -full / 2);
    EXPECT_DOUBLE_EQ(file.m_RawData.GetValue(0, 2), 0.5 * full / 65535);
    EXPECT_EQ(file.m_RawData.GetValue(0, 3), 0.0);
    EXPECT_EQ(file.m_RawData.GetValue(1, 0), 0.0);
  }
}

TEST(TMLWearMonitorFile, CutOffLastSampleIsNotRead) {
  CTMLFileOstrel file;
  ASSERT_TRUE(file.ParseBytes(Version("QV V3.11") + Record("QV_RawData", tmltest::LE16({65535, 65535, 65535, 65535}).left(7)) + kEndRecord, kWearAll));
  EXPECT_EQ(file.m_RawData.GetSampleCount(), 1);
  EXPECT_NE(file.m_RawData.GetValue(0, 0), 0.0);
  for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(file.m_RawData.GetValue(1, axis), 0.0);
}

TEST(TMLWearMonitorFile, CombinedSampleSizeFollowsTheFirmware) {
  struct Case {
    const char* version;
    int size;
  } cases[] = {{"QV V4.1225", 13}, {"QV V4.1226", 17}, {"QV V5.1319", 17}, {"QV V5.1320", 97},
               {"QV V5.1321", 109}, {"QV V5.1324", 109}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CTMLFileOstrel file;
    const QByteArray samples(3 * c.size, '\x01');
    ASSERT_TRUE(file.ParseBytes(Version(c.version) + Record("QV_AccDistanceWeightIO", samples) +
                                    Record("QV_AccDistanceWeight12IO", QByteArray(2 * 121, '\x02')) + kEndRecord,
                                kWearAll));
    EXPECT_EQ(file.m_AccDistanceWeightIO.m_nRecordSize, c.size);
    EXPECT_EQ(file.m_AccDistanceWeight12IO.m_nRecordSize, 121);
  }
  // Without a valid version the parts of newer firmware are not there.
  CTMLFileOstrel noVersion;
  EXPECT_FALSE(noVersion.ParseBytes(Record("QV_AccDistanceWeightIO", QByteArray(26, '\x01')) + kEndRecord, kWearAll));
  EXPECT_EQ(noVersion.m_AccDistanceWeightIO.m_nRecordSize, 13);
  EXPECT_EQ(noVersion.m_DistanceData.GetLength(), 8u);
  EXPECT_FALSE(noVersion.m_ULTime.IsValid());
}

TEST(TMLWearMonitorFile, CombinedRecordOfDeltaFirmwareHoldsPlainSamples) {
  // Sample: X Y Z, distance, load, port, time (17 bytes of a 4.1226 layout, but 5.1324
  // carries all parts: 109 bytes).
  QByteArray sample = tmltest::LE16({100, 200, 300}) + tmltest::LE32({5000}) + tmltest::LE16({0xFFFE}) + Bytes({0x81}) + tmltest::LE32({77});
  sample += QByteArray(80, '\x05') + tmltest::LE16({1, 2, 3, 4, 5, 6});
  ASSERT_EQ(sample.size(), 109);
  CTMLFileOstrel file;
  ASSERT_TRUE(file.ParseBytes(Version("QV V5.1324") + Record("QV_AccDistanceWeightIO", sample + sample) + kEndRecord, kWearAll));
  EXPECT_EQ(WearPayload(file.m_RawData), tmltest::LE16({100, 200, 300, 100, 200, 300}));
  EXPECT_EQ(WearPayload(file.m_DistanceData), tmltest::LE32({5000, 5000}));
  EXPECT_EQ(WearPayload(file.m_WeightData), tmltest::LE16({0xFFFE, 0xFFFE}));
  EXPECT_EQ(WearPayload(file.m_StatusIO), Bytes({0x81, 0x81}));
  EXPECT_EQ(file.m_StatusIO.m_nSampleSize, 1);
  EXPECT_EQ(WearPayload(file.m_ULTime), tmltest::LE32({77, 77}));
  EXPECT_TRUE(file.m_TractionData.m_b80);
  EXPECT_EQ(file.m_TractionData.GetSampleCount(), 2);
  EXPECT_EQ(file.m_NumOfRopes.m_nValue, 6);
  EXPECT_EQ(file.m_SingleRopeLoad.GetSampleCount(), 2);
  EXPECT_EQ(file.m_SingleRopeLoad.GetLoad(1, 5), 6);
}

TEST(TMLWearMonitorFile, RopeCountOutsideOneToTwelveLeavesRopeLoadsInvalid) {
  for (const auto& [ropes, valid] : {std::pair{0, false}, std::pair{1, true}, std::pair{12, true}, std::pair{13, false}}) {
    SCOPED_TRACE(ropes);
    CTMLFileOstrel file;
    ASSERT_TRUE(file.ParseBytes(Version("QV V3.11") + Record("QV_NumOfRopes", Bytes({ropes})) +
                                    Record("QV_SingleRopeLoad", QByteArray(2 * 13, '\x01')) + kEndRecord,
                                kWearAll));
    EXPECT_EQ(file.m_SingleRopeLoad.IsValid(), valid);
  }
  // A rope count record that is not one byte counts as 0 ropes.
  CTMLFileOstrel file;
  ASSERT_TRUE(file.ParseBytes(Version("QV V3.11") + Record("QV_NumOfRopes", Bytes({2, 0})) +
                                  Record("QV_SingleRopeLoad", QByteArray(8, '\x01')) + kEndRecord,
                              kWearAll));
  EXPECT_FALSE(file.m_SingleRopeLoad.IsValid());
}

TEST(TMLWearMonitorFile, DoorCurrentFactorsNeedExactlyFourValues) {
  for (const auto& [factors, want] : {std::pair{tmltest::F32LE({2, 3, 4}), 1.0f}, std::pair{tmltest::F32LE({2, 3, 4, 5, 6}), 1.0f},
                                      std::pair{tmltest::F32LE({2, 3, 4, 5}), 2.0f}}) {
    CTMLFileOstrel file;
    ASSERT_TRUE(file.ParseBytes(Version("QV V3.11") + Record("QV_DoorCurrentFactor", factors) + kEndRecord, kWearAll));
    EXPECT_EQ(file.m_DoorCurrent.m_fFactor[0], want);
  }
  CTMLFileOstrel none;
  ASSERT_TRUE(none.ParseBytes(Version("QV V3.11") + kEndRecord, kWearAll));
  EXPECT_EQ(none.m_DoorCurrentFactor.GetCount(), 4);
  EXPECT_EQ(none.m_DoorCurrentFactor.GetAt(3), 0.0f);
  EXPECT_EQ(none.m_DoorCurrent.m_fFactor[3], 1.0f);
  EXPECT_EQ(none.m_StartFloor.m_nValue, -1);
}

TEST(TMLWearMonitorFile, PortStatesOfDeltaFirmwareAreFourBytesEach) {
  // Start 0x01020304 and an incomplete group: one 32-bit sample, also from the basic record.
  for (const char* tag : {"QV_StatusIO", "QV_StatusExtendedIO"}) {
    CTMLFileOstrel file;
    ASSERT_TRUE(file.ParseBytes(Version("QV V5.1324") + Record(tag, tmltest::LE32({0x01020304}) + Bytes({1, 2})) + kEndRecord, kWearAll));
    EXPECT_EQ(file.m_StatusIO.m_nSampleSize, 4) << tag;
    EXPECT_EQ(file.m_StatusIO.GetSampleCount(), 1) << tag;
    EXPECT_EQ(file.m_StatusIO.GetSample(0), 0x01020304u) << tag;
  }
  // Before delta firmware the extended record is still delta coded.
  CTMLFileOstrel old;
  ASSERT_TRUE(old.ParseBytes(Version("QV V3.11") + Record("QV_StatusExtendedIO", tmltest::LE32({7}) + Bytes({0})) + kEndRecord, kWearAll));
  EXPECT_EQ(WearPayload(old.m_StatusIO), tmltest::LE32({7}));
}

TEST(TMLWearMonitorFile, TractionCodingsOfDeltaFirmware) {
  // Sign-delta: a first entry and one group adding 1 to the counter and 0.5 to each value.
  QByteArray group = Bytes({0xFF, 0xFF, 0x00, 0xFF});
  for (int k = 0; k < 8; ++k) group += tmltest::LE32({1}) + tmltest::F32LE({0.5f, 0.5f, 0.5f});
  CTMLFileOstrel file;
  ASSERT_TRUE(file.ParseBytes(Version("QV V5.1324") + Record("QV_TractionData", tmltest::LE32({10}) + tmltest::F32LE({1, 2, 3}) + group) +
                                  Record("QV_DoorACXDataExtSQ", QByteArray(40, '\x00')) + kEndRecord,
                              kWearAll));
  ASSERT_EQ(file.m_TractionData.GetSampleCount(), 9);
  const QByteArray decoded = WearPayload(file.m_TractionData);
  EXPECT_EQ(decoded.mid(8 * 16, 16), tmltest::LE32({18}) + tmltest::F32LE({5.0f, -2.0f, 7.0f}));
  // A packed stream of the sign-delta form cannot be decoded: no entries, item valid.
  CTMLFileOstrel packed;
  ASSERT_TRUE(packed.ParseBytes(Version("QV V5.1324") + Record("QV_TractionDataSQ", QByteArray(48, '\x01')) + kEndRecord, kWearAll));
  EXPECT_TRUE(packed.m_TractionData.IsValid());
  EXPECT_EQ(packed.m_TractionData.GetLength(), 0u);
}

TEST(TMLWearMonitorFile, LoadRequiresTheVersionAndReadsOnlySelectedRecords) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  ASSERT_TRUE(tmltest::WriteFile(path, Version("QV V3.11") + Record("QV_RawData", tmltest::LE16({1, 2, 3})) +
                                           Record("QV_ULTime", tmltest::LE32({1, 2})) + Record("QV_StartFloor", tmltest::LE32({4})) +
                                           kEndRecord));
  CTMLFileOstrel file;
  ASSERT_TRUE(file.Load(path, QVRecord::StartFloor));  // the version is always read
  EXPECT_TRUE(file.m_Version.IsValid());
  EXPECT_EQ(file.m_StartFloor.m_nValue, 4);
  EXPECT_FALSE(file.m_RawData.IsValid());
  EXPECT_FALSE(file.m_ULTime.IsValid());
  EXPECT_EQ(file.m_strPath, path);

  const QString bad = dir.filePath("00000002.TML");
  ASSERT_TRUE(tmltest::WriteFile(bad, Record("QV_Version", "QV V3.1") + kEndRecord));  // 7 bytes: too short
  EXPECT_FALSE(file.Load(bad, kWearAll));
  EXPECT_EQ(file.m_strPath, path);
  ASSERT_TRUE(tmltest::WriteFile(bad, Version("QV V3.11")));  // no end record
  EXPECT_FALSE(file.Load(bad, kWearAll));
}

TEST(TMLWearMonitorFile, FileObjectReadAgainKeepsNothingOfThePreviousFile) {
  CTMLFileOstrel file;
  ASSERT_TRUE(file.ParseBytes(Version("QV V5.1324") + Record("QV_RawDataSQ", QByteArray(9, '\x00')) +
                                  Record("QV_DistanceFactorToMM", QByteArray(8, '\x00')) +
                                  Record("QV_NumOfRopes", Bytes({0})) + kEndRecord,
                              kWearAll));
  ASSERT_TRUE(file.ParseBytes(Version("QV V3.10") + Record("QV_RawData", tmltest::LE16({1, 2, 3, 1, 2, 3})) +
                                  Record("QV_SingleRopeLoad", tmltest::LE16({9})) + kEndRecord,
                              kWearAll));
  EXPECT_FALSE(file.m_RawData.m_bScaled);
  EXPECT_EQ(WearPayload(file.m_RawData), tmltest::LE16({1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(file.m_DistanceData.m_dFactor, 1.0);
  EXPECT_FALSE(file.m_DistanceFactorToMM.IsValid());
  EXPECT_TRUE(file.m_SingleRopeLoad.IsValid());  // one rope until a count is read
}

namespace {
// A packed channel-by-channel acceleration stream of `groups` groups with the given widths,
// encoded here from random samples, and those samples interleaved as the file decodes them.
struct PACKEDXYZ {
  QByteArray stream;
  QByteArray samples;
};

PACKEDXYZ EncodePackedXYZ(std::array<int, 3> widths, std::size_t groups, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::size_t count = 1 + 8 * groups;
  std::vector<std::uint16_t> values(3 * count);
  PACKEDXYZ out;
  for (int w : widths) out.stream.append(static_cast<char>(w));
  for (std::size_t c = 0; c < 3; ++c) {
    auto value = static_cast<std::uint16_t>(random());
    values[c] = value;
    out.stream += tmltest::LE16({value});
    for (std::size_t g = 0; g < groups; ++g) {
      const auto mask = static_cast<std::uint8_t>(random());
      out.stream.append(static_cast<char>(mask));
      for (int k = 0; k < 8; ++k) {
        const std::uint32_t magnitude = widths[c] == 0 ? 0u : random() % (1u << (8 * widths[c]));
        for (int b = 0; b < widths[c]; ++b) out.stream.append(static_cast<char>(magnitude >> (8 * b)));
        value = static_cast<std::uint16_t>((mask >> k) & 1 ? value + magnitude : value - magnitude);
        values[3 * (1 + 8 * g + k) + c] = value;
      }
    }
  }
  for (std::uint16_t v : values) out.samples += tmltest::LE16({v});
  return out;
}

QByteArray PackedXYZFile(const QByteArray& stream) {
  return Version("QV V5.1324") + Record("QV_RawDataExtSQ", stream) + Record("QV_NumOfDoors", Bytes({3})) + kEndRecord;
}
}  // namespace

// The stream is read piece by piece and decoded as it is read: streams longer than a piece,
// of every width, from a file and from memory, into a new file object and into one kept.
TEST(TMLWearMonitorFile, PackedAccelerationStreamsDecodeToTheirSamples) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    std::array<int, 3> widths;
    std::size_t groups;
  } cases[] = {{{1, 1, 2}, 20000}, {{2, 0, 1}, 5}, {{0, 0, 0}, 8193}, {{2, 2, 2}, 8192}, {{1, 2, 0}, 0}};
  CTMLFileOstrel kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.widths[0] << c.widths[1] << c.widths[2] << " x " << c.groups);
    const PACKEDXYZ packed = EncodePackedXYZ(c.widths, c.groups, static_cast<std::uint32_t>(c.groups + 7));
    const QString path = dir.filePath("packed.TML");
    ASSERT_TRUE(tmltest::WriteFile(path, PackedXYZFile(packed.stream)));
    CTMLFileOstrel fresh;
    ASSERT_TRUE(fresh.Load(path, kWearAll));
    ASSERT_TRUE(kept.Load(path, kWearAll));
    CTMLFileOstrel fromMemory;
    ASSERT_TRUE(fromMemory.ParseBytes(PackedXYZFile(packed.stream), kWearAll));
    for (const CTMLFileOstrel* file : {&fresh, &kept, &fromMemory}) {
      EXPECT_TRUE(file->m_RawData.IsValid());
      EXPECT_EQ(file->m_RawData.GetSampleCount(), static_cast<int>(1 + 8 * c.groups));
      EXPECT_TRUE(WearPayload(file->m_RawData) == packed.samples);
      // The record behind the stream is read from where the stream ends.
      EXPECT_TRUE(file->m_NumOfDoors.IsValid());
      EXPECT_EQ(file->m_NumOfDoors.m_nValue, 3);
    }
  }
}

// A stream whose length does not fit its widths is refused as before: the item is valid
// without samples, and the records behind it are read.
TEST(TMLWearMonitorFile, PackedAccelerationStreamsTheDecoderRefusesGiveNoSamples) {
  const QByteArray good = EncodePackedXYZ({1, 1, 2}, 10000, 3).stream;
  const QByteArray refused[] = {good + QByteArray(1, '\0'), good.left(good.size() - 1),
                                QByteArray(1, '\3') + good.mid(1), QByteArray(6, '\0')};
  for (const QByteArray& stream : refused) {
    CTMLFileOstrel file;
    ASSERT_TRUE(file.ParseBytes(PackedXYZFile(stream), kWearAll));
    EXPECT_TRUE(file.m_RawData.IsValid());
    EXPECT_EQ(file.m_RawData.GetSampleCount(), 0);
    EXPECT_EQ(file.m_NumOfDoors.m_nValue, 3);
  }
}
