#pragma once
// One ride recorded by the wear monitor, as fetched from its cloud service: car
// acceleration, load, distance, port states, rope loads, traction and door drive data,
// door currents, the ride monitor's counters, and the header values. Read only.
//
// The firmware version decides how the samples are stored (versions are floats and are
// compared as floats):
//   from 3.11               acceleration full scale +-2 g (39.2266 m/s^2), before it 4 m/s^2
//   5.1323 up to 5.1324     sample records running-XOR coded
//   from 5.1324             sample records delta-group coded
//   4.1226, 5.132, 5.1321   parts carried by the combined records (13/17/97/109 bytes)
// Records whose tag ends in "SQ" hold a packed delta stream; the "...Ext" raw-data and
// traction records and the door drive records use the extended layouts. The version record
// has to come before the sample records it decides on.
//
// Records and their bits in the selection word: QVRecord in TMLRecordFlags.h. Load always
// asks for the version and answers false without a valid one.
#include <array>

#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemDoubleEx.h"
#include "tml/CTMLItemFloatArrayEx.h"
#include "tml/CTMLItemIntEx.h"
#include "tml/CTMLItemShortArray.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemUChar.h"
#include "tml/CTMLItemULArrayEx.h"
#include "tml/CTMLItemUShortArray.h"
#include "tml/CTMLQVItemCombinedContinousData.h"
#include "tml/CTMLQVItemContinousData.h"
#include "tml/CTMLQVItemDateTime.h"
#include "tml/CTMLQVItemDistanceContinousData.h"
#include "tml/CTMLQVItemDoorCurrentData.h"
#include "tml/CTMLQVItemIOPorts.h"
#include "tml/CTMLQVItemRopeContinousData.h"
#include "tml/CTMLQVItemTractionData.h"
#include "tml/CTMLQVItemVersion.h"
#include "tml/CTMLQVLoadItemContinousData.h"
#include "tml/TMLRecordFlags.h"

class CTMLFileOstrel : public CTMLFileBase {
public:
  static constexpr int kDoors = 4;

  CTMLFileOstrel();

  // Parses with `flags` and the version bit; true when the file is complete and its
  // version record valid.
  bool Load(const QString& path, QVRecordFlag flags) override;

  CTMLQVItemVersion m_Version{"QV_Version", {"QV V"}};
  CTMLQVItemDateTime m_Date{"QV_Date"};
  CTMLItemStringEx m_Serial{"QV_Serial", false};
  CTMLItemIntEx m_StartFloor{"QV_StartFloor"};
  CTMLItemIntEx m_StopFloor{"QV_StopFloor"};
  CTMLItemIntEx m_Load{"QV_Load"};
  CTMLItemIntEx m_SampleRate{"QV_SampleRate"};
  CTMLItemIntEx m_Reference{"QV_Reference"};
  CTMLItemIntEx m_RefValid{"QV_RefValid"};
  CTMLItemIntEx m_CabinWeight{"QV_CabinWeight"};
  CTMLQVItemContinousData m_RawData;
  CTMLQVLoadItemContinousData m_WeightData;
  CTMLItemStringEx m_Comment{"Comment", true};
  CTMLQVItemIOPorts m_StatusIO;
  CTMLQVItemDistanceContinousData m_DistanceData;
  CTMLItemDoubleEx m_DistanceFactorToMM{"QV_DistanceFactorToMM"};
  CTMLQVItemCombinedContinousData m_AccDistanceWeightIO;
  CTMLQVItemCombinedContinousData12Ropes m_AccDistanceWeight12IO;
  CTMLItemUChar m_NumOfDoors{"QV_NumOfDoors"};
  CTMLItemUChar m_NumOfRopes{"QV_NumOfRopes"};
  CTMLQVItemRopeContinousData m_SingleRopeLoad;
  CTMLQVItemTractionData m_TractionData;
  CTMLQVItemDoorCurrentData m_DoorCurrent;
  CTMLItemFloatArrayEx m_DoorCurrentFactor{"QV_DoorCurrentFactor"};
  CTMLItemUShortArray m_VTSampleCnt{"QV_VTSampleCnt"};
  CTMLItemShortArray m_VTIndices{"QV_VTIndices"};
  CTMLItemULArrayEx m_ULTime{"QV_ULTime"};  // filled from the combined records only
  std::array<CTMLQVItemTractionData, kDoors> m_DoorACX;

protected:
  CTMLItem* SelectRecord(std::string_view tag, TMLRecordFlag flags) override;
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;
  void ClearForParse(TMLRecordFlag flags) override;
  bool RequiresVersion(TMLRecordFlag flags) const override;

private:
  // Sets the coding flags and layouts a record's tag and the file's version call for.
  void PrepareRecord(CTMLItem& item, std::string_view tag);
  void ApplyVersion();
  // Distributes the samples of a combined record into the separate items.
  void SplitCombined(const CTMLQVItemCombinedContinousData& combined);
  bool IsSampleItem(const CTMLItem& item) const noexcept;

  std::vector<CTMLItem*> m_allItems;
  bool m_bFileXor = false;
  bool m_bFileDelta = false;
};
