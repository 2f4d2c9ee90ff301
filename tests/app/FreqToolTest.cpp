// The natural-frequency check as a tab: its form per roping, recalculation on every edit,
// clearing on a change of roping, the close handshake and its opening by the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "core/UiTextsForTest.h"
#include "app/CQuillonDlg.h"
#include "app/CVantoriFreqTool.h"
#include "app/ProgramViews.h"
#include "app/CViewRegistry.h"
#include "platform/Messaging.h"
#include "support/MessageRecorder.h"
#include "platform/CPaneContainer.h"
#include "support/FiguresForUser.h"
#include "support/NoTipOfDay.h"

using testsupport::CMessageRecorder;
using testsupport::RECORDEDMESSAGE;

namespace {
// Drives the natural-frequency form as a user would, by typing into its numbered input slots and
// reading the result texts back. Inputs, results and judgement rows are addressed by index, so the
// tests pin both the order of the slots and the texts shown in them. A result has two ways of
// showing no value: empty text and "-". The last two tests leave the figures aside and post window
// messages, which arrive only once the event loop runs.
constexpr unsigned kTabClose = 0x8017;
constexpr unsigned kTabClosed = 0x8018;
constexpr unsigned kOpenFreqToolCommand = 0x8070;
// Result statics: rotational 0..6, k' 7, K 8, fNL..fFL 9..12, rfFL 13, rfNL 14, judgements 15..21.
constexpr int kFs = 0, kKPrime = 7, kK = 8, kFNL = 9;

// Selecting everything first makes the first key replace the old text. Each key is an edit of its
// own, so typing "36.2x" passes through "36.2" before it ends in text that is no number.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

TEST(FreqTool, OpensWithZerosAndEmptyResultsOnOneToOne) {
  // The label pattern is set before the tool is built. %1 takes the slot number plus one and %2
  // the name, so slot 0 reads "No. 1" and slot 10 reads "No. 11".
  SetUiText(918, QStringLiteral("No. %1\t%2"));
  CVantoriFreqTool tool;
  EXPECT_EQ(tool.TabBar()->count(), 3);
  EXPECT_EQ(tool.TabBar()->tabText(0), "1:1");
  EXPECT_EQ(tool.TabBar()->tabText(1), "2:1");
  EXPECT_EQ(tool.TabBar()->tabText(2), "UA 2:1");
  EXPECT_EQ(tool.TabBar()->currentIndex(), 0);
  for (int slot = 0; slot < 20; ++slot) {
    EXPECT_EQ(tool.InputEdit(slot)->text(), "0") << slot;
    // The 1:1 form uses slots 0 to 13; slots 14 to 19 exist but stay hidden, with empty labels.
    EXPECT_EQ(tool.InputEdit(slot)->isHidden(), slot >= 14) << slot;
  }
  for (int i = 0; i < 22; ++i) EXPECT_TRUE(tool.Result(i)->text().isEmpty()) << i;
  EXPECT_EQ(tool.InputEdit(0)->objectName(), "1287");
  EXPECT_EQ(tool.InputEdit(1)->objectName(), "1297");
  EXPECT_EQ(tool.InputEdit(10)->objectName(), "1336");
  EXPECT_EQ(tool.Result(14)->objectName(), "1405");
  EXPECT_EQ(tool.InputLabel(0)->text(), QString::fromUtf8("No. 1\t额定速度"));
  EXPECT_EQ(tool.InputSymbol(12)->text(), "Dep");
  EXPECT_EQ(tool.InputUnit(0)->text(), "m/min");
  EXPECT_TRUE(tool.InputLabel(14)->text().isEmpty());
  EXPECT_EQ(tool.InputEdit(2)->toolTip(), "1650+250=1900");
  EXPECT_TRUE(tool.InputEdit(13)->toolTip().startsWith("Synchronous Motor=1\n"));
  EXPECT_EQ(tool.Formula(1)->text(), "K=n^2xKtxk'/Ht/(nxKt+nxk'/Ht)");
  EXPECT_EQ(tool.JudgeLower(0)->text(), testsupport::FiguresForUser(QStringLiteral("fNLx0.9")));
  EXPECT_TRUE(tool.JudgeLabel(5)->text().isEmpty());
}

TEST(FreqTool, EveryEditRecalculates) {
  CVantoriFreqTool tool;
  Type(tool.InputEdit(5), "36.2");  // A
  EXPECT_EQ(tool.Result(kKPrime)->text(), "362.000");
  EXPECT_EQ(tool.Result(kK)->text(), "-");
  Type(tool.InputEdit(7), "6");   // n
  Type(tool.InputEdit(8), "20");  // kt
  Type(tool.InputEdit(3), "30");  // Ht
  // With n=6, Kt=20, Ht=30 and k'=362, k'/Ht is 12.067, so K = 36x20x12.067 / (6x20 + 6x12.067) =
  // 8688 / 192.4 = 45.156. While n, Kt and Ht were still 0, K showed "-".
  EXPECT_EQ(tool.Result(kK)->text(), "45.156");
  EXPECT_EQ(tool.Result(kFNL)->text(), "-");
  Type(tool.InputEdit(2), "1900");  // W
  EXPECT_EQ(tool.Result(kFNL)->text(), "2.429");
  EXPECT_EQ(tool.Result(kFs)->text(), "-");  // no sheave diameter
  EXPECT_EQ(tool.Result(15)->text(), "-");
}

TEST(FreqTool, InputThatIsNoNumberIsMarkedAndChangesNothing) {
  CVantoriFreqTool tool;
  Type(tool.InputEdit(5), "36.2");
  ASSERT_EQ(tool.Result(kKPrime)->text(), "362.000");
  Type(tool.InputEdit(5), "36.2x");
  EXPECT_EQ(tool.Result(kKPrime)->text(), "362.000");
  EXPECT_FALSE(tool.InputEdit(5)->styleSheet().isEmpty());
  // The stored input keeps the last valid number, which is why k' still shows the value for 36.2
  // while the box holds other text.
  EXPECT_EQ(tool.Inputs()[5], 36.2);
  Type(tool.InputEdit(5), "40");
  EXPECT_TRUE(tool.InputEdit(5)->styleSheet().isEmpty());
  // 40 is a number, so the mark goes and the calculation runs again; it yields no k', and the
  // earlier 362.000 must not stay behind.
  EXPECT_EQ(tool.Result(kKPrime)->text(), "-");
}

TEST(FreqTool, ChangingTheRopingClearsEveryInput) {
  SetUiText(918, QStringLiteral("No. %1\t%2"));
  CVantoriFreqTool tool;
  // The form switches within this call, so the checks need no event processing.
  tool.TabBar()->setCurrentIndex(2);
  for (int slot = 0; slot < 20; ++slot) EXPECT_FALSE(tool.InputEdit(slot)->isHidden()) << slot;
  EXPECT_EQ(tool.InputSymbol(10)->text(), "Dbp");
  EXPECT_EQ(tool.InputLabel(10)->text(), QString::fromUtf8("No. 11\t顶部滑轮直径"));
  EXPECT_EQ(tool.JudgeLower(6)->text(), "rfNL");
  Type(tool.InputEdit(0), "90");
  Type(tool.InputEdit(19), "1.5");
  EXPECT_EQ(tool.Inputs()[19], 1.5);

  tool.TabBar()->setCurrentIndex(0);
  for (int slot = 0; slot < 20; ++slot) {
    EXPECT_EQ(tool.InputEdit(slot)->text(), "0") << slot;
    EXPECT_EQ(tool.Inputs()[slot], 0.0) << slot;
    EXPECT_EQ(tool.InputEdit(slot)->isHidden(), slot >= 14) << slot;
  }
  // Recalculated with the zeros: nothing can be computed but the motor's 0.
  EXPECT_EQ(tool.Result(kFs)->text(), "-");
  EXPECT_EQ(tool.Result(1)->text(), "0.000");
  // rfFL is empty rather than "-", as it has no place in the 1:1 form; the seventh judgement row
  // is blank for the same reason.
  EXPECT_TRUE(tool.Result(13)->text().isEmpty());
  EXPECT_TRUE(tool.JudgeLower(6)->text().isEmpty());
}

TEST(FreqTool, AnswersTabCloseAtOnce) {
  QWidget main;
  auto* tool = new CVantoriFreqTool(&main);
  CMessageRecorder recorder(&main);
  // The two parameters are arbitrary values that must come back unchanged in the answer to the
  // parent window, where the recorder listens.
  PostMessage(tool, kTabClose, 3012, 0x55);
  QApplication::processEvents();
  EXPECT_EQ(recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{kTabClosed, 3012, 0x55}}));
}

TEST(FreqTool, MainWindowOpensItAsATabOnRequest) {
  FillUiTextsWithIds();
  RegisterProgramViews();
  testsupport::SwitchOffTipOfDay();
  CQuillonDlg main;
  PostMessage(&main, kOpenFreqToolCommand);
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  ASSERT_NE(pane, nullptr);
  auto* tool = qobject_cast<CVantoriFreqTool*>(CPaneContainer::CurrentWindow(pane));
  ASSERT_NE(tool, nullptr);
  // FillUiTextsWithIds turns each text into its number, so "#552" shows which text the tab title
  // uses, whatever the language.
  EXPECT_EQ(pane->tabText(pane->currentIndex()), "#552");
}
}  // namespace
