#include "app/CViewRegistry.h"

void CViewRegistry::Register(unsigned openMessage, Factory factory, TitleFunction title) {
  m_entries[openMessage] = ENTRY{std::move(factory), std::move(title)};
}

const CViewRegistry::ENTRY* CViewRegistry::Find(unsigned openMessage) const {
  auto entry = m_entries.find(openMessage);
  return entry == m_entries.end() || !entry->second.factory ? nullptr : &entry->second;
}

CViewRegistry& CViewRegistry::Program() {
  static CViewRegistry registry;
  return registry;
}

void CViewRegistry::RegisterPage(int fixedPage, PageFactory factory) { m_pages[fixedPage] = std::move(factory); }

const CViewRegistry::PageFactory* CViewRegistry::FindPage(int fixedPage) const {
  const auto it = m_pages.find(fixedPage);
  return it == m_pages.end() ? nullptr : &it->second;
}
