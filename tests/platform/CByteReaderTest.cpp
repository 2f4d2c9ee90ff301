/*
 * Checks a bounded cursor over a byte array and the helpers that store and load values in a fixed
 * byte order. A read that fits delivers the value and moves the cursor on. One that does not fit
 * returns false and leaves output and position alone.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/CByteReader.h"
#include "platform/Endian.h"

TEST(ByteReader, ReadsLittleAndBigEndianInOrder) {
  // The reads take 2 + 4 + 2 + 4 = 12 bytes; the last four give 0x3F800000, exactly 1.0f.
  const std::uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x12, 0x34, 0x00, 0x00, 0x80, 0x3F};
  CByteReader reader(bytes, sizeof bytes);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint16_t be16 = 0;
  float f = 0;
  ASSERT_TRUE(reader.ReadU16LE(u16));
  ASSERT_TRUE(reader.ReadU32LE(u32));
  ASSERT_TRUE(reader.ReadU16BE(be16));
  ASSERT_TRUE(reader.ReadF32LE(f));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(be16, 0x1234);
  EXPECT_EQ(f, 1.0f);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(ByteReader, ReadPastTheEndFailsAndMovesNothing) {
  const std::uint8_t bytes[] = {1, 2, 3};
  CByteReader reader(bytes, sizeof bytes);
  std::uint32_t u32 = 0xDEADBEEF;
  EXPECT_FALSE(reader.ReadU32LE(u32));
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(reader.Remaining(), 3u);
  EXPECT_FALSE(reader.Skip(4));
  EXPECT_FALSE(reader.Take(4).has_value());
  EXPECT_EQ(reader.Position(), 0u);

  auto sub = reader.Take(2);
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(sub->Remaining(), 2u);
  // Take moves the parent past the bytes it hands out: 3 - 2 = 1.
  EXPECT_EQ(reader.Remaining(), 1u);
  std::uint16_t u16 = 0;
  ASSERT_TRUE(sub->ReadU16LE(u16));
  EXPECT_EQ(u16, 0x0201);
  EXPECT_FALSE(sub->ReadU16LE(u16));
}

TEST(Endian, StoresRoundTrip) {
  std::uint8_t buffer[8] = {};
  endian::StoreU32BE(buffer, 0x01020304);
  EXPECT_EQ(buffer[0], 0x01);
  EXPECT_EQ(buffer[3], 0x04);
  endian::StoreF64LE(buffer, -2.5);
  EXPECT_EQ(endian::LoadF64LE(buffer), -2.5);
  EXPECT_EQ(buffer[7], 0xC0);
}
