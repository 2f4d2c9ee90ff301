#pragma once
// The fixed assignment of UI string ids 102..1905 to the slots 0..1803 of
// g_szLanguageStrings. Readers name a text by its slot; the ids are the container's.
// Ids above 803 are the program's own texts added after the original table.
// Ids 806..1905 are kept for the program's own texts; unused ones read "(reserved)".
#include <QString>

inline constexpr int kFirstLanguageStringId = 102;
inline constexpr int kLastLanguageStringId = 1905;
inline constexpr int kLoadedLanguageSlots = 1804;  // slots 0..1803
inline constexpr int kLanguageStringLoadLimit = 520;  // code units including the terminator

// Id held by slot (0..703); -1 for a slot outside the loaded range.
int LanguageSlotToId(int slot);
// Slot holding id (102..805); -1 for an id outside the table.
int LanguageIdToSlot(int id);

// The text of a slot of g_szLanguageStrings.
QString UiText(int slot);
// The text of a string id, through the slot map.
QString UiTextOfId(int id);
