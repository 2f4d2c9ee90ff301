#include "core/LanguageStrings.h"

#include <array>

#include "core/AppGlobals.h"

namespace {
// Runs of the slot map: within a run, slot and id rise together.
struct SlotRun {
  int firstSlot;
  int firstId;
  int count;
};

constexpr std::array<SlotRun, 34> kRuns{{
    {0, 102, 53},    {53, 160, 14},   {67, 155, 5},    {72, 174, 20},  {92, 195, 15},
    {107, 194, 1},   {108, 210, 8},   {116, 219, 3},   {119, 218, 1},  {120, 222, 20},
    {140, 243, 1},   {141, 245, 7},   {148, 253, 13},  {161, 242, 1},  {162, 244, 1},
    {163, 252, 1},   {164, 266, 14},  {178, 281, 1},   {179, 280, 1},  {180, 282, 46},
    {226, 329, 17},  {243, 328, 1},   {244, 346, 44},  {288, 393, 6},  {294, 390, 3},
    {297, 399, 61},  {358, 465, 3},   {361, 460, 5},   {366, 468, 310}, {676, 779, 8},
    {684, 778, 1},   {685, 787, 17},
    // The page texts added to the table: download problems of the load-device page.
    {702, 804, 2},
    // The program's own texts.
    {704, 806, 1100},
}};
}  // namespace

int LanguageSlotToId(int slot) {
  for (const SlotRun& run : kRuns) {
    if (slot >= run.firstSlot && slot < run.firstSlot + run.count) return run.firstId + (slot - run.firstSlot);
  }
  return -1;
}

int LanguageIdToSlot(int id) {
  for (const SlotRun& run : kRuns) {
    if (id >= run.firstId && id < run.firstId + run.count) return run.firstSlot + (id - run.firstId);
  }
  return -1;
}

QString UiText(int slot) {
  if (slot < 0 || slot >= kLanguageSlotCount) return QString();
  return QString::fromUtf16(g_szLanguageStrings[slot]);
}

QString UiTextOfId(int id) { return UiText(LanguageIdToSlot(id)); }
