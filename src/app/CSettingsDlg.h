#pragma once
// The settings page: one property grid with the program settings (see SettingsTable.h), each
// item bound to a profile key. The profile is the store; the page reads every key once when it
// is built and writes a key only when the user changes its item.
#include <QLabel>
#include <QList>
#include <QWidget>

#include "core/GridItem.h"
#include "platform/CPropertyGrid.h"
#include "platform/MessageMap.h"


class CSettingsDlg : public QWidget {
  Q_OBJECT
public:
  explicit CSettingsDlg(QWidget* parent = nullptr);
  ~CSettingsDlg() override;

  CPropertyGrid& Grid() const noexcept { return *m_pGrid; }
  const QList<GRIDITEM>& Items() const noexcept { return m_arrItems; }
  int ManualScalingItem() const noexcept { return m_nManualScalingItem; }
  // The note under the grid that a new UI language takes effect at the next start; shown
  // while the stored language differs from the one the page was built with.
  const QLabel& LanguageNote() const noexcept { return *m_pLanguageNote; }

  // A change of an item, reported by the grid: wParam the item handle, lParam not used.
  // Acts on the changes that need it while the profile still holds the old value, then writes
  // the new value under the item's key. Answers 0.
  LRESULT OnGridItemChanged(WPARAM wParam, LPARAM lParam);

private:
  // Builds the grid from the profile; writes nothing.
  void OnInitDialog();

  // The item builders: each reads the item's value from the profile with the given default,
  // adds the item to a grid section, records its key and kind and answers its handle.
  int AddComboSetting(int section, const QString& caption, const QStringList& choices, int defaultIndex,
                      const QString& profileSection, const QString& key, int kind);
  int AddIntSetting(int section, const QString& caption, int defaultValue, const QString& format,
                    const QString& profileSection, const QString& key, int kind);
  int AddDoubleSetting(int section, const QString& caption, double defaultValue, const QString& format,
                       const QString& profileSection, const QString& key, int kind);
  int AddBoolSetting(int section, const QString& caption, int defaultValue, const QString& profileSection,
                     const QString& key, int kind);
  int AddColorSetting(int section, const QString& caption, int defaultValue, const QString& profileSection,
                      const QString& key, int kind);
  int AddStringSetting(int section, const QString& caption, const QString& defaultValue,
                       const QString& profileSection, const QString& key, int kind);
  int AddFileSetting(int section, const QString& caption, const QString& defaultValue, const QString& filter,
                     const QString& profileSection, const QString& key, int kind);
  int AddFontSetting(int section, const QString& caption, int defaultPoints, const QString& defaultFace,
                     const QString& profileSection, int kind);
  int Record(int handle, const QString& profileSection, const QString& key, int kind);

  // The window the page's messages go to: the main window it sits in.
  QObject* MainWindow() const;

  CPropertyGrid* m_pGrid = nullptr;
  QLabel* m_pLanguageNote = nullptr;
  int m_nStartLanguage = 0;  // the language setting when the page was built: the one in use
  QList<GRIDITEM> m_arrItems;
  int m_nManualScalingItem = -1;
  CMessageMap m_messageMap{this, {{WM_GRID_ITEM_CHANGED, &CSettingsDlg::OnGridItemChanged}}};
};
