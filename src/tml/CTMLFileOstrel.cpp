/*
 * Decodes one ride of the wear monitor, whose sample layout depends on the firmware version and on
 * each record's tag. The version record sets coding flags for the whole file; SelectRecord then
 * prepares each chosen item with these flags and its tag before it is decoded. OnRecordDecoded
 * passes scales and counts from small records to the sample items and splits combined records into
 * the same items that separate records fill. Since settings flow from earlier records to later
 * ones, the order in the file matters, and ClearForParse has to reset them all between files.
 */
#include "tml/CTMLFileOstrel.h"

#include <cstring>

namespace {
// Firmware versions as floats.
constexpr float kScaledFrom = 3.11f;
// Kept as float like m_fVersion: a double 5.1323 is not the same number as the nearest float, so a
// comparison at the limit could go the wrong way.
constexpr float kXorFrom = 5.1323f;
constexpr float kDeltaFrom = 5.1324f;

constexpr std::string_view kDoorTags[CTMLFileOstrel::kDoors] = {
    "QV_DoorACXDataExt", "QV_Door2ACXDataExt", "QV_Door3ACXDataExt", "QV_Door4ACXDataExt"};
constexpr std::string_view kDoorTagsSQ[CTMLFileOstrel::kDoors] = {
    "QV_DoorACXDataExtSQ", "QV_Door2ACXDataExtSQ", "QV_Door3ACXDataExtSQ", "QV_Door4ACXDataExtSQ"};

// The size is tested first because size() - 2 would wrap around for a tag of fewer than two
// characters, and substr would throw inside a noexcept function.
bool EndsWithSQ(std::string_view tag) noexcept { return tag.size() >= 2 && tag.substr(tag.size() - 2) == "SQ"; }

// Decodes samples copied out of a combined record: they are plain, whatever the file's coding.
void DecodePlain(CTMLItem& item) {
  // The flags may still be set from an earlier separate record of the same item, which
  // PrepareRecord prepared with the file's coding.
  item.SetXorCoded(false);
  item.SetDeltaCoded(false);
  item.SetPacked(false);
  item.Decode();
}
}  // namespace

