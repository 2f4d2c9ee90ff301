#pragma once
// Chart looks from the profile, read at each use: a key of the settings page with the
// settings table's default, any other key with the default its reader gives.
#include <QString>

#include "charts/CChartFont.h"
#include "platform/ColorRef.h"

class CChartCtrl;
class QCPAxis;
class QCPLegend;

// The colour of a key of the settings page: the profile's, or the settings table's.
COLORREF SettingColour(const QString& section, const QString& key);
// The colour of a key outside the settings page, `defaultColour` while the profile lacks it.
COLORREF ProfileColour(const QString& section, const QString& key, COLORREF defaultColour);
// The font of a section of its own: "fntName" (face) and "fntSizeV3" (points). SettingFont for a
// font of the settings page (the settings table's face and size while the profile lacks them),
// ProfileFont for any other font, with the face and size its reader gives.
CChartFont SettingFont(const QString& section);
CChartFont ProfileFont(const QString& section, const QString& face, int points);
// The legend's font (LegendFont) and background (Legend/BackColor), shown or hidden.
// "ChartingCtrl"/"ShowLegend" as every chart applies it (the settings' one default).
bool ShowLegendSetting();
void ApplyLegendLooks(CChartCtrl& chart, bool visible);
// Whether the legend holds an entry a user can read (a curve with a name, or another item).
bool LegendHasEntries(const CChartCtrl& chart);
// An axis' looks from its profile section ("BottomAxis", "LeftAxis", "RightAxis"): line and
// title colour "LineColor", tick text colour "TextColor", the font of section + "Font", and the
// grid in `gridColour` (dotted).
void ApplyAxisLooks(QCPAxis* axis, const QString& section, COLORREF gridColour);
// Stands the legend's entries in columns of at most `rows` rows beside the plot (on its right),
// so that a legend of many curves stays within a low chart; entries added later follow.
void StackLegendInColumns(QCPLegend* legend, int rows);

// Where a shown legend stands: in a row of its own above the plot (its entries side by side,
// at the right), or in a column of its own on the plot's right (at the top). Either way it
// never lies over the curves or the texts drawn in the plot; a hidden legend takes no room.
// ApplyLegendLooks puts it above the plot, StackLegendInColumns beside it. The place follows
// the legend's visibility at each replot.
enum class LEGENDPLACE { AbovePlot, BesidePlot };
void KeepLegendOutsidePlot(QCPLegend* legend, LEGENDPLACE place);
