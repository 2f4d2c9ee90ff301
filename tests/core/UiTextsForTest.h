#pragma once
// Fills the UI string table with marker texts "#<id>", so that a test sees which UI string
// a control shows.
#include <QString>

#include <algorithm>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"

inline void FillUiTextsWithIds() {
  for (int slot = 0; slot < kLoadedLanguageSlots; ++slot) {
    const QString text = QStringLiteral("#%1").arg(LanguageSlotToId(slot));
    std::fill(std::begin(g_szLanguageStrings[slot]), std::end(g_szLanguageStrings[slot]), u'\0');
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), g_szLanguageStrings[slot]);
  }
}

// Sets one UI string to a real text.
inline void SetUiText(int id, const QString& text) {
  const int slot = LanguageIdToSlot(id);
  if (slot < 0) return;
  std::fill(std::begin(g_szLanguageStrings[slot]), std::end(g_szLanguageStrings[slot]), u'\0');
  std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), std::min<qsizetype>(text.size(), kLanguageSlotWidth - 1),
              g_szLanguageStrings[slot]);
}
