#pragma once
// Program-wide globals set up at start-up and read everywhere afterwards.
#include <QString>

// Calibration period in days given to sensor records.
extern int g_nDefaultCalibDays;
// Display scale: logical vertical dots per inch of the primary screen / 96.
extern double g_dDpiScale;

// UI string table: 1824 slots of 862 UTF-16 code units, each NUL-terminated.
// Slot k holds the string of id LanguageSlotToId(k) (see LanguageStrings.h).
inline constexpr int kLanguageSlotCount = 1824;
inline constexpr int kLanguageSlotWidth = 862;
extern char16_t g_szLanguageStrings[kLanguageSlotCount][kLanguageSlotWidth];

// Wear-report texts: entry group * 256 + id.
inline constexpr int kWearReportMessageCount = 65536;
extern QString g_strWearReportMessages[kWearReportMessageCount];

// The data root and the device folders below it.
extern QString g_strDataRoot;
extern QString g_strTAVFolder;
extern QString g_strAccFolder;
extern QString g_strSoundFolder;
extern QString g_strNADRFolder;
extern QString g_strBQ1Folder;
extern QString g_strBRKFolder;

// Signature of the compressed archive files.
extern QString g_strArchiveSignature;
