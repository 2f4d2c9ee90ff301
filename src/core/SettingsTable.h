#pragma once
// The program settings the settings page shows: 88 items in 22 sections, each bound to one
// profile key with its kind, default and choices or display format. The position of an item
// in the table is its grid handle; other code relies on those handles.
#include <QList>
#include <QString>
#include <QStringList>

struct SETTINGDEF {
  int nSection = 0;       // index into SETTINGSTABLE::sections
  QString strCaption;
  QString strSection;     // profile section
  QString strKey;         // profile key; empty for fonts
  int nKind = 0;          // grid item type (GRIDITEMTYPE)
  int nDefault = 0;       // integer, choice index, check box 0/1, COLORREF, font size in points
  double dDefault = 0.0;  // decimal
  QString strDefault;     // text, file, font face name
  QStringList choices;    // texts of a choice
  QString strFormat;      // display format of a number; for a file item its file filter
};

struct SETTINGSTABLE {
  QStringList sections;  // section titles in order
  QList<SETTINGDEF> items;
  int nManualScalingItem = -1;  // index of the first of the three manual chart scalings
};

inline constexpr int kSettingItemCount = 88;
inline constexpr int kSettingSectionCount = 22;

// The display format of the manual chart scaling in an acceleration unit: "%.<decimals>f <name>".
QString ManualScalingFormat(int accelerationUnit);

// The table with the captions and choices in the current UI language; the manual-scaling
// items take `manualScalingFormat`.
SETTINGSTABLE BuildSettingsTable(const QString& manualScalingFormat);
