#pragma once
// A continuous load recording (device folder "MEAS"): the header records and
// "Measurement" (0x400), whose sample layout and rate follow the file's version and
// whether the recording holds channel 1 only. That is marked by the record "NADR"
// (10 bytes: '<', a length of 0, "NADR", '>') right behind the version record; it is
// read whatever the selection word says. "Version", "Measurement" and "ID_Index" are
// mandatory when requested.
//
// Sample rate, v the version as a float:
//   v >= 3.34 or a 12-channel unit's file: 1000 Hz single-channel, else 100 Hz;
//   otherwise 1000 Hz when v > 3.13 or v <= 0.41, 100 Hz for 0.41 < v <= 3.13.
// A recording this program streams from the device stores the rate it took the frames at in
// the record "SampleRate" (uint16 little-endian, per second), which the device never writes:
// where a file holds it, it is the rate, whatever the version says. It is read whatever the
// selection word says and stands in front of "Measurement"; readers that do not know it skip
// it as an unknown record.
//
// Recordings are written with the streaming save: BeginStreamingSave writes the header
// records and the header of "Measurement" with length 0; the recording thread appends
// sample records (CTMLTAVItemContinousData::WriteSample) with Write and counts the bytes;
// EndStreamingSave patches the length and writes the end record.
#include "tml/CTMLFileTAV.h"
#include "tml/CTMLItemRate.h"
#include "tml/CTMLTAVItemContinousData.h"

class CTMLFileTAVContinousData : public CTMLFileTAV {
public:
  static constexpr std::string_view kNadrTag = "NADR";
  static constexpr std::string_view kSampleRateTag = "SampleRate";

  CTMLFileTAVContinousData();

  static double SampleRate(float version, bool pv12, bool singleChannel) noexcept;

  bool Parse(TMLRecordFlag flags) override;
  // Header records (the marker behind "Version" when the measurement is valid and
  // single-channel), then "SampleRate", "Measurement" and "Comment" when valid. The path is kept in
  // m_strSavePath; m_strPath stays the path the file was loaded from.
  bool Save(const QString& path) override;
  // Needs valid "Version", "Parameters", "Sensordata", "DateTime", "Suspension" and
  // "ID_Index"; writes them in this order (the marker behind "Version" when the
  // measurement is single-channel), "SampleRate" when valid, then the header of
  // "Measurement". The file stays open.
  bool BeginStreamingSave(const QString& path) override;
  // Writes the marker record at the current position; false when no file is open for writing.
  bool WriteNadrMarker();

  CTMLTAVItemContinousData m_Measurement;
  // The rate the recording was made at, where its writer stored it; invalid in device files.
  CTMLItemRate m_SampleRate{kSampleRateTag};
  QString m_strSavePath;
  // The file carries the "NADR" marker (a single-channel recording).
  bool m_bNadrMarker = false;

protected:
  CTMLItem* SelectRecord(std::string_view tag, TMLRecordFlag flags) override;
  void ClearForParse(TMLRecordFlag flags) override;
  void OnRecordDecoded(CTMLItem& item, std::string_view tag, TMLRecordFlag flags) override;

private:
  // The stored rate where the file holds one, else the rate of the version and flags.
  void SetMeasurementRate();

  // The marker as a record of length 0, for writing.
  CTMLItem m_NadrRecord{kNadrTag};
};
