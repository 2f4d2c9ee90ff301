#pragma once
// The defaults of the program settings: the one table the settings page shows for a key the
// profile does not hold and every reader of that key applies, so the page shows the value in
// effect. Fonts keep two keys in a section of their own: "fntName" (face) and "fntSizeV3".
#include <QString>

// An integer, choice, check box (0/1), colour (COLORREF), port (-1: none chosen) or font size.
int SettingDefaultInt(const char* section, const char* key);
// A decimal setting's value (not the stored value × 1000).
double SettingDefaultDecimal(const char* section, const char* key);
// A text, file or font face setting.
QString SettingDefaultText(const char* section, const char* key);

// The profile's value of a key, or the table's default when the profile does not hold it.
int ReadSettingInt(const char* section, const char* key);
QString ReadSettingText(const char* section, const char* key);

// "DataTransmission"/"AutoDelete": a recording moved into a project is deleted on the device.
bool AutoDeleteAfterDownload();
// "Report"/"LogoFileName": the logo file the user chose; empty for none.
QString ReportLogoFileSetting();
// "LoadChart"/"ColorCH<channel>" (channel 1 to 12): the colour of a load channel's curve.
int LoadChannelColourSetting(int channel);
// "Bluetooth"/`deviceKey`: the COM port of the device's Bluetooth serial link; -1 for none.
int BluetoothPortSetting(const char* deviceKey);
