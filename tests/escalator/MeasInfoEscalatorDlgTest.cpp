// The escalator measurement question: Apply only with complete choices, the side only for a
// handrail, Cancel keeps the choices unset; asked through its registration with the sensor
// position chosen beforehand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <vector>

#include "escalator/CMeasInfoEscalatorDlg.h"
#include "escalator/EscalatorRecordingQuestion.h"
#include "projects/CProjectTreeFileCommands.h"
#include "support/ModalDialog.h"
#include "platform/MessageBox.h"

namespace {

// Looks the radio button up by its Qt object name, at any depth below the dialog. The callers
// dereference the result directly, so the name must exist. The digit is the choice: positioning0
// handrail, positioning1 steps; direction0 up, direction1 down; side0 left, side1 right.
QRadioButton* Radio(QDialog& d, const char* name) { return d.findChild<QRadioButton*>(name); }
// Clicks the button that ends the dialog with IDOK once the choices are complete; "button2", used
// further down, ends it with IDCANCEL.
void Apply(QDialog& d) { d.findChild<QPushButton*>("button1")->click(); }

TEST(MeasInfoEscalatorDlg, HandrailNeedsDirectionAndSideBeforeApplyCloses) {
  CMeasInfoEscalatorDlg dlg;
  EXPECT_EQ(dlg.m_nPositioning, -1);
  EXPECT_EQ(dlg.m_nDirection, -1);
  EXPECT_EQ(dlg.m_nHandrailSide, -1);
  dlg.m_strInfo = "14.06.2024 12:30:00 ID: Hall 3";
  QString info;
  std::vector<bool> stillOpen;
  // Set before DoModal, which returns only after the dialog has closed. What the handler sees goes
  // into locals captured by reference and is checked afterwards.
  OnModalDialog([&](QDialog& d) {
    info = d.findChild<QLabel*>("static1294")->text();
    Radio(d, "positioning0")->click();
    Apply(d);  // no direction, no side
    // A refused Apply leaves the dialog visible, so each incomplete attempt adds true. The third,
    // complete one is not recorded; its proof is the IDOK.
    stillOpen.push_back(d.isVisible());
    Radio(d, "direction1")->click();
    Apply(d);  // no side
    stillOpen.push_back(d.isVisible());
    Radio(d, "side1")->click();
    Apply(d);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(info, "14.06.2024 12:30:00 ID: Hall 3");
  EXPECT_EQ(stillOpen, (std::vector<bool>{true, true}));
  EXPECT_EQ(dlg.m_nPositioning, CMeasInfoEscalatorDlg::kHandrail);
  EXPECT_EQ(dlg.m_nDirection, CMeasInfoEscalatorDlg::kDown);
  EXPECT_EQ(dlg.m_nHandrailSide, CMeasInfoEscalatorDlg::kRight);
}

TEST(MeasInfoEscalatorDlg, StepsDisableTheSideAndNeedOnlyTheDirection) {
  CMeasInfoEscalatorDlg dlg;
  bool sideEnabledForHandrail = false;
  bool sideEnabledForSteps = true;
  OnModalDialog([&](QDialog& d) {
    Radio(d, "positioning0")->click();
    sideEnabledForHandrail = Radio(d, "side0")->isEnabled();
    Radio(d, "positioning1")->click();
    // Read straight after the click, so the side buttons have to follow the positioning within the
    // click itself.
    sideEnabledForSteps = Radio(d, "side0")->isEnabled();
    Radio(d, "direction0")->click();
    Apply(d);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(sideEnabledForHandrail);
  EXPECT_FALSE(sideEnabledForSteps);
  EXPECT_EQ(dlg.m_nPositioning, CMeasInfoEscalatorDlg::kSteps);
  EXPECT_EQ(dlg.m_nDirection, CMeasInfoEscalatorDlg::kUp);
  // No side was clicked, so the unset value comes through although the dialog ended with IDOK.
  EXPECT_EQ(dlg.m_nHandrailSide, -1);
}

TEST(MeasInfoEscalatorDlg, TheSideStartsDisabledUnlessAHandrailIsPreset) {
  const struct {
    int preset;
    bool sideEnabled;
  } cases[] = {{-1, false}, {CMeasInfoEscalatorDlg::kSteps, false}, {CMeasInfoEscalatorDlg::kHandrail, true}};
  for (const auto& c : cases) {
    CMeasInfoEscalatorDlg dlg;
    // The preset has to be in place before DoModal, as the handler reads the side buttons without
    // clicking any positioning first.
    dlg.m_nPositioning = c.preset;
    std::vector<bool> enabled;
    OnModalDialog([&](QDialog& d) {
      enabled = {Radio(d, "side0")->isEnabled(), Radio(d, "side1")->isEnabled()};
      d.findChild<QPushButton*>("button2")->click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(enabled, (std::vector<bool>{c.sideEnabled, c.sideEnabled})) << "preset " << c.preset;
  }
}

TEST(MeasInfoEscalatorDlg, ASideChosenForAHandrailIsKeptWhenStepsAreChosenAfterwards) {
  CMeasInfoEscalatorDlg dlg;
  bool sideStillChecked = false;
  OnModalDialog([&](QDialog& d) {
    Radio(d, "positioning0")->click();
    Radio(d, "side1")->click();
    Radio(d, "positioning1")->click();
    // Disabling must not uncheck: the side is still marked but can no longer be changed.
    sideStillChecked = Radio(d, "side1")->isChecked() && !Radio(d, "side1")->isEnabled();
    Radio(d, "direction0")->click();
    Apply(d);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(sideStillChecked);
  EXPECT_EQ(dlg.m_nPositioning, CMeasInfoEscalatorDlg::kSteps);
  // With steps the side may therefore be -1 or a leftover choice, so only m_nPositioning tells
  // whether the side has a meaning.
  EXPECT_EQ(dlg.m_nHandrailSide, CMeasInfoEscalatorDlg::kRight);
}

TEST(MeasInfoEscalatorDlg, CancelLeavesTheChoicesUnset) {
  CMeasInfoEscalatorDlg dlg;
  OnModalDialog([](QDialog& d) {
    // Positioning and direction are complete for steps, so Apply would be accepted here; the -1
    // values below are due to Cancel alone.
    Radio(d, "positioning1")->click();
    Radio(d, "direction0")->click();
    d.findChild<QPushButton*>("button2")->click();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_nPositioning, -1);
  EXPECT_EQ(dlg.m_nDirection, -1);
}

TEST(MeasInfoEscalatorDlg, TheRegisteredQuestionStartsWithThePositionChosenBeforehand) {
  RegisterEscalatorRecordingQuestion();
  bool handrailChecked = false;
  bool sideEnabled = false;
  OnModalDialog([&](QDialog& d) {
    handrailChecked = Radio(d, "positioning0")->isChecked();
    sideEnabled = Radio(d, "side0")->isEnabled();
    Radio(d, "direction1")->click();
    // Works without clicking a positioning first because the preset handrail has enabled the side;
    // Qt ignores click() on a disabled button.
    Radio(d, "side0")->click();
    Apply(d);
  });
  const auto choice = CProjectTreeFileCommands::AskEscalatorQuestion(nullptr, "info", CMeasInfoEscalatorDlg::kHandrail);
  // The registration outlives the call, so it is removed before the assertions: a failing
  // ASSERT_TRUE leaves the test at once and would otherwise keep it for later tests. The last
  // check also relies on the removal.
  CProjectTreeFileCommands::SetEscalatorQuestion({});
  EXPECT_TRUE(handrailChecked);
  EXPECT_TRUE(sideEnabled);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->positioning, CMeasInfoEscalatorDlg::kHandrail);
  EXPECT_EQ(choice->direction, CMeasInfoEscalatorDlg::kDown);
  EXPECT_EQ(choice->side, CMeasInfoEscalatorDlg::kLeft);
  // Without a registered question nothing is asked and the answer is Cancel.
  EXPECT_FALSE(CProjectTreeFileCommands::AskEscalatorQuestion(nullptr, "info", -1).has_value());
}

}  // namespace
