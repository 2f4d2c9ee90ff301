/*
 * Answers questions about measurement kinds, mostly from one constant table. FindMeasKind searches
 * it by code and MeasKindFolderText builds on that search. IsMeasurementKind tests the number
 * alone, so a new kind needs a table row and a look at that test too.
 */
#include "projects/MeasKind.h"

#include <array>

#include "core/LanguageStrings.h"

namespace {
// Rows are found by code, not by position, because 10 and 22 have no row: MEASKIND_CALDRIX has
// code 11 but index 8.
constexpr std::array<MEASKINDINFO, 21> kKinds{{
    {MEASKIND_LOAD_GROUP, "MEASKIND_LOAD_GROUP", "Load", 145, nullptr, 2},
    {MEASKIND_LOAD_SINGLE, "MEASKIND_LOAD_SINGLE", "Load/SINGLE", 136, nullptr, 3},
    {MEASKIND_LOAD_ADJUST, "MEASKIND_LOAD_ADJUST", "Load/ADJUST", 135, nullptr, 4},
    {MEASKIND_LOAD_BALANCE, "MEASKIND_LOAD_BALANCE", "Load/BALANCE", 137, nullptr, 5},
    {MEASKIND_LOAD_MEAS, "MEASKIND_LOAD_MEAS", "Load/MEAS", 138, nullptr, 7},
    {MEASKIND_RIDE, "MEASKIND_RIDE", "ACC/VR3", 278, nullptr, 8},
    {MEASKIND_SOUND, "MEASKIND_SOUND", "Sound", 380, nullptr, 9},
    {MEASKIND_NADR, "MEASKIND_NADR", "NADR", 385, nullptr, 10},
    {MEASKIND_CALDRIX, "MEASKIND_CALDRIX", "YX", 451, nullptr, 11},
    {MEASKIND_ESCALATOR, "MEASKIND_ESCALATOR", "Escalators", 0, nullptr, -1},
    {MEASKIND_ESC_HANDRAIL, "MEASKIND_ESC_HANDRAIL", "Handrail", 513, nullptr, 13},
    {MEASKIND_ESC_STEPS, "MEASKIND_ESC_STEPS", "Steps", 514, nullptr, 14},
    {MEASKIND_ESC_SOUND, "MEASKIND_ESC_SOUND", "Sound/sound.tml", 0, nullptr, -1},
    {MEASKIND_FORCE, "MEASKIND_FORCE", "BRKForce", 0, "BRKForce", 7},
    {MEASKIND_OSTREL, "MEASKIND_OSTREL", "OSTREL", 0, "Ostrel", 16},
    {MEASKIND_OSTREL_DAY, "MEASKIND_OSTREL_DAY", nullptr, 0, nullptr, -1},
    {MEASKIND_OSTREL_REMOTE, "MEASKIND_OSTREL_REMOTE", nullptr, 0, nullptr, -1},
    {MEASKIND_LOAD_TRACTION, "MEASKIND_LOAD_TRACTION", "Load/TRACTION", 396, nullptr, 6},
    {MEASKIND_FENWYN, "MEASKIND_FENWYN", "Fenwyn", 0, "Fenwyn", 22},
    {MEASKIND_BUFFER, "MEASKIND_BUFFER", "Buffer", 397, nullptr, 7},
    {MEASKIND_LOAD_COMBPLATE, "MEASKIND_LOAD_COMBPLATE", "Load/COMBPLAT", 763, nullptr, 23},
}};
}  // namespace

bool IsMeasurementKind(int kind) {
  // This is narrower than having a table row: codes 2 and 18 have one but are refused here.
  return kind >= 3 && kind <= 24 && kind != 10 && kind != MEASKIND_OSTREL_DAY && kind != 22;
}

const MEASKINDINFO* FindMeasKind(int kind) {
  for (const MEASKINDINFO& info : kKinds) {
    // The pointer leads into the constant table, so it stays valid and the caller must not free
    // it.
    if (info.kind == kind) return &info;
  }
  return nullptr;
}

QString MeasKindFolderText(int kind) {
  const MEASKINDINFO* info = FindMeasKind(kind);
  if (!info) return {};
  // A literal text wins over a string id. MEASKIND_FORCE gives "BRKForce" this way, while
  // MEASKIND_ESCALATOR has neither and ends with an empty text.
  if (info->folderText) return QString::fromLatin1(info->folderText);
  if (info->folderTextId > 0) return UiTextOfId(info->folderTextId);
  return {};
}
