// Opens the limit-set editor on a fresh project database in a temporary folder with the
// English texts, selects the first predefined set and saves the page as a picture, to look at:
//   limit_dlg_shot OUT.png
// It also stays on screen for a moment when a display is there (xvfb-run + import).
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "UiTextsForTest.h"
#include "projects/CComboBoxFind.h"
#include "projects/CLimitDlg.h"
#include "projects/CLimitTable.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectSchema.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_SOURCE_DIR "/resources/lang/Quillon.en.txt"));
  QTemporaryDir dir;
  PROJECTDBSETTINGS settings;
  settings.driver = QStringLiteral("QSQLITE");
  settings.databaseName = dir.filePath(QStringLiteral("shot.sqlite"));
  CProjectDatabase db(settings);
  if (!CProjectSchema::BringUpToDate(db)) return 1;
  CLimitTable::AddPredefinedLimitSets(db);

  CLimitDlg page(db);
  page.resize(900, 560);
  page.OnInitDialog();
  auto* combo = page.findChild<CComboBoxFind*>(QStringLiteral("1101"));
  combo->setCurrentIndex(combo->FindItemData(1));
  page.OnSelchangeLimitSet();
  page.show();
  QTest::qWait(300);
  if (!page.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  QTest::qWait(1500);
  return 0;
}
