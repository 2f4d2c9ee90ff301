#include "core/SettingsTable.h"

#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "platform/ColorRef.h"
#include "platform/GridValue.h"

namespace {

QString T(int id) { return UiTextOfId(id); }

QStringList Names(QString (*name)(int), int count) {
  QStringList names;
  for (int unit = 0; unit < count; ++unit) names << name(unit);
  return names;
}

class CTableBuilder {
public:
  void Section(const QString& title) { m_table.sections << title; }

  void Combo(const QString& caption, const char* section, const char* key, int def, const QStringList& choices) {
    SETTINGDEF d = Def(caption, section, key, IT_COMBO);
    d.nDefault = def;
    d.choices = choices;
    m_table.items << d;
  }
  void Int(const QString& caption, const char* section, const char* key, int def, const QString& format) {
    SETTINGDEF d = Def(caption, section, key, IT_INTEGER);
    d.nDefault = def;
    d.strFormat = format;
    m_table.items << d;
  }
  void Decimal(const QString& caption, const char* section, const char* key, double def, const QString& format) {
    SETTINGDEF d = Def(caption, section, key, IT_DOUBLE);
    d.dDefault = def;
    d.strFormat = format;
    m_table.items << d;
  }
  void Check(const QString& caption, const char* section, const char* key, int def) {
    SETTINGDEF d = Def(caption, section, key, IT_BOOLEAN);
    d.nDefault = def;
    m_table.items << d;
  }
  void Colour(const QString& caption, const char* section, const char* key, COLORREF def) {
    SETTINGDEF d = Def(caption, section, key, IT_COLOR);
    d.nDefault = static_cast<int>(def);
    m_table.items << d;
  }
  void Font(const QString& caption, const QString& section, int points, const char* face) {
    SETTINGDEF d = Def(caption, "", "", IT_FONT);
    d.strSection = section;
    d.nDefault = points;
    d.strDefault = QString::fromLatin1(face);
    m_table.items << d;
  }
  void Text(const QString& caption, const char* section, const char* key, const QString& def) {
    SETTINGDEF d = Def(caption, section, key, IT_TEXT);
    d.strDefault = def;
    m_table.items << d;
  }
  void File(const QString& caption, const char* section, const char* key, const QString& def, const QString& filter) {
    SETTINGDEF d = Def(caption, section, key, IT_FILE);
    d.strDefault = def;
    d.strFormat = filter;
    m_table.items << d;
  }

  // Marks the next item as the first manual chart scaling.
  void MarkManualScaling() { m_table.nManualScalingItem = static_cast<int>(m_table.items.size()); }

  SETTINGSTABLE Take() { return std::move(m_table); }

private:
  SETTINGDEF Def(const QString& caption, const char* section, const char* key, int kind) const {
    SETTINGDEF d;
    d.nSection = static_cast<int>(m_table.sections.size()) - 1;
    d.strCaption = caption;
    d.strSection = QString::fromLatin1(section);
    d.strKey = QString::fromLatin1(key);
    d.nKind = kind;
    return d;
  }

  SETTINGSTABLE m_table;
};

}  // namespace

QString ManualScalingFormat(int accelerationUnit) {
  return QStringLiteral("%.%1f %2").arg(GetAccUnitDecimals(accelerationUnit)).arg(GetAccUnitName(accelerationUnit));
}

