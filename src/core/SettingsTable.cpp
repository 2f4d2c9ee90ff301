/*
 * Builds the list of settings the page shows, in an order that is itself data: an item's position
 * is the handle other code uses to find it. BuildSettingsTable drives a CTableBuilder, opening a
 * section and then appending its items, each of which is tied to the section opened last. Captions
 * and choices come from the UI texts, the unit names and a few fixed words, defaults from the
 * table that the readers of a key share. Take ends the build by moving the table out of the
 * builder.
 */
#include "core/SettingsTable.h"

#include "core/LanguageStrings.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "platform/GridValue.h"

namespace {

QString T(int id) { return UiTextOfId(id); }

// `name` answers an empty text outside its table, so a `count` above the table's size would add
// blank choices. The position of a name in the list is the unit index the profile stores.
QStringList Names(QString (*name)(int), int count) {
  QStringList names;
  for (int unit = 0; unit < count; ++unit) names << name(unit);
  return names;
}

class CTableBuilder {
public:
  void Section(const QString& title) { m_table.sections << title; }

  // Every default comes from the table of setting defaults that the readers of the key share.
  void Combo(const QString& caption, const char* section, const char* key, const QStringList& choices) {
    SETTINGDEF d = Def(caption, section, key, IT_COMBO);
    d.nDefault = SettingDefaultInt(section, key);
    d.choices = choices;
    m_table.items << d;
  }
  void Int(const QString& caption, const char* section, const char* key, const QString& format) {
    SETTINGDEF d = Def(caption, section, key, IT_INTEGER);
    d.nDefault = SettingDefaultInt(section, key);
    d.strFormat = format;
    m_table.items << d;
  }
  void Decimal(const QString& caption, const char* section, const char* key, const QString& format) {
    SETTINGDEF d = Def(caption, section, key, IT_DOUBLE);
    // The default is the plain value, while the profile holds it × 1000: a default of 0.2 would
    // correspond to a stored 200.
    d.dDefault = SettingDefaultDecimal(section, key);
    d.strFormat = format;
    m_table.items << d;
  }
  void Check(const QString& caption, const char* section, const char* key) {
    SETTINGDEF d = Def(caption, section, key, IT_BOOLEAN);
    d.nDefault = SettingDefaultInt(section, key);
    m_table.items << d;
  }
  void Colour(const QString& caption, const char* section, const char* key) {
    SETTINGDEF d = Def(caption, section, key, IT_COLOR);
    d.nDefault = SettingDefaultInt(section, key);
    m_table.items << d;
  }
  void Font(const QString& caption, const char* section) {
    // A font spans two keys, so strKey stays empty and the defaults are fetched under the same two
    // names that WriteSettingItem writes.
    SETTINGDEF d = Def(caption, section, "", IT_FONT);
    d.nDefault = SettingDefaultInt(section, "fntSizeV3");
    d.strDefault = SettingDefaultText(section, "fntName");
    m_table.items << d;
  }
  void Text(const QString& caption, const char* section, const char* key) {
    SETTINGDEF d = Def(caption, section, key, IT_TEXT);
    d.strDefault = SettingDefaultText(section, key);
    m_table.items << d;
  }
  void File(const QString& caption, const char* section, const char* key, const QString& filter) {
    SETTINGDEF d = Def(caption, section, key, IT_FILE);
    d.strDefault = SettingDefaultText(section, key);
    d.strFormat = filter;
    m_table.items << d;
  }

  // Marks the next item as the first manual chart scaling.
  void MarkManualScaling() { m_table.nManualScalingItem = static_cast<int>(m_table.items.size()); }

