#pragma once
// Record-selection words of the file classes' Load and Parse: a record whose bit is clear
// is skipped without being read. Records a class reads whatever the word says have no bit.
#include <cstdint>

// Word of the device file classes.
using TMLRecordFlag = std::uint32_t;
// Word of the lift-ride file CTMLFile.
using TMLFileRecordFlag = std::uint32_t;

// Every record.
inline constexpr TMLRecordFlag kTMLAllRecords = 0xFFFFFFFFu;
// The version record: its bit makes the device-file loop require a decoded version.
inline constexpr TMLRecordFlag kTMLVersionRecord = 0x1;

// CTMLFile (lift ride); callers pass 0xFFFF to read everything. 0x4 is unused.
namespace TMLFileRecord {
inline constexpr TMLFileRecordFlag Version = 0x1;
inline constexpr TMLFileRecordFlag ID_Index = 0x2;
inline constexpr TMLFileRecordFlag Parameters = 0x8;
inline constexpr TMLFileRecordFlag XAcceleration = 0x10;
inline constexpr TMLFileRecordFlag YAcceleration = 0x20;
inline constexpr TMLFileRecordFlag ZAcceleration = 0x40;
inline constexpr TMLFileRecordFlag Jerk = 0x80;
inline constexpr TMLFileRecordFlag Velocity = 0x100;
inline constexpr TMLFileRecordFlag Distance = 0x200;
inline constexpr TMLFileRecordFlag Results = 0x400;
inline constexpr TMLFileRecordFlag DateTime = 0x800;
inline constexpr TMLFileRecordFlag ExtendedID = 0x1000;  // also "ActGWSName"
inline constexpr TMLFileRecordFlag LiftInfo = 0x2000;
inline constexpr TMLFileRecordFlag All = 0xFFFF;
}  // namespace TMLFileRecord

// CTMLFileSound; "Comment" is always read.
namespace TMLSoundRecord {
inline constexpr TMLRecordFlag Version = 0x1;
inline constexpr TMLRecordFlag DateTime = 0x8;
inline constexpr TMLRecordFlag Measurement = 0x100;
inline constexpr TMLRecordFlag ID_Index = 0x200;
}  // namespace TMLSoundRecord

// CTMLFileSync.
namespace TMLSyncRecord {
inline constexpr TMLRecordFlag Version = 0x1;
inline constexpr TMLRecordFlag Itself = 0x2;
inline constexpr TMLRecordFlag CounterRate = 0x4;
inline constexpr TMLRecordFlag DateTime = 0x8;
inline constexpr TMLRecordFlag SyncTable = 0x100;
inline constexpr TMLRecordFlag ID_Index = 0x200;
}  // namespace TMLSyncRecord

// The CTMLFileTAV family; each class reads the bits of its own records.
namespace TMLTAVRecord {
inline constexpr TMLRecordFlag Version = 0x1;
inline constexpr TMLRecordFlag ID_Index = 0x2;
inline constexpr TMLRecordFlag Parameters = 0x4;
inline constexpr TMLRecordFlag DateTime = 0x8;
inline constexpr TMLRecordFlag Suspension = 0x10;
inline constexpr TMLRecordFlag Sensordata = 0x20;
inline constexpr TMLRecordFlag CarWeight = 0x40;
inline constexpr TMLRecordFlag CounterWeight = 0x80;
inline constexpr TMLRecordFlag RatedLoad = 0x100;
inline constexpr TMLRecordFlag WeightBalance = 0x200;
inline constexpr TMLRecordFlag Measurement = 0x400;
inline constexpr TMLRecordFlag Singleweights = 0x800;
inline constexpr TMLRecordFlag SingleweightsB = 0x1000;
inline constexpr TMLRecordFlag SingleweightsA = 0x2000;
inline constexpr TMLRecordFlag LifeTimeDiff = 0x4000;
}  // namespace TMLTAVRecord

