#pragma once
// The system's reasons are the platform's texts, which the program takes from the catalogue:
// while a CPlatformTextsOfCatalogue lives, they are taken from the UI strings loaded.
#include "core/LanguageStrings.h"
#include "platform/PlatformTexts.h"

struct CPlatformTextsOfCatalogue {
  CPlatformTextsOfCatalogue() { SetPlatformTextSource([](int id) { return UiTextOfId(id); }); }
  ~CPlatformTextsOfCatalogue() { SetPlatformTextSource({}); }
  CPlatformTextsOfCatalogue(const CPlatformTextsOfCatalogue&) = delete;
  CPlatformTextsOfCatalogue& operator=(const CPlatformTextsOfCatalogue&) = delete;
};
