#pragma once
// The lift inspection measuring device's binary recording (".yxr"): the measurement's name
// and time, the limits, the measured values, the peak-to-peak violations per axis and the
// acceleration samples. Read only. Little-endian; int32 signed, float32 IEEE.
//
// Version 101:
//   int32 version (101), 50 bytes name (8-bit, zero-padded), int32 reserved x 2,
//   14 chars measurement time "%4d%2d%2d%2d%2d%2d", int32 sample rate (Hz),
//   float32 x 3 A95 limits X Y Z, float32 nominal speed (m/s),
//   int32 x 2 speed tolerance low/high (% of nominal), float32 x 3 peak-to-peak limits,
//   violations X, Y, Z (each int32 count + count x 12 bytes),
//   samples (int32 count + count x 16 bytes).
// Version 103 and later:
//   int32 version, int32 sensor version x 100, int32 sensor number ("0104%08d"),
//   8 chars production date "%4d%2d%2d", 14 chars calibration date and time,
//   the version-101 fields from the name to the peak-to-peak limits,
//   float32 x 3 measured A95, 12 bytes reserved, float32 measured speed,
//   violations X, Y, Z and samples as in 101, float32 x 3 total peak-to-peak,
//   12 bytes reserved (only from version 105 on), float32 travel distance.
// Violation (12 bytes): int32 not interpreted, float32 peak-to-peak (m/s²), float32
// position (m). Sample (16 bytes): 4 bytes not interpreted, float32 X, Y, Z (m/s²).
//
// Version 102 and versions below 101 are refused. Every count is checked against the
// bytes left before anything is allocated.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "core/SensorReportList.h"
#include "platform/CByteReader.h"
#include "platform/CFile.h"
#include "platform/COleDateTime.h"

struct CALDRIXVIOLATION {
  std::int32_t nReserved = 0;
  float fPk2Pk = 0.0f;     // m/s²
  float fPosition = 0.0f;  // m into the travel
};

struct CALDRIXSAMPLE {
  std::int32_t nReserved = 0;
  float fX = 0.0f;  // m/s²
  float fY = 0.0f;
  float fZ = 0.0f;
};

class CTMLFileCaldrix : public CFile {
public:
  static constexpr std::int32_t kVersion101 = 101;
  static constexpr std::int32_t kFirstLaterVersion = 103;
  static constexpr std::int32_t kFirstVersionWithReserved4 = 105;
  static constexpr int kNameSize = 50;
  static constexpr std::size_t kViolationSize = 12;
  static constexpr std::size_t kSampleSize = 16;

  CTMLFileCaldrix();

  // Reads the file at `path`; on success keeps the path and clears the modified flag.
  // Answers whether the file was read completely.
  bool Load(const QString& path);
  // Reads the open file from its position.
  bool Parse();
  // Reads a whole file held in memory, as Load does (no path is kept).
  bool ParseBytes(const QByteArray& bytes);

  // The name when valid, else empty.
  QString GetName() const;
  // The measurement time when valid, else the zero date.
  COleDateTime GetDateTime() const;
  // The lower and upper speed tolerance (percent) when valid.
  bool GetSpeedTolerance(int& low, int& high) const;
  // The sensor serial text when valid, else empty.
  QString GetSensorSerial() const;

  // |low x nominal / 100| <= |measured| <= |high x nominal / 100|, the bounds formed in
  // float32 as the device forms them.
  bool IsSpeedOK() const;
  // Limit >= measured A95 of that axis.
  bool IsA95XOK() const;
  bool IsA95YOK() const;
  bool IsA95ZOK() const;
  // No violation record for that axis.
  bool IsPk2PkXOK() const;
  bool IsPk2PkYOK() const;
  bool IsPk2PkZOK() const;

  // What the last Parse stopped at; empty after success.
  const QString& LastError() const noexcept { return m_strLastError; }

  std::int32_t m_nVersion = 0;
  std::int32_t m_nSensorVersion = 0;
  QString m_strSensorSerial;
  COleDateTime m_ProdDate{0.0};
  COleDateTime m_CalibDate{0.0};
  QString m_strName;
  std::int32_t m_nReserved1 = 0;
  std::int32_t m_nReserved2 = 0;
  COleDateTime m_Time{0.0};
  std::int32_t m_nSampleRate = 0;
  float m_fA95Limit[3] = {};
  float m_fNominalSpeed = 0.0f;
  std::int32_t m_nSpeedTolLow = 0;
  std::int32_t m_nSpeedTolHigh = 0;
  float m_fPk2PkLimit[3] = {};
  float m_fA95[3] = {};
  std::int32_t m_nReserved3[3] = {};
  float m_fSpeed = 0.0f;
  std::int32_t m_nViolCount[3] = {};
  std::vector<CALDRIXVIOLATION> m_pViolX;
  std::vector<CALDRIXVIOLATION> m_pViolY;
  std::vector<CALDRIXVIOLATION> m_pViolZ;
  std::int32_t m_nSampleCount = 0;
  std::vector<CALDRIXSAMPLE> m_pSamples;
  float m_fTotalPk2Pk[3] = {};
  std::int32_t m_nReserved4[3] = {};
  float m_fTravelDistance = 0.0f;

  QString m_strPath;
  bool m_bModified = false;
  bool m_bValid = false;
  CSensorReportList m_arrSensorItems;

private:
  bool ParseReader(CByteReader& in);
  bool ReadCommonFields(CByteReader& in);
  bool ReadViolations(CByteReader& in, int axis, std::vector<CALDRIXVIOLATION>& out);
  bool ReadSamples(CByteReader& in);
  bool Fail(const CByteReader& in, const char* field);

  QString m_strLastError;
};
