// The load-measurement reports of the project page, printed to PDF from load-device files built
// byte by byte and read back as text: single weights in kg and kN with the sensor rows of the
// active channels and their calibration state, the tensioning gain, balancing and traction,
// the comb plate's force unit, the chart picture, and the failures that are told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include "ReportLocaleTestSupport.h"
#include "TestTAVFiles.h"
#include "core/AppGlobals.h"
#include "core/PrintfNumber.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportDocument.h"
#include "projects/ChartPrintRequest.h"
#include "reports/CLoadReportPrinter.h"
#include "reports/LoadReportVariables.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"
#include "support/TimeZoneScope.h"
#include "tml/CTMLFileSound.h"
#include "tml/TAVParameters.h"

using namespace reporttest;
using tmltest::Bytes;
using tmltest::Record;

namespace {

// The kinds, written out.
constexpr int kSingle = 3, kAdjust = 4, kBalance = 5, kLoadChart = 6, kTraction = 20, kCombPlate = 24;

struct SENSOR {
  int channel;           // 1..12
  int day, month, year;  // calibration date (year - 2000)
  int dateFlag;          // 0: no calibration date recorded
};

// A sensor table with the given channels active, type 1 ("QJX1"), serial 00 00 00 00 00 <channel>.
QByteArray Sensors(std::initializer_list<SENSOR> sensors) {
  QByteArray table(192, '\0');
  for (const SENSOR& s : sensors) {
    char* p = table.data() + 16 * (s.channel - 1);
    p[5] = static_cast<char>(s.channel);
    p[6] = static_cast<char>(s.day);
    p[7] = static_cast<char>(s.month);
    p[8] = static_cast<char>(s.year);
    p[10] = 1;
    p[11] = 1;
    p[12] = static_cast<char>(s.dateFlag);
  }
  return table;
}

// Twelve int16 weights, little-endian, the given channels set.
QByteArray Weights(std::initializer_list<std::pair<int, int>> channelWeights) {
  QByteArray out(24, '\0');
  for (const auto& [channel, weight] : channelWeights) {
    out[2 * (channel - 1)] = static_cast<char>(weight & 0xFF);
    out[2 * (channel - 1) + 1] = static_cast<char>((weight >> 8) & 0xFF);
  }
  return out;
}

// Channels 2, 5 and 9; measured 2024-03-05. Channel 2 calibrated 367 days before, channel 5
// 731 days before, channel 9 without a date.
const QByteArray kThreeSensors = Sensors({{2, 4, 3, 23, 1}, {5, 5, 3, 22, 1}, {9, 0, 0, 0, 0}});

class LoadReportPdf : public ReportUnitsTest {
protected:
  void SetUp() override {
    ReportUnitsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes << box.strText;
      return IDOK;
    });
    m_printer.SetPreview([this](const CReportDocument& document, QWidget*) {
      ++m_previews;
      ASSERT_TRUE(document.WritePdf(m_work.filePath("report.pdf"), "Load report"));
    });
    m_project.Name = "Tower 7";
    m_project.aFabriknummer = "SN-4711";
    m_project.aPLZ = "8000";
    m_project.aOrt = "Zurich";
    m_project.ropeDia_mm = 10;
    m_project.ratedSpeed = 1.0;
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    SetReportTemplateFolder({});
    ReportUnitsTest::TearDown();
  }

  // A load-device file: the header records with `sensors` and suspension 2:1, then `records`.
  QString File(const char* name, const QByteArray& records, const QByteArray& sensors = kThreeSensors,
               std::uint32_t parameterFlags = 0) {
    tavtest::Header header;
    header.sensors = Record("Sensordata", sensors);
    header.parameters = Record("Parameters", tavtest::WithSum(tavtest::ParameterBlock(parameterFlags)));
    header.dateTime = Record("DateTime", m_dateTime);
    const QString path = m_work.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(tmltest::WriteFile(path, header.All() + records + tavtest::Comment() + tavtest::kEnd));
    return path;
  }
  // Prints the measurement through the page's request and answers the report's text with its
  // blanks run together.
  QString Print(int kind, const QString& path, const testsupport::PDFCHECK& check = {}) {
    QFile::remove(m_work.filePath("report.pdf"));
    const int templ = kind == kSingle ? 166 : kind == kAdjust ? 165 : kind == kBalance ? 164
                    : kind == kTraction ? 318 : 352;
    EXPECT_TRUE(PrintLoadReportRequest(templ, kind, m_project, path, QString(), m_printer));
    return testsupport::PdfText(m_work.filePath("report.pdf"), check).simplified().replace(" %", "%");
  }
  // The device's clock reading that File() stamps the files with, a digit a byte (YYMMDDhhmmss).
  QByteArray m_dateTime = tavtest::DateDigits();
  // A sound recording without an id, "REC00042.TML"; empty when it could not be written.
  QString SoundFileWithoutId() {
    CTMLFileSound sound;
    const QString path = m_work.filePath("REC00042.TML");
    if (!sound.m_Version.SetVersion(1.0f) || !sound.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 8, 0, 5)) ||
        !sound.m_Measurement.SetPayload("", 0))
      return QString();
    sound.m_Measurement.Decode();
    return sound.Save(path) ? path : QString();
  }
  // The chart print of the load recording MEAS367.TML, with a blue picture written to `picture`.
  MEASUREMENTREF LoadChartOfPicture(const QString& picture) const {
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::blue);
    EXPECT_TRUE(image.save(picture));
    MEASUREMENTREF ref;
    ref.kind = kLoadChart;
    ref.path = QStringLiteral(QUILLON_TEST_DATA_DIR "/tml/tav/MEAS367.TML");
    ref.project = m_project;
    return ref;
  }
  // A blank before "%" may or may not come out of the PDF: compared without it.
  static void Shows(const QString& text, QString expected) {
    expected.replace(" %", "%");
    EXPECT_TRUE(text.contains(expected)) << "[" << expected.toStdString() << "] in\n" << text.toStdString();
  }

  QTemporaryDir m_work;
  CLoadReportPrinter m_printer;
  PROJECTRECORD m_project;
  QStringList m_boxes;
  int m_previews = 0;
};

