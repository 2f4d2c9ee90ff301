/*
 * Reads and writes continuous load recordings, where the meaning of the sample payload depends on
 * other records. While parsing, SelectRecord notes the marker and OnRecordDecoded copies version,
 * unit type and marker into m_Measurement before working out its rate. Both saves turn the
 * measurement's single-channel flag back into a marker record, and both put m_strPath back
 * afterwards.
 */
#include "tml/CTMLFileTAVContinousData.h"

CTMLFileTAVContinousData::CTMLFileTAVContinousData() {
  AddRecord(m_Measurement, TMLTAVRecord::Measurement);
  AddRecord(m_SampleRate, 0);
  m_NadrRecord.SetLength(0);
  m_NadrRecord.SetValid(true);
}

double CTMLFileTAVContinousData::SampleRate(float version, bool pv12, bool singleChannel) noexcept {
  // Files from 3.34 on and 12-channel files go by the channel count; a version 3.2 file without
  // that flag gets 1000 Hz even with several channels.
  if (version >= 3.34f || pv12) return singleChannel ? 1000.0 : 100.0;
  return (version > 3.13f || static_cast<double>(version) <= 0.41) ? 1000.0 : 100.0;
}

CTMLItem* CTMLFileTAVContinousData::SelectRecord(std::string_view tag, TMLRecordFlag flags) {
  // The marker has no payload to read; a payload it might carry is skipped like that of
  // an unknown record.
  if (tag == kNadrTag) {
    m_bNadrMarker = true;
    return nullptr;
  }
  return CTMLFileTAV::SelectRecord(tag, flags);
}

void CTMLFileTAVContinousData::ClearForParse(TMLRecordFlag flags) {
  CTMLFileTAV::ClearForParse(flags);
  m_bNadrMarker = false;
  // A rate read from an earlier file must not apply to this one.
  m_SampleRate.Clear();
  m_SampleRate.SetValid(false);
}

void CTMLFileTAVContinousData::OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) {
  CTMLFileTAV::OnRecordDecoded(item, tag, flags);
  // Also run for a rate that stands behind "Measurement", where it replaces the rate derived from
  // the version.
  if (&item == &m_SampleRate) SetMeasurementRate();
  if (&item != &m_Measurement) return;
  // Decode uses the payload in place; the layout is read from these members.
  m_Measurement.m_fVersion = m_Version.IsValid() ? m_Version.m_fVersion : -1.0f;
  m_Measurement.m_bPV12 = m_Version.m_bPV12;
  // The flag is copied here, so a marker counts only when it precedes "Measurement".
  m_Measurement.m_bSingleChannel = m_bNadrMarker;
  // With no stored rate and a version of -1, set above when none is valid, SampleRate takes its v
  // <= 0.41 branch: 1000 Hz, unless a 12-channel file has several channels.
  SetMeasurementRate();
}

void CTMLFileTAVContinousData::SetMeasurementRate() {
  CTMLTAVItemContinousData& m = m_Measurement;
  std::uint16_t stored = 0;
  m.m_dRate = m_SampleRate.GetRate(stored) ? static_cast<double>(stored)
                                           : SampleRate(m.m_fVersion, m.m_bPV12, m.m_bSingleChannel);
}

bool CTMLFileTAVContinousData::Parse(TMLRecordFlag flags) {
  return ParseTAV(flags, {{&m_Version, TMLTAVRecord::Version},
                          {&m_Measurement, TMLTAVRecord::Measurement},
                          {&m_ID, TMLTAVRecord::ID_Index}});
}

bool CTMLFileTAVContinousData::Save(const QString& path) {
  const QString loadedFrom = m_strPath;
  m_strSavePath = path;
  m_NadrRecord.SetValid(m_Measurement.IsValid() && m_Measurement.m_bSingleChannel);
  const bool saved = SaveTAV(path, {&m_SampleRate, &m_Measurement, &m_Comment}, &m_NadrRecord);
  // Put back whether or not the write succeeded, so saving a copy does not change where the file
  // counts as loaded from.
  m_strPath = loadedFrom;
  return saved;
}

bool CTMLFileTAVContinousData::BeginStreamingSave(const QString& path) {
  const QString loadedFrom = m_strPath;
  m_strSavePath = path;
  // Validity of the measurement is not asked for, unlike in Save, because its samples are appended
  // only later.
  m_NadrRecord.SetValid(m_Measurement.m_bSingleChannel);
  const bool begun = BeginStreamingRecords(path,
                                           {{&m_Version, true},
                                            {&m_NadrRecord, false},
                                            {&m_Parameters, true},
                                            {&m_SensorData, true},
                                            {&m_DateTime, true},
                                            {&m_Suspension, true},
                                            {&m_ID, true},
                                            {&m_SampleRate, false}},
                                           m_Measurement);
  m_strPath = loadedFrom;
  return begun;
}

bool CTMLFileTAVContinousData::WriteNadrMarker() {
  if (!IsOpen() || !IsWriting()) return false;
  return m_NadrRecord.Write(*this);
}
