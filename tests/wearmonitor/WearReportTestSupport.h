#pragma once
// The wear report's callbacks against a tab filled by hand: a report job to define into, the
// values read back by name, floor statistics of a given shape.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QSettings>

#include <functional>

#include "core/AppGlobals.h"
#include "core/Profile.h"
#include "core/UiTextsForTest.h"
#include "platform/report/CReportJob.h"
#include "wearmonitor/WearReport.h"

class WearReportCallbacks : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
  void SetUp() override {
    QSettings().remove(QStringLiteral("Units"));
    m_job = CReportJob::Open();
    ASSERT_GT(m_job, 0);
  }
  void TearDown() override {
    CReportJob::Close(m_job);
    m_tab.FreeStatistics();
    QSettings().remove(QStringLiteral("Units"));
  }
  // Statistics of `floors` floors over `days` days for both periods, labels "F0", "F1", ...
  void Floors(int floors, int days) {
    m_tab.FreeStatistics();
    m_tab.m_nFloorCount = floors;
    QStringList labels;
    for (int f = 0; f < floors; ++f) labels << QStringLiteral("F%1").arg(f);
    ASSERT_TRUE(AllocFloorStats(m_tab.m_pStatsPeriod, floors, labels, days, 1));
    ASSERT_TRUE(AllocFloorStats(m_tab.m_pStatsCompare, floors, labels, days, 1));
  }
  void* Context() { return WearReportContext(m_tab); }
  // A variable's or field's text; "<none>" when it is not defined.
  QString Variable(const QString& name) const {
    const REPORTVALUE* v = CReportJob::Find(m_job)->Variables().Find(name);
    return v ? v->strContents : QStringLiteral("<none>");
  }
  QString Field(const QString& name) const {
    const REPORTVALUE* v = CReportJob::Find(m_job)->Fields().Find(name);
    return v ? v->strContents : QStringLiteral("<none>");
  }
  static QVR_ALERTS Alert(int component, int code, int floor = 0) {
    QVR_ALERTS a;
    a.dtTimestamp = COleDateTime(2026, 3, 5, 10, 20, 30);
    a.nComponent = component;
    a.nComponentError = code;
    a.nFloor = floor;
    return a;
  }

  int m_job = 0;
  CQVReportDlg m_tab{MEASUREMENTREF{}};
};