TEST_F(LoadReportPdf, SingleWeightsShowTotalsAndDeviationsInTheLoadUnit) {
  // 500, 520 and 480 kg on 2:1 suspension.
  const QString path = File("single.tml", Record("Singleweights", Weights({{2, 500}, {5, 520}, {9, 480}})));
  struct Case {
    int unit;
    const char* total;
    const char* avdev;
    const char* maxdev;  // behind "Max. deviation "
    const char* row2;
  } const cases[] = {
      {0, "Total 3000 kg", "Average deviation 27 kg (2.67 %)", "80 kg (7.7 %)", "1000 kg"},
      {1, "Total 29.43 kN", "Average deviation 0.26 kN (2.67 %)", "0.78 kN (7.7 %)", "9.81 kN"},
  };
  for (const Case& c : cases) {
    SetUnit("Load", c.unit);
    const QString text = Print(kSingle, path);
    Shows(text, "Rope Load Report");
    Shows(text, "Project Tower 7");
    Shows(text, "ZIP/City 8000 Zurich");
    Shows(text, QStringLiteral("Rope diameter 10.00 mm").replace('.', UiSeparator()));
    Shows(text, "Suspension 2:1");
    Shows(text, QString::fromUtf8(c.total).replace('.', UiSeparator()));
    Shows(text, QString::fromUtf8(c.avdev).replace('.', UiSeparator()));
    Shows(text, "Max. deviation " + QString::fromUtf8(c.maxdev).replace('.', UiSeparator()));
    Shows(text, QStringLiteral("2 QJX1 0000 00000002"));
    Shows(text, QString::fromUtf8(c.row2).replace('.', UiSeparator()));
  }
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
}

