/*
 * Gives the program-wide settings, text tables and folder paths their storage and start values;
 * the texts and folders start empty.
 */
#include "core/AppGlobals.h"

int g_nDefaultCalibDays = 365;
double g_dDpiScale = 1.0;

char16_t g_szLanguageStrings[kLanguageSlotCount][kLanguageSlotWidth] = {};
QString g_strWearReportMessages[kWearReportMessageCount];

QString g_strDataRoot;
QString g_strTAVFolder;
QString g_strAccFolder;
QString g_strSoundFolder;
QString g_strNADRFolder;
QString g_strBQ1Folder;
QString g_strBRKFolder;

QString g_strArchiveSignature = QStringLiteral("akz");
