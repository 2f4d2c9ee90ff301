#pragma once
// A combo box whose entries carry an integer item data (in Qt::UserRole) and that finds an
// entry by it; the project page's limit-set list is one.
#include <QComboBox>

class CComboBoxFind : public QComboBox {
public:
  using QComboBox::QComboBox;

  // Adds an entry with its item data; its index.
  int AddItemWithData(const QString& text, int itemData);
  // The item data of entry index; `fallback` when there is no such entry or it has none.
  int GetItemData(int index, int fallback = -1) const;
  // The index of the first entry whose item data equals itemData; -1 when none does.
  int FindItemData(int itemData) const;
};