SETTINGSTABLE BuildSettingsTable(const QString& manualScalingFormat) {
  CTableBuilder b;
  const QString comPort = QStringLiteral("COM %d");
  const QString hertz = QStringLiteral("%d Hz");

  b.Section(T(383));
  // Each language is named in itself, so that a user finds their own in any UI language.
  b.Combo(T(383), "Language", "LanguageID", 0,
          {T(384), QStringLiteral("English"), QStringLiteral("deutsch"), QStringLiteral("中文"),
           QStringLiteral("日本語"), QStringLiteral("türkçe"), QStringLiteral("한국어"), QStringLiteral("francais"),
           QStringLiteral("繁體中文"), QStringLiteral("slovenčina"), QStringLiteral("русский")});  // 0

  b.Section(T(232));
  b.Combo(T(233), "Units", "Acceleration", 0, Names(GetAccUnitName, 6));  // 1
  b.Combo(T(234), "Units", "Jerk", 0, Names(GetJerkUnitName, 3));
  b.Combo(T(235), "Units", "Speed", 0, Names(GetSpeedUnitName, 6));
  b.Combo(T(236), "Units", "Distance", 0, Names(GetDistanceUnitName, 4));
  b.Combo(T(237), "Units", "Load", 0, Names(GetLoadUnitName, 5));  // 5
  b.Combo(T(238), "Units", "Pressure", 0, Names(GetPressureUnitName, 5));
  b.Combo(T(316), "Units", "Diameter", 0, Names(GetDiameterUnitName, 3));
  b.Combo(T(472), "Units", "RopeDiameter", 0, {T(470), T(471)});
  b.Combo(T(582), "Units", "PistonArea", 0, Names(GetAreaUnitName, 3));  // 9

  b.Section(T(289));
  b.Check(T(290), "DataTransmission", "AutoDelete", 0);  // 10

  b.Section(T(256));
  b.File(T(257), "Report", "LogoFileName", QString(), QStringLiteral("All Files (*.*)|*.*||"));  // 11
  b.Check(T(349), "Report", "PrintISO18738Averages", 0);
  b.Combo(T(350), "Report", "Use10LPDataForReport", 0, {T(351), T(352)});
  b.Check(T(474), "Report", "IgnoreStandardDeviation", 0);
  b.Check(T(652), "Report", "PrintTensioninNADR", 1);  // 15

  b.Section(T(239));
  b.Colour(T(241), "ChartingCtrl", "GridColor", RGB(192, 192, 192));  // 16
  b.Font(T(243), QStringLiteral("TitleFont"), 12, "Times New Roman");
  b.Colour(T(242), "TitleFont", "TextColor", RGB(0, 0, 0));
  b.Colour(T(245), "ChartingCtrl", "ZoomRectColor", RGB(0, 0, 0));  // 19

  b.Section(T(244));
  b.Check(T(191), "ChartingCtrl", "ShowLegend", 0);  // 20
  b.Font(T(243), QStringLiteral("LegendFont"), 10, "Times New Roman");
  b.Colour(T(240), "Legend", "BackColor", RGB(255, 255, 255));  // 22

  // Items 23 to 38: four axes of four items each.
  const std::pair<int, const char*> axes[] = {{248, "LeftAxis"}, {246, "BottomAxis"}, {249, "RightAxis"}, {247, "TopAxis"}};
  for (const auto& [title, section] : axes) {
    b.Section(T(title));
    b.Check(T(251), section, "ScrollBarEnable", 1);
    b.Colour(T(250), section, "LineColor", RGB(0, 0, 0));
    b.Colour(T(242), section, "TextColor", RGB(0, 0, 0));
    b.Font(T(243), QString::fromLatin1(section) + QStringLiteral("Font"), 10, "Times New Roman");
  }

  b.Section(T(136));
  const COLORREF channelColours[12] = {RGB(0, 112, 192),  RGB(192, 0, 0),   RGB(255, 192, 0),  RGB(146, 208, 80),
                                       RGB(0, 176, 80),   RGB(0, 176, 240), RGB(112, 48, 160), RGB(255, 0, 102),
                                       RGB(102, 204, 255), RGB(204, 204, 0), RGB(153, 51, 0),   RGB(0, 0, 0)};
  for (int channel = 1; channel <= 12; ++channel) {  // 39 to 50
    const QByteArray key = QStringLiteral("ColorCH%1").arg(channel).toLatin1();
    b.Colour(QStringLiteral("%1 CH %2").arg(T(250)).arg(channel), "LoadChart", key.constData(),
             channelColours[channel - 1]);
  }
  b.Colour(T(168), "LoadChart", "ChannelSum", RGB(0, 0, 0));  // 51

  b.Section(T(278));
  b.Colour(T(274), "VR3Chart", "ChartColorAccAxisX", RGB(237, 28, 36));  // 52
  b.Colour(T(275), "VR3Chart", "ChartColorAccAxisY", RGB(0, 128, 0));
  b.Colour(T(276), "VR3Chart", "ChartColorAccAxisZ", RGB(0, 0, 160));
  b.Colour(T(277), "VR3Chart", "ChartColorAccAxisZ2", RGB(128, 0, 0));
  b.Colour(T(235), "VR3Chart", "ChartColorSpeed", RGB(255, 0, 255));
  b.Colour(T(296), "VR3Chart", "ChartColorDistance", RGB(128, 64, 0));
  b.Colour(T(234), "VR3Chart", "ChartColorJerk", RGB(242, 162, 13));  // 58
  b.Combo(T(285), "VR3Chart", "Scaling", 1, {T(286), T(287), T(288)});  // 59
  const std::pair<int, const char*> scalings[] = {
      {274, "ManualScalingX"}, {275, "ManualScalingY"}, {276, "ManualScalingZ"}};
  b.MarkManualScaling();
  for (const auto& [axis, key] : scalings) {  // 60 to 62
    b.Decimal(QStringLiteral("%1 %2 %3").arg(T(285), T(axis), T(288)), "VR3Chart", key, 0.2, manualScalingFormat);
  }
  b.Check(T(673), "VR3Chart", "EnableDistanceXY", 0);  // 63

  b.Section(T(380));
  b.Colour(T(250), "SoundChart", "ChartColor", RGB(64, 128, 128));  // 64

  b.Section(T(381));
  b.Int(T(382), "OnlineMeasurement", "RefreshRate", 50, hertz);  // 65
  b.Check(T(621), "OnlineMeasurement", "AxisLabel", 0);

  b.Section(T(495));
  b.Int(QStringLiteral("%1 VR3").arg(T(270)), "Bluetooth", "VR3", 1, comPort);  // 67
  b.Int(T(104), "Bluetooth", "TAV12", 2, comPort);
  b.Int(QStringLiteral("%1 KL2").arg(T(270)), "Bluetooth", "KL2", 3, comPort);
  b.Int(QStringLiteral("NADR DOV"), "Bluetooth", "DOV", 4, comPort);  // 70

  b.Section(T(497));
  const QStringList hideShow{T(496), T(208)};
  b.Combo(T(104), "TAV12Tab", "Show", 1, hideShow);  // 71
  b.Combo(QStringLiteral("%1 VR3").arg(T(270)), "VR3Tab", "Show", 1, hideShow);
  b.Combo(QStringLiteral("NADR"), "NADRTab", "Show", 1, hideShow);
  b.Combo(T(475), "PV12Tab", "Show", 1, hideShow);  // 74

  b.Section(T(557));
  b.Combo(T(559), "Vantori", "Use10LPData", 1, {T(351), T(352)});  // 75
  b.Decimal(T(558), "Vantori", "MinFreqDistance", 0.0, QStringLiteral("%.2f Hz"));
  b.Decimal(T(596), "Vantori", "MaxFreqFFT", 500.0, QStringLiteral("%.0f Hz"));

  b.Section(T(605));
  b.Decimal(T(611), "EStopAnalysis", "LPFilterFreq", 40.0, QStringLiteral("%.0f Hz"));  // 78
  b.Decimal(T(610), "EStopAnalysis", "PeakLimit", 2.5, QStringLiteral("%.1f g"));

  b.Section(QStringLiteral("OMBR-4 INP"));
  b.Int(QStringLiteral("Port"), "Ombr4", "Port", 1, comPort);  // 80

  b.Section(QStringLiteral("Fenwyn"));
  b.Int(QStringLiteral("Port"), "Fenwyn", "Port", 1, comPort);  // 81

  b.Section(T(300));
  b.Int(T(596), "FFTFreqAxis", "Max", 0, hertz);  // 82

  b.Section(T(798));
  b.Text(T(799), "NADRreportEmail", "address", QStringLiteral("recipient@example.com"));  // 83
  b.Text(T(800), "NADRreportEmail", "subject", QStringLiteral("NADR test report"));
  b.Check(T(801), "NADRreportEmail", "addProjName", 0);
  b.Check(T(802), "NADRreportEmail", "addProjSerial", 0);
  b.Check(T(803), "NADRreportEmail", "addCPFfile", 0);  // 87

  return b.Take();
}