  // Leaves the builder's table moved from, so it has to be the last call.
  SETTINGSTABLE Take() { return std::move(m_table); }

private:
  SETTINGDEF Def(const QString& caption, const char* section, const char* key, int kind) const {
    SETTINGDEF d;
    // Index of the section opened last; an item added before the first Section call would get -1.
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

// The leading "%." is no place marker for QString::arg and survives: g, with 3 decimals, gives
// "%.3f g". An index outside the unit table gives "%.0f " with no name.
QString ManualScalingFormat(int accelerationUnit) {
  return QStringLiteral("%.%1f %2").arg(GetAccUnitDecimals(accelerationUnit)).arg(GetAccUnitName(accelerationUnit));
}

// The numbers at the line ends are the handles. An item added at the end moves no other; anywhere
// else it shifts the handles after it, among them those ActOnSettingChange compares with (1, 3 to
// 5, 7, 8 and 71 to 74). Either way kSettingItemCount has to follow.
SETTINGSTABLE BuildSettingsTable(const QString& manualScalingFormat) {
  CTableBuilder b;
  const QString comPort = QStringLiteral("COM %d");
  const QString hertz = QStringLiteral("%d Hz");

  b.Section(T(383));
  // Each language is named in itself, so that a user finds their own in any UI language.
  b.Combo(T(383), "Language", "LanguageID",
          {T(384), QStringLiteral("English"), QStringLiteral("deutsch"), QStringLiteral("中文"),
           QStringLiteral("日本語"), QStringLiteral("türkçe"), QStringLiteral("한국어"), QStringLiteral("francais"),
           QStringLiteral("繁體中文"), QStringLiteral("slovenčina"), QStringLiteral("русский")});  // 0

  b.Section(T(232));
  // The counts here and below match the unit tables, and a choice's index equals the unit's enum
  // value, which is what gets stored.
  b.Combo(T(233), "Units", "Acceleration", Names(GetAccUnitName, 6));  // 1
  b.Combo(T(234), "Units", "Jerk", Names(GetJerkUnitName, 3));
  b.Combo(T(235), "Units", "Speed", Names(GetSpeedUnitName, 6));
  b.Combo(T(236), "Units", "Distance", Names(GetDistanceUnitName, 4));
  b.Combo(T(237), "Units", "Load", Names(GetLoadUnitName, 5));  // 5
  b.Combo(T(238), "Units", "Pressure", Names(GetPressureUnitName, 5));
  b.Combo(T(316), "Units", "Diameter", Names(GetDiameterUnitName, 3));
  // These two texts come from the UI strings, not from the unit table; index 0 is stored for mm
  // and 1 for inches (RopeDiameterUnit), so their order is fixed.
  b.Combo(T(472), "Units", "RopeDiameter", {T(470), T(471)});
  b.Combo(T(582), "Units", "PistonArea", Names(GetAreaUnitName, 3));  // 9

  b.Section(T(289));
  b.Check(T(290), "DataTransmission", "AutoDelete");  // 10

  b.Section(T(256));
  b.File(T(257), "Report", "LogoFileName", QStringLiteral("All Files (*.*)|*.*||"));  // 11
  b.Check(T(349), "Report", "PrintISO18738Averages");
  b.Combo(T(350), "Report", "Use10LPDataForReport", {T(351), T(352)});
  b.Check(T(474), "Report", "IgnoreStandardDeviation");
  b.Check(T(652), "Report", "PrintTensioninNADR");  // 15

  b.Section(T(239));
  b.Colour(T(241), "ChartingCtrl", "GridColor");  // 16
  b.Font(T(243), "TitleFont");
  b.Colour(T(242), "TitleFont", "TextColor");
  b.Colour(T(245), "ChartingCtrl", "ZoomRectColor");  // 19

  b.Section(T(244));
  // A page section is independent of the profile section: this item shares "ChartingCtrl" with
  // GridColor, which stands under the page section before.
  b.Check(T(191), "ChartingCtrl", "ShowLegend");  // 20
  b.Font(T(243), "LegendFont");
  b.Colour(T(240), "Legend", "BackColor");  // 22

  // Items 23 to 38: four axes of four items each.
  struct AXISSECTIONS {
    int title;
    const char* section;
    const char* fontSection;
  };
  // The order of the rows sets the handles: left 23 to 26, bottom 27 to 30, right 31 to 34, top 35
  // to 38.
  const AXISSECTIONS axes[] = {{248, "LeftAxis", "LeftAxisFont"},
                               {246, "BottomAxis", "BottomAxisFont"},
                               {249, "RightAxis", "RightAxisFont"},
                               {247, "TopAxis", "TopAxisFont"}};
  for (const auto& [title, section, fontSection] : axes) {
    b.Section(T(title));
    b.Check(T(251), section, "ScrollBarEnable");
    b.Colour(T(250), section, "LineColor");
    b.Colour(T(242), section, "TextColor");
    b.Font(T(243), fontSection);
  }

  b.Section(T(136));
  for (int channel = 1; channel <= 12; ++channel) {  // 39 to 50
    // `key` keeps the bytes alive while Colour copies them into the item. Channel n gets handle 38
    // + n, so "ColorCH1" is 39 and "ColorCH12" is 50.
    const QByteArray key = QStringLiteral("ColorCH%1").arg(channel).toLatin1();
    b.Colour(QStringLiteral("%1 CH %2").arg(T(250)).arg(channel), "LoadChart", key.constData());
  }
  b.Colour(T(168), "LoadChart", "ChannelSum");  // 51

  b.Section(T(278));
  b.Colour(T(274), "VR3Chart", "ChartColorAccAxisX");  // 52
  b.Colour(T(275), "VR3Chart", "ChartColorAccAxisY");
  b.Colour(T(276), "VR3Chart", "ChartColorAccAxisZ");
  b.Colour(T(277), "VR3Chart", "ChartColorAccAxisZ2");
  b.Colour(T(235), "VR3Chart", "ChartColorSpeed");
  b.Colour(T(296), "VR3Chart", "ChartColorDistance");
  b.Colour(T(234), "VR3Chart", "ChartColorJerk");  // 58
  b.Combo(T(285), "VR3Chart", "Scaling", {T(286), T(287), T(288)});  // 59
  const std::pair<int, const char*> scalings[] = {
      {274, "ManualScalingX"}, {275, "ManualScalingY"}, {276, "ManualScalingZ"}};
  // Records the current item count, 60, as the first scaling's handle, so it must stand right
  // before the loop. Rescale converts the handle it is given and the next two, so the three items
  // must stay adjacent.
  b.MarkManualScaling();
  for (const auto& [axis, key] : scalings) {  // 60 to 62
    b.Decimal(QStringLiteral("%1 %2 %3").arg(T(285), T(axis), T(288)), "VR3Chart", key, manualScalingFormat);
  }
  b.Check(T(673), "VR3Chart", "EnableDistanceXY");  // 63

  b.Section(T(380));
  b.Colour(T(250), "SoundChart", "ChartColor");  // 64

  b.Section(T(381));
  b.Int(T(382), "OnlineMeasurement", "RefreshRate", hertz);  // 65
  b.Check(T(621), "OnlineMeasurement", "AxisLabel");

  b.Section(T(495));
  b.Int(QStringLiteral("%1 VR3").arg(T(270)), "Bluetooth", "VR3", comPort);  // 67
  b.Int(T(104), "Bluetooth", "TAV12", comPort);
  b.Int(QStringLiteral("%1 KL2").arg(T(270)), "Bluetooth", "KL2", comPort);
  b.Int(QStringLiteral("NADR DOV"), "Bluetooth", "DOV", comPort);  // 70

  b.Section(T(497));
  // Index 0 hides and 1 shows; the show-tab message passes the same numbers on.
  const QStringList hideShow{T(496), T(208)};
  b.Combo(T(104), "TAV12Tab", "Show", hideShow);  // 71
  b.Combo(QStringLiteral("%1 VR3").arg(T(270)), "VR3Tab", "Show", hideShow);
  b.Combo(QStringLiteral("NADR"), "NADRTab", "Show", hideShow);
  b.Combo(T(475), "PV12Tab", "Show", hideShow);  // 74

  b.Section(T(557));
  b.Combo(T(559), "Vantori", "Use10LPData", {T(351), T(352)});  // 75
  b.Decimal(T(558), "Vantori", "MinFreqDistance", QStringLiteral("%.2f Hz"));
  b.Decimal(T(596), "Vantori", "MaxFreqFFT", QStringLiteral("%.0f Hz"));

  b.Section(T(605));
  b.Decimal(T(611), "EStopAnalysis", "LPFilterFreq", QStringLiteral("%.0f Hz"));  // 78
  b.Decimal(T(610), "EStopAnalysis", "PeakLimit", QStringLiteral("%.1f g"));

  b.Section(QStringLiteral("OMBR-4 INP"));
  b.Int(QStringLiteral("Port"), "Ombr4", "Port", comPort);  // 80

  b.Section(QStringLiteral("Fenwyn"));
  b.Int(QStringLiteral("Port"), "Fenwyn", "Port", comPort);  // 81

  b.Section(T(300));
  // Has the same caption as "Vantori"/"MaxFreqFFT" but is a plain integer, while that one is a
  // decimal stored × 1000, so the two keys need different readers.
  b.Int(T(596), "FFTFreqAxis", "Max", hertz);  // 82

  b.Section(T(798));
  b.Text(T(799), "NADRreportEmail", "address");  // 83
  b.Text(T(800), "NADRreportEmail", "subject");
  b.Check(T(801), "NADRreportEmail", "addProjName");
  b.Check(T(802), "NADRreportEmail", "addProjSerial");
  b.Check(T(803), "NADRreportEmail", "addCPFfile");  // 87

  return b.Take();
}
