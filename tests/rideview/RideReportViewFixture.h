#pragma once
// The ride view on the synthetic ride recorded by an acceleration device, opened and evaluated,
// for the tests of its reports: English texts, the report templates, the registered ride
// report callbacks and message boxes noted instead of shown.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "RideTestFiles.h"
#include "RideViewFixture.h"
#include "SyntheticRide.h"
#include "UiTextsForTest.h"
#include "core/Profile.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "projects/MeasKind.h"
#include "reports/ReportTemplates.h"
#include "rideview/RideReportCallbacks.h"

class RideReportViewTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_CATALOGUE));
    InstallEvaluationBodies();
  }
  void SetUp() override {
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
    for (const char* key : {"Acceleration", "Speed", "Jerk", "Distance"}) WriteProfileInt("Units", key, 0);
    RegisterRideReportCallbacks();
    m_main.resize(1200, 900);
  }
  void TearDown() override {
    if (m_view) {
      // A vibration run still working ends before the view goes.
      RunEventsUntil([this] { return !m_view->Engine().m_bPeaksBusy; });
      if (m_view->IsLoaderRunning()) SendMessage(m_view, WM_TAB_CLOSE, 0, 0);
      RunEventsUntil([this] { return !m_view->IsLoaderRunning(); });
      delete m_view;
    }
    for (int code : {kRideReportOtherFileTypes, 17, 21, 22, 23}) SetRideReportCallbacks(code, {});
    for (const char* key : {"Acceleration", "Speed", "Jerk", "Distance"}) WriteProfileInt("Units", key, 0);
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
  }

  // The synthetic ride (1000 Hz) recorded by the acceleration device (as a lift ride, or at an
  // escalator measuring position), opened and evaluated in the ride view.
  void OpenEvaluated(int escalatorPosition, const PROJECTRECORD& project) {
    const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(1000);
    std::vector<double> z(ride.z.size());
    for (size_t i = 0; i < z.size(); ++i) z[i] = ride.z[i] + ridetest::kGravity;
    const QString path = m_dir.filePath(QStringLiteral("Ride 7.TML"));
    const std::vector<double> fast(6 * z.size(), ridetest::kGravity);
    ASSERT_TRUE(ridetest::WriteVR3Samples(path, 0x7, ride.x, ride.y, z, fast, escalatorPosition));
    m_view = new CRideViewProbe(&m_main);
    MEASUREMENTREF ref;
    ref.path = path;
    ref.kind = MEASKIND_RIDE;
    ref.project = project;
    m_view->SetMeasurement(ref);
    m_view->OnInitDialog();
    m_view->resize(1200, 900);
    m_main.show();
    ASSERT_TRUE(RunEventsUntil([this] { return m_view->IsDataLoaded(); }));
    ASSERT_TRUE(WaitForRideEvaluation(*m_view));
  }

  // The line of a report's text that holds the caption.
  static QString LineWith(const QString& text, const QString& caption) {
    for (const QString& line : text.split(QLatin1Char('\n')))
      if (line.contains(caption)) return line.simplified();
    return QString();
  }

  QTemporaryDir m_dir;
  CRideMainStandIn m_main;
  CRideViewProbe* m_view = nullptr;
  QStringList m_boxes;
};
