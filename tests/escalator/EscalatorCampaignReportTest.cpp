// The campaign tab's two printed documents: the ISO 8100-34 report and the in-situ form, read
// back from their PDFs, and the variables and instruments both define.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>

#include <map>
#include <memory>
#include <string>

#include "EscalatorTabFixture.h"
#include "EscalatorReportTestSupport.h"
#include "EscalatorTestRecordings.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "escalator/EscalatorCampaignReport.h"
#include "escalator/EscalatorReportRows.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportValueFormat.h"
#include "support/PdfText.h"
#include "support/TimeZoneScope.h"
#include "tml/CTMLFileEscalator.h"
#include "support/WaitUntil.h"

namespace {

using namespace escalatortest;
using Dlg = CEscalatorCampaignDlg;


class EscalatorCampaignReport : public EscalatorTabFixture<Dlg> {
protected:
  void SetUp() override {
    InstallEvaluationBodies();
    EscalatorTabFixture::SetUp();
    if (HasFatalFailure()) return;
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    QSettings().remove(QStringLiteral("Units"));
    ref.path = HeaderPath(campaign);
    ref.kind = 12;
    ref.projectName = QStringLiteral("Mall");
    ref.project.escalator_angle = 30.0;
    ref.project.escalator_direction = 2;
    ref.project.ratedSpeed = 0.5;
    pdf = QDir(dir.path()).filePath(QStringLiteral("report.pdf"));
  }
  void TearDown() override {
    EscalatorTabFixture::TearDown();
    SetReportTemplateFolder({});
    QSettings().remove(QStringLiteral("Units"));
  }
  // Opens the tab, lets its evaluation end and points its reports at the PDF.
  void OpenEvaluated() {
    tab = std::make_unique<Dlg>(ref, 77, &mainWindow);
    tab->OnInitDialog();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return tab->IsEvaluationDone(); }));
    tab->SetReportPreview([this](const CReportDocument& document, QWidget*) {
      ++previews;
      pages = static_cast<int>(document.Pages().size());
      ASSERT_TRUE(document.WritePdf(pdf, QStringLiteral("Report")));
    });
  }
  // Prints with `print` and answers the PDF's text with runs of white space made one blank;
  // QUILLON_ESCALATOR_REPORT_DIR keeps a copy named `keep` there.
  QString Print(void (Dlg::*print)(), const char* keep, const testsupport::PDFCHECK& check = {}) {
    QFile::remove(pdf);
    (tab.get()->*print)();
    if (const QString folder = qEnvironmentVariable("QUILLON_ESCALATOR_REPORT_DIR"); !folder.isEmpty()) {
      const QString copy = QDir(folder).filePath(QString::fromLatin1(keep));
      QFile::remove(copy);
      QFile::copy(pdf, copy);
    }
    return testsupport::PdfText(pdf, check).simplified();
  }
  void SetCampaignName(const QString& name) {
    CTMLFileEscalator header;
    ASSERT_TRUE(header.Load(HeaderPath(campaign), 0xFFFF));
    header.m_CampaignName.Set(name);
    header.m_Manufacturer.Set(QStringLiteral("Lifts & Co"));
    ASSERT_TRUE(header.Save(HeaderPath(campaign)));
  }
  // Method 0 at two positions, every level present both ways; the meter's calibration `calib`.
  void WriteSoundMethod0(const QString& calib) {
    CTMLFileEscalatorSound sound;
    ASSERT_TRUE(sound.Load(SoundPath(campaign), 0xFFFF));
    sound.m_SoundLevelMethod.Set(0);
    sound.m_NoOfMeasPos.Set(2);
    sound.m_RQDeviceSerial.Set(QStringLiteral("SLM-0815"));
    sound.m_RQDeviceManufacturer.Set(QStringLiteral("Acme"));
    sound.m_RQDeviceVersion.Set(QStringLiteral("1.2"));
    sound.m_RQDeviceLastCalib.Set(calib);
    const std::pair<CTMLItemDoubleArrayEx*, std::array<double, 2>> arrays[] = {
        {&sound.m_PositionArray, {0, 0}},  {&sound.m_AmbientArray, {50.0, 45.0}},  {&sound.m_RQupArray, {72.4, 60.0}},
        {&sound.m_RQdownArray, {70.0, 61.0}}, {&sound.m_RQCorrectionArray, {2.0, 0.0}}};
    for (const auto& [array, values] : arrays) {
      ASSERT_TRUE(array->SetSize(2));
      array->SetAt(0, values[0]);
      array->SetAt(1, values[1]);
      array->SetValid(true);
    }
    ASSERT_TRUE(sound.Save(SoundPath(campaign)));
  }
  // The variables EscalatorReportSetVariables defines in `mode`.
  std::map<QString, QString> Variables(int mode) {
    std::map<QString, QString> values;
    const int job = CReportJob::Open();
    EXPECT_TRUE(EscalatorReportSetVariables(job, mode, tab.get()));
    for (const auto& [name, value] : CReportJob::Find(job)->Variables().Items()) values[name] = value.strContents;
    CReportJob::Close(job);
    return values;
  }
  // Types the sound meter's calibration `typed` on the sound tab, prints the ISO report under the
  // UI language `catalogue` ("en", "de") and expects the meter's row to show `printed`; answers
  // the report's text. QUILLON_ESCALATOR_REPORT_DIR keeps the PDF as `keepStem` + catalogue.
  QString ExpectCalibrationPrinted(const char* catalogue, const char* typed, const char* printed, const char* keepStem) {
    EXPECT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", QStringLiteral(".%1.txt").arg(catalogue))));
    WriteSoundMethod0(QString::fromUtf8(typed));
    OpenEvaluated();
    const testsupport::PDFCHECK check{.bGermanTexts = QLatin1String(catalogue) == "de", .keepPoint = {"1.00", "1.2"}};
    const std::string keep = std::string(keepStem) + catalogue + ".pdf";
    const QString text = Print(&Dlg::PrintIsoReport, keep.c_str(), check);
    EXPECT_EQ(Variables(ESCALATOR_REPORT_ISO).at("data.Sensor2.LastCalib").toStdString(), printed) << typed;
    EXPECT_TRUE(text.contains(QStringLiteral("SLM-0815 ") + QString::fromUtf8(printed))) << catalogue << " " << typed << "\n" << text.toStdString();
    tab.reset();
    return text;
  }
  static QStringList Lines(const std::vector<ESCALATOR_REPORT_ENTRY>& rows) {
    QStringList lines;
    for (const ESCALATOR_REPORT_ENTRY& r : rows)
      lines << QStringList{QString::number(r.type), r.header1, r.subheader1, r.entry0, r.entry1, r.entry2, r.entry5}.join('|');
    return lines;
  }

  QString pdf;
  int previews = 0;
  int pages = 0;
};

