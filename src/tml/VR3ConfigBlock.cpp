/*
 * Converts the calibration block between its 191 file bytes and the struct one field at a time, so
 * neither struct padding nor host byte order matters. Reader and writer state the layout only
 * through the order and width of their steps, so a change in one needs the same change in the
 * other. Both use VR3ConfigBlockSum: reading compares it with the stored sum, writing computes it
 * afresh and ignores the struct's wChecksum.
 */
#include "tml/VR3ConfigBlock.h"

#include "platform/CByteReader.h"
#include "platform/Endian.h"

std::uint16_t VR3ConfigBlockSum(std::span<const std::uint8_t> bytes) noexcept {
  std::uint32_t sum = 0;
  // 189 bytes of 255 add up to 48195, so the sum fits 16 bits without wrapping.
  for (std::size_t i = 0; i < VR3CONFIGBLOCK::kSummedBytes && i < bytes.size(); ++i) sum += bytes[i];
  return static_cast<std::uint16_t>(sum);
}

bool ReadVR3ConfigBlock(std::span<const std::uint8_t> bytes, VR3CONFIGBLOCK& out) noexcept {
  if (bytes.size() < VR3CONFIGBLOCK::kSize) return false;
  // Limited to kSize, so bytes behind the block are ignored and AtEnd below confirms that the
  // fields add up to exactly 191 bytes.
  CByteReader reader(bytes.data(), VR3CONFIGBLOCK::kSize);
  VR3CONFIGBLOCK b;
  bool ok = true;
  for (auto& v : b.wOffset) ok = ok && reader.ReadU16LE(v);
  for (auto& v : b.wGain) ok = ok && reader.ReadU16LE(v);
  for (auto& v : b.fAxis) ok = ok && reader.ReadF32LE(v);
  ok = ok && reader.ReadU32LE(b.dwReserved52) && reader.ReadU32LE(b.dwReserved56) && reader.ReadU32LE(b.dwFlags) &&
       reader.ReadI16LE(b.wReserved64) && reader.ReadU8(b.byReserved66) &&
       reader.ReadBytes(b.bySerial.data(), b.bySerial.size()) &&
       reader.ReadBytes(b.byCalibDate.data(), b.byCalibDate.size()) &&
       reader.ReadBytes(b.byProdDate.data(), b.byProdDate.size()) &&
       reader.ReadBytes(b.byReserved79.data(), b.byReserved79.size());
  for (auto& v : b.wRate) ok = ok && reader.ReadU16LE(v);
  ok = ok && reader.ReadU8(b.byDeviceType) && reader.ReadBytes(b.byReserved92.data(), b.byReserved92.size()) &&
       reader.ReadU8(b.byReserved188) && reader.ReadU16LE(b.wChecksum);
  if (!ok || !reader.AtEnd()) return false;
  if (VR3ConfigBlockSum(bytes) != b.wChecksum) return false;
  out = b;
  return true;
}

void WriteVR3ConfigBlock(const VR3CONFIGBLOCK& b, std::span<std::uint8_t, VR3CONFIGBLOCK::kSize> out) noexcept {
  std::uint8_t* p = out.data();
  const auto putBytes = [&p](const auto& array) {
    for (const std::uint8_t v : array) *p++ = v;
  };
  for (const std::uint16_t v : b.wOffset) endian::StoreU16LE(p, v), p += 2;
  for (const std::uint16_t v : b.wGain) endian::StoreU16LE(p, v), p += 2;
  for (const float v : b.fAxis) endian::StoreF32LE(p, v), p += 4;
  endian::StoreU32LE(p, b.dwReserved52), p += 4;
  endian::StoreU32LE(p, b.dwReserved56), p += 4;
  endian::StoreU32LE(p, b.dwFlags), p += 4;
  endian::StoreI16LE(p, b.wReserved64), p += 2;
  *p++ = b.byReserved66;
  putBytes(b.bySerial);
  putBytes(b.byCalibDate);
  putBytes(b.byProdDate);
  putBytes(b.byReserved79);
  for (const std::uint16_t v : b.wRate) endian::StoreU16LE(p, v), p += 2;
  *p++ = b.byDeviceType;
  putBytes(b.byReserved92);
  *p++ = b.byReserved188;
  // Must come last: the sum is taken from bytes 0..188 of `out`, which have to be written by now,
  // and p stands at 189.
  endian::StoreU16LE(p, VR3ConfigBlockSum(out));
}
