// Every delta-group stream kind gives the same bytes as the byte-by-byte decoder
// (DeltaStreamByteReference.h): decoded in an item's buffer, and decoded as a wear-monitor
// recording is read, into a new file object, into one kept from a larger file and from
// memory.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <random>
#include <vector>

#include "DeltaStreamByteReference.h"
#include "TestTMLFiles.h"
#include "tml/CTMLFileOstrel.h"
#include "tml/CTMLItem.h"

using deltaref::Kind;
using tmltest::Record;

namespace {

struct PACKEDSTREAMCASE {
  Kind kind;
  int channels;
  bool packed;
  std::vector<std::uint8_t> widths;  // packed streams only
  std::size_t groups;
  std::uint32_t seed;
};

std::size_t PackedSlotOf(Kind kind) { return kind == Kind::Int32 || kind == Kind::Traction ? 4 : 2; }

std::size_t PackedHeaderOf(Kind kind, int channels) {
  switch (kind) {
    case Kind::Int32: return 4;
    case Kind::XYZ:
    case Kind::XYZInterleaved: return 6;
    case Kind::Channels: return 2 * static_cast<std::size_t>(channels);
    case Kind::Traction: return 28;
  }
  return 0;
}

// Random starts, masks and differences (any byte is a valid difference). The traction
// factors are random bit patterns, so that NaN, infinities and subnormals come up. An
// unpacked stream ends with part of a group.
std::vector<std::uint8_t> MakePackedStream(const PACKEDSTREAMCASE& c) {
  std::mt19937 random(c.seed);
  const auto n = static_cast<std::size_t>(c.channels);
  std::size_t widthSum = 0;
  for (std::size_t ch = 0; ch < n; ++ch) widthSum += c.packed ? c.widths[ch] : PackedSlotOf(c.kind);
  std::vector<std::uint8_t> s;
  if (c.packed) s = c.widths;
  const std::size_t size = s.size() + PackedHeaderOf(c.kind, c.channels) + c.groups * (n + 8 * widthSum) +
                           (c.packed ? 0 : random() % (n + 8 * widthSum));
  while (s.size() < size) s.push_back(static_cast<std::uint8_t>(random()));
  return s;
}

QByteArray PackedAsBytes(const std::vector<std::uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

QByteArray PackedItemSamples(const CTMLItem& item) {
  return QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength()));
}

std::uint32_t PackedDecodeIn(CTMLItem& item, Kind kind, int channels, bool packed) {
  switch (kind) {
    case Kind::Int32: return item.DecodeDeltaInt32(packed);
    case Kind::XYZ: return item.DecodeDeltaXYZ(packed);
    case Kind::XYZInterleaved: return item.DecodeDeltaXYZInterleaved(packed);
    case Kind::Channels: return item.DecodeDeltaChannels(channels, packed);
    case Kind::Traction: return item.DecodeDeltaTraction(packed);
  }
  return 0;
}

// Every width of every channel for the codings of up to four channels (0 up to the slot,
// equal and mixed), the usual rope and door-current counts and the largest channel count,
// each with no group, one, a few and many; and the unpacked forms.
std::vector<PACKEDSTREAMCASE> AllPackedCases() {
  std::vector<PACKEDSTREAMCASE> cases;
  std::uint32_t seed = 1;
  const auto each = [&](Kind kind, int channels, std::initializer_list<std::size_t> groupCounts) {
    const auto n = static_cast<std::size_t>(channels);
    const std::size_t slot = PackedSlotOf(kind);
    std::size_t combos = 1;
    for (std::size_t c = 0; c < n && combos < 10000; ++c) combos *= slot + 1;
    const bool all = n <= 4;
    std::mt19937 pick(static_cast<std::uint32_t>(n * 31 + slot));
    for (std::size_t i = 0; i < (all ? combos : 40); ++i) {
      std::vector<std::uint8_t> widths(n);
      std::size_t rest = i;
      for (std::size_t c = 0; c < n; ++c) {
        if (all) {
          widths[c] = static_cast<std::uint8_t>(rest % (slot + 1));
          rest /= slot + 1;
        } else {
          widths[c] = static_cast<std::uint8_t>(i < slot + 1 ? i : pick() % (slot + 1));  // equal first
        }
      }
      for (const std::size_t groups : groupCounts) cases.push_back({kind, channels, true, widths, groups, seed++});
    }
    for (const std::size_t groups : groupCounts) cases.push_back({kind, channels, false, {}, groups, seed++});
  };
  each(Kind::Int32, 1, {0, 1, 2, 3, 37});
  each(Kind::XYZ, 3, {0, 1, 2, 3, 37});
  each(Kind::XYZInterleaved, 3, {0, 1, 2, 3, 37});
  for (const int channels : {1, 2, 4, 6, 12, 255}) each(Kind::Channels, channels, {0, 1, 2, 3, 37});
  each(Kind::Traction, 4, {0, 1, 3});
  return cases;
}

}  // namespace

