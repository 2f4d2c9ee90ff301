/*
 * Finds out which loader fits a recording by loading the file on trial, runs the loader chosen,
 * and holds the helpers that loaders share for the sample period, the engine's allocation and
 * error texts. A caller takes the loader from ChooseRideLoader and passes it to LoadRideRecording
 * with the same path; the trial objects are dropped in between, so the loader opens the file
 * again. Within a loader, the result of SamplePeriodOfRate goes straight into PrepareRideEngine,
 * which turns an unusable rate into the status text.
 */
#include "rideview/RideLoaders.h"

#include <cmath>

#include "core/LanguageStrings.h"
#include "evaluation/CRideEvaluator.h"
#include "projects/MeasKind.h"
#include "tml/CTMLFile.h"
#include "tml/CTMLFileBufferSimulation.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

RIDELOADERCHOICE ChooseRideLoader(int kind, const QString& path) {
  RIDELOADERCHOICE choice;
  if (kind == MEASKIND_CALDRIX) {
    choice.loader = RIDELOADER_CALDRIX_RAW;
    return choice;
  }
  // A kind whose file does not load as its family falls through to the acceleration-device
  // and lift-ride tests.
  if (kind == MEASKIND_OSTREL) {
    CTMLFileOstrel file;
    if (file.Load(path, kTMLAllRecords)) {
      choice.loader = RIDELOADER_OSTREL;
      return choice;
    }
  } else if (kind == MEASKIND_FENWYN) {
    CTMLFileFenwyn file;
    if (file.Load(path, kTMLAllRecords)) {
      choice.loader = RIDELOADER_FENWYN;
      return choice;
    }
  } else if (kind == MEASKIND_BUFFER) {
    CTMLFileBufferSimulation file;
    if (file.Load(path)) {
      choice.loader = RIDELOADER_BUFFER;
      return choice;
    }
  }
  {
    // Whether the file loads is decided by its records' lengths, which the loop checks for
    // records it skips as for those it reads: the samples are left to the loader.
    CTMLFileVR3 file;
    if (file.Load(path, TMLVR3Record::Header)) {
      choice.loader = RIDELOADER_VR3;
      choice.bVR3Parameters = file.m_Parameters.IsValid();
      return choice;
    }
  }
  CTMLFile file;
  // The last trial: when it fails too, the choice keeps its default RIDELOADER_NONE, and
  // LoadRideRecording answers that with bLoaded false.
  if (file.Load(path, kTMLAllRecords)) choice.loader = RIDELOADER_TML;
  return choice;
}

RIDELOADRESULT LoadRideRecording(RIDELOADER loader, CRideEvaluator& engine, const QString& path,
                                 const RIDELOADHOST& host) {
  switch (loader) {
    case RIDELOADER_CALDRIX_RAW: return LoadCaldrixRawRecording(engine, path, host);
    case RIDELOADER_OSTREL: return LoadOstrelRecording(engine, path, host);
    case RIDELOADER_FENWYN: return LoadFenwynRecording(engine, path, host);
    case RIDELOADER_BUFFER: return LoadBufferSimulationRecording(engine, path, host);
    case RIDELOADER_VR3: return LoadVR3Recording(engine, path, host);
    case RIDELOADER_TML: return LoadTmlRecording(engine, path, host);
    // ChooseRideLoader never returns this value, so a caller that wants the binary recording must
    // name the loader itself.
    case RIDELOADER_CALDRIX: return LoadCaldrixRecording(engine, path, host);
    case RIDELOADER_NONE: break;
  }
  return {};
}

bool PrepareRideEngine(CRideEvaluator& engine, uint32_t n, std::optional<double> dt, RIDELOADRESULT& result) {
  if (!dt) {
    result.strError = RideLoaderRateError();
    return false;
  }
  // A failed allocation leaves strError empty, which the caller sees as a silent stop, unlike the
  // missing period above.
  if (!engine.Allocate(n)) return false;
  engine.m_dSamplePeriod = *dt;
  return true;
}

std::optional<double> SamplePeriodOfRate(bool present, double rate) {
  // The finite test also turns away NaN, which would pass the comparison with 0. A rate of 500
  // gives a period of 0.002 s.
  if (!present || !std::isfinite(rate) || rate <= 0.0) return std::nullopt;
  return 1.0 / rate;
}

QString RideLoaderFileError(const QString& reason) { return QStringLiteral("%1: %2").arg(UiTextOfId(292), reason); }

QString RideLoaderRateError() { return RideLoaderFileError(QStringLiteral("no valid sample rate in the recording")); }
