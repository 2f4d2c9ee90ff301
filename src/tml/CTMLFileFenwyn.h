#pragma once
// The ride analyser's file: one lift ride as the hand-held instrument recorded it (three
// acceleration axes as raw samples and, from newer instruments, as doubles in m/s^2; the
// sound level) with the instrument's own results (speed, distance, A95 values, peak lists,
// the evaluation against its limit set) and its identity (serial, dates, versions).
//
// Records and their bits in the selection word (GKRecord in TMLRecordFlags.h):
//   "GK_Version", "GK_AppVersion" 0x2; "GK_Date" 0x1; "GK_Serial" 0x4; "Comment" 0x8;
//   "GK_SampleRate" 0x20; "GK_RawData", "GK_AccDoubles", "GK_ACCRaw", "GK_OFFSET",
//   "GK_FACTOR", "GK_RealSampleRate" 0x10; every other record of the instrument whenever
//   the word is not 0.
// The end record counts only with a valid version when the word asks for the version.
//
// Save writes version, application version, serial, date, sample rate, the samples (raw
// and/or doubles), offsets, factors, the results, identity and comment; "GK_ACCRaw" is not
// written back.
#include <array>

#include "tml/CTMLFileBase.h"
#include "tml/CTMLGKItemContinousData.h"
#include "tml/CTMLGKItemDate.h"
#include "tml/CTMLGKItemFactor.h"
#include "tml/CTMLGKItemLimitResults.h"
#include "tml/CTMLGKItemOffset.h"
#include "tml/CTMLGKItemPeak.h"
#include "tml/CTMLItemDoubleArrayEx.h"
#include "tml/CTMLItemDoubleEx.h"
#include "tml/CTMLItemFloatArrayEx.h"
#include "tml/CTMLItemIntEx.h"
#include "tml/CTMLItemShort.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemUChar.h"
#include "tml/CTMLItemULArrayEx.h"
#include "tml/CTMLQVItemDateTime.h"
#include "tml/CTMLQVItemVersion.h"
#include "tml/TMLRecordFlags.h"

class CTMLFileFenwyn : public CTMLFileBase {
public:
  static constexpr int kPeakLists = 10;

  CTMLFileFenwyn();

  // Parses with `flags`; on success keeps the path and clears the modified flag. Answers
  // what Parse answers.
  bool Load(const QString& path, GKRecordFlag flags) override;
  // Needs version, serial, date, sample rate, offsets, factors and the raw samples or the
  // doubles; otherwise no file is created.
  bool Save(const QString& path) override;
  // Writes the recording with its sound levels as a hand-terminal download file
  // (CDldWriter.h) at `target`. False, creating nothing, without a valid version or with
  // an empty target; false when the target cannot be written (it is then left as it was).
  bool ExportDld(const QString& target) const;

  CTMLItemStringEx m_Serial{"GK_Serial", false};
  CTMLQVItemVersion m_Version{"GK_Version", {"GK V", "GK AV"}};
  CTMLQVItemVersion m_AppVersion{"GK_AppVersion", {"GK V", "GK AV"}};
  CTMLQVItemDateTime m_Date{"GK_Date"};
  CTMLItemIntEx m_SampleRate{"GK_SampleRate"};
  CTMLItemStringEx m_Comment{"Comment", true};
  CTMLGKItemContinousData m_RawData{"GK_RawData"};
  CTMLGKItemContinousData m_AccRaw{"GK_ACCRaw"};
  CTMLGKItemOffset m_Offset;
  CTMLGKItemFactor m_Factor;
  CTMLGKItemDate m_ProdDate{"GK_ProdDate"};
  CTMLGKItemDate m_CalibDate{"GK_CalibDate"};
  CTMLItemDoubleEx m_Speed{"GK_Speed"};
  CTMLItemDoubleEx m_Distance{"GK_Distance"};
  CTMLItemDoubleArrayEx m_A95Const{"GK_A95const"};
  CTMLItemDoubleArrayEx m_A95NonConst{"GK_A95nonconst"};
  CTMLGKItemPeak m_PeaksX{"GK_PeaksX"};
  CTMLGKItemPeak m_PeaksY{"GK_PeaksY"};
  CTMLGKItemPeak m_PeaksZConst{"GK_PeaksZconst"};
  CTMLGKItemPeak m_PeaksZNonConst{"GK_PeaksZnonconst"};
  CTMLGKItemPeak m_PeaksX10{"GK_PeaksX10"};
  CTMLGKItemPeak m_PeaksY10{"GK_PeaksY10"};
  CTMLGKItemPeak m_PeaksZConst10{"GK_PeaksZconst10"};
  CTMLGKItemPeak m_PeaksX10_75{"GK_PeaksX10_75"};
  CTMLGKItemPeak m_PeaksY10_75{"GK_PeaksY10_75"};
  CTMLGKItemPeak m_PeaksZConst10_75{"GK_PeaksZconst10_75"};
  CTMLItemFloatArrayEx m_SndData{"GK_SndData"};
  CTMLItemFloatArrayEx m_SndValues{"GK_SndValues"};
  CTMLItemShort m_CurrentLimitSet{"GK_CurrentLimitSet"};
  CTMLItemStringEx m_LimitNames{"GK_LimitNames", false};
  CTMLGKItemLimitResults m_LimitResult;
  CTMLItemDoubleArrayEx m_LimitSet{"GK_LimitSet"};
  CTMLItemULArrayEx m_SW{"GK_SW"};
  CTMLItemULArrayEx m_HW{"GK_HW"};
  CTMLItemUChar m_Range{"GK_Range"};
  CTMLItemStringEx m_ID{"GK_ID", true};
  CTMLItemDoubleEx m_RealSampleRate{"GK_RealSampleRate"};
  CTMLItemDoubleArrayEx m_AccDoubles{"GK_AccDoubles"};

  // The ten peak lists in their file order.
  std::array<CTMLGKItemPeak*, kPeakLists> Peaks() noexcept;

protected:
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;
  void ClearForParse(TMLRecordFlag flags) override;
  bool RequiresVersion(TMLRecordFlag flags) const override;

private:
  // The values of items that have one before anything is read.
  void SetInitialValues();

  std::vector<CTMLItem*> m_allItems;
};
