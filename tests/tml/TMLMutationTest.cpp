// Random and systematic damage to valid files must never crash the record loop (run under
// AddressSanitizer); a damaged file either loads or answers false.
#include <gtest/gtest.h>

#include <random>

#include "TestTMLFiles.h"
#include "tml/CTMLItemLiftInfo.h"

using namespace tmltest;

namespace {
// A file class with every generic kind of payload, so that damaged payloads reach each Decode.
QByteArray SeedFile() {
  return kVersion100 + Record("DateTime", "240229131415") + Record("ID_Index", QByteArray("A\0B\0", 4)) +
         Record("Measurement", Samples(40)) + Record("Unknown", "skipped") + Record("Comment", QByteArray("h\0i\0", 4)) +
         kEndRecord;
}

void ParseEveryWay(const QByteArray& bytes) {
  for (std::uint32_t flags : {0xFFFFFFFFu, 0x1u, 0x200u, 0u}) {
    CTestDeviceFile device;
    const bool loaded = device.ParseBytes(bytes, flags);
    if (!loaded) {
      EXPECT_FALSE(device.LastError().isEmpty());
    }
    // Values of whatever was read can be used without touching memory outside the payloads.
    for (int i = 0; i < device.m_Measurement.GetCount() + 2; ++i) (void)device.m_Measurement.GetAt(i);
    (void)device.m_ID.Get();
    (void)device.m_DateTime.GetDateTime().ToQDateTime();
    CTestOpenFile open;
    (void)open.ParseBytes(bytes, flags);
  }
}
}  // namespace

TEST(TMLMutation, RandomDamageNeverCrashes) {
  const QByteArray seed = SeedFile();
  std::mt19937 random(20261214);
  const char interesting[] = {'<', '>', '\0', '\xFF', '\x7F', 'V'};
  for (int round = 0; round < 4000; ++round) {
    QByteArray bytes = seed;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
      const auto at = static_cast<qsizetype>(random() % static_cast<std::uint32_t>(bytes.size()));
      switch (random() % 6) {
        case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
        case 1: bytes[at] = interesting[random() % sizeof interesting]; break;
        case 2: bytes.remove(at, 1 + static_cast<qsizetype>(random() % 8)); break;
        case 3: bytes.insert(at, QByteArray(1 + static_cast<int>(random() % 8), static_cast<char>(random()))); break;
        case 4: bytes.truncate(at); break;
        case 5: {  // a random length field where a record starts
          const qsizetype start = bytes.indexOf('<', at);
          if (start >= 0 && start + 5 <= bytes.size()) {
            const std::uint32_t n = random() % 2 ? static_cast<std::uint32_t>(random()) : random() % 64;
            for (int i = 0; i < 4; ++i) bytes[start + 1 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
          }
          break;
        }
      }
    }
    ParseEveryWay(bytes);
  }
}

TEST(TMLMutation, EveryByteSetToEveryInterestingValue) {
  const QByteArray seed = SeedFile();
  for (qsizetype at = 0; at < seed.size(); ++at) {
    for (char value : {'<', '>', '\0', '\xFF'}) {
      QByteArray bytes = seed;
      bytes[at] = value;
      ParseEveryWay(bytes);
    }
  }
}

TEST(TMLMutation, DamagedLiftInfoPayloadsDecodeWithinTheirFields) {
  std::mt19937 random(7);
  CTMLItemLiftInfo item;
  for (int round = 0; round < 200; ++round) {
    QByteArray payload(3124 + static_cast<int>(random() % 3), '\0');
    for (auto& b : payload) b = static_cast<char>(random() % 4 ? random() : 0);
    ASSERT_TRUE(item.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())));
    ASSERT_TRUE(item.Decode());
    EXPECT_LE(item.GetText(4).size(), 1024);
  }
}
