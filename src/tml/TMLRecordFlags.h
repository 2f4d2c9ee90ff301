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
