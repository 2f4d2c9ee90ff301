#pragma once
// The inspection test view as a tab of the main window, with the project page on its own
// database and a generated measurement in the project's folder; evaluation doubles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QResizeEvent>
#include <QSettings>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "../support/MessageRecorder.h"
#include "NadrViewDataFixture.h"
#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/UiTextsForTest.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectTable.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "support/WaitUntil.h"
#include "platform/CPaneContainer.h"
#include "support/NoTipOfDay.h"

namespace nadrviewtest {

using testsupport::CMessageRecorder;

// Stands in for the kind evaluations: results valid with the given verdicts; the emergency-
// brake tests measure -5000 N and then -3000 N; codes in `failing` give no result.
CNadrTestRunner::Evaluator KindDoubles(bool en81, bool a17, std::vector<std::uint8_t> failing = {}) {
  auto brakes = std::make_shared<int>(0);
  return [=](CNadrEval& eval, std::uint8_t code) {
    if (std::find(failing.begin(), failing.end(), code) != failing.end()) return false;
    eval.traction.valid = eval.safeties.valid = eval.brake.valid = eval.buffer.valid = eval.uim.valid = true;
    eval.verdictEN81 = en81;
    eval.verdictA17 = a17;
    if (code == NADRTEST_EMERGENCY_BRAKE) eval.brake.brakeForce = {(*brakes)++ == 0 ? -5000.0 : -3000.0};
    return true;
  };
}

// Profile values for one test, removed again at its end.
class ProfileValues {
public:
  ProfileValues(std::initializer_list<std::pair<const char*, int>> values) {
    for (const auto& [key, value] : values) {
      QSettings().setValue(key, value);
      m_keys << key;
    }
  }
  ~ProfileValues() {
    for (const QString& key : m_keys) QSettings().remove(key);
  }

private:
  QStringList m_keys;
};

class NadrView : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    RegisterProgramViews();
    testsupport::SwitchOffTipOfDay();
    m_main = std::make_unique<CQuillonDlg>();
    m_page = qobject_cast<CProjectDlg*>(m_main->Page(CQuillonDlg::PAGE_PROJECT));
    ASSERT_NE(m_page, nullptr);
    // The page reads the project database on its loader thread at start-up and lets the user
    // make a project only once that has ended: a loader held back on a loaded machine would
    // keep the database busy past its time-out.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !m_page->IsLoading(); }));
    m_DataID = CProjectTable::CreateProjectRow(m_page->Database(), "Lift A");
    ASSERT_GE(m_DataID, 0);
    m_folder = QDir(ProjectFolderOfDataDir(ProjectDataDirName(m_DataID))).filePath("NADR/4A3B2C1D");
  }
  void TearDown() override {
    m_main.reset();
    SetMessageBoxHandler({});
  }

  bool Write(const CSimNadrTestSet& set) { return set.Write(m_folder, m_folder + ".truth"); }
  PROJECTRECORD Stored() {
    PROJECTRECORD record;
    EXPECT_TRUE(CProjectTable::LoadProjectRecord(m_page->Database(), m_DataID, record));
    return record;
  }
  // Opens the view as the project tree does; returns it built, before any state arrived. The
  // lift has (stored in the database first) the weights of the worked example (car 1000, counterweight 1450, rated load
  // 1000 kg), a rated speed of 1 m/s and guide rails 1500 mm apart where the stored project
  // has none, so that its tests are judged; `change` may take them away again.
  CNADRA17ViewDlg* Open(const std::function<void(PROJECTRECORD&)>& change = {}) {
    MEASUREMENTREF ref;
    ref.path = m_folder;
    ref.kind = MEASKIND_NADR;
    ref.measName = "4A3B2C1D";
    ref.projectName = "Lift A";
    ref.project = Stored();
    for (auto [weight, kg] : {std::pair{&ref.project.weightCar, 1000.0}, std::pair{&ref.project.weightCW, 1450.0},
                              std::pair{&ref.project.ratedLoad, 1000.0}})
      if (*weight == 0) *weight = kg;
    if (ref.project.ratedSpeed == 0) ref.project.ratedSpeed = 1.0;
    if (ref.project.stichmass == 0) ref.project.stichmass = 1500.0;
    if (change) change(ref.project);
    // The lift's numbers are the project's as stored, as the project page saves them (a test
    // that limits the size of the files written may keep them from the database).
    m_page->SaveProjectRecord(ref.project, PROJSAVE_ALL);
    SendMessage(m_main.get(), WM_OPEN_NADR_VIEW, 0, 0, MakeMessagePayload(ref));
    m_view = dynamic_cast<CNADRA17ViewDlg*>(CPaneContainer::CurrentWindow(m_main->RightPane()));
    if (m_view != nullptr) m_recorder = std::make_unique<CMessageRecorder>(m_view);
    return m_view;
  }
  std::vector<int> States() {
    std::vector<int> states;
    for (const auto& m : m_recorder->Messages())
      if (m.message == WM_NADR_EVAL_STATE) states.push_back(static_cast<int>(m.lParam));
    return states;
  }
  // Waits until `state` arrived. After a state that ends the runner's thread it also waits
  // until the thread is seen finished: its finished flag, set after its last write to the
  // tests, hands them to this thread.
  bool WaitForState(int state) {
    const bool ends = state == NADREVAL_DONE || state == NADREVAL_NO_TESTS;
    return testsupport::WaitUntil([&] {
      const std::vector<int> states = States();
      return std::find(states.begin(), states.end(), state) != states.end() &&
             !(ends && m_view->Runner().IsRunning());
    });
  }
  void CloseTab() {
    QTabWidget* pane = m_main->RightPane();
    QPointer<QWidget> view = m_view;
    emit pane->tabCloseRequested(CPaneContainer::PositionOf(pane, m_view));
    m_recorder.reset();
    EXPECT_TRUE(testsupport::WaitUntil([&view] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return view.isNull();
    }));
  }
  bool ViewIsOpen() const {
    QTabWidget* pane = m_main->RightPane();
    if (pane == nullptr) return false;
    for (int i = 0; i < pane->count(); ++i)
      if (dynamic_cast<CNADRA17ViewDlg*>(CPaneContainer::WindowAt(pane, i)) != nullptr) return true;
    return false;
  }
  // Resizes the view as its tab does: through the scroll area it sits in (a hidden widget
  // gets its resize event only when shown, so the events are sent here).
  void ResizeView(int width, int height) {
    auto* area = qobject_cast<QScrollArea*>(m_view->parentWidget() ? m_view->parentWidget()->parentWidget() : nullptr);
    QWidget* outer = area != nullptr ? static_cast<QWidget*>(area) : m_view;
    for (QWidget* widget : {outer, static_cast<QWidget*>(m_view)}) {
      const QSize old = widget->size();
      if (widget == outer) widget->resize(width, height);
      QResizeEvent event(widget->size(), old);
      QApplication::sendEvent(widget, &event);
    }
    // A hidden view's layout places its controls when asked.
    if (m_view->layout() != nullptr) m_view->layout()->activate();
  }
  // Saves `widget`'s picture to QUILLON_SHOT when set, and keeps the window open for
  // QUILLON_SHOT_HOLD_MS for a screen grab from outside (manual runs only).
  static void Shot(QWidget* widget) {
    QCoreApplication::processEvents();
    const QImage shot = widget->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (const QString path = qEnvironmentVariable("QUILLON_SHOT"); !path.isEmpty()) EXPECT_TRUE(shot.save(path));
    const int hold = qEnvironmentVariableIntValue("QUILLON_SHOT_HOLD_MS");
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < hold) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  // Keeps the picture of `window` at 1366 x 768, or a copy of the file at `path`, as `name` in
  // the folder of QUILLON_SHOT_DIR when set (manual runs, for a look at several states of one
  // test).
  static void KeepShot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("QUILLON_SHOT_DIR");
    if (folder.isEmpty()) return;
    window->show();
    window->resize(1366, 768);
    // The window system's answer to a resize just shown may come later and size it otherwise:
    // it is sized again once that has been handled.
    for (int round = 0; round < 2; ++round) {
      EXPECT_TRUE(testsupport::WaitUntil([window] { return window->size() == QSize(1366, 768); }));
      QCoreApplication::processEvents();
      window->resize(1366, 768);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name + ".png")));
  }
  static void KeepFile(const QString& path, const QString& name) {
    const QString folder = qEnvironmentVariable("QUILLON_SHOT_DIR");
    if (folder.isEmpty()) return;
    QFile::remove(QDir(folder).filePath(name));
    EXPECT_TRUE(QFile::copy(path, QDir(folder).filePath(name)));
  }
  // With QUILLON_SHOT_KIND naming `kind`, the window at 1366 x 768 with the panel of list row
  // `row` goes to QUILLON_SHOT.
  void PanelShot(const QString& kind, int row) {
    if (qEnvironmentVariable("QUILLON_SHOT_KIND") != kind) return;
    m_main->show();
    // The first resize of a window just shown may be taken back by its own showing.
    for (int i = 0; i < 2; ++i) {
      m_main->resize(1366, 768);
      QCoreApplication::processEvents();
    }
    m_view->OnTestActivate(row);
    Shot(m_main.get());
  }
  QString Cell(int row, int column) const { return m_view->TestList()->GetItemText(row, column); }
  // The list row of the first test of kind `code`, -1 for none, and its test index.
  int RowOf(std::uint8_t code) const {
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row)
      if (m_view->Runner().Tests()[static_cast<std::size_t>(m_view->TestList()->GetItemData(row))].type == code) return row;
    return -1;
  }
  int IndexOf(std::uint8_t code) const { return static_cast<int>(m_view->TestList()->GetItemData(RowOf(code))); }
  // What a label or edit of the view shows.
  QString Text(int id) const {
    QWidget* control = m_view->Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    return {};
  }
  // The panel as "label|value|unit" per line 1..7, "" for a hidden control and hidden lines
  // left out; the second value and unit must stay hidden.
  QStringList Panel() const {
    QStringList lines;
    for (int line = 1; line <= 7; ++line) {
      QStringList cells;
      for (int column = 0; column < 3; ++column) {
        const int id = CNADRA17ViewDlg::ResultId(line, column);
        cells << (m_view->Control(id)->isHidden() ? QString() : Text(id));
      }
      EXPECT_TRUE(m_view->Control(CNADRA17ViewDlg::ResultId(line, 3))->isHidden());
      EXPECT_TRUE(m_view->Control(CNADRA17ViewDlg::ResultId(line, 4))->isHidden());
      if (!cells.join(QString()).isEmpty()) lines << cells.join('|');
    }
    return lines;
  }

  std::unique_ptr<CQuillonDlg> m_main;
  CProjectDlg* m_page = nullptr;
  int m_DataID = -1;
  QString m_folder;
  CNADRA17ViewDlg* m_view = nullptr;
  std::unique_ptr<CMessageRecorder> m_recorder;
};


}  // namespace nadrviewtest
