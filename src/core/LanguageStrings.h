#pragma once
// The fixed assignment of UI string ids 102..803 to the slots 0..701 of
// g_szLanguageStrings. Readers name a text by its slot; the ids are the container's.
#include <QString>

inline constexpr int kFirstLanguageStringId = 102;
inline constexpr int kLastLanguageStringId = 803;
inline constexpr int kLoadedLanguageSlots = 702;   // slots 0..701
inline constexpr int kLanguageStringLoadLimit = 520;  // code units including the terminator

// Id held by slot (0..701); -1 for a slot outside the loaded range.
int LanguageSlotToId(int slot);
// Slot holding id (102..803); -1 for an id outside the table.
int LanguageIdToSlot(int id);

// The text of a slot of g_szLanguageStrings.
QString UiText(int slot);
// The text of a string id, through the slot map.
QString UiTextOfId(int id);
