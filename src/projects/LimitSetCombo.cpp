/*
 * Loads the limit sets into a combo box, reading the whole list before clearing so that a failed
 * read costs no entries.
 */
#include "projects/LimitSetCombo.h"

#include "projects/CComboBoxFind.h"
#include "projects/CLimitTable.h"

bool FillLimitSetCombo(CComboBoxFind& combo, CProjectDatabase& db) {
  std::vector<std::pair<int, QString>> sets;
  if (!CLimitTable::ListLimitSets(db, sets)) return false;
  combo.clear();
  for (const auto& [limitID, name] : sets) combo.AddItemWithData(name, limitID);
  return true;
}

bool RefreshLimitSetCombo(CComboBoxFind& combo, CProjectDatabase& db) {
  const int index = combo.currentIndex();
  const bool hadSelection = index >= 0;
  const int limitID = combo.GetItemData(index);
  const bool filled = FillLimitSetCombo(combo, db);
  // After a failed refill the old entries are still there, so the search runs over them.
  combo.setCurrentIndex(hadSelection ? combo.FindItemData(limitID) : -1);
  return filled;
}
