// The main window and its pages fit a 1366x768 laptop screen in both UI languages: the
// window's minimum size is within the screen, opening a view does not make the window grow,
// and every page gets at least the room it needs (its pane scrolls where the screen is too
// narrow for it), so no control lies beyond the reach of the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QSize>
#include <QTabWidget>

#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "core/UiTextsForTest.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {
const QSize kLaptopScreen(1366, 768);

class ScreenFit : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    QSettings().clear();
    // The newsletter tip opens its modal box a second after the main window: on a slow run it
    // would come while a case still runs.
    QSettings().setValue("TipOfDay/Newsletter", 0);
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_SOURCE_DIR "/resources/lang/Quillon.%1.txt")
                                             .arg(QString::fromLatin1(GetParam()))));
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
    RegisterProgramViews();
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().clear();
  }

  // Every page of every pane, shown in turn, is at least as large as it needs to be.
  static void ExpectEveryPageHasItsRoom(CQuillonDlg& dlg) {
    for (QTabWidget* pane : dlg.PaneContainer()->Panes()) {
      for (int i = 0; i < pane->count(); ++i) {
        pane->setCurrentIndex(i);
        QApplication::processEvents();
        QWidget* page = CPaneContainer::WindowAt(pane, i);
        const QSize needed = page->minimumSizeHint().expandedTo(page->minimumSize());
        EXPECT_GE(page->width(), needed.width()) << page->metaObject()->className();
        EXPECT_GE(page->height(), needed.height()) << page->metaObject()->className();
      }
    }
  }
  static void ExpectFitsTheScreen(CQuillonDlg& dlg, const char* after) {
    const QSize minimum = dlg.minimumSizeHint().expandedTo(dlg.minimumSize());
    EXPECT_LE(minimum.width(), kLaptopScreen.width()) << after;
    EXPECT_LE(minimum.height(), kLaptopScreen.height()) << after;
    EXPECT_EQ(dlg.size(), kLaptopScreen) << after;
  }
};

TEST_P(ScreenFit, MainWindowAndItsPagesFitALaptopScreen) {
  CQuillonDlg dlg;
  dlg.setWindowState(Qt::WindowNoState);
  dlg.resize(kLaptopScreen);
  dlg.show();
  QApplication::processEvents();
  ExpectFitsTheScreen(dlg, "at start");
  ExpectEveryPageHasItsRoom(dlg);
}

TEST_P(ScreenFit, OpeningAViewKeepsTheWindowOnTheScreen) {
  CQuillonDlg dlg;
  dlg.setWindowState(Qt::WindowNoState);
  dlg.resize(kLaptopScreen);
  dlg.show();
  QApplication::processEvents();
  const struct {
    unsigned message;
    const char* name;
  } views[] = {{WM_OPEN_FORCE, "force page"},
               {WM_OPEN_MY_SENSORS, "sensor list"},
               {WM_OPEN_NADR_IMPORT, "older database import"},
               {WM_OPEN_FREQ_TOOL, "natural-frequency check"}};
  for (const auto& view : views) {
    PostMessage(&dlg, view.message, 0, 1, MakeMessagePayload(QStringLiteral("Tower A")));
    QApplication::processEvents();
    QApplication::processEvents();
    ExpectFitsTheScreen(dlg, view.name);
  }
  ExpectEveryPageHasItsRoom(dlg);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenFit, ::testing::Values("en", "de"));
}  // namespace
