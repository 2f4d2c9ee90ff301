#pragma once
// The report callbacks of the ride views (context: the CMorvaskViewDlg, or a view derived from
// it). The report kind (RideReportKind.h) is the printer's user value. Begin, End and
// RecordCount serve every recording; the variables and fields callbacks come in one pair per
// family of recordings, which differ only in how the recording is read (RideReportRecording.h).
// The chart pictures (PNG, 1397 pixels wide) lie in the job's private folder (the view's
// ReportFolder) from the Begin callback until the End callback, which runs on every path.
// The recording is read once per job (the view's ReportRecording) and released at its end.
#include "rideview/RideReportKind.h"
#include "rideview/RideReportRecording.h"
#include "rideview/RideReportRegistry.h"

class CRideEvaluator;
struct PROJECTRECORD;

bool SaveRideReportCharts(int kind, void* view);
bool DeleteRideReportCharts(int kind, void* view);
int GetRideReportRecordCount(int kind, void* view);

bool DefineRideReportVariablesVR3(int job, int kind, void* view);
bool DefineRideReportVariablesOstrel(int job, int kind, void* view);
bool DefineRideReportVariablesFenwyn(int job, int kind, void* view);
bool DefineRideReportVariablesLumora(int job, int kind, void* view);
bool DefineRideReportVariablesBufferSimulation(int job, int kind, void* view);

bool DefineRideReportFieldsVR3(int job, int record, int kind, void* view);
bool DefineRideReportFieldsOstrel(int job, int record, int kind, void* view);
bool DefineRideReportFieldsFenwyn(int job, int record, int kind, void* view);
bool DefineRideReportFieldsLumora(int job, int record, int kind, void* view);
bool DefineRideReportFieldsBufferSimulation(int job, int record, int kind, void* view);

// The five callbacks of a family as one set.
RIDEREPORTCALLBACKS RideReportCallbacksOf(RIDEREPORTFAMILY family);
// Registers the sets by file type code (17, 21, 22, 23 their own, every other code VR3).
void RegisterRideReportCallbacks();

// The ISO report's variables and the fields of one record (RideReportIso.cpp).
bool DefineRideIsoVariables(int job, const CRideEvaluator& engine, const PROJECTRECORD& project,
                            const RIDEREPORTSENSOR& sensor);
bool DefineRideIsoRecord(int job, int record, const CRideEvaluator& engine, const PROJECTRECORD& project);
// sensor.model, .serial, .lastcalib, .expired as variables (ISO report) or fields (chart reports).
bool DefineRideSensorValues(int job, const RIDEREPORTSENSOR& sensor, bool asVariables);
