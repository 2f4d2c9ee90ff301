#pragma once
// What a change of a settings-page item does, apart from the widgets: the actions taken while
// the profile still holds the old value, then the write of the new value under the item's key.
//
// Before the write:
// - item 1 (acceleration unit): the three manual chart scalings are converted into the new
//   unit, rounded to its decimals and stored; the page shows them with the new format;
// - items 3, 4, 5, 7, 8 (speed, distance, load, diameter, rope-diameter unit): the unit-changed
//   message goes to the main window with the new index and the stored old one;
// - items 71 to 74 (device tabs): the show-tab message with the new and the old value (1 show,
//   0 hide; an absent key counts as 1).
// Every other item is only written.
#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "core/GridItem.h"
#include "platform/GridValue.h"
#include "platform/ProgramMessage.h"

struct SETTINGPOST {
  unsigned nMessage = 0;
  WPARAM wParam = 0;  // the new value
  LPARAM lParam = 0;  // the value still stored
};

struct MANUALSCALING {
  int nFirstItem = 0;             // handle of the first of the three items
  QString strFormat;              // display format in the new unit
  std::array<double, 3> values{};  // the new values, as stored
};

struct SETTINGACTION {
  std::optional<SETTINGPOST> post;
  std::optional<MANUALSCALING> scaling;
};

// The integer value of a grid item: the index of a combo or the number of an integer item;
// nothing when the item is missing, undefined or of another type.
std::optional<int> GridIntValue(const GRIDVALUE* item);

// The actions of a change of item `handle` taken before the write; `item` is the grid item
// (nullptr when the grid has none), `manualScalingItem` the handle of the first scaling item.
// Rescaling writes the three scaling keys itself; the message is left to the caller to post.
SETTINGACTION ActOnSettingChange(const QList<GRIDITEM>& items, int handle, const GRIDVALUE* item,
                                 int manualScalingItem);

// Writes the grid item's value under the key of the first record with that handle, by the
// record's kind; a missing, undefined or mistyped grid item writes the kind's fallback (0,
// 0.0, white, an empty text; a font nothing). False when nothing was written.
bool WriteSettingItem(const QList<GRIDITEM>& items, int handle, const GRIDVALUE* item, double displayScale);
