/*
 * Collects the pressure recordings of a hydraulic measurement as test items. The scan first
 * requires a readable project file, then walks the test folders in code order and has
 * NadrHydraulicTestItem read each recording it takes. The position in the list is also the number
 * in the chart picture's name.
 */
#include "nadr/eval/NadrHydraulicScan.h"

#include <QDir>

#include "nadr/files/NadrTestFiles.h"
#include "nadr/eval/NadrTestSetup.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/PathNoCase.h"
#include "tml/CTMLFileBQ1.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"

SINGLENADRTESTITEM NadrHydraulicTestItem(std::uint8_t code, const QString& path, int index) {
  SINGLENADRTESTITEM test;
  test.type = code;
  test.pressureFile = path;
  CTMLFileBQ1 file;
  test.dataValid = file.Load(path, kTMLAllRecords);
  test.date = test.dataValid ? NadrRecordingTime(file.m_DateTime.GetDateTime()) : QString();
  test.name = NadrTestListText(code);
  // Index 7 gives tmpBMP07.bmp; the index must be unique within the list or two tests would share
  // a picture.
  test.chartPicture = QString::asprintf("tmpBMP%02d.bmp", index);
  return test;
}

NADRHYDSCAN ScanNadrHydraulicTests(const QString& measurementFolder, int maxTests) {
  NADRHYDSCAN scan;
  CTMLFileDOV project;
  if (!project.Load(NadrProjectFilePath(measurementFolder), kTMLAllRecords)) return scan;
  scan.projectFileRead = true;
  for (std::uint8_t code = NADRTEST_OVER_PRESSURE_SWITCH; code <= NADRTEST_WEIGHT_BY_PRESSURE; ++code) {
    const QString folder = JoinPathNoCase(measurementFolder, QString::fromLatin1(NadrTestFolder(code)));
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.TML")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
      // The walk goes on after the list is full so that leftOut is complete: 23 recordings with
      // maxTests = 20 give 20 tests and leftOut 3. An unreadable recording takes a slot too.
      if (static_cast<int>(scan.tests.size()) >= maxTests) {
        ++scan.leftOut;
        continue;
      }
      const int index = static_cast<int>(scan.tests.size());
      scan.tests.push_back(NadrHydraulicTestItem(code, dir.filePath(name), index));
    }
  }
  return scan;
}
