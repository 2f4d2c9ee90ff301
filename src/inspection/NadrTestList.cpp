/*
 * Turns the test records of a project file into the items of a test list, each with its kind,
 * sample range, name and data file paths. UIM tests are gathered apart and appended after the
 * others, with record order kept within both groups. Picture names follow the final order, while
 * recordIndex keeps the place in the file.
 */
#include "inspection/NadrTestList.h"

#include <algorithm>

#include "inspection/NadrTestFiles.h"
#include "inspection/NadrTestTypes.h"
#include "tml/CTMLFileDOV.h"

std::vector<SINGLENADRTESTITEM> BuildNadrTestItems(const CTMLFileDOV& file, const QString& measurementFolder) {
  const bool gearWithoutA17 = file.m_ProjectData.IsValid() &&
                              file.m_ProjectData.m_ProjectData.byTypeSafeties == kNadrSafetyGearWithoutA17;
  const int records = std::min(file.m_TestData.GetTestCount(0), kNadrMaxTests);

  std::vector<SINGLENADRTESTITEM> others;
  std::vector<SINGLENADRTESTITEM> uim;
  CNadrFileNumbering numbering;
  for (int i = 0; i < records; ++i) {
    std::uint8_t code = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    // An unreadable record is left out before the numbering is asked, so it uses up no file
    // number.
    if (!file.m_TestData.GetTest(i, code, start, end)) continue;

    SINGLENADRTESTITEM item;
    item.type = code;
    item.start[0] = start;
    item.end[0] = end;
    item.recordIndex = i;
    item.name = NadrTestListText(code);
    item.noA17Verdict = code == NADRTEST_SAFETIES && gearWithoutA17;
    // The numbering carries over from record to record, so it must be asked in file order, before
    // the UIM tests are moved.
    const NADRTESTFILENUMBERS numbers = numbering.Next(code);
    const QString folder = NadrTestFolderPath(measurementFolder, code);
    if (numbers.accel >= 0) item.accelFile = NadrAccelFileName(folder, numbers.accel);
    if (numbers.load >= 0) item.loadFile = NadrLoadFileName(folder, numbers.load);
    (code == NADRTEST_UIM ? uim : others).push_back(std::move(item));
  }

  others.insert(others.end(), std::make_move_iterator(uim.begin()), std::make_move_iterator(uim.end()));
  // With a UIM record 0 and a buffer record 1, the buffer test gets tmpBMP00.bmp and the UIM test
  // tmpBMP01.bmp.
  for (std::size_t i = 0; i < others.size(); ++i) others[i].chartPicture = QString::asprintf("tmpBMP%02d.bmp", static_cast<int>(i));
  return others;
}
