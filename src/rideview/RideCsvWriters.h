#pragma once
// The lines of the ride view's CSV export, one writer per file family (CsvTextWriter.h gives
// the text format). Every writer starts with the header "Time [s]" and the column names and
// answers false as soon as a write failed.
//
// Acceleration-device recordings (WriteRideCsvVR3): rows i = trunc(0.1 rY) .. end - 1 with
// end = trunc(N - 0.1 rZ), N the longest of the X, Y, Z channels, time i / rY; the axes present
// are turned so that the gravity measured over the second half of the first 0.3 s lies on +Z
// (Z then loses the measured gravity); speed and distance come from the evaluator when it was
// filled from this recording with the same 0.1 s cut at both ends (GetCount(3) = end - 0.1 rZ).
// With the fast Z channel each row carries its sample 6i, and five lines of time and fast Z
// alone (samples 6i + 1 .. 6i + 5, time (6i + k) / rE) follow, up to the channel's last sample;
// the fast Z loses its mean over the second half of its first 0.3 s.
//
// Wear-monitor, lift-ride and ride-analyser recordings: time t / r and the three axes as the
// file classes deliver them; a file without a sample rate is not exported (RideCsvRate 0).
class CCsvTextWriter;
class CRideEvaluator;
class CTMLFile;
class CTMLFileFenwyn;
class CTMLFileOstrel;
class CTMLFileVR3;

// `evaluator` may be null (no speed and distance).
bool WriteRideCsvVR3(CCsvTextWriter& out, const CTMLFileVR3& file, const CRideEvaluator* evaluator);
bool WriteRideCsvOstrel(CCsvTextWriter& out, const CTMLFileOstrel& file);
bool WriteRideCsvTml(CCsvTextWriter& out, const CTMLFile& file);
bool WriteRideCsvFenwyn(CCsvTextWriter& out, const CTMLFileFenwyn& file);

// The samples per second the writers divide by; 0 when the file gives none (no sample-rate
// record, or a rate of 0 or below).
double RideCsvRate(const CTMLFileOstrel& file);
double RideCsvRate(const CTMLFile& file);
double RideCsvRate(const CTMLFileFenwyn& file);