TEST_F(LoadReportPdf, SensorRowsFollowTheActiveChannelsWithTheirCalibrationState) {
  struct Case {
    std::uint32_t flags;
    bool channel2Expired;
  } const cases[] = {{0, true}, {0x80, false}};
  for (const Case& c : cases) {
    const QString path =
        File("rows.tml", Record("Singleweights", Weights({{2, 500}, {5, 520}, {9, 480}})), kThreeSensors, c.flags);
    const QString text = Print(kSingle, path);
    const qsizetype row2 = text.indexOf("2 QJX1 0000 00000002");
    const qsizetype row5 = text.indexOf("5 QJX1 0000 00000005");
    const qsizetype row9 = text.indexOf("9 QJX1 0000 00000009");
    ASSERT_TRUE(row2 >= 0 && row5 > row2 && row9 > row5) << text.toStdString();
    const QString second = text.mid(row2, row5 - row2);
    const QString fifth = text.mid(row5, row9 - row5);
    const QString ninth = text.mid(row9, 80);
    EXPECT_EQ(second.contains("Calibration expired"), c.channel2Expired) << c.flags;
    EXPECT_TRUE(fifth.contains("Calibration expired")) << c.flags;  // 731 days, beyond both periods
    EXPECT_TRUE(ninth.contains("unknown"));
    EXPECT_FALSE(ninth.contains("Calibration expired"));
    EXPECT_FALSE(text.contains(" 1 QJX1") || text.contains(" 3 QJX1"));
  }
  EXPECT_EQ(m_previews, 2);
}

TEST_F(LoadReportPdf, TensioningShowsTheServiceLifeGain) {
  // Spread before 0.4 and after 0.02: clamped to 0.3 and 0.05, a gain of 63.75 %.
  const QString path = File("adjust.tml", Record("SingleweightsB", Weights({{2, 400}, {5, 500}, {9, 600}})) +
                                              Record("SingleweightsA", Weights({{2, 495}, {5, 500}, {9, 505}})));
  const QString text = Print(kAdjust, path);
  Shows(text, "Tensioning Report");
  Shows(text, QStringLiteral("Adjustment of the rope will increase its service life by 63.8 %").replace('.', UiSeparator()));
  Shows(text, "Max. deviation 400 kg");  // (600 - 400) x 2
  Shows(text, "20 kg");                  // after: (505 - 495) x 2
}

TEST_F(LoadReportPdf, TensioningOfTheReferenceFileCountsTheActiveRopesOnly) {
  // ADJUST.TML: suspension 10:1; channels 1, 2, 6 and 12 active; every channel carries a
  // weight, before 300 + 50 (c - 1) kg and after 560 - 3 (c - 1) kg on channel c.
  // Before, active: 300 350 550 850 kg, mean 512.5 kg -> load 5125 kg; deviations 212.5,
  //   162.5, 37.5, 337.5, mean 187.5 -> 1875 kg, 187.5 / 512.5 = 36.59 %; spread 850 - 300 =
  //   550 -> 5500 kg, 550 / 850 = 64.71 %.
  // After, active: 560 557 545 527 kg, mean 547.25 kg -> 5472.5 kg, printed without decimals
  //   as printf rounds the exact tie, to the even digit: 5472 kg; deviations 12.75, 9.75, 2.25,
  //   20.25, mean 11.25 -> 112.5 kg, printed 112 kg, 11.25 / 547.25 = 2.06 %; spread 33 ->
  //   330 kg, 33 / 560 = 5.89 %.
  // Service life: spreads 550 / 512.5 -> clamped 0.3 (L = 89.5) and 33 / 547.25 = 0.060
  //   (L = 150.0): 60.5 %.
  // All twelve weights would give 17250 kg and 5472.5 x 12 / 4 kg instead.
  const QString text = Print(kAdjust, QStringLiteral(QUILLON_TEST_DATA_DIR "/tml/tav/ADJUST.TML"));
  const auto local = [](const char* line) {
    return QString::fromUtf8(line).replace(QRegularExpression("(\\d)\\.(\\d)"), "\\1" + UiSeparator() + "\\2");
  };
  Shows(text, "Suspension 10:1");
  Shows(text, "Channel Model");  // the head word whole, not "Chann el"
  Shows(text, "Load 5125 kg 5472 kg");
  Shows(text, local("Average deviation 1875 kg (36.59 %) 112 kg (2.06 %)"));
  Shows(text, local("Max. deviation 5500 kg (64.71 %) 330 kg (5.89 %)"));
  Shows(text, local("Adjustment of the rope will increase its service life by 60.5 %"));
  EXPECT_FALSE(text.contains("17250")) << text.toStdString();
}

