/*
 * Fills a property grid from a table of setting definitions and stores each change under the
 * item's profile key. OnInitDialog walks the table, and one builder per kind reads the stored
 * value, adds the grid item and passes its handle to Record. That handle is the link between the
 * grid, m_arrItems and the change message: OnGridItemChanged uses it to find the item's value and
 * its key. A change is first acted on and only then written, and the language note is judged last,
 * from the stored value.
 */
#include "app/CSettingsDlg.h"

#include <QVBoxLayout>

#include <climits>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/SettingsChange.h"
#include "core/SettingsTable.h"
#include "platform/Messaging.h"

namespace {
// The page's margin around the grid, in pixels.
constexpr int kMargin = 11;
// Decimal settings are stored as value × 1000 in an int and are never negative.
constexpr double kDecimalMaximum = INT_MAX / 1000.0;
// The language item, and the note that a new language takes effect at the next start: the
// string table is read once, at start-up.
constexpr int kLanguageItem = 0;
constexpr int kTextLanguageAtNextStart = 1248;
// Read the same way when the page is built and after a change, so the two results can be compared
// directly.
int StoredLanguageSetting() { return ReadSettingInt("Language", "LanguageID"); }
}  // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent) : QWidget(parent) {
  m_pGrid = new CPropertyGrid(this);
  m_pGrid->setObjectName(QStringLiteral("SettingsGrid"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(m_pGrid);
  // Has to be read before the user can change anything; it is the reference for showing or hiding
  // the note.
  m_nStartLanguage = StoredLanguageSetting();
  m_pLanguageNote = new QLabel(UiTextOfId(kTextLanguageAtNextStart), this);
  m_pLanguageNote->setObjectName(QStringLiteral("LanguageNote"));
  m_pLanguageNote->setWordWrap(true);
  m_pLanguageNote->hide();
  layout->addWidget(m_pLanguageNote);
  OnInitDialog();
}

CSettingsDlg::~CSettingsDlg() { m_arrItems.clear(); }

void CSettingsDlg::OnInitDialog() {
  // The format of the manual scaling items depends on the acceleration unit, so it is settled
  // before the table is built.
  const QString scalingFormat = ManualScalingFormat(ReadSettingInt("Units", "Acceleration"));
  m_arrItems.clear();

  m_pGrid->SetTrueFalseStrings(UiTextOfId(259), UiTextOfId(260));
  m_pGrid->SetOkCancelStrings(UiTextOfId(261), UiTextOfId(262));
  m_pGrid->SetDateTimeStrings(UiTextOfId(264), UiTextOfId(190));
  m_pGrid->SetUndefinedString(UiTextOfId(263));
  m_pGrid->SetEmptyString(UiTextOfId(265));

  const SETTINGSTABLE table = BuildSettingsTable(scalingFormat);
  QList<int> sections;
  // Section handles are collected in table order, because an item names its section by position in
  // that list.
  for (const QString& title : table.sections) sections << m_pGrid->AddSection(title);
  for (qsizetype i = 0; i < table.items.size(); ++i) {
    const SETTINGDEF& d = table.items[i];
    // A section number outside the list gives -1 instead of an out-of-range access.
    const int section = sections.value(d.nSection, -1);
    int handle = -1;
    switch (d.nKind) {
      case IT_COMBO:
        handle = AddComboSetting(section, d.strCaption, d.choices, d.nDefault, d.strSection, d.strKey, d.nKind);
        break;
      case IT_INTEGER:
        handle = AddIntSetting(section, d.strCaption, d.nDefault, d.strFormat, d.strSection, d.strKey, d.nKind);
        break;
      case IT_DOUBLE:
        handle = AddDoubleSetting(section, d.strCaption, d.dDefault, d.strFormat, d.strSection, d.strKey, d.nKind);
        break;
      case IT_BOOLEAN:
        handle = AddBoolSetting(section, d.strCaption, d.nDefault, d.strSection, d.strKey, d.nKind);
        break;
      case IT_COLOR:
        handle = AddColorSetting(section, d.strCaption, d.nDefault, d.strSection, d.strKey, d.nKind);
        break;
      case IT_FILE:
        // For a file item the table's format field carries the file filter.
        handle = AddFileSetting(section, d.strCaption, d.strDefault, d.strFormat, d.strSection, d.strKey, d.nKind);
        break;
      case IT_FONT:
        // A font needs two defaults: the size in points from nDefault and the face name from
        // strDefault.
        handle = AddFontSetting(section, d.strCaption, d.nDefault, d.strDefault, d.strSection, d.nKind);
        break;
      default:
        handle = AddStringSetting(section, d.strCaption, d.strDefault, d.strSection, d.strKey, d.nKind);
        break;
    }
    // The table names the manual scaling item by its row; it is translated here to the grid
    // handle, which is what change messages carry. Without a matching row the member keeps its -1.
    if (i == table.nManualScalingItem) m_nManualScalingItem = handle;
  }

  m_pGrid->expandAll();
  m_pGrid->SetGutterWidth(150);
}

int CSettingsDlg::Record(int handle, const QString& profileSection, const QString& key, int kind) {
  // A negative handle means that no item was added, so no key is bound to it. The handle is passed
  // through either way, which lets the builders return the result directly.
  if (handle >= 0) m_arrItems.append(GRIDITEM{handle, profileSection, key, kind});
  return handle;
}

int CSettingsDlg::AddComboSetting(int section, const QString& caption, const QStringList& choices, int defaultIndex,
                                  const QString& profileSection, const QString& key, int kind) {
  // The profile holds the position in the choices, not the text, so reordering a choice list
  // changes the meaning of values already stored.
  const int index = GetProfileInt(profileSection, key, defaultIndex);
  return Record(m_pGrid->AddComboItem(section, caption, choices, index), profileSection, key, kind);
}

int CSettingsDlg::AddIntSetting(int section, const QString& caption, int defaultValue, const QString& format,
                                const QString& profileSection, const QString& key, int kind) {
  const int value = GetProfileInt(profileSection, key, defaultValue);
  // The integer settings are ports, rates and frequencies; a negative one means none is set
  // (a Bluetooth port the device search has not found yet) and shows as undefined.
  return Record(m_pGrid->AddIntegerItem(section, caption, value, format, true, value < 0), profileSection, key, kind);
}

int CSettingsDlg::AddDoubleSetting(int section, const QString& caption, double defaultValue, const QString& format,
                                   const QString& profileSection, const QString& key, int kind) {
  // The default is converted to the stored scale first, so stored and default values take the same
  // way back: 2.5 becomes 2500 and is read as 2.5.
  const double value = DecimalFromProfile(GetProfileInt(profileSection, key, DecimalToProfile(defaultValue)));
  // The upper limit is 2147483.647; a larger number times 1000 would not fit the int in the
  // profile.
  return Record(m_pGrid->AddDoubleItem(section, caption, value, format, true, false, 0.0, kDecimalMaximum),
                profileSection, key, kind);
}

int CSettingsDlg::AddBoolSetting(int section, const QString& caption, int defaultValue, const QString& profileSection,
                                 const QString& key, int kind) {
  // Any stored number other than 0 counts as true.
  const bool value = GetProfileInt(profileSection, key, defaultValue) != 0;
  return Record(m_pGrid->AddBoolItem(section, caption, value), profileSection, key, kind);
}

int CSettingsDlg::AddColorSetting(int section, const QString& caption, int defaultValue,
                                  const QString& profileSection, const QString& key, int kind) {
  // The profile keeps the colour as a signed int, while the grid takes the unsigned COLORREF.
  const auto value = static_cast<COLORREF>(GetProfileInt(profileSection, key, defaultValue));
  return Record(m_pGrid->AddColorItem(section, caption, value), profileSection, key, kind);
}

int CSettingsDlg::AddStringSetting(int section, const QString& caption, const QString& defaultValue,
                                   const QString& profileSection, const QString& key, int kind) {
  const QString value = GetProfileString(profileSection, key, defaultValue);
  return Record(m_pGrid->AddStringItem(section, caption, value), profileSection, key, kind);
}

int CSettingsDlg::AddFileSetting(int section, const QString& caption, const QString& defaultValue,
                                 const QString& filter, const QString& profileSection, const QString& key, int kind) {
  const QString value = GetProfileString(profileSection, key, defaultValue);
  return Record(m_pGrid->AddFileItem(section, caption, value, filter), profileSection, key, kind);
}

// One grid item stands for two profile values, size and face, which sit under fixed names in the
// item's section. The record therefore carries the section and the kind but no key of its own.
int CSettingsDlg::AddFontSetting(int section, const QString& caption, int defaultPoints, const QString& defaultFace,
                                 const QString& profileSection, int kind) {
  const int points = GetProfileInt(profileSection, QStringLiteral("fntSizeV3"), defaultPoints);
  const QString face = GetProfileString(profileSection, QStringLiteral("fntName"), defaultFace);
  // The profile size is in points; the grid font wants a height, which also depends on the display
  // scale.
  const GRIDFONT font{face, FontHeightForProfile(points, g_dDpiScale)};
  return Record(m_pGrid->AddFontItem(section, caption, font), profileSection, QString(), kind);
}

QObject* CSettingsDlg::MainWindow() const {
  // A widget without a parent window is its own window(). Null is returned then, so the page does
  // not name itself as the main window.
  QWidget* top = window();
  return top == this ? nullptr : top;
}

LRESULT CSettingsDlg::OnGridItemChanged(WPARAM wParam, LPARAM /*lParam*/) {
  // A larger value has no matching int handle, and the cast below would turn it into a different
  // number.
  if (wParam > static_cast<WPARAM>(INT_MAX)) return 0;
  const int handle = static_cast<int>(wParam);

  const SETTINGACTION action = ActOnSettingChange(m_arrItems, handle, m_pGrid->FindItem(handle), m_nManualScalingItem);
  if (action.scaling) {
    // A scaling change covers three items with consecutive handles starting at nFirstItem, so
    // those three must stay next to each other in the settings table.
    for (int k = 0; k < 3; ++k) {
      const int item = action.scaling->nFirstItem + k;
      m_pGrid->SetItemFormat(item, action.scaling->strFormat);
      // The format is set in any case, but a value only where the handle leads to an existing
      // decimal item.
      if (const GRIDVALUE* value = m_pGrid->FindItem(item); value && value->nType == IT_DOUBLE) {
        m_pGrid->SetItemValue(item, action.scaling->values[static_cast<size_t>(k)]);
        m_pGrid->Redraw();
      }
    }
  }
  // Posted rather than sent, so the main window handles it after this method has returned and the
  // write below is done.
  if (action.post) PostMessage(MainWindow(), action.post->nMessage, action.post->wParam, action.post->lParam);

  WriteSettingItem(m_arrItems, handle, m_pGrid->FindItem(handle), g_dDpiScale);
  // The setting is read again after the write, so choosing the start language once more hides the
  // note.
  if (handle == kLanguageItem) m_pLanguageNote->setVisible(StoredLanguageSetting() != m_nStartLanguage);
  return 0;
}