TEST(TMLDeltaStream, EveryCodingDecodesToTheBytesOfTheByteByByteDecoder) {
  int compared = 0;
  CTMLItem kept("Samples");
  const std::vector<std::uint8_t> large(1 << 16, 0xA5);
  for (const PACKEDSTREAMCASE& c : AllPackedCases()) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " channels " << c.channels << " packed "
                                    << c.packed << " groups " << c.groups << " seed " << c.seed);
    const std::vector<std::uint8_t> stream = MakePackedStream(c);
    const auto expected = deltaref::Decode(c.kind, stream, c.packed, c.channels);
    ASSERT_TRUE(expected.has_value());
    // A new item, whose buffer just holds the stream, and a kept one whose buffer is larger
    // and holds other bytes.
    CTMLItem fresh("Samples");
    ASSERT_TRUE(kept.SetPayload(large.data(), static_cast<std::uint32_t>(large.size())));
    for (CTMLItem* item : {&fresh, &kept}) {
      ASSERT_TRUE(item->SetPayload(stream.data(), static_cast<std::uint32_t>(stream.size())));
      EXPECT_EQ(PackedDecodeIn(*item, c.kind, c.channels, c.packed), expected->size());
      ASSERT_EQ(PackedItemSamples(*item), PackedAsBytes(*expected));
      ++compared;
    }
  }
  EXPECT_GT(compared, 2000);
}

namespace {

// A delta-coded recording with one packed record of each sample item, six ropes and all
// four doors.
struct PACKEDRECORDING {
  QByteArray bytes;
  std::vector<std::pair<const char*, QByteArray>> expected;  // tag, decoded samples
};

PACKEDRECORDING MakePackedRecording(std::uint32_t seed, std::size_t groups) {
  struct Stream {
    const char* tag;
    Kind kind;
    int channels;
  };
  const Stream streams[] = {{"QV_RawDataExtSQ", Kind::XYZ, 3},
                            {"QV_WeightDataSQ", Kind::Channels, 1},
                            {"QV_StatusExtendedIOSQ", Kind::Int32, 1},
                            {"QV_DistanceDataSQ", Kind::Int32, 1},
                            {"QV_SingleRopeLoadSQ", Kind::Channels, 6},
                            {"QV_TractionDataExtSQ", Kind::Traction, 4},
                            {"QV_DoorACXDataExtSQ", Kind::Traction, 4},
                            {"QV_Door2ACXDataExtSQ", Kind::Traction, 4},
                            {"QV_Door3ACXDataExtSQ", Kind::Traction, 4},
                            {"QV_Door4ACXDataExtSQ", Kind::Traction, 4},
                            {"QV_DoorCurrentSQ", Kind::Channels, 4}};
  std::mt19937 random(seed);
  PACKEDRECORDING r;
  r.bytes = Record("QV_Version", "QV V5.1324") + Record("QV_NumOfRopes", tmltest::Bytes({6}));
  for (const Stream& s : streams) {
    PACKEDSTREAMCASE c{s.kind, s.channels, true, std::vector<std::uint8_t>(static_cast<std::size_t>(s.channels)), groups,
                 static_cast<std::uint32_t>(random())};
    for (std::uint8_t& w : c.widths) w = static_cast<std::uint8_t>(random() % (PackedSlotOf(s.kind) + 1));
    const std::vector<std::uint8_t> stream = MakePackedStream(c);
    r.bytes += Record(s.tag, PackedAsBytes(stream));
    r.expected.emplace_back(s.tag, PackedAsBytes(*deltaref::Decode(s.kind, stream, true, s.channels)));
  }
  r.bytes += Record("QV_NumOfDoors", tmltest::Bytes({4})) + tmltest::kEndRecord;
  return r;
}

const CTMLItem& PackedItemOf(const CTMLFileOstrel& file, const char* tag) {
  const std::string_view t(tag);
  if (t == "QV_RawDataExtSQ") return file.m_RawData;
  if (t == "QV_WeightDataSQ") return file.m_WeightData;
  if (t == "QV_StatusExtendedIOSQ") return file.m_StatusIO;
  if (t == "QV_DistanceDataSQ") return file.m_DistanceData;
  if (t == "QV_SingleRopeLoadSQ") return file.m_SingleRopeLoad;
  if (t == "QV_TractionDataExtSQ") return file.m_TractionData;
  if (t == "QV_DoorCurrentSQ") return file.m_DoorCurrent;
  return file.m_DoorACX[t == "QV_DoorACXDataExtSQ" ? 0 : t[7] - '1'];
}

}  // namespace