// CTMLFileVR3.
namespace TMLVR3Record {
inline constexpr TMLRecordFlag Version = 0x1;
inline constexpr TMLRecordFlag Parameters = 0x4;
inline constexpr TMLRecordFlag DateTime = 0x8;
inline constexpr TMLRecordFlag Sensordatax = 0x10;
inline constexpr TMLRecordFlag Sensordatay = 0x20;
inline constexpr TMLRecordFlag Sensordataz = 0x40;
inline constexpr TMLRecordFlag SensordataZ = 0x80;
inline constexpr TMLRecordFlag Measurement = 0x100;
inline constexpr TMLRecordFlag ID_Index = 0x200;
// The records that describe a recording without its samples (version, calibration block,
// date, id). The sample record is not read: the record loop seeks over it once it knows
// from the record's length that the file holds all of it, so a recording whose samples are
// cut short still does not load, while reading these costs a few hundred bytes whatever
// the recording's length. The records every selection reads (comment, escalator
// markings) come with them.
inline constexpr TMLRecordFlag Header = Version | Parameters | DateTime | ID_Index;
}  // namespace TMLVR3Record

// CTMLFileDOV.
namespace TMLDOVRecord {
inline constexpr TMLRecordFlag Version = 0x1;
inline constexpr TMLRecordFlag Parameters = 0x4;
inline constexpr TMLRecordFlag DateTime = 0x8;
inline constexpr TMLRecordFlag ProjectData = 0x400;
inline constexpr TMLRecordFlag TestData = 0x800;
}  // namespace TMLDOVRecord

// CTMLFileEscalator.
namespace TMLEscalatorRecord {
inline constexpr TMLRecordFlag Version = 0x1;
inline constexpr TMLRecordFlag DateTime = 0x4;
}  // namespace TMLEscalatorRecord

// CTMLFileOstrel (wear-monitor recording). Load always adds Version; "QV_ULTime" is never
// read (the sample times come from the combined records).
using QVRecordFlag = std::uint32_t;
namespace QVRecord {
inline constexpr QVRecordFlag Date = 0x1;
inline constexpr QVRecordFlag Version = 0x2;
inline constexpr QVRecordFlag Serial = 0x4;
inline constexpr QVRecordFlag Comment = 0x8;
inline constexpr QVRecordFlag StartFloor = 0x10;
inline constexpr QVRecordFlag StopFloor = 0x20;
inline constexpr QVRecordFlag Load = 0x40;
inline constexpr QVRecordFlag SampleRate = 0x80;
inline constexpr QVRecordFlag RawData = 0x100;
inline constexpr QVRecordFlag Reference = 0x200;
inline constexpr QVRecordFlag RefValid = 0x400;
inline constexpr QVRecordFlag CabinWeight = 0x800;
inline constexpr QVRecordFlag WeightData = 0x1000;
inline constexpr QVRecordFlag StatusIO = 0x2000;
inline constexpr QVRecordFlag DistanceData = 0x4000;  // also the factor and the combined records
inline constexpr QVRecordFlag NumOfDoors = 0x8000;
inline constexpr QVRecordFlag SingleRopeLoad = 0x10000;  // also "QV_NumOfRopes"
inline constexpr QVRecordFlag TractionData = 0x20000;
inline constexpr QVRecordFlag DoorDrive = 0x40000;
inline constexpr QVRecordFlag DoorCurrent = 0x80000;  // also the current factors
inline constexpr QVRecordFlag VTSampleCnt = 0x100000;
inline constexpr QVRecordFlag VTIndices = 0x200000;
}  // namespace QVRecord

// CTMLFileFenwyn (ride analyser). The instrument's dates, results, peaks, sound, limits,
// versions, range and id are read whenever the word is not 0.
using GKRecordFlag = std::uint32_t;
namespace GKRecord {
inline constexpr GKRecordFlag Date = 0x1;
inline constexpr GKRecordFlag Version = 0x2;  // also "GK_AppVersion"
inline constexpr GKRecordFlag Serial = 0x4;
inline constexpr GKRecordFlag Comment = 0x8;
// "GK_RawData", "GK_AccDoubles", "GK_ACCRaw", "GK_OFFSET", "GK_FACTOR", "GK_RealSampleRate"
inline constexpr GKRecordFlag RawData = 0x10;
inline constexpr GKRecordFlag SampleRate = 0x20;
inline constexpr GKRecordFlag AnyRecord = 0xFFFFFFFF;
}  // namespace GKRecord