TEST_F(EscalatorCampaignReport, TheIsoReportPrintsTheHeaderInstrumentsAndResultRows) {
  WriteTwoStepRunsAndAHandrailRun(0);
  WriteSoundMethod0(QStringLiteral("2024-05-02"));
  SetCampaignName(QStringLiteral("<b>Hall 7</b>"));
  OpenEvaluated();
  ASSERT_TRUE(tab->Control(Dlg::IDC_ISO_REPORT)->isEnabled());

  const QString text = Print(&Dlg::PrintIsoReport, "escalator-iso-report.pdf");
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(boxes.empty());
  for (const QString& expected : {
           QStringLiteral("ISO 8100-34 Report Escalator/Moving Walk"),
           Local("1 Upper landing Up 50.0 dB(A) 70.4 dB(A) Correction value: 2.0 dB(A)"),
           Local("2 Upper landing Down 50.0 dB(A) 68.0 dB(A) Correction value: 2.0 dB(A)"),
           Local("4 Lower landing Down 45.0 dB(A) 61.0 dB(A)"),
           QStringLiteral("Load carrying unit vibration measurement acc. ISO 18738-2"),
           QStringLiteral("Handrail vibration measurement acc. ISO 18738-2"),
           QStringLiteral("1 Up (Left)"),
           QStringLiteral("<b>Hall 7</b>"),       // values are text, never markup
           QStringLiteral("Lifts & Co"),
           QStringLiteral("Running direction Both"),
           QStringLiteral("Rated speed ") + Local("0.50 m/s"),
           QStringLiteral("Acme"),
           QStringLiteral("Quillon Version 1.99"),
           QStringLiteral("Personnel conducting the tests"),
       })
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
  // An escalator site is no elevator installation; and no misspelt heading.
  for (const char* wrong : {"Elevator installation", "Personell", "ISO1838"})
    EXPECT_FALSE(text.contains(QLatin1String(wrong))) << wrong;
  // A zero length and width have no meaning: "-" without a unit.
  EXPECT_TRUE(text.contains(QRegularExpression("Length -\\s+Width -\\s"))) << text.toStdString();

  // Two instruments: the recorder of all three files and the sound level meter.
  EXPECT_EQ(tab->m_arrSensors.GetSize(), 2);
  const std::map<QString, QString> iso = Variables(ESCALATOR_REPORT_ISO);
  for (int n = 1; n <= 15; ++n)
    EXPECT_EQ(iso.at(QStringLiteral("data.Sensor%1.Installed").arg(n)), n <= 2 ? "1" : "0") << n;
  EXPECT_EQ(iso.at("data.Sensor2.Model"), "Acme");
  EXPECT_EQ(iso.at("data.Sensor2.Version"), "1.2");
  EXPECT_EQ(iso.at("data.Sensor2.CalibValid"), "1");  // its three dates are one
  EXPECT_EQ(iso.at("data.Sensor3.Serial"), "");
  EXPECT_EQ(iso.at("data.Sensor3.CalibValid"), "0");

  // A second ISO report rebuilds the rows; the in-situ form leaves them as they are.
  const QStringList rows = Lines(tab->m_arrReportEntries);
  ASSERT_FALSE(rows.isEmpty());
  Print(&Dlg::PrintIsoReport, "escalator-iso-report-2.pdf");
  EXPECT_EQ(Lines(tab->m_arrReportEntries), rows);
  const QString form = Print(&Dlg::PrintInSituForm, "escalator-in-situ-form.pdf");
  EXPECT_EQ(previews, 3);
  EXPECT_TRUE(form.contains("In situ form Escalator/Moving Walk")) << form.toStdString();
  EXPECT_TRUE(form.contains("<b>Hall 7</b>"));
  EXPECT_FALSE(form.contains("Correction value"));
  EXPECT_EQ(Lines(tab->m_arrReportEntries), rows);
}

