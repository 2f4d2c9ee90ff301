/*
 * Keeps what the program can open in maps keyed by open message or page number. Registering again
 * under a key replaces the earlier entry, and a lookup treats an entry with an empty factory as
 * absent. The pointers handed out lead into the maps.
 */
#include "app/CViewRegistry.h"

void CViewRegistry::Register(unsigned openMessage, Factory factory, TitleFunction title) {
  m_entries[openMessage] = ENTRY{std::move(factory), std::move(title)};
}

const CViewRegistry::ENTRY* CViewRegistry::Find(unsigned openMessage) const {
  auto entry = m_entries.find(openMessage);
  return entry == m_entries.end() || !entry->second.factory ? nullptr : &entry->second;
}

// The clean-up is filed apart from the factory, so a page registered with an empty factory still
// has its clean-up run.
void CViewRegistry::RegisterPage(int page, PageFactory factory, StartCleanup cleanup) {
  m_pages[page] = std::move(factory);
  m_startCleanups[page] = std::move(cleanup);
}

const CViewRegistry::PageFactory* CViewRegistry::FindPage(int page) const {
  auto entry = m_pages.find(page);
  return entry == m_pages.end() || !entry->second ? nullptr : &entry->second;
}

std::vector<CViewRegistry::StartCleanup> CViewRegistry::StartCleanups() const {
  std::vector<StartCleanup> cleanups;
  for (const auto& [page, cleanup] : m_startCleanups) {
    if (cleanup) cleanups.push_back(cleanup);
  }
  return cleanups;
}

CViewRegistry& CViewRegistry::Program() {
  static CViewRegistry registry;
  return registry;
}