// SINGLE.TML, the file the inspection report's rope tensions are checked with: active positions
// 1, 2, 6 and 12 hold 480, 487, 515 and 557 kg on a suspension of 10. By hand: mean 509.75;
// deviations 29.75, 22.75, 5.25 and 47.25, their mean 26.25 -> 262.5 kg, a tie that printf
// rounds to the even digit: 262 kg, as the inspection report prints it; 26.25 / 509.75 =
// 5.15 %. The report's maximum deviation is the spread: 557 - 480 = 77 -> 770 kg,
// 77 / 557 = 13.8 %.
TEST_F(LoadReportPdf, RopeLoadReportOfTheReferenceFileRoundsTiesAsTheInspectionReport) {
  const QString text = Print(kSingle, QStringLiteral(QUILLON_TEST_DATA_DIR "/tml/tav/SINGLE.TML"));
  Shows(text, "Rope Load Report");
  Shows(text, QStringLiteral("Average deviation 262 kg (5.15 %)").replace('.', UiSeparator()));
  Shows(text, QStringLiteral("Max. deviation 770 kg (13.8 %)").replace('.', UiSeparator()));
}

// The tensioning report's sensor rows in both languages: every load keeps its unit on its line
// (German "Nachher" loads of four digits broke before "kg"), and the load device's
// calibration note stands in the note column of the sensor rows, right of "After".
TEST_F(LoadReportPdf, TensioningRowsKeepLoadAndUnitTogetherAndTheDeviceNoteInItsColumn) {
  // The load device calibrated on 1 January 2020: expired when the file was recorded (2024).
  QByteArray block = tavtest::ParameterBlock();
  block[TAVPARAMETERS::kCalibDate] = 1;
  block[TAVPARAMETERS::kCalibDate + 1] = 1;
  block[TAVPARAMETERS::kCalibDate + 2] = 20;
  tavtest::Header header;
  header.sensors = Record("Sensordata", kThreeSensors);
  header.parameters = Record("Parameters", tavtest::WithSum(block));
  const QString path = m_work.filePath("adjust.tml");
  ASSERT_TRUE(tmltest::WriteFile(path, header.All() + Record("SingleweightsB", Weights({{2, 2700}, {5, 2800}, {9, 2900}})) +
                                           Record("SingleweightsA", Weights({{2, 2795}, {5, 2800}, {9, 2805}})) +
                                           tavtest::Comment() + tavtest::kEnd));
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.", QStringLiteral(".%1.").arg(language))));
    QFile::remove(m_work.filePath("report.pdf"));
    ASSERT_TRUE(PrintLoadReportRequest(165, kAdjust, m_project, path, QString(), m_printer));
    const QString text = testsupport::PdfText(m_work.filePath("report.pdf"), {.bGermanTexts = QLatin1String(language) == "de"});
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
      EXPECT_FALSE(QRegularExpression(QStringLiteral("(^|\\s{2})kg\\b")).match(line).hasMatch())
          << "a unit without its load: [" << line.toStdString() << "]\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5600 kg"))) << text.toStdString();
    // The device's note, where its calibration has run out, lies right of the "After" heading.
    constexpr int kTextLoadBefore = 159, kTextLoadAfter = 174;
    const QString expired = CalibrationExpiredText(COleDateTime(2024, 3, 5, 0, 0, 0), COleDateTime(2020, 1, 1, 0, 0, 0), false);
    ASSERT_FALSE(expired.isEmpty());
    const auto device = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(QStringLiteral("TAV12")); });
    const auto heading = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
      return l.contains(UiTextOfId(kTextLoadBefore)) && l.contains(UiTextOfId(kTextLoadAfter));
    });
    ASSERT_NE(device, lines.end()) << text.toStdString();
    ASSERT_NE(heading, lines.end()) << text.toStdString();
    ASSERT_TRUE(device->contains(expired)) << text.toStdString();
    EXPECT_GT(device->indexOf(expired), heading->indexOf(UiTextOfId(kTextLoadAfter))) << text.toStdString();
  }
}

