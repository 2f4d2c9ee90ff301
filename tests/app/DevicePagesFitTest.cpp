// The load-device and the acceleration-device page in a pane as narrow as a 1366x768 screen
// leaves them, in English and in German, with every field filled, the sample rates shown and
// a long project name on the move button: the page needs no more room than the pane has,
// nothing lies outside it and no text is cut. And on a wide pane the same holds.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

#include <memory>
#include <vector>

#include "ScreenTextCheck.h"
#include "core/UiTextsForTest.h"
#include "pages/CPV12Dlg.h"
#include "pages/CTAVDlg.h"
#include "pages/CVR3Dlg.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ProjectRecord.h"
#include "support/FiguresForUser.h"

namespace {
// The right pane's page area at 1366x768, and a wide one.
const QSize kNarrowPane(700, 670);
const QSize kWidePane(1200, 670);

struct FILLEDFIELD {
  int id;
  const char* text;
};

// The widest values the pages show, in the fields both pages have (their ids are the same);
// figures with a point and the date's month are written in the UI language's form.
const FILLEDFIELD kDeviceFields[] = {
    {CTAVDlg::IDC_ID, "0A362C3D4E5F"}, {CTAVDlg::IDC_CALIB, "15 Mar 2025"}, {CTAVDlg::IDC_VERSION, "V 3.75"},
    {CTAVDlg::IDC_MEMORY, "32.00 GB"},  {CTAVDlg::IDC_BATTERY, "14.50 Ah"}};
const FILLEDFIELD kAxisFields[] = {{CVR3Dlg::IDC_AXIS_X_VALUE, "\u00b116 g, 1000 Hz"},
                                   {CVR3Dlg::IDC_AXIS_Y_VALUE, "\u00b116 g, 1000 Hz"},
                                   {CVR3Dlg::IDC_AXIS_Z_VALUE, "\u00b116 g, 1000 Hz"},
                                   {CVR3Dlg::IDC_AXIS_Z2_VALUE, "\u00b116 g, 6000 Hz"}};

class DevicePagesFit : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    QSettings().clear();
    ASSERT_TRUE(LoadScreenLanguage(QString::fromLatin1(GetParam()), m_texts));
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().clear();
  }

  // The page filled as after a download, with a project chosen, shown at `pane` size: what
  // lies outside or is cut (the values and the project name are no catalogue texts).
  QStringList LayoutFaults(CDevicePage& page, const std::vector<FILLEDFIELD>& fields, QSize pane) {
    for (const FILLEDFIELD& field : fields) {
      auto* label = qobject_cast<QLabel*>(page.Control(field.id));
      EXPECT_NE(label, nullptr) << field.id;
      if (label == nullptr) continue;
      const QString text = QString::fromUtf8(field.text);
      label->setText(field.id == CTAVDlg::IDC_CALIB   ? QLocale().toString(QDate(2025, 3, 15), QStringLiteral("d MMM yyyy"))
                     : field.id == CTAVDlg::IDC_VERSION ? text
                                                        : testsupport::FiguresForUser(text));
    }
    PROJECTRECORD project;
    project.DataID = 4;
    project.Name = QStringLiteral("Tower 12 north entrance, lift 3 of the east wing");
    PostMessage(&page, WM_PROJECT_SELECTED, 0, 0, MakeMessagePayload(project));
    QCoreApplication::sendPostedEvents();

    QStringList faults;
    const QSize needed = page.minimumSizeHint();
    if (needed.width() > kNarrowPane.width() || needed.height() > kNarrowPane.height())
      faults << QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height());
    page.resize(pane);
    page.show();
    QApplication::processEvents();
    for (const QString& fault : ScreenFaults(&page, m_texts)) {
      if (!fault.startsWith(QLatin1String("not in the catalogue"))) faults << fault;
    }
    page.hide();
    return faults;
  }

  SCREENTEXTS m_texts;
};

TEST_P(DevicePagesFit, TheLoadDevicePageFitsANarrowPaneAndAWideOne) {
  for (const QSize pane : {kNarrowPane, kWidePane}) {
    CTAVDlg page;
    const std::vector<FILLEDFIELD> fields(std::begin(kDeviceFields), std::end(kDeviceFields));
    const QStringList faults = LayoutFaults(page, fields, pane);
    EXPECT_TRUE(faults.isEmpty()) << pane.width() << ": " << faults.join(QLatin1Char('\n')).toStdString();
  }
}

TEST_P(DevicePagesFit, TheAccelerationDevicePageFitsANarrowPaneAndAWideOne) {
  for (const QSize pane : {kNarrowPane, kWidePane}) {
    CVR3Dlg page;
    // The sample rates, as once the device's configuration is known.
    for (int id = CVR3Dlg::IDC_RATE_GROUP; id <= CVR3Dlg::IDC_SAVE_RATES; ++id) page.Control(id)->show();
    std::vector<FILLEDFIELD> fields(std::begin(kDeviceFields), std::end(kDeviceFields));
    fields.insert(fields.end(), std::begin(kAxisFields), std::end(kAxisFields));
    const QStringList faults = LayoutFaults(page, fields, pane);
    EXPECT_TRUE(faults.isEmpty()) << pane.width() << ": " << faults.join(QLatin1Char('\n')).toStdString();
  }
}

// The 12-channel unit's page as the main window shows it at 1366x768 (675 px wide), and in a
// wide pane: its groups of settings fit without the row scrolling sideways, none is cut.
TEST_P(DevicePagesFit, TheTwelveChannelPageFitsTheLaptopScreenAndAWidePane) {
  for (const QSize pane : {QSize(675, 670), kWidePane}) {
    CPV12Dlg page;
    const QSize needed = page.minimumSizeHint();
    QStringList faults;
    if (needed.width() > pane.width() || needed.height() > pane.height())
      faults << QStringLiteral("needs %1x%2").arg(needed.width()).arg(needed.height());
    page.resize(pane);
    page.show();
    QApplication::processEvents();
    for (const QString& fault : ScreenFaults(&page, m_texts))
      if (!fault.startsWith(QLatin1String("not in the catalogue"))) faults << fault;
    for (const QScrollArea* row : page.findChildren<QScrollArea*>())
      if (row->horizontalScrollBar()->maximum() > 0)
        faults << QStringLiteral("the settings scroll sideways by %1 px").arg(row->horizontalScrollBar()->maximum());
    page.hide();
    EXPECT_TRUE(faults.isEmpty()) << pane.width() << ": " << faults.join(QLatin1Char('\n')).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DevicePagesFit, ::testing::Values("en", "de"));
}  // namespace
