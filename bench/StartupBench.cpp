// Start-up costs: the UI string table load alone, and start-up to the first shown window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include "app/CQuillonApp.h"
#include "app/CQuillonDlg.h"

namespace {
// Replaces the main window's run with one that shows the dialog, handles the events pending at
// that moment and returns, which destroys the dialog. No event loop waits for a user, so an
// iteration ends by itself.
class ShowOnceApp : public CQuillonApp {
protected:
  void RunMainWindow() override {
    CQuillonDlg dlg;
    dlg.show();
    QApplication::processEvents();
  }
};

void BM_LoadLanguage(benchmark::State& state) {
  for (auto _ : state) {
    // Built anew each time, so construction and destruction count too.
    CQuillonApp app;
    app.SetContainerFolder(QStringLiteral(QUILLON_LANG_DIR));
    benchmark::DoNotOptimize(app.LoadLanguage());
  }
}
BENCHMARK(BM_LoadLanguage)->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstWindow(benchmark::State& state) {
  for (auto _ : state) {
    ShowOnceApp app;
    app.SetContainerFolder(QStringLiteral(QUILLON_LANG_DIR));
    app.InitInstance();
    app.ExitInstance();
  }
}
BENCHMARK(BM_StartUpToFirstWindow)->Unit(benchmark::kMillisecond);
}  // namespace
