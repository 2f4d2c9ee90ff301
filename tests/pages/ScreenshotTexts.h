#pragma once
// The UI texts of one language from the program's text containers, for the programs that take
// pictures of pages (QUILLON_LANG_DIR names the containers' folder).
#include <QLocale>
#include <QString>

#include "core/AppGlobals.h"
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
