/*
 * Lists the equipment behind a measurement by opening its recordings and reading serial,
 * calibration and production data from their header records. CollectNadrReportSensors goes through
 * the tests, then the project file for the control unit, then the weighing files if the project
 * has that option. Each helper loads its own file and adds nothing when that fails, so an
 * unreadable recording costs only its own entries. The helpers do not look for duplicates: a
 * device used in several tests is passed to the list once for each file.
 */
#include "nadr/report/NadrReportSensors.h"

#include <QDir>

#include <algorithm>
#include <array>

#include "core/AppGlobals.h"
#include "core/SensorRegistry.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/PathNoCase.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/CTMLFileVR3.h"
#include "tml/NadrCodes.h"
#include "tml/TMLRecordFlags.h"

namespace {
// Two years of 365 days.
constexpr int kNadrTwoYearCalibDays = 730;
// Equipment needs the header records only.
constexpr TMLRecordFlag kNadrSensorRecordsVR3 = kTMLAllRecords & ~TMLVR3Record::Measurement;
constexpr TMLRecordFlag kNadrSensorRecordsTAV = kTMLAllRecords & ~TMLTAVRecord::Measurement;

// The two-year period is a lower bound, never a cut: with a default of 365 days the result is 730,
// with a default of 1000 it stays 1000.
int NadrPeriod(bool twoYears) { return twoYears ? std::max(g_nDefaultCalibDays, kNadrTwoYearCalibDays) : g_nDefaultCalibDays; }

// Without a valid parameter record there is no serial to show, so the sensor is left out. The
// two-year period applies to each of these sensors, with no flag consulted.
void NadrAddAccelSensor(CSensorReportList& list, const QString& path) {
  CTMLFileVR3 file;
  if (path.isEmpty() || !file.Load(path, kNadrSensorRecordsVR3) || !file.m_Parameters.IsValid()) return;
  AddSensorReportItemFloatVersion(list, file.m_Parameters.GetSerialText(), file.m_Parameters.GetCalibDate().ToQDateTime(),
                                  file.m_Parameters.GetProdDate().ToQDateTime(),
                                  file.m_DateTime.GetDateTime().ToQDateTime(),
                                  file.m_Version.IsValid() ? file.m_Version.GetVersion() : -1.0f,
                                  NadrPeriod(true));
}

// The load device of a load-device file and its rope sensors in use.
void NadrAddLoadDevice(CSensorReportList& list, CTMLFileTAV& file) {
  // The recording time goes with the device and with each of its rope sensors.
  const QDateTime recorded = file.m_DateTime.GetDateTime().ToQDateTime();
  // Unlike an acceleration sensor, a load device with an invalid parameter record is still listed,
  // but with null dates.
  const bool valid = file.m_Parameters.IsValid();
  // The device's own flag decides the period, and its rope sensors below are given the same one.
  const int period = NadrPeriod(file.m_Parameters.HasFlag(TAVPARAMETERS::kFlagTwoYearCalibration));
  AddSensorReportItemFloatVersion(list, file.m_Parameters.GetSerialText(),
                                  valid ? file.m_Parameters.GetCalibDate().ToQDateTime() : QDateTime(),
                                  valid ? file.m_Parameters.GetProductionDate().ToQDateTime() : QDateTime(), recorded,
                                  file.m_Version.IsValid() ? file.m_Version.GetVersion() : -1.0f, period);
  for (int i = 0; i < CTMLTAVItemSensorData::kChannels; ++i) {
    if (file.m_SensorData.GetSensor(i).byActive == 0) continue;  // all zero when the record is not valid
    // A rope sensor's serial names no model of the registry: its model is the type the record names.
    AddSensorReportItemWithLabel(list, file.m_SensorData.GetSensorSerialText(i),
                                 file.m_SensorData.GetCalibDate(i).ToQDateTime(), QDateTime(), recorded, QString(),
                                 file.m_SensorData.GetSensorTypeName(i), period);
  }
}

// Load tests and weighings are stored in different file classes; both pass as CTMLFileTAV, so
// NadrAddLoadDevice serves them alike.
void NadrAddLoadFile(CSensorReportList& list, const QString& path) {
  CTMLFileTAVContinousData file;
  if (!path.isEmpty() && file.Load(path, kNadrSensorRecordsTAV)) NadrAddLoadDevice(list, file);
}

// The path is put together from fixed file names, so a weighing that was not made simply fails to
// load and adds nothing.
void NadrAddWeighingFile(CSensorReportList& list, const QString& path) {
  CTMLFileTAVWeight file;
  if (file.Load(path, kNadrSensorRecordsTAV)) NadrAddLoadDevice(list, file);
}

// Serial and dates are passed on without a validity check, and the period is the plain default,
// without the two-year extension.
void NadrAddPressureSensor(CSensorReportList& list, const QString& path) {
  CTMLFileBQ1 file;
  if (path.isEmpty() || !file.Load(path, kTMLAllRecords)) return;
  AddSensorReportItemFloatVersion(list, file.m_Serial.Get(), file.m_CalibDate.Get().ToQDateTime(),
                                  file.m_ProdDate.Get().ToQDateTime(), file.m_DateTime.GetDateTime().ToQDateTime(),
                                  file.m_Version.IsValid() ? file.m_Version.GetVersion() : -1.0f, g_nDefaultCalibDays);
}

// A project file that cannot be loaded, a missing parameter block and a block without a serial add
// nothing; a damaged block adds a placeholder entry, and a valid one the full entry.
void NadrAddControlUnit(CSensorReportList& list, const QString& measurementFolder) {
  // The unit's serial need not name its model; the project file is the test-control unit's.
  const QString model = QStringLiteral("DOV");
  CTMLFileDOV file;
  if (!file.Load(NadrProjectFilePath(measurementFolder), kTMLAllRecords)) return;
  const bool valid = file.m_Parameters.IsValid();
  const QDateTime recorded = file.m_DateTime.GetDateTime().ToQDateTime();
  // A damaged parameter block still came from the unit, which made the tests: it is listed,
  // with its serial and calibration unknown ("-").
  if (!file.m_Parameters.HasBuffer()) return;
  // Handled before the serial is looked at, so that the bytes tested below come from a valid block
  // only.
  if (!valid) {
    AddSensorReportItemWithLabel(list, QStringLiteral("-"), QDateTime(), QDateTime(), recorded, QString(), model,
                                 NadrPeriod(false));
    return;
  }
  // A block without a serial was written by the program for the standard of a measurement
  // made without the unit (a hydraulic test): it names no unit.
  const std::array<std::uint8_t, 6>& serial = file.m_Parameters.m_Parameters.bySerial;
  if (std::all_of(serial.begin(), serial.end(), [](std::uint8_t b) { return b == 0; })) return;
  AddSensorReportItemFloatVersion(list, file.m_Parameters.GetSerialText(), file.m_Parameters.GetCalibDate().ToQDateTime(),
                                  file.m_Parameters.GetProdDate().ToQDateTime(), recorded,
                                  file.m_Version.IsValid() ? file.m_Version.GetVersion() : -1.0f,
                                  NadrPeriod(file.m_Parameters.HasTwoYearCalibration()), model);
}
}  // namespace

