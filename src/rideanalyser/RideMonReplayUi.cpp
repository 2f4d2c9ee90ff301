#include "platform/ThreadHandOver.h"
#include "rideanalyser/RideMonReplayUi.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "rideanalyser/CVTSettingDlg.h"
#include "rideanalyser/RideMonReplay.h"
#include "rideview/RideMonitorState.h"

namespace {

QPointer<CVTSettingDlg> g_replayDialog;  // GUI thread only
QPointer<QMessageBox> g_replayBox;       // GUI thread only

// Runs `work` on the GUI thread and answers its result; nullopt when the engine was asked to
// stop before the work ended (the work then still ends on the GUI thread, and its result is
// dropped) or when there is no application. The work owns all it touches.
template <class T>
std::optional<T> ReplayOnUiThread(std::function<T()> work, const CRideEvaluator& engine) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return std::nullopt;
  if (QThread::currentThread() == app->thread()) return work();
  struct CALL {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<T> result;
    bool abandoned = false;
  };
  auto call = std::make_shared<CALL>();
  HandOverTo(app, [call, work = std::move(work)] {
    {
      std::lock_guard lock(call->mutex);
      if (call->abandoned) return;  // the run stopped before the work began
    }
    T result = work();
    std::lock_guard lock(call->mutex);
    call->result = std::move(result);
    call->done.notify_all();
  });
  std::unique_lock lock(call->mutex);
  while (!call->result) {
    if (engine.IsStopRequested()) {
      call->abandoned = true;
      return std::nullopt;
    }
    call->done.wait_for(lock, std::chrono::milliseconds(20));
  }
  return call->result;
}

struct PROMPTRESULT {
  bool confirmed = false;
  VTSETTINGS settings;
};

bool ReplayPromptOnUi(VTSETTINGS& settings, const QString& iniPath, const CRideEvaluator& engine) {
  const std::optional<PROMPTRESULT> answer = ReplayOnUiThread<PROMPTRESULT>(
      [settings, iniPath] {
        CVTSettingDlg dialog;
        dialog.SetIniPath(iniPath);
        dialog.SetSettings(settings);
        g_replayDialog = &dialog;
        const bool confirmed = dialog.exec() == QDialog::Accepted;
        return PROMPTRESULT{confirmed, dialog.Settings()};
      },
      engine);
  if (!answer || !answer->confirmed) return false;
  settings = answer->settings;
  return true;
}

void ReplayNoticeOnUi(const QString& text, const CRideEvaluator& engine) {
  ReplayOnUiThread<int>([text] { return ShowMessageBox(nullptr, text, QString(), MB_OK, g_replayBox); }, engine);
}

}  // namespace

void InstallRideMonReplay() {
  SetRideMonReplayPrompt(&ReplayPromptOnUi);
  SetRideMonReplayNotice(&ReplayNoticeOnUi);
  SetDeviceAlgorithmSimulation(&SimulateDeviceAlgorithms);
  RIDEMONITORSTATEHOOKS hooks = RideMonitorStateHooks();
  hooks.closeReplayDialog = &CloseRideMonReplayDialog;
  SetRideMonitorStateHooks(std::move(hooks));
}

void CloseRideMonReplayDialog() {
  if (g_replayDialog) g_replayDialog->reject();
  if (g_replayBox) g_replayBox->done(QMessageBox::Cancel);
}