// Larger recordings first, so that the kept object's buffers are larger than the streams
// of the later ones.
TEST(TMLWearMonitorFile, EveryPackedStreamLoadsToTheBytesOfTheByteByByteDecoder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  CTMLFileOstrel kept;
  std::uint32_t seed = 100;
  for (const std::size_t groups : {3000, 2999, 17, 1, 0}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << groups << " groups, seed " << seed);
      const PACKEDRECORDING recording = MakePackedRecording(seed++, groups);
      const QString path = dir.filePath("packed.TML");
      ASSERT_TRUE(tmltest::WriteFile(path, recording.bytes));
      CTMLFileOstrel fresh;
      CTMLFileOstrel fromMemory;
      ASSERT_TRUE(fresh.Load(path, 0xFFFFFFFF));
      ASSERT_TRUE(kept.Load(path, 0xFFFFFFFF));
      ASSERT_TRUE(fromMemory.ParseBytes(recording.bytes, 0xFFFFFFFF));
      for (const CTMLFileOstrel* file : {&fresh, &kept, &fromMemory}) {
        for (const auto& [tag, samples] : recording.expected) {
          SCOPED_TRACE(tag);
          EXPECT_TRUE(PackedItemOf(*file, tag).IsValid());
          ASSERT_EQ(PackedItemSamples(PackedItemOf(*file, tag)), samples);
        }
        EXPECT_EQ(file->m_StatusIO.GetSampleCount(), static_cast<int>(1 + 8 * groups));
        EXPECT_EQ(file->m_NumOfDoors.m_nValue, 4);  // read from where the last stream ends
      }
    }
  }
}

// Streams whose length does not fit their widths, or with a width larger than the slot, are
// refused as before: the item is valid without samples, and the records behind are read.
TEST(TMLWearMonitorFile, PackedStreamsTheDecoderRefusesGiveNoSamples) {
  struct Case {
    const char* tag;
    QByteArray stream;
  } cases[] = {
      {"QV_WeightDataSQ", tmltest::Bytes({1, 0, 0, 0xFF, 1, 2, 3, 4, 5, 6, 7})},
      {"QV_DistanceDataSQ", tmltest::Bytes({5, 0, 0, 0, 0, 0})},
      {"QV_StatusExtendedIOSQ", tmltest::Bytes({1, 0, 0, 0, 0, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
      {"QV_SingleRopeLoadSQ", QByteArray(6, '\1') + QByteArray(12, '\0') + QByteArray(53, '\0')},
      {"QV_TractionDataExtSQ", tmltest::Bytes({1, 1, 1, 1}) + QByteArray(28 + 4 + 31, '\0')},
      {"QV_DoorACXDataExtSQ", tmltest::Bytes({1, 5, 1, 1}) + QByteArray(28, '\0')},
      {"QV_DoorCurrentSQ", tmltest::Bytes({2, 2, 3, 2}) + QByteArray(8, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    CTMLFileOstrel file;
    ASSERT_TRUE(file.ParseBytes(Record("QV_Version", "QV V5.1324") + Record("QV_NumOfRopes", tmltest::Bytes({6})) +
                                    Record(c.tag, c.stream) + Record("QV_NumOfDoors", tmltest::Bytes({2})) +
                                    tmltest::kEndRecord,
                                0xFFFFFFFF));
    EXPECT_TRUE(PackedItemOf(file, c.tag).IsValid());
    EXPECT_EQ(PackedItemOf(file, c.tag).GetLength(), 0u);
    EXPECT_EQ(file.m_NumOfDoors.m_nValue, 2);
  }
}
