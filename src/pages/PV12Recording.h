#pragma once
// What the 12-channel unit page's recording needs besides widgets: the load-measurement file
// it streams into (the unit's version, its constant parameter block, twelve sensor entries,
// 29-byte frame records), the means of 50 good frames it shows, and the tensioning aid's
// reference rope and deviations.
#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "devices/PV12/CPV12Device.h"
#include "platform/ColorRef.h"
#include "tml/TAVParameters.h"
#include "tml/TAVSensorEntry.h"

class CTMLFileTAVContinousData;

// The live record posted with WM_PV12_LIVE_DATA: the latest frame's first two bytes and
// last byte, and per channel the mean load of the last 50 good frames (kg, truncated towards
// zero) with the latest frame's status.
struct PV12LOADRECORD {
  uint8_t byKind = 0;
  uint8_t byByte1 = 0;
  struct CHANNEL {
    int16_t nLoad = 0;
    uint8_t byStatus = 0;
  };
  std::array<CHANNEL, kPV12Channels> channels{};
  uint8_t byEnd = 0;
};

// What a recording takes from the unit's configuration, whatever its layout.
struct PV12RECORDSETUP {
  QString strVersion;  // the unit's version text ("1.05")
  uint16_t wRecordA = 0;
  uint16_t wRecordB = 0;
  std::array<uint8_t, kPV12IdSize> id{};
  int nSensors = 0;
  int nSensorType = 0;
  int nSuspension = 1;  // n of n:1
};
PV12RECORDSETUP PV12SetupOf(const CPV12Device& device, const QString& version);

// Suspension code of the file for an n:1 suspension (1 -> 0, 2 -> 1, 3 -> 5, 4 -> 2, 10 -> 3,
// others 0).
int PV12SuspensionCode(int ratio) noexcept;
// Sensor type word of a sensor entry (bytes 9..10, little-endian) for the unit's type code.
uint16_t PV12SensorTypeWord(int typeCode) noexcept;
TAVPARAMETERS PV12ParameterBlock(const PV12RECORDSETUP& setup);
std::array<TAVSENSORENTRY, kPV12Channels> PV12SensorEntries(const PV12RECORDSETUP& setup, const QDate& date);

// Fills the header records and begins the streaming save into `path` (removed first). The
// measurement id is "PV12 Measurement".
bool BeginPV12File(CTMLFileTAVContinousData& file, const PV12RECORDSETUP& setup, const QDateTime& start,
                   const QString& path);
// The 29-byte record of one frame: running number, the twelve loads as received, 0x10.
std::array<uint8_t, 29> PV12FrameRecord(uint32_t number, const PV12FRAMEBYTES& frame);

// Sums the loads of good frames; every 50th gives the means.
class CPV12LiveAverage {
public:
  static constexpr int kFrames = 50;
  std::optional<PV12LOADRECORD> Add(const PV12FRAMEBYTES& frame);

private:
  std::array<int64_t, kPV12Channels> m_sums{};
  int m_nFrames = 0;
};

// The tensioning aid's bars for the first `sensors` channels.
struct PV12TENSIONBAR {
  double dValue = 0.0;  // deviation in percent
  COLORREF colour = 0;
};
inline constexpr COLORREF kPV12ReferenceColour = RGB(0, 0, 255);
inline constexpr COLORREF kPV12MarkedColour = RGB(105, 105, 105);
inline constexpr COLORREF kPV12OutsideColour = RGB(255, 0, 0);
inline constexpr COLORREF kPV12InsideColour = RGB(30, 155, 67);
// The channel whose load lies nearest the mean of the first `sensors` loads (the first on
// ties); -1 when `sensors` is not 1..12.
int PV12ReferenceChannel(const PV12LOADRECORD& record, int sensors);
// The bars of every channel but the reference, which shows 0 in its own colour:
// 100 / reference load x load - 100, grey for a marked channel, red beyond the tolerance,
// green within. Nothing (the bars keep their state) when the reference load is 0.
std::optional<std::array<PV12TENSIONBAR, kPV12Channels>> PV12TensionBars(const PV12LOADRECORD& record, int sensors,
                                                                          int reference, double tolerance);
