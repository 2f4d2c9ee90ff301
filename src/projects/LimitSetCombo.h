#pragma once
// The project page's list of limit sets: the sets of table Limits not marked deleted, by
// name, each entry carrying its limitID.
class CComboBoxFind;
class CProjectDatabase;

// Refills combo from table Limits. When the table cannot be read the combo stays as it was
// and the answer is false.
bool FillLimitSetCombo(CComboBoxFind& combo, CProjectDatabase& db);

// After the limit sets changed elsewhere: refills combo and selects again the set that was
// selected; when that set is gone (or none was selected), no entry is selected.
bool RefreshLimitSetCombo(CComboBoxFind& combo, CProjectDatabase& db);
