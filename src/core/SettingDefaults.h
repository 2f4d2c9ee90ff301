#pragma once
// The defaults of the program settings: the one table the settings page shows for a key the
// profile does not hold and every reader of that key gets, so the page shows the value in
// effect. Fonts keep two keys in a section of their own: "fntName" (face) and "fntSizeV3".
//
// A reader of a page key names the key only (ReadSettingInt, ReadSettingDecimal,
// ReadSettingText and the helpers below): it has no default to give. The profile's own readers
// (GetProfileInt, GetProfileString) take their answer for a page key from this table too,
// whatever default their caller passes, so no reader can apply a default of its own.
#include <QString>

#include <optional>

// An integer, choice, check box (0/1), colour (COLORREF), port (-1: none chosen) or font size.
int SettingDefaultInt(const char* section, const char* key);
// A decimal setting's value (not the stored value × 1000).
double SettingDefaultDecimal(const char* section, const char* key);
// A text, file or font face setting.
QString SettingDefaultText(const char* section, const char* key);

// The profile's value of a key, or the table's default when the profile does not hold it.
// ReadSettingInt answers a decimal setting as stored (× 1000), ReadSettingDecimal its value.
int ReadSettingInt(const char* section, const char* key);
double ReadSettingDecimal(const char* section, const char* key);
QString ReadSettingText(const char* section, const char* key);

// What the profile stands for while it lacks a page key: an integer page key's value as stored
// (a decimal × 1000), a text page key's text; nothing for a key of the other kind or outside
// the page. The profile's readers apply these in place of their caller's default.
std::optional<int> PageSettingStoredDefault(const QString& section, const QString& key);
std::optional<QString> PageSettingTextDefault(const QString& section, const QString& key);

// "DataTransmission"/"AutoDelete": a recording moved into a project is deleted on the device.
bool AutoDeleteAfterDownload();
// "Report"/"LogoFileName": the logo file the user chose; empty for none.
QString ReportLogoFileSetting();
// "LoadChart"/"ColorCH<channel>" (channel 1 to 12): the colour of a load channel's curve.
int LoadChannelColourSetting(int channel);
// "Bluetooth"/`deviceKey`: the COM port of the device's Bluetooth serial link; -1 for none.
int BluetoothPortSetting(const char* deviceKey);