TEST_F(EscalatorCampaignReport, WithTheGermanTextsBothReportsPrintInGerman) {
  // The check of each printed report finds any English catalogue text, and in a comma locale
  // any decimal point.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  SetCampaignName(QStringLiteral("Halle 7"));  // the campaign was named with the English texts
  WriteTwoStepRunsAndAHandrailRun(0);
  WriteSoundMethod0(QStringLiteral("2024-05-02"));
  OpenEvaluated();
  // The instruments' firmware versions, in the column headed "Version", keep their points: the
  // check knows them.
  const testsupport::PDFCHECK german{.bGermanTexts = true};
  const QString iso = Print(&Dlg::PrintIsoReport, "escalator-iso-report-de.pdf", german);
  EXPECT_TRUE(iso.contains("Schwingungsmessung der Lastträger nach ISO 18738-2")) << iso.toStdString();
  EXPECT_TRUE(iso.contains("Anlage"));
  const QString form = Print(&Dlg::PrintInSituForm, "escalator-in-situ-de.pdf", german);
  EXPECT_TRUE(form.contains("Vor-Ort-Formular")) << form.toStdString();
}

TEST_F(EscalatorCampaignReport, TheMetersCalibrationTypedWithTwoOrFourYearDigitsPrintsItsCentury) {
  // The date as typed on the sound tab, in either UI language's form, printed under each UI
  // language (a campaign typed in English and printed after a switch to German, and back): the
  // report prints it in the UI language's form, whatever the process locale (the test runs in
  // either). A text that reads as no date is printed as typed.
  const struct {
    const char* catalogue;
    const char* typed;
    const char* printed;
  } cases[] = {
      {"en", "17.12.26", "12/17/2026"},   {"en", "17.12.2026", "12/17/2026"}, {"en", "12/17/26", "12/17/2026"},
      {"en", "12/17/2026", "12/17/2026"}, {"de", "17.12.26", "17.12.2026"},   {"de", "17.12.2026", "17.12.2026"},
      {"de", "12/17/26", "17.12.2026"},   {"de", "12/17/2026", "17.12.2026"},
      {"en", "Donnerstag, 17. Dezember 2026", "12/17/2026"},
      {"de", "Thursday, December 17, 2026", "17.12.2026"},
      {"en", "Spring 2026", "Spring 2026"}, {"de", "Frühjahr 2026", "Frühjahr 2026"},
  };
  WriteTwoStepRunsAndAHandrailRun(0);
  SetCampaignName(QStringLiteral("Halle 7"));  // not the English texts' "unnamed"
  for (const auto& c : cases) {
    const QString text = ExpectCalibrationPrinted(c.catalogue, c.typed, c.printed, "escalator-iso-calibration-");
    EXPECT_FALSE(text.contains(QLatin1String("1926"))) << c.catalogue << " " << c.typed;
  }
  EXPECT_TRUE(boxes.empty());
}