// The tensioning report's serial numbers ("0000 00000002") stand on one line in both
// languages, the sensors' and the load device's.
TEST_F(LoadReportPdf, TensioningSerialsStandOnOneLine) {
  const QString path = File("adjust.tml", Record("SingleweightsB", Weights({{2, 2700}, {5, 2800}, {9, 2900}})) +
                                              Record("SingleweightsA", Weights({{2, 2795}, {5, 2800}, {9, 2805}})));
  for (const char* language : {"en", "de"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(language)));
    QFile::remove(m_work.filePath("report.pdf"));
    ASSERT_TRUE(PrintLoadReportRequest(165, kAdjust, m_project, path, QString(), m_printer));
    const QString text = testsupport::PdfText(m_work.filePath("report.pdf"));
    for (const char* serial : {"0000 00000002", "0000 00000005", "0000 00000009"})
      EXPECT_TRUE(text.contains(QLatin1String(serial))) << serial << "\n" << text.toStdString();
  }
}

TEST_F(LoadReportPdf, WithTheGermanTextsEveryKindPrintsInGerman) {
  // The check of each printed report finds any English catalogue text, and in a comma locale
  // any decimal point.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  const QString adjust = QStringLiteral(QUILLON_TEST_DATA_DIR "/tml/tav/ADJUST.TML");
  const QByteArray weights = Record("Singleweights", Weights({{2, 500}, {5, 520}, {9, 480}}));
  const QByteArray balance = Record("CarWeight", tmltest::LE16({1000})) + Record("CounterWeight", tmltest::LE16({1450})) +
                             Record("RatedLoad", tmltest::LE16({1000})) + Record("WeightBalance", Bytes({0, 0})) +
                             Record("Traction", Bytes({0, 0, 0, 0, 0, 0}));
  const struct {
    int kind;
    QString path;
    const char* caption;
  } cases[] = {
      {kSingle, File("single.tml", weights), "Seillastbericht"},
      {kAdjust, adjust, "Spannbericht"},
      {kBalance, File("balance.tml", balance), "Bericht Halblastausgleich"},
      {kTraction, File("traction.tml", balance), "Bericht Halblastausgleich"},
      {kCombPlate, File("comb.tml", Record("Combplate", Bytes({50, 0, 1, 2})), Sensors({})), "Bericht Kammplattenschalter"},
  };
  for (const auto& c : cases) {
    const QString text = Print(c.kind, c.path, {.bGermanTexts = true});
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.caption), Qt::CaseInsensitive)) << c.kind << "\n" << text.toStdString();
  }
}