CTMLFileOstrel::CTMLFileOstrel() {
  for (int d = 0; d < kDoors; ++d) m_DoorACX[d].SetTag(kDoorTags[d]);

  AddRecord(m_Version, QVRecord::Version);
  AddRecord(m_Date, QVRecord::Date);
  AddRecord(m_Serial, QVRecord::Serial);
  AddRecord(m_Comment, QVRecord::Comment);
  AddRecord(m_StartFloor, QVRecord::StartFloor);
  AddRecord(m_StopFloor, QVRecord::StopFloor);
  AddRecord(m_Load, QVRecord::Load);
  AddRecord(m_SampleRate, QVRecord::SampleRate);
  // Four tags lead to one item. The tag that was found decides packing and layout in
  // PrepareRecord, and a later record of the item replaces an earlier one.
  for (std::string_view tag : {"QV_RawData", "QV_RawDataSQ", "QV_RawDataExt", "QV_RawDataExtSQ"}) {
    AddRecord(m_RawData, QVRecord::RawData, tag);
  }
  AddRecord(m_Reference, QVRecord::Reference);
  AddRecord(m_RefValid, QVRecord::RefValid);
  AddRecord(m_CabinWeight, QVRecord::CabinWeight);
  AddRecord(m_WeightData, QVRecord::WeightData, "QV_WeightData");
  AddRecord(m_WeightData, QVRecord::WeightData, "QV_WeightDataSQ");
  for (std::string_view tag : {"QV_StatusIO", "QV_StatusExtendedIO", "QV_StatusExtendedIOSQ"}) {
    AddRecord(m_StatusIO, QVRecord::StatusIO, tag);
  }
  AddRecord(m_DistanceFactorToMM, QVRecord::DistanceData);
  AddRecord(m_DistanceData, QVRecord::DistanceData, "QV_DistanceData");
  AddRecord(m_DistanceData, QVRecord::DistanceData, "QV_DistanceDataSQ");
  AddRecord(m_NumOfDoors, QVRecord::NumOfDoors);
  AddRecord(m_NumOfRopes, QVRecord::SingleRopeLoad);
  AddRecord(m_SingleRopeLoad, QVRecord::SingleRopeLoad, "QV_SingleRopeLoad");
  AddRecord(m_SingleRopeLoad, QVRecord::SingleRopeLoad, "QV_SingleRopeLoadSQ");
  for (std::string_view tag : {"QV_TractionData", "QV_TractionDataSQ", "QV_TractionDataExt", "QV_TractionDataExtSQ"}) {
    AddRecord(m_TractionData, QVRecord::TractionData, tag);
  }
  for (int d = 0; d < kDoors; ++d) {
    // Both tags of a door fill the same item; they differ only in packing, since PrepareRecord
    // uses the extended layout for either.
    AddRecord(m_DoorACX[d], QVRecord::DoorDrive, kDoorTags[d]);
    AddRecord(m_DoorACX[d], QVRecord::DoorDrive, kDoorTagsSQ[d]);
  }
  AddRecord(m_DoorCurrentFactor, QVRecord::DoorCurrent);
  AddRecord(m_DoorCurrent, QVRecord::DoorCurrent, "QV_DoorCurrent");
  AddRecord(m_DoorCurrent, QVRecord::DoorCurrent, "QV_DoorCurrentSQ");
  // The combined records hang on the distance bit, although SplitCombined also fills acceleration,
  // load and ports from them.
  AddRecord(m_AccDistanceWeightIO, QVRecord::DistanceData);
  AddRecord(m_AccDistanceWeight12IO, QVRecord::DistanceData);
  AddRecord(m_VTSampleCnt, QVRecord::VTSampleCnt);
  AddRecord(m_VTIndices, QVRecord::VTIndices);
  SetVersionItem(m_Version);

  // ClearForParse works through this list. It also holds m_ULTime, which has no record of its own
  // and would otherwise keep the times of the previous file.
  m_allItems = {&m_Version, &m_Date, &m_Serial, &m_StartFloor, &m_StopFloor, &m_Load, &m_SampleRate,
                &m_Reference, &m_RefValid, &m_CabinWeight, &m_RawData, &m_WeightData, &m_Comment, &m_StatusIO,
                &m_DistanceData, &m_DistanceFactorToMM, &m_AccDistanceWeightIO, &m_AccDistanceWeight12IO,
                &m_NumOfDoors, &m_NumOfRopes, &m_SingleRopeLoad, &m_TractionData, &m_DoorCurrent,
                &m_DoorCurrentFactor, &m_VTSampleCnt, &m_VTIndices, &m_ULTime};
  for (CTMLQVItemTractionData& door : m_DoorACX) m_allItems.push_back(&door);

  m_StartFloor.m_nValue = -1;
  m_DoorCurrentFactor.SetSize(4);
}

bool CTMLFileOstrel::Load(const QString& path, QVRecordFlag flags) {
  // The version is added to any selection because the coding of the sample records cannot be known
  // without it.
  return CTMLFileBase::Load(path, flags | QVRecord::Version);
}

bool CTMLFileOstrel::RequiresVersion(TMLRecordFlag) const { return true; }

void CTMLFileOstrel::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  // Nothing of a file read before stays: a file object read again holds only this file's
  // records, codings and scales.
  for (CTMLItem* item : m_allItems) {
    item->Clear();
    item->SetValid(false);
    item->SetXorCoded(false);
    item->SetDeltaCoded(false);
    item->SetPacked(false);
  }
  // ApplyVersion only ever sets these flags to true, so without the reset a file with plain
  // samples read after a coded one would be decoded as coded. The same holds for m_bScaled below.
  m_bFileXor = false;
  m_bFileDelta = false;
  m_StartFloor.m_nValue = -1;
  m_DoorCurrentFactor.SetSize(4);
  m_RawData.m_bExt = false;
  m_RawData.m_bScaled = false;
  m_StatusIO.m_nSampleSize = CTMLQVItemIOPorts::kBasicSampleSize;
  m_DistanceData.m_dFactor = 1.0;
  // Neutral factors, which stay in use when the file has no valid record with four factors.
  m_DoorCurrent.m_fFactor = {1.0f, 1.0f, 1.0f, 1.0f};
  m_SingleRopeLoad.m_nCount = 1;
  m_TractionData.m_bExt = false;
  m_TractionData.m_b80 = false;
  for (CTMLQVItemTractionData& door : m_DoorACX) {
    door.m_bExt = false;
    door.m_b80 = false;
  }
  m_AccDistanceWeightIO.m_fVersion = -1.0f;
  m_AccDistanceWeight12IO.m_fVersion = -1.0f;
}

