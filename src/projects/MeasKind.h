#pragma once
// Measurement kinds: which device or test a measurement comes from and which project folder
// holds it. The same code is the item data of a project's kind folder nodes in the project
// tree and the kind of a measurement reference. Project nodes carry their DataID or-ed with
// PROJECT_ITEM_FLAG instead.
#include <cstdint>

enum MEASKIND : int {
  MEASKIND_LOAD_GROUP = 2,       // group node of the load measurements (item data only)
  MEASKIND_LOAD_SINGLE = 3,      // Load/SINGLE
  MEASKIND_LOAD_ADJUST = 4,      // Load/ADJUST
  MEASKIND_LOAD_BALANCE = 5,     // Load/BALANCE
  MEASKIND_LOAD_MEAS = 6,        // Load/MEAS
  MEASKIND_RIDE = 7,             // ACC/VR3
  MEASKIND_SOUND = 8,            // Sound
  MEASKIND_NADR = 9,             // NADR, one folder per test set
  MEASKIND_CALDRIX = 11,         // YX
  MEASKIND_ESCALATOR = 12,       // Escalators, one folder per measurement set
  MEASKIND_ESC_HANDRAIL = 13,    // <set>/Handrail
  MEASKIND_ESC_STEPS = 14,       // <set>/Steps
  MEASKIND_ESC_SOUND = 15,       // <set>/Sound/sound.tml
  MEASKIND_FORCE = 16,           // BRKForce
  MEASKIND_OSTREL = 17,          // OSTREL
  MEASKIND_OSTREL_DAY = 18,      // day group of wear-monitoring files (item data only)
  MEASKIND_OSTREL_REMOTE = 19,   // wear-monitoring file listed in the cloud
  MEASKIND_LOAD_TRACTION = 20,   // Load/TRACTION
  MEASKIND_FENWYN = 21,          // Fenwyn
  MEASKIND_BUFFER = 23,          // Buffer
  MEASKIND_LOAD_COMBPLATE = 24,  // Load/COMBPLAT
};

// Set in the item data of every project node; the rest of the item data is the DataID.
inline constexpr std::uint32_t PROJECT_ITEM_FLAG = 0x0F000000;

// The item data of the project node of DataID.
inline constexpr std::uint32_t ProjectItemData(int DataID) {
  return static_cast<std::uint32_t>(DataID) | PROJECT_ITEM_FLAG;
}
