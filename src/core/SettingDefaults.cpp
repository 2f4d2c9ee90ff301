#include "core/SettingDefaults.h"


#include "core/LanguageStrings.h"
#include "core/Profile.h"

namespace {

// An entry with a decimal value is a decimal setting (stored as the value × 1000); one with a
// text is a text, file or font face setting; any other one an integer.
struct SETTINGDEFAULT {
  const char* szSection;
  const char* szKey;
  int nValue = 0;
  double dValue = 0.0;
  const char* szText = nullptr;
  int nTextId = 0;  // not 0: the text is this UI text, in the UI language
};

constexpr int Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

constexpr char kFontFace[] = "fntName";
constexpr char kFontSize[] = "fntSizeV3";
constexpr char kTimes[] = "Times New Roman";

// Every key of the settings page with the value that applies while the profile lacks it.
const SETTINGDEFAULT kSettingDefaults[] = {
    {"Language", "LanguageID", 0},
    {"Units", "Acceleration", 0},
    {"Units", "Jerk", 0},
    {"Units", "Speed", 0},
    {"Units", "Distance", 0},
    {"Units", "Load", 0},
    {"Units", "Pressure", 0},
    {"Units", "Diameter", 0},
    {"Units", "RopeDiameter", 0},
    {"Units", "PistonArea", 0},
    // Nothing is deleted on a device unless the user asks for it.
    {"DataTransmission", "AutoDelete", 0},
    {"Report", "LogoFileName", 0, 0.0, ""},
    {"Report", "PrintISO18738Averages", 0},
    {"Report", "Use10LPDataForReport", 0},
    {"Report", "IgnoreStandardDeviation", 0},
    {"Report", "PrintTensioninNADR", 1},
    {"ChartingCtrl", "GridColor", Rgb(192, 192, 192)},
    {"TitleFont", kFontSize, 12},
    {"TitleFont", kFontFace, 0, 0.0, kTimes},
    {"TitleFont", "TextColor", Rgb(0, 0, 0)},
    {"ChartingCtrl", "ZoomRectColor", Rgb(0, 0, 0)},
    // The charts draw their legend unless the user switches it off.
    {"ChartingCtrl", "ShowLegend", 1},
    {"LegendFont", kFontSize, 10},
    {"LegendFont", kFontFace, 0, 0.0, kTimes},
    {"Legend", "BackColor", Rgb(255, 255, 255)},
    {"LeftAxis", "ScrollBarEnable", 1},
    {"LeftAxis", "LineColor", Rgb(0, 0, 0)},
    {"LeftAxis", "TextColor", Rgb(0, 0, 0)},
    {"LeftAxisFont", kFontSize, 10},
    {"LeftAxisFont", kFontFace, 0, 0.0, kTimes},
    {"BottomAxis", "ScrollBarEnable", 1},
    {"BottomAxis", "LineColor", Rgb(0, 0, 0)},
    {"BottomAxis", "TextColor", Rgb(0, 0, 0)},
    {"BottomAxisFont", kFontSize, 10},
    {"BottomAxisFont", kFontFace, 0, 0.0, kTimes},
    {"RightAxis", "ScrollBarEnable", 1},
    {"RightAxis", "LineColor", Rgb(0, 0, 0)},
    {"RightAxis", "TextColor", Rgb(0, 0, 0)},
    {"RightAxisFont", kFontSize, 10},
    {"RightAxisFont", kFontFace, 0, 0.0, kTimes},
    {"TopAxis", "ScrollBarEnable", 1},
    {"TopAxis", "LineColor", Rgb(0, 0, 0)},
    {"TopAxis", "TextColor", Rgb(0, 0, 0)},
    {"TopAxisFont", kFontSize, 10},
    {"TopAxisFont", kFontFace, 0, 0.0, kTimes},
    {"LoadChart", "ColorCH1", Rgb(0, 112, 192)},
    {"LoadChart", "ColorCH2", Rgb(192, 0, 0)},
    {"LoadChart", "ColorCH3", Rgb(255, 192, 0)},
    // The load channels' colours as every load chart has drawn them.
    {"LoadChart", "ColorCH4", Rgb(255, 0, 102)},
    {"LoadChart", "ColorCH5", Rgb(0, 176, 80)},
    {"LoadChart", "ColorCH6", Rgb(0, 0, 0)},
    {"LoadChart", "ColorCH7", Rgb(112, 48, 160)},
    {"LoadChart", "ColorCH8", Rgb(146, 208, 80)},
    {"LoadChart", "ColorCH9", Rgb(102, 204, 255)},
    {"LoadChart", "ColorCH10", Rgb(204, 204, 0)},
    {"LoadChart", "ColorCH11", Rgb(153, 51, 0)},
    {"LoadChart", "ColorCH12", Rgb(0, 176, 240)},
    {"LoadChart", "ChannelSum", Rgb(0, 0, 0)},
    {"VR3Chart", "ChartColorAccAxisX", Rgb(237, 28, 36)},
    {"VR3Chart", "ChartColorAccAxisY", Rgb(0, 128, 0)},
    {"VR3Chart", "ChartColorAccAxisZ", Rgb(0, 0, 160)},
    {"VR3Chart", "ChartColorAccAxisZ2", Rgb(128, 0, 0)},
    {"VR3Chart", "ChartColorSpeed", Rgb(255, 0, 255)},
    {"VR3Chart", "ChartColorDistance", Rgb(128, 64, 0)},
    {"VR3Chart", "ChartColorJerk", Rgb(242, 162, 13)},
    {"VR3Chart", "Scaling", 1},
    {"VR3Chart", "ManualScalingX", 0, 0.2},
    {"VR3Chart", "ManualScalingY", 0, 0.2},
    {"VR3Chart", "ManualScalingZ", 0, 0.2},
    {"VR3Chart", "EnableDistanceXY", 0},
    {"SoundChart", "ChartColor", Rgb(64, 128, 128)},
    {"OnlineMeasurement", "RefreshRate", 50},
    {"OnlineMeasurement", "AxisLabel", 0},
    // No port until the device search finds the device on one.
    {"Bluetooth", "VR3", -1},
    {"Bluetooth", "TAV12", -1},
    {"Bluetooth", "KL2", -1},
    {"Bluetooth", "DOV", -1},
    {"TAV12Tab", "Show", 1},
    {"VR3Tab", "Show", 1},
    {"NADRTab", "Show", 1},
    {"PV12Tab", "Show", 1},
    // The batch evaluates the raw data unless the user chooses the 10 Hz low-pass data.
    {"Vantori", "Use10LPData", 0},
    {"Vantori", "MinFreqDistance", 0, 0.0},
    {"Vantori", "MaxFreqFFT", 0, 500.0},
    {"EStopAnalysis", "LPFilterFreq", 0, 40.0},
    {"EStopAnalysis", "PeakLimit", 0, 2.5},
    {"Ombr4", "Port", 1},
    {"Fenwyn", "Port", 1},
    {"FFTFreqAxis", "Max", 0},
    // No recipient until the user names one; the subject is the report's title.
    {"NADRreportEmail", "address", 0, 0.0, ""},
    {"NADRreportEmail", "subject", 0, 0.0, "", 449},
    {"NADRreportEmail", "addProjName", 0},
    {"NADRreportEmail", "addProjSerial", 0},
    {"NADRreportEmail", "addCPFfile", 0},
};

// The table's entry of a key (names as QString or QLatin1StringView); nothing for a key outside
// the settings page.
template <class NAME>
const SETTINGDEFAULT* FindSettingDefault(const NAME& section, const NAME& key) {
  for (const SETTINGDEFAULT& entry : kSettingDefaults) {
    if (section == QLatin1StringView(entry.szSection) && key == QLatin1StringView(entry.szKey)) return &entry;
  }
  return nullptr;
}

QString SettingEntryText(const SETTINGDEFAULT& entry) {
  return entry.nTextId != 0 ? UiTextOfId(entry.nTextId) : QString::fromUtf8(entry.szText);
}

}  // namespace

