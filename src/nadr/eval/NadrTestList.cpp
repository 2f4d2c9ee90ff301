#include "nadr/eval/NadrTestList.h"

#include <algorithm>

#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "tml/CTMLFileDOV.h"

// Turns the stored test records into list items in two passes: the first collects the readable
// records, the second attaches file paths and moves the NADRTEST_UIM tests to the end. Chart
// pictures are named last, from the final order.
std::vector<SINGLENADRTESTITEM> BuildNadrTestItems(const CTMLFileDOV& file, const QString& measurementFolder) {
  const bool gearWithoutA17 = file.m_ProjectData.IsValid() &&
                              file.m_ProjectData.m_ProjectData.byTypeSafeties == kNadrSafetyGearWithoutA17;
  // The cap counts records before skipping, so an unreadable one still uses up a place.
  const int records = std::min(file.m_TestData.GetTestCount(0), kNadrMaxTests);

  std::vector<SINGLENADRTESTITEM> items;
  std::vector<std::uint8_t> codes;
  for (int i = 0; i < records; ++i) {
    std::uint8_t code = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    if (!file.m_TestData.GetTest(i, code, start, end)) continue;

    SINGLENADRTESTITEM item;
    item.type = code;
    item.start[NADRMARK_CONTROL] = start;
    item.end[NADRMARK_CONTROL] = end;
    // Kept because skipping and regrouping both change an item's position in the list.
    item.recordIndex = i;
    item.name = NadrTestListText(code);
    item.noA17Verdict = code == NADRTEST_SAFETIES && gearWithoutA17;
    items.push_back(std::move(item));
    codes.push_back(code);
  }

  // Paths are looked up before regrouping, while items and codes still share indexes and record
  // order.
  const std::vector<NADRTESTFILEPATHS> paths = NadrTestFilePaths(measurementFolder, codes);
  std::vector<SINGLENADRTESTITEM> others;
  std::vector<SINGLENADRTESTITEM> uim;
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].accelFile = paths[i].accel;
    items[i].loadFile = paths[i].load;
    (items[i].type == NADRTEST_UIM ? uim : others).push_back(std::move(items[i]));
  }

  others.insert(others.end(), std::make_move_iterator(uim.begin()), std::make_move_iterator(uim.end()));
  // Records UIM, A, B are listed as A, B, UIM with pictures 00, 01, 02, but record indexes 1, 2,
  // 0.
  for (std::size_t i = 0; i < others.size(); ++i) others[i].chartPicture = QString::asprintf("tmpBMP%02d.bmp", static_cast<int>(i));
  return others;
}
