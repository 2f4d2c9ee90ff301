// The delta-group sample decoders of the record items: streams from an independent
// encoder (tests/tools/delta_stream_reference.py), the worked example of a packed
// single-channel stream, and streams that must be refused without touching the payload.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <string>
#include <vector>

#include "TestTMLFiles.h"
#include "tml/CTMLItem.h"

using tmltest::Bytes;

namespace {

QByteArray Payload(const CTMLItem& item) {
  return QByteArray(reinterpret_cast<const char*>(item.GetData()), static_cast<qsizetype>(item.GetLength()));
}

// Picks the decoder by the name used in the JSON file and in the refused cases; channels matters
// for "Channels" alone. An unknown name answers 0 just as a refused stream does, so it must also
// record a failure or a misspelt name would pass as a refusal.
std::uint32_t DecodeBy(CTMLItem& item, const QString& coding, int channels, bool packed) {
  if (coding == "Int32") return item.DecodeDeltaInt32(packed);
  if (coding == "XYZ") return item.DecodeDeltaXYZ(packed);
  if (coding == "XYZInterleaved") return item.DecodeDeltaXYZInterleaved(packed);
  if (coding == "Channels") return item.DecodeDeltaChannels(channels, packed);
  if (coding == "Traction") return item.DecodeDeltaTraction(packed);
  ADD_FAILURE() << "unknown coding " << coding.toStdString();
  return 0;
}

// Writes each value low byte first and keeps its low 16 bits, so a negative or too large number
// wraps as the decoded values do.
QByteArray U16(std::initializer_list<int> values) {
  QByteArray out;
  for (const int v : values) out.append(static_cast<char>(v & 0xFF)).append(static_cast<char>((v >> 8) & 0xFF));
  return out;
}

// The values are 64 bits wide so that 0x80000000 can be listed without narrowing; the low 32 bits
// are written, low byte first.
QByteArray I32(std::initializer_list<std::int64_t> values) {
  QByteArray out;
  for (const std::int64_t v : values) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  return out;
}

TEST(TMLDeltaStream, DecodesWhatTheReferenceEncoderWrote) {
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/delta_streams.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object().value("cases").toArray();
  // Unreadable JSON yields an empty array, and the loop would then pass without checking anything.
  ASSERT_GE(cases.size(), 50);
  int packedCases = 0;
  for (const QJsonValue& value : cases) {
    const QJsonObject c = value.toObject();
    const QString coding = c.value("coding").toString();
    const bool packed = c.value("packed").toBool();
    const QByteArray stream = QByteArray::fromHex(c.value("stream").toString().toLatin1());
    const QByteArray decoded = QByteArray::fromHex(c.value("decoded").toString().toLatin1());
    SCOPED_TRACE(QStringLiteral("%1 packed=%2 channels=%3 groups=%4 widths=%5")
                     .arg(coding)
                     .arg(packed)
                     .arg(c.value("channels").toInt())
                     .arg(c.value("groups").toInt())
                     .arg(QString::fromUtf8(QJsonDocument(c.value("widths").toArray()).toJson(QJsonDocument::Compact)))
                     .toStdString());
    CTMLItem item("Samples");
    ASSERT_TRUE(item.SetPayload(stream.constData(), static_cast<std::uint32_t>(stream.size())));
    const std::uint32_t answer = DecodeBy(item, coding, c.value("channels").toInt(), packed);
    // The decoder answers the decoded size in bytes, which must also be the new length of the
    // item.
    EXPECT_EQ(answer, static_cast<std::uint32_t>(decoded.size()));
    EXPECT_EQ(item.GetLength(), answer);
    EXPECT_EQ(Payload(item).toHex(), decoded.toHex());
    packedCases += packed ? 1 : 0;
  }
  // Guards against a data file that has lost its packed streams, which the total count alone would
  // not reveal.
  EXPECT_GT(packedCases, 20);
}

TEST(TMLDeltaStream, PackedSingleChannelOfWidthOneWithTwoGroups) {
  // Width 1, start 1000, a group that adds 1..8 (mask FF), a group that subtracts 1..8 (00):
  // 5 + 2 x 9 = 23 bytes, 17 values of 4 bytes.
  QByteArray stream = Bytes({1}) + I32({1000});
  stream += Bytes({0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
  stream += Bytes({0x00, 1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(stream.size(), 23);
  CTMLItem item("QV_DistanceSQ");
  ASSERT_TRUE(item.SetPayload(stream.constData(), 23));
  // The start is the first value and each group adds eight, so 1 + 2 x 8 = 17 values. The sum runs
  // on across groups: the first ends at 1000 + 36 = 1036 and the second goes on with 1036 - 1 =
  // 1035.
  EXPECT_EQ(item.DecodeDeltaInt32(true), 68u);
  EXPECT_EQ(Payload(item), I32({1000, 1001, 1003, 1006, 1010, 1015, 1021, 1028, 1036, 1035, 1033, 1030, 1026, 1021, 1015,
                                1008, 1000}));
}

TEST(TMLDeltaStream, SumsWrapAtTheWidthOfTheValue) {
  // Two channels, unpacked: 0xFFFF + 1 wraps to 0, 0 - 2 wraps to 0xFFFE.
  QByteArray stream = U16({0xFFFF, 0x0000}) + Bytes({0x01, 0x00});
  for (int k = 0; k < 8; ++k) stream += U16({k == 0 ? 1 : 0, k == 0 ? 2 : 0});
  CTMLItem item("Samples");
  ASSERT_TRUE(item.SetPayload(stream.constData(), static_cast<std::uint32_t>(stream.size())));
  ASSERT_EQ(item.DecodeDeltaChannels(2, false), 36u);
  EXPECT_EQ(Payload(item).left(8), U16({0xFFFF, 0x0000, 0x0000, 0xFFFE}));
  // Int32: 0x7FFFFFFF + 1 goes on to 0x80000000.
  QByteArray wide = I32({0x7FFFFFFF}) + Bytes({0xFF}) + I32({1, 0, 0, 0, 0, 0, 0, 0});
  // The item is used again; SetPayload replaces the samples decoded before with the new stream.
  ASSERT_TRUE(item.SetPayload(wide.constData(), static_cast<std::uint32_t>(wide.size())));
  ASSERT_EQ(item.DecodeDeltaInt32(false), 36u);
  EXPECT_EQ(Payload(item).mid(4, 4), I32({0x80000000LL}));
}

TEST(TMLDeltaStream, WidthZeroMakesEveryDifferenceZero) {
  // Packed interleaved XYZ, widths 0, 1, 0: X and Z stay at their starts.
  QByteArray stream = Bytes({0, 1, 0}) + U16({100, 200, 300}) + Bytes({0xFF, 0xFF, 0xFF, 1, 1, 1, 1, 1, 1, 1, 1});
  CTMLItem item("QV_RawDataSQ");
  ASSERT_TRUE(item.SetPayload(stream.constData(), static_cast<std::uint32_t>(stream.size())));
  ASSERT_EQ(item.DecodeDeltaXYZInterleaved(true), 54u);
  const QByteArray out = Payload(item);
  for (int k = 0; k <= 8; ++k) {
    EXPECT_EQ(out.mid(6 * k, 6), U16({100, 200 + k, 300})) << "sample " << k;
  }
}

TEST(TMLDeltaStream, IncompleteTrailingGroupOfAnUnpackedStreamIsIgnored) {
  // One complete Int32 group and 32 bytes of a second one.
  QByteArray stream = I32({5}) + Bytes({0xFF}) + I32({1, 1, 1, 1, 1, 1, 1, 1});
  // A whole group takes 1 + 8 x 4 = 33 bytes, so this one lacks a single byte. None of its
  // differences is used: the last value stays 5 + 8 = 13. A packed stream of a wrong length is
  // refused instead.
  stream += Bytes({0xFF}) + QByteArray(31, '\x01');
  CTMLItem item("Samples");
  ASSERT_TRUE(item.SetPayload(stream.constData(), static_cast<std::uint32_t>(stream.size())));
  EXPECT_EQ(item.DecodeDeltaInt32(false), 36u);
  EXPECT_EQ(Payload(item).right(4), I32({13}));
}

// One stream that must be refused, with the decoder to try it on; channels is passed on for
// "Channels" only.
struct Refused {
  const char* name;
  const char* coding;
  int channels;
  bool packed;
  QByteArray stream;
};

TEST(TMLDeltaStream, RefusedStreamsAnswerZeroAndLeaveThePayload) {
  const QByteArray group1 = Bytes({0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
  // The width cases have exactly the length their widths call for, for example 1 + 4 + 1 + 8 x 5
  // bytes for Int32 width 5, so the width alone is the reason for refusal. Likewise 512 bytes hold
  // all the starts of 256 channels, and only the number of channels is too high.
  const std::vector<Refused> cases = {
      {"packed one byte short", "Int32", 1, true, Bytes({1}) + I32({0}) + group1.left(8)},
      {"packed one byte over", "Int32", 1, true, Bytes({1}) + I32({0}) + group1 + Bytes({0})},
      {"int32 width 5", "Int32", 1, true, Bytes({5}) + I32({0}) + Bytes({0}) + QByteArray(40, '\0')},
      {"uint16 width 3", "XYZInterleaved", 3, true, Bytes({2, 3, 2}) + U16({0, 0, 0}) + QByteArray(3 + 56, '\0')},
      {"sequential width 3", "XYZ", 3, true, Bytes({3, 0, 0}) + U16({0}) + Bytes({0}) + QByteArray(24, '\0') + U16({0, 0}) + Bytes({0, 0})},
      {"traction width 5", "Traction", 4, true, Bytes({5, 0, 0, 0}) + QByteArray(28 + 4 + 40, '\0')},
      {"shorter than the start", "Int32", 1, false, Bytes({1, 2, 3})},
      {"packed shorter than widths and start", "Int32", 1, true, Bytes({1, 0, 0, 0})},
      {"traction shorter than its header", "Traction", 4, false, QByteArray(27, '\0')},
      {"channels shorter than the starts", "Channels", 4, false, U16({1, 2, 3})},
      {"no channels", "Channels", 0, false, U16({1, 2, 3})},
      {"256 channels", "Channels", 256, false, QByteArray(512, '\0')},
      {"empty", "XYZ", 3, false, QByteArray()},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    CTMLItem item("Samples");
    ASSERT_TRUE(item.SetPayload(c.stream.constData(), static_cast<std::uint32_t>(c.stream.size())));
    // The same pointer afterwards shows that no new buffer was put in place; the comparison of the
    // bytes shows that nothing was written before the refusal.
    const std::uint8_t* before = item.GetData();
    EXPECT_EQ(DecodeBy(item, c.coding, c.channels, c.packed), 0u);
    EXPECT_EQ(item.GetData(), before);
    EXPECT_EQ(Payload(item), c.stream);
  }
}

TEST(TMLDeltaStream, UnpackedInterleavedStreamsDecodeInTheirOwnBuffer) {
  // Three channels, two groups: the output is written over the input, no new buffer.
  QByteArray stream = U16({1, 2, 3});
  for (int g = 0; g < 2; ++g) {
    // 0xAA alternates from the lowest bit on, subtract then add, so the equal Z differences cancel
    // within a group.
    stream += Bytes({0xFF, 0x00, 0xAA});
    for (int k = 0; k < 8; ++k) stream += U16({k, 1, 2});
  }
  CTMLItem item("Samples");
  ASSERT_TRUE(item.SetPayload(stream.constData(), static_cast<std::uint32_t>(stream.size())));
  const std::uint8_t* before = item.GetData();
  // 17 samples of 6 bytes come from 108 bytes of input. The first decoded sample lands at bytes 6
  // to 11, over the masks at 6 to 8, so the masks must be read before it is written. From there
  // the output stays behind the input by the masks already passed.
  ASSERT_EQ(item.DecodeDeltaChannels(3, false), 6u + 96u);
  EXPECT_EQ(item.GetData(), before);
  // Last sample: X = 1 + 2 x (0+...+7) = 57; Y = 2 - 16 = -14; Z = 3 + 2 x (4 x 2 - 4 x 2) = 3.
  EXPECT_EQ(Payload(item).right(6), U16({57, 0x10000 - 14, 3}));
}

TEST(TMLDeltaStream, RunningXorReplacesEachValueByTheXorOfItsChannelSoFar) {
  struct Case {
    const char* name;
    std::size_t valueSize;
    // Values of one channel lie this many values apart, and each channel keeps its own running
    // XOR.
    std::size_t channels;
    QByteArray stored;
    QByteArray decoded;
  };
  const std::vector<Case> cases = {
      {"two uint16 channels, trailing byte kept", 2, 2, U16({0x1234, 0x0001, 0x0F0F, 0x0003, 0xFFFF, 0x0000}) + Bytes({0x55}),
       U16({0x1234, 0x0001, 0x1D3B, 0x0002, 0xE2C4, 0x0002}) + Bytes({0x55})},
      {"one uint32 channel", 4, 1, I32({0x01020304, 0x01000000, 0x00000001}), I32({0x01020304, 0x00020304, 0x00020305})},
      {"port bytes", 1, 1, Bytes({1, 3, 4, 4}), Bytes({1, 2, 6, 2})},
      {"shorter than one sample", 4, 4, I32({1, 2, 3}), I32({1, 2, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTMLItem item("Samples");
    ASSERT_TRUE(item.SetPayload(c.stored.constData(), static_cast<std::uint32_t>(c.stored.size())));
    // Each value is combined with the decoded one before it, not the stored one: the port bytes 1,
    // 3, 4, 4 give 1, 1^3 = 2, 2^4 = 6, 6^4 = 2. Bytes that do not fill a whole sample stay as
    // stored, which for 12 bytes and 16-byte samples is the whole payload.
    item.DecodeRunningXor(c.valueSize, c.channels);
    EXPECT_EQ(Payload(item).toHex(), c.decoded.toHex());
  }
}

}  // namespace