// Items are recognised by address, not by tag, as one item can be reached through several tags.
bool CTMLFileOstrel::IsSampleItem(const CTMLItem& item) const noexcept {
  if (&item == &m_RawData || &item == &m_WeightData || &item == &m_StatusIO || &item == &m_DistanceData ||
      &item == &m_SingleRopeLoad || &item == &m_TractionData || &item == &m_DoorCurrent) {
    return true;
  }
  for (const CTMLQVItemTractionData& door : m_DoorACX) {
    if (&item == &door) return true;
  }
  return false;
}

CTMLItem* CTMLFileOstrel::SelectRecord(std::string_view tag, TMLRecordFlag flags) {
  CTMLItem* item = CTMLFileBase::SelectRecord(tag, flags);
  // This is the last point before decoding where the tag is known and the item can be set up for
  // it. A record that is not selected gives null and needs no preparation.
  if (item) PrepareRecord(*item, tag);
  return item;
}

void CTMLFileOstrel::PrepareRecord(CTMLItem& item, std::string_view tag) {
  if (&item == &m_AccDistanceWeightIO || &item == &m_AccDistanceWeight12IO) {
    auto& combined = static_cast<CTMLQVItemCombinedContinousData&>(item);
    // The combined item gets the version itself, as that decides which parts its samples carry; -1
    // stands for no valid version.
    combined.m_fVersion = m_Version.IsValid() ? m_Version.m_fVersion : -1.0f;
    return;
  }
  if (!IsSampleItem(item)) return;
  // The coding is the file's (from its version record); packing and layout are the
  // record's own, so that each record of an item is read by its tag.
  item.SetXorCoded(m_bFileXor);
  item.SetDeltaCoded(m_bFileDelta);
  item.SetPacked(EndsWithSQ(tag));
  if (&item == &m_RawData) {
    m_RawData.m_bExt = tag == "QV_RawDataExt" || tag == "QV_RawDataExtSQ";
  } else if (&item == &m_TractionData) {
    m_TractionData.m_bExt = tag == "QV_TractionDataExt" || tag == "QV_TractionDataExtSQ";
    // A combined record read earlier may have set this; a separate traction record does not use
    // that layout.
    m_TractionData.m_b80 = false;
  } else if (&item == &m_StatusIO) {
    if (tag == "QV_StatusIO") {
      m_StatusIO.m_nSampleSize = CTMLQVItemIOPorts::kBasicSampleSize;
    } else {
      m_StatusIO.m_nSampleSize = CTMLQVItemIOPorts::kExtendedSampleSize;
      // Extended port records are delta coded whatever the firmware version, so this overrides the
      // file's flag set above.
      m_StatusIO.SetDeltaCoded(true);
    }
  } else {
    // Weight, distance, rope and door current items also come here; they match no door and keep
    // just the flags set above.
    for (CTMLQVItemTractionData& door : m_DoorACX) {
      if (&item == &door) {
        door.m_bExt = true;
        door.m_b80 = false;
      }
    }
  }
}

// Turns the version into settings: 3.0 sets nothing, 5.1321 only the scaling, 5.1323 scaling and
// XOR, 5.1324 scaling and delta. The two codings exclude each other.
void CTMLFileOstrel::ApplyVersion() {
  if (!m_Version.IsValid()) return;
  const float v = m_Version.m_fVersion;
  if (v >= kScaledFrom) m_RawData.m_bScaled = true;
  if (v >= kXorFrom && v < kDeltaFrom) {
    m_bFileXor = true;
  } else if (v >= kDeltaFrom) {
    m_bFileDelta = true;
  }
}

