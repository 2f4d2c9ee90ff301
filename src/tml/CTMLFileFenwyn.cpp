/*
 * Reads, writes and exports one lift ride of the hand-held instrument. The constructor registers
 * each item with its selection bit; Load opens the file and has Parse clear the old state and
 * decode the records. As records are decoded, OnRecordDecoded passes offsets, factors and the
 * doubles on to the raw sample items, which need them to give values. Save writes the items back
 * in a fixed order, and ExportDld turns samples and sound levels into a download file.
 */
#include "tml/CTMLFileFenwyn.h"

#include <algorithm>

#include "tml/CDldWriter.h"

CTMLFileFenwyn::CTMLFileFenwyn() {
  AddRecord(m_Version, GKRecord::Version);
  AddRecord(m_AppVersion, GKRecord::Version);
  for (CTMLItem* item : std::initializer_list<CTMLItem*>{
           &m_ProdDate, &m_SW, &m_HW, &m_Range, &m_CalibDate, &m_Speed, &m_Distance, &m_A95Const, &m_A95NonConst}) {
    AddRecord(*item, GKRecord::AnyRecord);
  }
  for (CTMLGKItemPeak* peaks : Peaks()) AddRecord(*peaks, GKRecord::AnyRecord);
  for (CTMLItem* item : std::initializer_list<CTMLItem*>{&m_SndData, &m_SndValues, &m_CurrentLimitSet, &m_LimitNames,
                                                         &m_LimitResult, &m_LimitSet, &m_ID}) {
    AddRecord(*item, GKRecord::AnyRecord);
  }
  AddRecord(m_Date, GKRecord::Date);
  AddRecord(m_Serial, GKRecord::Serial);
  AddRecord(m_Comment, GKRecord::Comment);
  AddRecord(m_SampleRate, GKRecord::SampleRate);
  for (CTMLItem* item : std::initializer_list<CTMLItem*>{&m_RawData, &m_AccDoubles, &m_AccRaw, &m_Offset, &m_Factor,
                                                         &m_RealSampleRate}) {
    AddRecord(*item, GKRecord::RawData);
  }
  SetVersionItem(m_Version);

  // Holds pointers to this object's own members, used by ClearForParse to empty them. An item
  // registered above but left out here would keep its value from the previous file.
  m_allItems = {&m_Serial,   &m_Version,   &m_AppVersion,      &m_Date,       &m_SampleRate,     &m_Comment,
                &m_RawData,  &m_AccRaw,    &m_Offset,          &m_Factor,     &m_ProdDate,       &m_CalibDate,
                &m_Speed,    &m_Distance,  &m_A95Const,        &m_A95NonConst, &m_SndData,       &m_SndValues,
                &m_CurrentLimitSet, &m_LimitNames, &m_LimitResult, &m_LimitSet, &m_SW, &m_HW, &m_Range, &m_ID,
                &m_RealSampleRate, &m_AccDoubles};
  for (CTMLGKItemPeak* peaks : Peaks()) m_allItems.push_back(peaks);
  // Runs last, so that a new object and one cleared for another parse start from the same values.
  SetInitialValues();
}

std::array<CTMLGKItemPeak*, CTMLFileFenwyn::kPeakLists> CTMLFileFenwyn::Peaks() noexcept {
  return {&m_PeaksX,   &m_PeaksY,   &m_PeaksZConst,   &m_PeaksZNonConst,  &m_PeaksX10,
          &m_PeaksY10, &m_PeaksZConst10, &m_PeaksX10_75, &m_PeaksY10_75, &m_PeaksZConst10_75};
}

void CTMLFileFenwyn::SetInitialValues() {
  m_SampleRate.m_nValue = -1;
  m_CurrentLimitSet.m_nValue = 0;
  m_Range.m_nValue = 0;
  // One element 0 until read (and written so by Save).
  m_SW.SetSize(1);
  m_HW.SetSize(1);
  for (CTMLGKItemContinousData* samples : {&m_RawData, &m_AccRaw}) {
    samples->m_nOffset = {};
    samples->m_nFactor = {};
    // Detaches the samples from m_AccDoubles; OnRecordDecoded attaches them again only when this
    // file brings valid doubles.
    samples->m_pAccDoubles = nullptr;
  }
}

bool CTMLFileFenwyn::Load(const QString& path, GKRecordFlag flags) {
  if (IsOpen()) Close();
  if (!OpenRead(path)) {
    SetLastError(ErrorString());
    return false;
  }
  const bool ok = Parse(flags);
  // Path and modified flag change only on success; after a failed parse the object still names the
  // earlier path, though its items were already cleared.
  if (ok) {
    m_strPath = path;
    m_bModified = false;
  }
  Close();
  return ok;
}

bool CTMLFileFenwyn::RequiresVersion(TMLRecordFlag flags) const { return (flags & GKRecord::Version) != 0; }