// Santiago's clocks spring from 00:00 to 01:00 on 6 September 2026: that day is still a date,
// printed in the UI language's form whichever form it was typed in.
TEST_F(EscalatorCampaignReport, TheMetersCalibrationOnADayWhoseMidnightTheZoneSkipsPrintsAsADate) {
  const TimeZoneScope zone("America/Santiago");
  const struct {
    const char* catalogue;
    const char* typed;
    const char* printed;
  } cases[] = {{"en", "06.09.2026", "9/6/2026"}, {"de", "9/6/26", "06.09.2026"}};
  WriteTwoStepRunsAndAHandrailRun(0);
  SetCampaignName(QStringLiteral("Halle 7"));
  for (const auto& c : cases) ExpectCalibrationPrinted(c.catalogue, c.typed, c.printed, "escalator-iso-calibration-skipped-midnight-");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(EscalatorCampaignReport, WithoutTheSoundFileTheIsoReportWarnsAndPrintsNothing) {
  ASSERT_TRUE(QFile::remove(SoundPath(campaign)));
  OpenEvaluated();
  tab->m_arrReportEntries.push_back(MakeEscalatorBlankRow());
  Print(&Dlg::PrintIsoReport, "escalator-no-sound.pdf");
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(boxes, std::vector<QString>({"Error by calling LlDefineLayout"}));
  EXPECT_TRUE(tab->m_arrReportEntries.empty());
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(EscalatorCampaignReport, AHeaderThatCannotBeSavedStopsTheIsoReportButNotTheForm) {
  OpenEvaluated();
  static_cast<QLineEdit*>(tab->Control(Dlg::IDC_NAME))->setText(QStringLiteral("Edited"));
  ASSERT_TRUE(tab->IsModified());
  ASSERT_TRUE(QFile::remove(HeaderPath(campaign)));
  Print(&Dlg::PrintIsoReport, "escalator-unsaved.pdf");
  EXPECT_EQ(previews, 0);
  ASSERT_EQ(boxes.size(), 1u);  // the save failure only: no report was started
  EXPECT_NE(boxes[0], "Error by calling LlDefineLayout");
  EXPECT_TRUE(tab->IsModified());
  // The in-situ form does not save; without its campaign file it fails as the engine reports.
  Print(&Dlg::PrintInSituForm, "escalator-unsaved-form.pdf");
  EXPECT_EQ(previews, 0);
  EXPECT_EQ(boxes.back(), "Error by calling LlDefineLayout");
}

TEST_F(EscalatorCampaignReport, TheInSituFormOfACampaignWithoutResultsIsOneRecord) {
  OpenEvaluated();
  tab->m_arrReportEntries = {MakeEscalatorTitleRow(QStringLiteral("kept"), QString())};
  const QString form = Print(&Dlg::PrintInSituForm, "escalator-in-situ-empty.pdf");
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(form.contains("In situ form Escalator/Moving Walk")) << form.toStdString();
  // The filler "_ " of the one record, which pdftotext reads as a line.
  EXPECT_TRUE(form.contains("Upper landing Up ____")) << form.toStdString();
  ASSERT_EQ(tab->m_arrReportEntries.size(), 1u);
  EXPECT_EQ(tab->m_arrReportEntries[0].header1, "kept");

  // The callbacks by mode, and without a tab.
  EXPECT_EQ(EscalatorReportRecordCount(ESCALATOR_REPORT_IN_SITU, tab.get()), 1);
  EXPECT_EQ(EscalatorReportRecordCount(ESCALATOR_REPORT_ISO, tab.get()), 1);
  EXPECT_EQ(EscalatorReportRecordCount(ESCALATOR_REPORT_ISO, nullptr), 0);
  const int job = CReportJob::Open();
  EXPECT_TRUE(EscalatorReportDefineFields(job, 5, ESCALATOR_REPORT_IN_SITU, tab.get()));
  EXPECT_FALSE(EscalatorReportDefineFields(job, 1, ESCALATOR_REPORT_ISO, tab.get()));
  EXPECT_TRUE(EscalatorReportDefineFields(job, 0, ESCALATOR_REPORT_ISO, tab.get()));
  const CReportValues& fields = CReportJob::Find(job)->Fields();
  EXPECT_EQ(fields.Find("strings.type")->nType, REPORT_TYPE_NUMBER);
  EXPECT_EQ(fields.Find("strings.type")->strContents, "0");
  EXPECT_EQ(fields.Find("leer.leer")->strContents, "_ ");
  EXPECT_NE(fields.Find("strings.isTitle"), nullptr);
  EXPECT_EQ(fields.Find("strings.isValues"), nullptr);
  CReportJob::Close(job);
  EXPECT_FALSE(EscalatorReportDefineFields(1, 0, ESCALATOR_REPORT_ISO, nullptr));
  EXPECT_FALSE(EscalatorReportSetVariables(1, ESCALATOR_REPORT_ISO, nullptr));
  EXPECT_FALSE(EscalatorReportBuildRows(ESCALATOR_REPORT_ISO, nullptr));
  EXPECT_TRUE(EscalatorReportBuildRows(ESCALATOR_REPORT_IN_SITU, tab.get()));
}

TEST_F(EscalatorCampaignReport, VariablesFollowTheProjectTheUnitsAndTheMode) {
  struct CASE {
    int direction;
    double length;
    int speedUnit;
    const char* direction_text;
    QString length_text;
    QString speed_text;
  };
  const CASE cases[] = {
      {2, 0.0, 0, "Both", "-", Local("0.50 m/s")},
      {-1, 12.346, 0, "Both", Local("12.35 m"), Local("0.50 m/s")},
      {0, 3.0, 2, "Up", Local("3.00 m"), QStringLiteral("30 ") + GetSpeedUnitName(2)},
      {1, 3.0, 0, "Down", Local("3.00 m"), Local("0.50 m/s")},
  };
  for (const CASE& c : cases) {
    ref.project.escalator_direction = c.direction;
    ref.project.escalator_length = c.length;
    WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Speed"), c.speedUnit);
    OpenEvaluated();
    std::map<QString, QString> iso = Variables(ESCALATOR_REPORT_ISO);
    EXPECT_EQ(iso["data.escalator.direction"], c.direction_text) << c.direction;
    EXPECT_EQ(iso["data.escalator.length"], c.length_text) << c.direction;
    EXPECT_EQ(iso["data.elevator.speed"], c.speed_text) << c.direction;
    EXPECT_EQ(iso["data.escalator.inclination"], Local(QStringLiteral("30.0 \u00B0")));
    EXPECT_EQ(iso["data.testHeader.version"], "1.99");
    EXPECT_EQ(iso["data.elevator.project"], "Mall");
    EXPECT_EQ(iso["templ.Header"], "ISO 8100-34 Report Escalator/Moving Walk");
    EXPECT_EQ(iso["templ.escalator.inclination"], "Inclination");
    EXPECT_EQ(iso["data.Sensor1.Installed"], "0");
    // The in-situ form differs only in its header.
    std::map<QString, QString> form = Variables(ESCALATOR_REPORT_IN_SITU);
    EXPECT_EQ(form["templ.Header"], "In situ form Escalator/Moving Walk");
    iso.erase("templ.Header");
    form.erase("templ.Header");
    EXPECT_EQ(iso, form);
  }
  // A campaign file that cannot be read: nothing is defined.
  ASSERT_TRUE(QFile::remove(HeaderPath(campaign)));
  const int job = CReportJob::Open();
  EXPECT_FALSE(EscalatorReportSetVariables(job, ESCALATOR_REPORT_ISO, tab.get()));
  EXPECT_TRUE(CReportJob::Find(job)->Variables().Items().empty());
  CReportJob::Close(job);
}

}  // namespace
