/*
 * Translates the 72-byte project record between payload and DOVPROJECTDATA, and its two coded
 * names between key codes and text. Decode and SetProjectData move the whole record through
 * ReadRecord and WriteRecord. The name operations share CodedText and SetCodedText, which work in
 * the layout m_nCharLayout holds at the time of the call. Setting a name changes the structure and
 * the payload together, so the two stay in step.
 */
#include "tml/CTMLDOVItemProjectdata.h"

#include <cstring>
#include <span>

#include "core/DeviceCharTable.h"
#include "platform/Endian.h"

namespace {
// Besides locating the names, these offsets tell CodedText and SetCodedText which of the two names
// is meant.
constexpr std::size_t kOffProjectName = 4;
constexpr std::size_t kOffLiftSerialNo = 20;

// Fields are loaded one by one at fixed offsets because the record is packed: the 16-bit value at
// byte 49 is not aligned. The last field fills bytes 70 and 71, so `p` needs 72 readable bytes.
void ReadRecord(const std::uint8_t* p, DOVPROJECTDATA& d) {
  d.dwNumber = endian::LoadU32LE(p);
  std::memcpy(d.byProjectName.data(), p + kOffProjectName, DOVPROJECTDATA::kNameLength);
  std::memcpy(d.byLiftSerialNo.data(), p + kOffLiftSerialNo, DOVPROJECTDATA::kNameLength);
  d.wRatedLoad = endian::LoadU16LE(p + 36);
  d.wRatedSpeed = endian::LoadU16LE(p + 38);
  d.bySuspIn = p[40];
  d.bySuspOut = p[41];
  d.byRopeCount = p[42];
  d.byTypeCompensation = p[43];
  d.byFlags = p[44];
  d.byTypeRope = p[45];
  d.byRopeDiaZaehl = p[46];
  d.byRopeDiaNenn = p[47];
  d.byTypeBelt = p[48];
  d.nReserved49 = endian::LoadI16LE(p + 49);
  d.byReserved51 = p[51];
  d.fChainWeight = endian::LoadF32LE(p + 52);
  d.fHoistingHeight = endian::LoadF32LE(p + 56);
  d.byReserved60 = p[60];
  d.byTiedownRopeCount = p[61];
  d.byTiedownRopeDiaZaehl = p[62];
  d.byTiedownRopeDiaNenn = p[63];
  d.byTypeEmergencyBrake = p[64];
  d.byTypeSafeties = p[65];
  d.wWeightCar = endian::LoadU16LE(p + 66);
  d.wWeightCW = endian::LoadU16LE(p + 68);
  d.wWeightTieComp = endian::LoadU16LE(p + 70);
}

// Mirrors ReadRecord offset for offset, reserved bytes included, so that fields without a known
// use survive being read and written again.
void WriteRecord(const DOVPROJECTDATA& d, std::uint8_t* p) {
  endian::StoreU32LE(p, d.dwNumber);
  std::memcpy(p + kOffProjectName, d.byProjectName.data(), DOVPROJECTDATA::kNameLength);
  std::memcpy(p + kOffLiftSerialNo, d.byLiftSerialNo.data(), DOVPROJECTDATA::kNameLength);
  endian::StoreU16LE(p + 36, d.wRatedLoad);
  endian::StoreU16LE(p + 38, d.wRatedSpeed);
  p[40] = d.bySuspIn;
  p[41] = d.bySuspOut;
  p[42] = d.byRopeCount;
  p[43] = d.byTypeCompensation;
  p[44] = d.byFlags;
  p[45] = d.byTypeRope;
  p[46] = d.byRopeDiaZaehl;
  p[47] = d.byRopeDiaNenn;
  p[48] = d.byTypeBelt;
  endian::StoreI16LE(p + 49, d.nReserved49);
  p[51] = d.byReserved51;
  endian::StoreF32LE(p + 52, d.fChainWeight);
  endian::StoreF32LE(p + 56, d.fHoistingHeight);
  p[60] = d.byReserved60;
  p[61] = d.byTiedownRopeCount;
  p[62] = d.byTiedownRopeDiaZaehl;
  p[63] = d.byTiedownRopeDiaNenn;
  p[64] = d.byTypeEmergencyBrake;
  p[65] = d.byTypeSafeties;
  endian::StoreU16LE(p + 66, d.wWeightCar);
  endian::StoreU16LE(p + 68, d.wWeightCW);
  endian::StoreU16LE(p + 70, d.wWeightTieComp);
}
}  // namespace

bool CTMLDOVItemProjectdata::Decode() {
  m_bValid = false;
  // Only a shorter record is refused; a longer one is decoded from its first 72 bytes.
  if (!m_pData || m_nLength < DOVPROJECTDATA::kSize) return false;
  ReadRecord(m_pData.get(), m_ProjectData);
  m_bValid = true;
  return true;
}

bool CTMLDOVItemProjectdata::SetProjectData(const DOVPROJECTDATA& data) {
  if (!SetLength(DOVPROJECTDATA::kSize)) return false;
  WriteRecord(data, m_pData.get());
  m_ProjectData = data;
  m_bValid = true;
  return true;
}

QString CTMLDOVItemProjectdata::CodedText(std::size_t offset) const {
  if (!m_bValid) return {};
  // Any offset other than that of the project name selects the serial number.
  const auto& codes = offset == kOffProjectName ? m_ProjectData.byProjectName : m_ProjectData.byLiftSerialNo;
  // The codes are converted anew on each call, so a layout set after Decode still takes effect.
  return DecodeDeviceText(std::span<const std::uint8_t>(codes.data(), codes.size()), m_nCharLayout);
}

bool CTMLDOVItemProjectdata::SetCodedText(std::size_t offset, const QString& text) {
  // The length check covers the writes below, which reach byte 35 at most.
  if (!m_bValid || !m_pData || m_nLength < DOVPROJECTDATA::kSize) return false;
  // Cut first, because leftJustified pads but does not shorten by default. "Lift 7" gets ten
  // blanks; a text of 20 characters loses its last four.
  const QString padded = text.left(DOVPROJECTDATA::kNameLength)
                             .leftJustified(static_cast<qsizetype>(DOVPROJECTDATA::kNameLength), QLatin1Char(' '));
  auto& codes = offset == kOffProjectName ? m_ProjectData.byProjectName : m_ProjectData.byLiftSerialNo;
  for (std::size_t i = 0; i < DOVPROJECTDATA::kNameLength; ++i) {
    codes[i] = EncodeDeviceChar(padded[static_cast<qsizetype>(i)].unicode(), m_nCharLayout);
    m_pData[offset + i] = codes[i];
  }
  return true;
}

QString CTMLDOVItemProjectdata::GetProjectName() const {
  // The text set from outside goes first, even when the item is invalid. While it is set, a name
  // stored with SetProjectName reaches the record but is not what this answers.
  if (!m_strProjectNameText.isEmpty()) return m_strProjectNameText;
  return CodedText(kOffProjectName);
}

bool CTMLDOVItemProjectdata::SetProjectName(const QString& name) { return SetCodedText(kOffProjectName, name); }

QString CTMLDOVItemProjectdata::GetLiftSerialNo() const { return CodedText(kOffLiftSerialNo); }

bool CTMLDOVItemProjectdata::SetLiftSerialNo(const QString& serial) { return SetCodedText(kOffLiftSerialNo, serial); }
