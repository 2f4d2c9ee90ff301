// Draws the chart window with a 12-channel load recording (20 s at 100 Hz, the ropes loaded
// unevenly, a car load change in the middle), or with the load recording given as
// file=PATH (one the online page stored, say), and saves it as a picture, to look at:
//   chart_window_shot OUT.png [average|tension|info|de|pane|laptop|file=PATH]...
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "ChartTestFiles.h"
#include "UiTextsForTest.h"
#include "charts/CChartCtrl.h"
#include "charts/CChartViewDlg.h"
#include "projects/MeasKind.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const std::pair<int, const char*> texts[] = {
      {168, "Total"},   {172, "Load"},         {190, "Time"},         {195, "Print"},
      {196, "Zoom"},    {197, "Average tool"}, {198, "Show curve info"}, {199, "Optimal tensioning"},
      {200, "optimal"}, {212, "Save As CSV File"}, {228, "Min."}, {229, "Max."}, {230, "Av."}};
  for (const auto& [id, text] : texts) SetUiText(id, QString::fromUtf8(text));
  bool pane = false;
  bool laptop = false;
  QString given;
  for (int i = 2; i < argc; ++i) {
    // "de": the German catalogue (QUILLON_TEST_DATA set); "pane": the right pane of a laptop;
    // "laptop": the window as large as a 1366x768 screen.
    const QByteArray option(argv[i]);
    if (option == "de" && !LoadUiTextsOfLanguage(QStringLiteral("de"))) return 1;
    pane = pane || option == "pane";
    laptop = laptop || option == "laptop";
    if (option.startsWith("file=")) given = QString::fromLocal8Bit(option.mid(5));
  }

  QTemporaryDir dir;
  const QString path = given.isEmpty() ? dir.filePath(QStringLiteral("load.TML")) : given;
  const auto load = [](int ch, unsigned i) {
    const double t = i / 100.0;
    const double car = t < 8.0 ? 0.0 : t < 12.0 ? (t - 8.0) * 20.0 : 80.0;
    return static_cast<int>(420 + ch * 9 + car + 6.0 * std::sin(t * (1.5 + 0.2 * ch)) + 3.0 * std::sin(t * 17.0 + ch));
  };
  const std::vector<int> channels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const bool written = !given.isEmpty() || charttest::WriteLoadFile(path, channels, 2000, load);
  if (!written) return 1;
  MEASUREMENTREF ref;
  ref.kind = MEASKIND_LOAD_MEAS;
  ref.path = path;
  ref.measName = QStringLiteral("Continuous load 0000002A");
  CChartViewDlg view(ref);
  view.resize(pane ? QSize(690, 670) : laptop ? QSize(1366, 768) : QSize(1300, 800));
  view.show();
  for (int i = 2; i < argc; ++i) {
    const QByteArray option(argv[i]);
    if (option == "average") {
      view.OnAverageTool();
      view.UpdateAverages();
    }
    if (option == "info") view.findChild<QCheckBox*>(QStringLiteral("ctrl1036"))->setChecked(true);
    if (option == "tension") {
      view.OnOptimalTensioning();
      QTest::qWaitFor([&] { return !view.IsTensioningRunning(); }, 5000);
    }
  }
  QApplication::processEvents();
  view.GetChart().replot();
  return view.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