void CollectNadrReportSensors(CSensorReportList& list, const QString& measurementFolder,
                              const std::vector<SINGLENADRTESTITEM>& tests, const NADRPROJECTFACTS& facts,
                              int typeCompensation) {
  // Emptying the list first lets a repeated call replace the entries instead of adding to them.
  list.RemoveAll();
  for (const SINGLENADRTESTITEM& test : tests) {
    switch (test.type) {
      case NADRTEST_EMERGENCY_BRAKE:
      case NADRTEST_BUFFER:
      case NADRTEST_MACHINE_BRAKE:
      case NADRTEST_UIM: NadrAddAccelSensor(list, test.accelFile); break;
      case NADRTEST_SAFETIES:
        // The load device is added before the acceleration sensor; either one is still listed when
        // the other's file is missing.
        NadrAddLoadFile(list, test.loadFile);
        NadrAddAccelSensor(list, test.accelFile);
        break;
      case NADRTEST_TRACTION: NadrAddLoadFile(list, test.loadFile); break;
      default:
        // Hydraulic kinds are recognised by the shared test function, so they need no case here;
        // other codes add nothing.
        if (IsHydraulicNadrTest(test.type)) NadrAddPressureSensor(list, test.pressureFile);
        break;
    }
  }
  NadrAddControlUnit(list, measurementFolder);
  // The option flags count only with a valid project. The control unit has already been added by
  // now, so leaving here drops nothing but the weighings.
  if (!facts.projectValid || (facts.optionFlags & NADROPTION_WEIGHING) == 0) return;
  const QString weighFolder = JoinPathNoCase(measurementFolder, QStringLiteral("Load/MEAS"));
  NadrAddWeighingFile(list, JoinPathNoCase(weighFolder, QStringLiteral("cw_weigh.tml")));
  NadrAddWeighingFile(list, JoinPathNoCase(weighFolder, QStringLiteral("carweigh.tml")));
  // With any other compensation type this file is not opened, even if it lies in the folder.
  if (typeCompensation == 2) NadrAddWeighingFile(list, JoinPathNoCase(weighFolder, QStringLiteral("tieweigh.tml")));
}
