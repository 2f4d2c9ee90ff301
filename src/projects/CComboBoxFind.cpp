/*
 * Stores an integer with each entry and reads it back through QVariant's checked conversion.
 */
#include "projects/CComboBoxFind.h"

int CComboBoxFind::AddItemWithData(const QString& text, int itemData) {
  addItem(text, itemData);
  return count() - 1;
}

int CComboBoxFind::GetItemData(int index, int fallback) const {
  if (index < 0 || index >= count()) return fallback;
  bool ok = false;
  const int value = itemData(index).toInt(&ok);
  return ok ? value : fallback;
}

int CComboBoxFind::FindItemData(int itemData) const {
  for (int i = 0; i < count(); ++i) {
    bool ok = false;
    // toInt() gives 0 for data that is no number; without ok, a search for 0 would match it.
    if (this->itemData(i).toInt(&ok) == itemData && ok) return i;
  }
  return -1;
}
