#pragma once
// The inspection test view with a kind's result panel in front: the panel's texts, shown
// controls and label colours, the profile's units for the time of a test, and a window shot.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cstdint>
#include <vector>

#include "NadrViewFixture.h"
#include "controls/CColorStatic.h"
#include "core/Profile.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"

namespace nadrviewtest {

// Sets profile units for the time of a scope and puts them back to the defaults.
class CUnitsForTest {
public:
  CUnitsForTest(int load, int speed, int acceleration, int distance = 0) {
    WriteProfileInt("Units", "Load", load);
    WriteProfileInt("Units", "Speed", speed);
    WriteProfileInt("Units", "Acceleration", acceleration);
    WriteProfileInt("Units", "Distance", distance);
  }
  ~CUnitsForTest() {
    for (const char* key : {"Load", "Speed", "Acceleration", "Distance"}) WriteProfileInt("Units", key, 0);
  }
};

// A brake run upward at `speed` m/s for `runTime` s, braked at 2 m/s², with 4 s of rest
// before and 10 s after it.
inline SIMKINEMATICS NadrBrakeScript(double speed, double runTime) {
  SIMKINEMATICS script;
  script.restBefore = 4.0;
  script.speed = speed;
  script.runTime = runTime;
  script.deceleration = 2.0;
  script.restAfter = 10.0;
  script.noise = 0.01;
  return script;
}

// The lift of the kinds' worked examples: car and counterweight as given, rated load 1000 kg
// unless given, 1 m/s, four ropes, 1:1.
inline void NadrKindLift(PROJECTRECORD& r, double car, double counterweight, double rated = 1000) {
  r.weightCar = car;
  r.weightCW = counterweight;
  r.ratedLoad = rated;
  r.ratedSpeed = 1.0;
  r.ropeCount = 4;
  r.SuspIn = 1;
  r.SuspOut = 1;
}

class NadrViewKindPanel : public NadrView {
protected:
  // The list row of the first test of `code`; -1 without one.
  int RowOfCode(std::uint8_t code) const {
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row)
      if (m_view->Runner().Tests()[static_cast<std::size_t>(m_view->TestList()->GetItemData(row))].type == code) return row;
    return -1;
  }
  QString Text(int id) const {
    QWidget* control = m_view->Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    return {};
  }
  // The ids of the shown panel controls.
  std::vector<int> Shown() const {
    std::vector<int> ids;
    for (int id = 1214; id <= 1248; ++id)
      if (!m_view->Control(id)->isHidden()) ids.push_back(id);
    for (int id : {1264, 1265, 1266, 1267})
      if (!m_view->Control(id)->isHidden()) ids.push_back(id);
    return ids;
  }
  QColor LabelColor(int id) const { return static_cast<CColorStatic*>(m_view->Control(id))->TextColor(); }
  // With QUILLON_SHOT_KIND naming the kind, the window is saved to QUILLON_SHOT.
  void ShotOf(const char* kind) {
    if (qEnvironmentVariable("QUILLON_SHOT_KIND") == kind) Shot(m_main.get());
  }
};

// The kind panels with the report templates of the source tree, and the view's report as text.
class NadrViewKindReport : public NadrViewKindPanel {
protected:
  void SetUp() override {
    NadrViewKindPanel::SetUp();
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  }
  void TearDown() override {
    SetReportTemplateFolder({});
    NadrViewKindPanel::TearDown();
  }
  // Prints the view's report into `name` beside the measurement and reads its text (kept as
  // QUILLON_REPORT_PDF when set).
  QString PrintText(const QString& name, const testsupport::PDFCHECK& check = {}) {
    const QString pdf = QDir(m_folder).filePath("../" + name);
    QFile::remove(pdf);
    m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
    m_view->OnPrintReport();
    if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
      QFile::remove(keep);
      QFile::copy(pdf, keep);
    }
    return testsupport::PdfText(pdf, check).simplified();
  }
};

}  // namespace nadrviewtest