TEST_F(LoadReportPdf, BalancingAndTractionGuardTheirZeroDenominators) {
  // Car 1000 kg or 0 (never weighed), counterweight 1450 kg or 0, rated load 1000 kg or 0.
  auto balance = [](int rated, const QByteArray& traction, int counterweight, int car) {
    return Record("CarWeight", tmltest::LE16({car})) + Record("CounterWeight", tmltest::LE16({counterweight})) +
           Record("RatedLoad", tmltest::LE16({rated})) + Record("WeightBalance", Bytes({0, 0})) + traction;
  };
  const QByteArray ratioOverZero = Record("Traction", Bytes({0, 2, 0, 1, 0, 0}));
  const QByteArray plain = Record("Traction", Bytes({0, 0, 0, 0, 0, 0}));
  struct Case {
    const char* name;
    int kind;
    int rated;
    QByteArray traction;
    double speed;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
    int counterweight = 1450;
    int car = 1000;
  } const cases[] = {
      {"balance", kBalance, 1000, {}, 1.0, {"Half-load Compensation Report", "Balancing factor 45 %"}, {"Static traction"}},
      {"rated 0", kBalance, 0, {}, 1.0, {"Balancing factor - "}, {"Balancing factor 0"}},
      // A traction ratio over 0 leaves no traction and no maximum load; without a rated speed
      // there is no dynamic traction: "-" alone, without the unit. By hand: 1450 / 1000 = 1.45,
      // 1.45 x 1450 - 1000 = 1102.5, a tie that printf rounds to the even digit: 1102 kg.
      {"ratio over 0", kTraction, 1000, ratioOverZero, 1.0,
       {"Static traction - - Dynamic traction - - Comment"}, {"traction 0", "- kg"}},
      {"no speed", kTraction, 1000, plain, 0.0, {"Static traction 1.45 1102 kg Dynamic traction - - Comment"},
       {"traction 0", "- kg"}},
      {"no record", kTraction, 1000, {}, 1.0, {"Balancing factor 45 %"}, {"Static traction"}},
      {"no counterweight", kBalance, 1000, {}, 1.0, {"Balancing factor - "}, {"-100"}, 0},
      // (1450 - 0) / 1000 would print 145 %.
      {"no car", kBalance, 1000, {}, 1.0, {"Balancing factor - "}, {"145 %"}, 1450, 0},
      // (530 - 300) / 400 = 57.5 % less a hair in double: 57 %, as the inspection report prints
      // it; a car 1 kg heavier than the counterweight balances by 0 %, not "-0 %".
      {"exact half", kBalance, 400, {}, 1.0, {"Balancing factor 57 %"}, {"58 %"}, 530, 300},
      {"car 1 kg heavier", kBalance, 400, {}, 1.0, {"Balancing factor 0 %"}, {"-0"}, 500, 501},
  };
  for (const Case& c : cases) {
    m_project.ratedSpeed = c.speed;
    const QString text = Print(c.kind, File("balance.tml", balance(c.rated, c.traction, c.counterweight, c.car)));
    for (const char* line : c.shown) Shows(text, QString::fromUtf8(line).replace('.', UiSeparator()));
    for (const char* line : c.absent) EXPECT_FALSE(text.contains(QString::fromUtf8(line).replace('.', UiSeparator()))) << c.name;
  }
}

// A balancing weighed the night the private zone's clock springs from 02:00 to 03:00, inside
// the skipped hour: the report's time stamp is the instrument's clock reading.
TEST_F(LoadReportPdf, AWeighingInTheSkippedHourPrintsItsClockReading) {
  const TimeZoneScope zone(GaplandZone());
  m_dateTime = Bytes({2, 6, 0, 3, 2, 9, 0, 2, 3, 0, 0, 0});
  const QByteArray balance = Record("CarWeight", tmltest::LE16({1000})) + Record("CounterWeight", tmltest::LE16({1450})) +
                             Record("RatedLoad", tmltest::LE16({1000})) + Record("WeightBalance", Bytes({0, 0}));
  const QString text = Print(kBalance, File("balance.tml", balance));
  Shows(text, ("Timestamp " + UiDateText(QDate(2026, 3, 29)) + " " + UiTimeText(QTime(2, 30))).simplified());
}

