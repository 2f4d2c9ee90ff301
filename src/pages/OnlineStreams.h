#pragma once
// The device threads of the online measurement page: each runs for the page's whole life,
// finds and prepares its device, keeps a streaming file open while the device is ready,
// records while the page's recording flag is set, feeds the page's live chart and stores
// the finished file in the project. They end when the run flag is cleared; a recording in
// progress is then finished and stored as a stop would store it.
class MEASSHARED;

// The acceleration device on the HID bridge: 24-byte records into "ACC/VR3".
void RunAccelStream(MEASSHARED& page);
// The load device on the HID bridge: 27-byte frames into "Load/MEAS".
void RunLoadStream(MEASSHARED& page);
// The sound level meter on USBXpress: 15-byte level records into "Sound".
void RunSoundStream(MEASSHARED& page);
// The sync files of every recording: a sync point of each streaming device every 5 s,
// one ".SNC" beside each stored recording.
void RunSyncFiles(MEASSHARED& page);

// Which records of a stream go to the live chart: every fifth acceleration record and
// every tenth load frame, every third sound level, and only while the page is ready to draw.
inline constexpr unsigned kAccelLiveEvery = 5;
inline constexpr unsigned kLoadLiveEvery = 10;
inline constexpr unsigned kSoundLiveEvery = 3;
