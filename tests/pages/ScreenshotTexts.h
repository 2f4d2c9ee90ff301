#pragma once
// The UI texts of one language for the page pictures, from the language files beside the
// sources (QUILLON_LANG_DIR); the slots stay empty when the language's file cannot be opened.
#include <QLocale>
#include <QString>

#include "core/LanguageStrings.h"
#include "platform/StringContainer.h"

inline void LoadScreenshotTexts(const QString& language) {
  CStringContainer container;
  if (!container.Open(QStringLiteral(QUILLON_LANG_DIR), QStringLiteral("Quillon"), QLocale(language))) return;
  for (int slot = 0; slot < kLoadedLanguageSlots; ++slot) {
    container.LoadString(static_cast<unsigned>(LanguageSlotToId(slot)), g_szLanguageStrings[slot],
                         kLanguageStringLoadLimit);
  }
}