// A load file whose sensors are all switched off: no figure of the rope load report or the
// tensioning report has a meaning, and each is "-" alone, without a unit or a percentage (no
// "0 kg (999.99 %)", no "- kg", no gain of 0.0 %). Active ropes that carry nothing deviate
// by 0 kg, but by no percentage of an average of 0, and gain no service life to tell.
TEST_F(LoadReportPdf, FiguresWithoutMeaningAreADashAlone) {
  const QByteArray single = Record("Singleweights", Weights({{2, 500}, {5, 520}, {9, 480}}));
  const QByteArray adjust = Record("SingleweightsB", Weights({{2, 400}, {5, 500}, {9, 600}})) +
                            Record("SingleweightsA", Weights({{2, 495}, {5, 500}, {9, 505}}));
  const QByteArray unloadedSingle = Record("Singleweights", Weights({}));
  const QByteArray unloadedAdjust = Record("SingleweightsB", Weights({})) + Record("SingleweightsA", Weights({}));
  struct Case {
    const char* name;
    int kind;
    QByteArray records;
    QByteArray sensors;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  } const cases[] = {
      {"rope loads, no sensor", kSingle, single, Sensors({}),
       {"Total - Average deviation - Max. deviation - Comment"}, {"kg", "999", "%"}},
      {"tensioning, no sensor", kAdjust, adjust, Sensors({}),
       {"Load - - Average deviation - - Max. deviation - - Adjustment of the rope will increase its service life by -"},
       {"kg", "999", "%"}},
      {"rope loads, unloaded", kSingle, unloadedSingle, kThreeSensors,
       {"2 QJX1 0000 00000002", "Total 0 kg Average deviation 0 kg Max. deviation 0 kg Comment"}, {"999", "%"}},
      {"tensioning, unloaded", kAdjust, unloadedAdjust, kThreeSensors,
       {"Load 0 kg 0 kg Average deviation 0 kg 0 kg Max. deviation 0 kg 0 kg "
        "Adjustment of the rope will increase its service life by -"},
       {"999", "%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString text = Print(c.kind, File("dashes.tml", c.records, c.sensors));
    for (const char* line : c.shown) Shows(text, QString::fromUtf8(line));
    for (const char* line : c.absent) EXPECT_FALSE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
  }
}

TEST_F(LoadReportPdf, CombPlateForceIsInNewtonOrPoundForce) {
  // Trigger 50 kg on channel index 2; no sensor active: one blank row.
  const QString path = File("comb.tml", Record("Combplate", Bytes({50, 0, 1, 2})), Sensors({}));
  const std::pair<int, const char*> cases[] = {{0, "Trigger force 490 N"}, {1, "Trigger force 490 N"}, {2, "Trigger force 110 lbf"}};
  for (const auto& [unit, line] : cases) {
    SetUnit("Load", unit);
    const QString text = Print(kCombPlate, path);
    Shows(text, "Comb Plate Switch Report");
    Shows(text, line);
    Shows(text, "Measuring channel 3");
  }
}

TEST_F(LoadReportPdf, TheRopeDiameterIsInMillimetresOrAnInchFraction) {
  const QString path = File("rope.tml", Record("Singleweights", Weights({{2, 500}})));
  struct Case {
    int unit;
    double mm;
    const char* shown;
  } const cases[] = {
      {0, 10.0, "Rope diameter 10.00 mm Measurement-ID"},
      {1, 10.0, "Rope diameter 25/64 in. Measurement-ID"},
      {0, 0.0, "Rope diameter - Measurement-ID"},  // no diameter
      {1, 0.0, "Rope diameter - Measurement-ID"},
  };
  for (const Case& c : cases) {
    SetUnit("RopeDiameter", c.unit);
    m_project.ropeDia_mm = c.mm;
    Shows(Print(kSingle, path), QString::fromUtf8(c.shown).replace("10.00", QStringLiteral("10.00").replace('.', UiSeparator())));
  }
}

TEST_F(LoadReportPdf, ASoundChartNamesTheMeterAndFallsBackToTheFileName) {
  // A recording without an id: its file name without ".TML" stands for it.
  const QString path = SoundFileWithoutId();
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(PrintLoadReportRequest(168, 8, m_project, path, QString(), m_printer));
  const QString text = testsupport::PdfText(m_work.filePath("report.pdf")).simplified();
  Shows(text, "Sound Level Measurement");
  Shows(text, "Measurement-ID REC00042");
  Shows(text, "- Sound level meter -");
  EXPECT_TRUE(text.contains("Page 1 / 1"));
  EXPECT_FALSE(text.contains("Calibration expired"));
  EXPECT_EQ(m_previews, 1);
}

TEST_F(LoadReportPdf, ALoadChartPrintsItsPictureAndLeavesNothingBehind) {
  const QString picture = m_work.filePath("chart.png");
  const MEASUREMENTREF ref = LoadChartOfPicture(picture);
  ASSERT_TRUE(QFileInfo::exists(picture));
  // Remembers where the template went.
  class CSpy : public CLoadReportPrinter {
  public:
    bool WriteReportResource(int id, const QString& type, const QString& path) override {
      m_path = path;
      return CLoadReportPrinter::WriteReportResource(id, type, path);
    }
    QString m_path;
  } printer;
  printer.SetPreview([&](const CReportDocument& document, QWidget*) {
    EXPECT_TRUE(QFileInfo::exists(printer.m_path));
    ASSERT_TRUE(document.WritePdf(m_work.filePath("chart.pdf"), "Chart"));
  });
  EXPECT_TRUE(PrintChartRequest(picture, ref, printer));
  const QString text = testsupport::PdfText(m_work.filePath("chart.pdf")).simplified().replace(" %", "%");
  Shows(text, "Load Measurement Chart");
  Shows(text, "Project Tower 7");
  EXPECT_FALSE(QFileInfo::exists(picture));
  QProcess images;
  images.start("pdfimages", {"-list", m_work.filePath("chart.pdf")});
  ASSERT_TRUE(images.waitForFinished(10000));
  EXPECT_GE(QString::fromUtf8(images.readAllStandardOutput()).count('\n'), 3);  // two header lines, one picture
  ASSERT_FALSE(printer.m_path.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(printer.m_path).path()));  // the job's folder is gone
}

TEST_F(LoadReportPdf, WithTheGermanTextsTheChartReportsPrintInGerman) {
  // The check of the printed report finds any English catalogue text, and in a comma locale
  // any decimal point.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  const QString soundPath = SoundFileWithoutId();
  ASSERT_FALSE(soundPath.isEmpty());
  EXPECT_TRUE(PrintLoadReportRequest(168, 8, m_project, soundPath, QString(), m_printer));
  const QString soundText = testsupport::PdfText(m_work.filePath("report.pdf"), {.bGermanTexts = true}).simplified();
  Shows(soundText, "Schallpegelmessung");

  const QString picture = m_work.filePath("chart.png");
  const MEASUREMENTREF ref = LoadChartOfPicture(picture);
  ASSERT_TRUE(QFileInfo::exists(picture));
  QFile::remove(m_work.filePath("report.pdf"));
  EXPECT_TRUE(PrintChartRequest(picture, ref, m_printer));
  const QString loadText = testsupport::PdfText(m_work.filePath("report.pdf"), {.bGermanTexts = true}).simplified();
  Shows(loadText, "Lastmessdiagramm");
  Shows(loadText, "Projekt Tower 7");
  EXPECT_EQ(m_previews, 2);
}

TEST_F(LoadReportPdf, AFileThatDoesNotLoadOrAMissingTemplatePrintsNothingAndSaysSo) {
  EXPECT_FALSE(PrintLoadReportRequest(166, kSingle, m_project, m_work.filePath("missing.tml"), QString(), m_printer) &&
               m_previews > 0);
  ASSERT_EQ(m_boxes.size(), 1);
  EXPECT_TRUE(m_boxes[0].contains("could not be read")) << m_boxes[0].toStdString();
  EXPECT_FALSE(m_printer.WriteReportResource(9999, "REPORT", m_work.filePath("t.lst")));
  EXPECT_FALSE(m_printer.WriteReportResource(166, "OTHER", m_work.filePath("t.lst")));
  EXPECT_EQ(m_previews, 0);
}

}  // namespace
