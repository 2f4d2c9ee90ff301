#pragma once
// The UI texts the ride evaluator's result texts use, put into their slots as a catalogue holds
// them (English captions; "Stopp" and "Konstantfahrt" show that the phase names come from the
// table too).
#include <algorithm>
#include <string>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"

inline void LoadResultTexts() {
  const struct {
    int id;
    const char16_t* text;
  } texts[] = {{297, u"Start"},
               {298, u"Stopp"},
               {320, u"Const."},
               {321, u"Non-const."},
               {359, u"Konstantfahrt"},
               {1390, u"Max Pk/Pk: %1 A95: %2 0-Pk: %3"},
               {1391, u"Max: %1 V95: %2"},
               {1392, u"Max: %1"},
               {1393, u"Max: %1 A95: %2 Avg: %3"},
               {1394, u"L Aleq: %1 Max: %2"},
               {1395, u"Max: %1 Avg: %2"}};
  for (const auto& t : texts) {
    char16_t* slot = g_szLanguageStrings[LanguageIdToSlot(t.id)];
    std::fill_n(slot, kLanguageSlotWidth, u'\0');
    std::copy_n(t.text, std::char_traits<char16_t>::length(t.text), slot);
  }
}