void CTMLFileFenwyn::ClearForParse(TMLRecordFlag flags) {
  CTMLFileBase::ClearForParse(flags);
  // A file object read again holds only this file's records: nothing of the previous file
  // is shown or saved with it.
  for (CTMLItem* item : m_allItems) {
    item->Clear();
    item->SetValid(false);
  }
  // Has to follow the loop, because Clear would undo the start values, such as the one element of
  // m_SW and m_HW.
  SetInitialValues();
}

void CTMLFileFenwyn::OnRecordDecoded(CTMLItem& item, std::string_view, TMLRecordFlag) {
  // Only a pointer is handed over, so m_RawData reads the doubles from m_AccDoubles itself and
  // depends on that item staying filled.
  if (&item == &m_AccDoubles) {
    if (m_AccDoubles.IsValid()) m_RawData.m_pAccDoubles = &m_AccDoubles;
  } else if (&item == &m_Offset) {
    // One offset record serves both raw sample items; the factors below are shared in the same
    // way.
    const auto offsets = m_Offset.GetOffsets();
    m_RawData.m_nOffset = offsets;
    m_AccRaw.m_nOffset = offsets;
  } else if (&item == &m_Factor) {
    const auto factors = m_Factor.GetFactors();
    m_RawData.m_nFactor = factors;
    m_AccRaw.m_nFactor = factors;
  }
}

bool CTMLFileFenwyn::Save(const QString& path) {
  if (IsOpen()) Close();
  // Either form of the samples is enough. Both are whenValid in the list below, so the list alone
  // would not notice that both are missing.
  if (!m_RawData.IsValid() && !m_AccDoubles.IsValid()) {
    m_strPath = path;
    SetLastError(QStringLiteral("neither \"GK_RawData\" nor \"GK_AccDoubles\" is set"));
    return false;
  }
  // Three ways to treat a record: required ones must be valid or the save fails, held ones are
  // written with whatever the item holds, and whenValid ones are left out unless valid.
  const auto held = [](CTMLItem& item) { return SaveRecord{&item, false, true}; };
  const auto required = [](CTMLItem& item) { return SaveRecord{&item, true, false}; };
  const auto whenValid = [](CTMLItem& item) { return SaveRecord{&item, false, false}; };
  std::vector<SaveRecord> records = {required(m_Version), held(m_AppVersion), required(m_Serial), required(m_Date),
                                     required(m_SampleRate), whenValid(m_RawData), whenValid(m_AccDoubles),
                                     required(m_Offset), required(m_Factor), held(m_ProdDate), held(m_CalibDate),
                                     held(m_Speed), held(m_Distance), held(m_A95Const), held(m_A95NonConst)};
  for (CTMLGKItemPeak* peaks : Peaks()) records.push_back(held(*peaks));
  for (CTMLItem* item : std::initializer_list<CTMLItem*>{&m_SndData, &m_SndValues, &m_CurrentLimitSet, &m_LimitNames,
                                                         &m_LimitResult, &m_LimitSet, &m_SW, &m_HW, &m_Range, &m_ID,
                                                         &m_RealSampleRate}) {
    records.push_back(held(*item));
  }
  records.push_back(whenValid(m_Comment));
  return SaveRecords(path, std::span<const SaveRecord>(records));
}

bool CTMLFileFenwyn::ExportDld(const QString& target) const {
  // Checked before Begin, so that a refused export leaves nothing at the target.
  if (!m_Version.IsValid() || target.isEmpty()) return false;
  const std::uint32_t serial = CDldWriter::SerialNumber(m_Serial.Get());
  // Without a valid calibration date the writer gets 0.0 in its place.
  const double calibDate = m_CalibDate.IsValid() ? m_CalibDate.GetDate().m_dt : 0.0;
  CDldWriter writer;
  if (!writer.Begin(target, serial, calibDate)) return false;
  // A negative count is taken as 0, which gives an export without samples instead of a huge index.
  const int count = std::max(m_RawData.GetSampleCount(), 0);
  for (int i = 0; i < count; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    // The sound record may be shorter than the acceleration: with 5 samples and 3 levels, samples
    // 3 and 4 are written with level 0.0.
    const double level = m_SndData.IsValid() && i < m_SndData.GetCount() ? m_SndData.GetAt(i) : 0.0;
    if (!writer.AddSample(m_RawData.GetValue(index, 0), m_RawData.GetValue(index, 1), m_RawData.GetValue(index, 2),
                          level)) {
      // Gives up the begun output, so that a half-written recording does not replace an existing
      // target.
      writer.Abort();
      return false;
    }
  }
  COleDateTime time = m_Date.GetDateTime();
  // Marks only the local copy as invalid; m_Date itself stays unchanged in this const method.
  if (!m_Date.IsValid()) time.SetStatus(COleDateTime::invalid);
  return writer.Finish(time);
}
