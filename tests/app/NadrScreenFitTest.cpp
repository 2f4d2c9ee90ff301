// The inspection-system page, the inspection test view and the hydraulic view in a tab as
// narrow as the right pane of a 1366x768 laptop screen, in English and in German: no control
// lies outside the tab and no text is cut, without the tab scrolling sideways.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include <functional>
#include <memory>

#include "ScreenTextCheck.h"
#include "core/UiTextsForTest.h"
#include "nadr/units/CNadrDOVDlg.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/CNADRHydViewDlg.h"
#include "platform/MessageBox.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementRef.h"

namespace {
// The room of a tab in the right pane at 1366x768.
const QSize kNadrNarrowTab(690, 650);

MEASUREMENTREF NadrFitMeasurement(const char* path) {
  MEASUREMENTREF ref;
  ref.kind = MEASKIND_NADR;
  ref.path = QLatin1String(path);
  ref.measName = QStringLiteral("0001");
  ref.projectName = QStringLiteral("0815");
  return ref;
}

class NadrScreenFit : public ::testing::TestWithParam<const char*> {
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

  // The faults of `page` placed in a window of the narrow tab's size, as a tab holds it: the
  // page gets the tab's room whatever it would like to have.
  QStringList FaultsInNarrowTab(const char* name, std::unique_ptr<QWidget> page, const QSize& tab = kNadrNarrowTab) {
    QWidget window;
    window.setWindowTitle(QString::fromLatin1(name));
    window.setFixedSize(tab);
    QWidget* shown = page.release();  // the window owns it now
    shown->setParent(&window);
    shown->setGeometry(QRect(QPoint(), tab));
    window.show();
    QApplication::processEvents();
    // With QUILLON_SHOT_DIR set, the tab is saved there as <name>-<language>.png for a look.
    if (const QString folder = qEnvironmentVariable("QUILLON_SHOT_DIR"); !folder.isEmpty())
      EXPECT_TRUE(window.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, window.windowTitle(),
                                                                        QString::fromLatin1(GetParam()))));
    return ScreenFaults(&window, m_texts, false);
  }

  SCREENTEXTS m_texts;
};

TEST_P(NadrScreenFit, PageAndViewsFitANarrowTab) {
  const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> pages[] = {
      {"inspection-system page", [] { return std::make_unique<CNadrDOVDlg>(); }},
      {"inspection test view",
       [] { return std::make_unique<CNADRA17ViewDlg>(NadrFitMeasurement("/nonexistent/NADR")); }},
      {"hydraulic view",
       [] {
         auto view = std::make_unique<CNADRHydViewDlg>(NadrFitMeasurement("/nonexistent/NADRHYD"));
         view->SetHydraulicLabels();
         return view;
       }},
  };
  for (const auto& [name, make] : pages) {
    const QStringList faults = FaultsInNarrowTab(name, make());
    EXPECT_TRUE(faults.isEmpty()) << name << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, NadrScreenFit, ::testing::Values("en", "de"));

}  // namespace
