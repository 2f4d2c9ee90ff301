/*
 * Drives the main window's timer by hand and checks how the tip dialog treats its setting: OK with
 * the box ticked leaves it at 0 and the next window stays quiet, while Escape stores nothing. The
 * dialog runs a modal loop inside OnTimer, so a test that expects a tip arms AnswerTip first; its
 * zero timer then fires in that loop and closes the dialog. The last test pins the version line of
 * the about box.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/CAboutDlg.h"
#include "app/CQuillonDlg.h"
#include "app/CTODLinkDlg.h"
#include "platform/MessageBox.h"

namespace {
class TimerDlg : public CQuillonDlg {
public:
  using CQuillonDlg::OnTimer;
};

enum class Answer { TickAndOk, TickAndEscape };

// Answers the tip dialog that the next modal loop shows; counts how often it appeared.
void AnswerTip(Answer answer, int* shown) {
  QTimer::singleShot(0, [answer, shown] {
    auto* tip = qobject_cast<CTODLinkDlg*>(QApplication::activeModalWidget());
    // A failed ASSERT_NE leaves just this lambda; the test body goes on.
    ASSERT_NE(tip, nullptr);
    ++*shown;
    tip->DontShowBox()->setChecked(true);
    if (answer == Answer::TickAndOk) tip->accept();
    else QTest::keyClick(tip, Qt::Key_Escape);
  });
}

class TipOfDay : public ::testing::Test {
protected:
  void SetUp() override {
    QSettings().clear();
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().clear();
  }
};

TEST_F(TipOfDay, OkWithTheBoxTickedSwitchesTheTipOff) {
  int shown = 0;
  {
    TimerDlg dlg;
    AnswerTip(Answer::TickAndOk, &shown);
    dlg.OnTimer();
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(QSettings().value("TipOfDay/Newsletter").toInt(), 0);
  // Next start: no tip.
  TimerDlg dlg;
  // No answer is armed here, so a tip that did appear would wait in its modal loop.
  dlg.OnTimer();
  EXPECT_EQ(shown, 1);
}

TEST_F(TipOfDay, EscapeWritesNothingEvenWithTheBoxTicked) {
  int shown = 0;
  TimerDlg dlg;
  AnswerTip(Answer::TickAndEscape, &shown);
  dlg.OnTimer();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(QSettings().contains("TipOfDay/Newsletter"));
}

TEST_F(TipOfDay, OnlyTheFirstTickOffersTheTip) {
  int shown = 0;
  TimerDlg dlg;
  AnswerTip(Answer::TickAndEscape, &shown);
  dlg.OnTimer();
  dlg.OnTimer();
  EXPECT_EQ(shown, 1);
}

TEST(AboutBox, VersionLine) {
  CAboutDlg about;
  EXPECT_EQ(about.VersionLine(), "Korvane Telvar, Version 1.99");
}
}  // namespace
