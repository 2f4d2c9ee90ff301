#pragma once
// What the escalator tabs' tests share: a campaign in a temporary folder, a top-level window
// that stands for the main window (its posted messages recorded), and message boxes answered
// with `answer` and collected in `boxes`. Each test class sets `ref` and opens its own tab.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <vector>

#include "EscalatorTestRecordings.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "projects/MeasurementRef.h"
#include "support/MessageRecorder.h"

namespace escalatortest {

template <typename Tab>
class EscalatorTabFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(dir.isValid());
    campaign = MakeCampaign(dir.path());
    ASSERT_FALSE(campaign.isEmpty());
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      boxes.push_back(box.strText);
      return answer;
    });
  }
  void TearDown() override {
    tab.reset();
    SetMessageBoxHandler({});
  }
  void Write(const char* name, const RECORDING& spec) {
    ASSERT_TRUE(WriteRecording(QDir(campaign).filePath(QString::fromLatin1(name)), spec));
  }
  // Two runs on the steps and one on the handrail of `handrailSide` (0 left, 1 right), all up.
  void WriteTwoStepRunsAndAHandrailRun(int handrailSide) {
    RECORDING steps;
    steps.direction = 0;
    Write("Steps/00000001.TML", steps);
    Write("Steps/00000002.TML", steps);
    RECORDING handrail = steps;
    handrail.mask = 0x1;
    handrail.side = handrailSide;
    handrail.id = QStringLiteral("HAND");
    Write("Handrail/00000003.TML", handrail);
  }
  void RecordMainWindowMessages() { recorder = std::make_unique<testsupport::CMessageRecorder>(&mainWindow); }
  int CountMessages(unsigned message) {
    int n = 0;
    for (const auto& m : recorder->Messages()) n += m.message == message ? 1 : 0;
    return n;
  }

  QTemporaryDir dir;
  QString campaign;
  MEASUREMENTREF ref;
  QWidget mainWindow;
  std::unique_ptr<Tab> tab;
  std::unique_ptr<testsupport::CMessageRecorder> recorder;
  int answer = IDNO;
  std::vector<QString> boxes;
};

}  // namespace escalatortest