// A key outside the table has no default of its own: 0 / empty.
int SettingDefaultInt(const char* section, const char* key) {
  const SETTINGDEFAULT* entry = FindSettingDefault(QLatin1StringView(section), QLatin1StringView(key));
  return entry ? entry->nValue : 0;
}

double SettingDefaultDecimal(const char* section, const char* key) {
  const SETTINGDEFAULT* entry = FindSettingDefault(QLatin1StringView(section), QLatin1StringView(key));
  return entry ? entry->dValue : 0.0;
}

QString SettingDefaultText(const char* section, const char* key) {
  const SETTINGDEFAULT* entry = FindSettingDefault(QLatin1StringView(section), QLatin1StringView(key));
  return entry && entry->szText ? SettingEntryText(*entry) : QString();
}

std::optional<int> PageSettingStoredDefault(const QString& section, const QString& key) {
  const SETTINGDEFAULT* entry = FindSettingDefault(section, key);
  if (!entry || entry->szText) return std::nullopt;
  return entry->dValue != 0.0 ? DecimalToProfile(entry->dValue) : entry->nValue;
}

std::optional<QString> PageSettingTextDefault(const QString& section, const QString& key) {
  const SETTINGDEFAULT* entry = FindSettingDefault(section, key);
  if (!entry || !entry->szText) return std::nullopt;
  return SettingEntryText(*entry);
}

// The profile's readers apply the table's value of a page key themselves.
int ReadSettingInt(const char* section, const char* key) {
  return GetProfileInt(QLatin1String(section), QLatin1String(key), 0);
}

double ReadSettingDecimal(const char* section, const char* key) { return DecimalFromProfile(ReadSettingInt(section, key)); }

QString ReadSettingText(const char* section, const char* key) {
  return GetProfileString(QLatin1String(section), QLatin1String(key), QString());
}

int LoadChannelColourSetting(int channel) {
  const QByteArray key = QByteArrayLiteral("ColorCH") + QByteArray::number(channel);
  return ReadSettingInt("LoadChart", key.constData());
}

bool AutoDeleteAfterDownload() { return ReadSettingInt("DataTransmission", "AutoDelete") != 0; }

QString ReportLogoFileSetting() { return ReadSettingText("Report", "LogoFileName"); }

int BluetoothPortSetting(const char* deviceKey) { return ReadSettingInt("Bluetooth", deviceKey); }