void CTMLFileOstrel::OnRecordDecoded(CTMLItem& item, std::string_view, TMLRecordFlag) {
  if (&item == &m_Version) {
    ApplyVersion();
  } else if (&item == &m_DistanceFactorToMM) {
    if (m_DistanceFactorToMM.IsValid()) m_DistanceData.m_dFactor = m_DistanceFactorToMM.m_dValue;
  } else if (&item == &m_NumOfRopes) {
    // An invalid rope number gives 0 ropes, not the default of 1 that applies when the record is
    // absent.
    m_SingleRopeLoad.m_nCount = m_NumOfRopes.IsValid() ? m_NumOfRopes.m_nValue : 0;
  } else if (&item == &m_DoorCurrentFactor) {
    // The count is checked because the loop reads elements 0 to 3.
    if (m_DoorCurrentFactor.IsValid() && m_DoorCurrentFactor.GetCount() == 4) {
      for (int d = 0; d < 4; ++d) m_DoorCurrent.m_fFactor[d] = m_DoorCurrentFactor.GetAt(d);
    }
  } else if (&item == &m_AccDistanceWeightIO || &item == &m_AccDistanceWeight12IO) {
    SplitCombined(static_cast<const CTMLQVItemCombinedContinousData&>(item));
  }
}

// Takes the interleaved samples apart, one field at a time. Distance, acceleration, load and ports
// need 4 + 6 + 2 + 1 = 13 bytes and are always taken; time, traction and ropes only where the
// record has them.
void CTMLFileOstrel::SplitCombined(const CTMLQVItemCombinedContinousData& combined) {
  const std::uint32_t count = combined.GetSampleCount();
  const auto recordSize = static_cast<std::size_t>(combined.m_nRecordSize);
  const std::uint8_t* in = combined.GetData();
  // Copies field [offset, offset + size) of every sample into `item` (count x size bytes,
  // never more than the combined record holds).
  const auto fill = [&](CTMLItem& item, std::uint32_t offset, std::uint32_t size) {
    // When the item cannot take the size, it is left empty and invalid, and the false answer keeps
    // the caller from decoding it.
    if (!item.SetLength(count * size)) {
      item.Clear();
      item.SetValid(false);
      return false;
    }
    std::uint8_t* out = item.GetData();
    // The source advances by whole records and the target by the field size: in 13-byte records
    // the distance of sample 2 is read from 26 + offset and written to byte 8.
    for (std::uint32_t i = 0; i < count; ++i) std::memcpy(out + std::size_t{i} * size, in + i * recordSize + offset, size);
    return true;
  };

  if (fill(m_DistanceData, CTMLQVItemCombinedContinousData::kDistanceOffset, 4)) DecodePlain(m_DistanceData);
  if (fill(m_RawData, CTMLQVItemCombinedContinousData::kAccOffset, 6)) DecodePlain(m_RawData);
  if (fill(m_WeightData, CTMLQVItemCombinedContinousData::kLoadOffset, 2)) DecodePlain(m_WeightData);
  // One port byte per sample, whatever an earlier port record held.
  m_StatusIO.m_nSampleSize = CTMLQVItemIOPorts::kBasicSampleSize;
  if (fill(m_StatusIO, CTMLQVItemCombinedContinousData::kPortOffset, 1)) DecodePlain(m_StatusIO);
  if (combined.HasSampleTime() && fill(m_ULTime, CTMLQVItemCombinedContinousData::kTimeOffset, 4)) {
    m_ULTime.Decode();
  }
  if (combined.HasTraction()) {
    // Set before decoding, so that the item reads its bytes in the layout of the combined record.
    m_TractionData.m_b80 = true;
    if (fill(m_TractionData, CTMLQVItemCombinedContinousData::kTractionOffset,
             CTMLQVItemCombinedContinousData::kTractionSize)) {
      DecodePlain(m_TractionData);
    }
  }
  if (combined.HasRopes()) {
    const auto ropes = static_cast<std::uint8_t>(combined.GetRopeCount());
    // The rope count is stored as if its own record had been read, so that users of m_NumOfRopes
    // find it in either kind of file.
    if (m_NumOfRopes.SetPayload(&ropes, 1)) m_NumOfRopes.Decode();
    // Has to be set before the loads are decoded, since it tells how many 2-byte values make up a
    // sample: 12 ropes take 24 bytes.
    m_SingleRopeLoad.m_nCount = ropes;
    if (fill(m_SingleRopeLoad, CTMLQVItemCombinedContinousData::kRopeOffset, 2u * ropes)) DecodePlain(m_SingleRopeLoad);
  }
}
