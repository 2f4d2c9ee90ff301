/*
 * Lists the projects of an older database and imports the ticked ones on a worker thread. The
 * worker gets its own copies of the ids and settings and opens its own database connection; it has
 * the main window create each project, converts the recordings into that project's folder and
 * hands texts and progress back to the user-interface thread, which alone touches the controls.
 * m_bRunning blocks a second start and a change of database meanwhile. Closing the tab sets
 * m_bStop, and the close is answered once the worker has ended.
 */
#include "nadr/olddb/CNadr1ImportDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>

#include "controls/CListCtrl_Category_Groups.h"
#include "controls/ColumnWidths.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/olddb/NadrOldMeasurements.h"
#include "nadr/olddb/NadrOldProjectHeader.h"
#include "nadr/olddb/NadrOldProjects.h"
#include "platform/DialogUnits.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/ThreadHandOver.h"
#include "projects/ProjectFolders.h"

namespace {
// UI strings.
constexpr int kImportIdCreated = 121;
constexpr int kImportIdProject = 139;
constexpr int kImportIdSerial = 140;
constexpr int kImportIdTests = 393;
constexpr int kImportIdTitle = 461;
constexpr int kImportIdDbError = 462;
constexpr int kImportIdNoProjects = 1420;  // a readable database that holds no projects
constexpr int kImportIdStart = 463;
constexpr int kImportIdNothingTicked = 464;
constexpr int kImportIdError = 182;
constexpr int kImportIdChoose = 929;
constexpr int kImportIdNoDatabaseHint = 1388;

// The page's design in dialog units; the database button shares the bottom line.
constexpr int kImportDesignWidth = 257;
constexpr int kImportDesignHeight = 224;
constexpr DESIGNRECT kImportListRect{CNadr1ImportDlg::IDC_LIST, 7, 7, 243, 188};
constexpr DESIGNRECT kImportStartRect{CNadr1ImportDlg::IDC_START, 7, 201, 92, 16};
constexpr DESIGNRECT kImportProgressRect{CNadr1ImportDlg::IDC_PROGRESS, 103, 204, 89, 11};
// The bottom line in design units: the start button ends at 99, the bar spans 103 to 192 and this
// button 196 to 250, which is also the right edge of the list. Both gaps are 4, so LayoutControls
// can use one gap for both sides.
constexpr DESIGNRECT kImportChooseRect{0, 196, 201, 54, 16};

// The margins kept from the design, measured once for all pages.
struct IMPORTMARGINS {
  bool measured = false;
  // Right and bottom values are distances from the control's far edge to the page's edge, not
  // coordinates.
  int listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;
  int buttonLeft = 0, buttonHeight = 0, buttonWidth = 0, buttonBottom = 0;
  int barGap = 0, barHeight = 0, barBottom = 0;
  int chooseWidth = 0, chooseRight = 0;
};
// One instance for the whole process: the first page measures it, later pages reuse it.
IMPORTMARGINS& ImportMargins() {
  static IMPORTMARGINS margins;
  return margins;
}

QRect DesignToPixels(const DESIGNRECT& r, const DIALOGUNITS& du) {
  return QRect(static_cast<int>(r.left * du.x), static_cast<int>(r.top * du.y), static_cast<int>(r.width * du.x),
               static_cast<int>(r.height * du.y));
}

int ImportScaled(int pixels) { return static_cast<int>(pixels * g_dDpiScale); }
}  // namespace

// Sets every control to its design place at the design size. LayoutControls(1) later reads the
// margins from exactly this geometry, so the page must not be laid out otherwise before.
CNadr1ImportDlg::CNadr1ImportDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CNadr1ImportDlg"));
  setWindowTitle(UiTextOfId(kImportIdTitle));
  m_List = new CListCtrl_Category_Groups(this);
  m_List->setObjectName(QStringLiteral("ImportList"));
  m_pStart = new QPushButton(this);
  m_pStart->setObjectName(QStringLiteral("StartImport"));
  m_pStart->setAutoDefault(false);
  m_pChoose = new QPushButton(UiTextOfId(929), this);
  m_pChoose->setObjectName(QStringLiteral("ChooseDatabase"));
  m_pChoose->setAutoDefault(false);
  m_pChoose->setToolTip(UiTextOfId(928));
  m_pProgress = new QProgressBar(this);
  m_pProgress->setObjectName(QStringLiteral("ImportProgress"));
  m_pProgress->setTextVisible(false);
  // Over the empty list while no database has been chosen: how to choose one.
  m_pHint = new QLabel(UiTextOfId(kImportIdNoDatabaseHint).arg(UiTextOfId(kImportIdChoose)), m_List->viewport());
  m_pHint->setObjectName(QStringLiteral("NoDatabaseHint"));
  m_pHint->setWordWrap(true);
  m_pHint->setAlignment(Qt::AlignCenter);
  m_pHint->hide();
  // The hint lies in the viewport, outside any layout, so it follows the list's size only through
  // eventFilter.
  m_List->viewport()->installEventFilter(this);
  connect(m_pStart, &QPushButton::clicked, this, &CNadr1ImportDlg::OnStartImport);
  connect(m_pChoose, &QPushButton::clicked, this, &CNadr1ImportDlg::OnChooseDatabase);

  const DIALOGUNITS du = DialogUnits(font());
  resize(static_cast<int>(kImportDesignWidth * du.x), static_cast<int>(kImportDesignHeight * du.y));
  m_List->setGeometry(DesignToPixels(kImportListRect, du));
  m_pStart->setGeometry(DesignToPixels(kImportStartRect, du));
  m_pProgress->setGeometry(DesignToPixels(kImportProgressRect, du));
  m_pChoose->setGeometry(DesignToPixels(kImportChooseRect, du));
}

// Waits for a running import. Joining at once could deadlock, since the worker's SendMessage
// returns only when this thread handles it.
CNadr1ImportDlg::~CNadr1ImportDlg() {
  // The worker looks at this between projects, so the wait can last for the rest of the current
  // one.
  m_bStop = true;
  // The worker may be waiting for the user-interface thread (the new project): keep
  // delivering until it has ended.
  while (m_bRunning.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // OnImportEnded may have joined already while events were delivered, hence the check.
  if (m_worker.joinable()) m_worker.join();
}

void CNadr1ImportDlg::OnInitDialog() {
  // Measure first, then apply: without measured margins LayoutControls(0) does nothing.
  LayoutControls(1);
  LayoutControls(0);
  m_pStart->setText(UiTextOfId(kImportIdStart));
  m_pProgress->setRange(0, 100);
  m_pProgress->setValue(0);
  // Widths are pixels before DPI scaling. The order gives the column indexes and must agree with
  // the kCol constants used to fill the rows.
  const struct {
    int textId;
    int width;
  } columns[] = {{kImportIdCreated, 150}, {kImportIdProject, 110}, {kImportIdSerial, 100}, {kImportIdTests, 400},
                 {kImportIdTitle, 200}};
  int index = 0;
  for (const auto& column : columns)
    m_List->InsertColumn(index++, UiTextOfId(column.textId), Qt::AlignLeft, ImportScaled(column.width));
  SetColumnsFromContent(m_List->header());
  m_List->SetCheckBoxes(true);
  m_List->SetGridLines(true);
  m_List->SetSingleSelection(true);
  m_List->GroupByColumn(kColName);
  ShowProjects();
}

// Tells three empty lists apart: no database chosen shows the hint, a failed read and a database
// without projects each show their own row.
void CNadr1ImportDlg::ShowProjects() {
  // Before any database has been chosen there is nothing to list and nothing has failed.
  const bool chosen = !OLDNADRDBSETTINGS::FromProfile().databaseFile.isEmpty();
  m_pHint->setVisible(!chosen);
  if (!chosen) {
    m_List->DeleteAllItems();
    return;
  }
  if (!FillProjectList())
    InsertErrorRow(kImportIdDbError);
  else if (m_List->GetItemCount() == 0)
    InsertErrorRow(kImportIdNoProjects);
}

bool CNadr1ImportDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_List->viewport() && event->type() == QEvent::Resize) {
    const int margin = ImportScaled(12);
    m_pHint->setGeometry(m_List->viewport()->rect().adjusted(margin, margin, -margin, -margin));
  }
  return QWidget::eventFilter(watched, event);
}

void CNadr1ImportDlg::InsertErrorRow(int textId) {
  const int row = m_List->InsertItem(0, UiTextOfId(textId));
  m_List->SetItemData(row, 0);
}

// False only when the projects could not be read; a database without projects gives true and an
// empty list.
bool CNadr1ImportDlg::FillProjectList() {
  // Cleared before the read, so a failure does not leave the rows of the previous database
  // standing.
  m_List->DeleteAllItems();
  COldNadrDatabase db(OLDNADRDBSETTINGS::FromProfile());
  const std::optional<std::vector<OLDNADRLISTROW>> rows = ListOldProjects(db.Connection());
  if (!rows) return false;
  for (const OLDNADRLISTROW& r : *rows) {
    const int row = m_List->InsertItem(m_List->GetItemCount(), OldCreationText(r.created));
    m_List->SetItemText(row, kColName, r.Name);
    m_List->SetItemText(row, kColSerial, r.aFabriknummer);
    m_List->SetItemText(row, kColTests, OldTestsText(r.ids));
    // The old project's id is the key of the row: OnStartImport collects it and ShowResult finds
    // the row by it, wherever grouping has put it.
    m_List->SetItemData(row, r.DataID);
  }
  // Grouped again now that there are rows; the call in OnInitDialog comes before the list is
  // filled.
  m_List->GroupByColumn(kColName);
  return true;
}

void CNadr1ImportDlg::OnChooseDatabase() {
  // A new choice would replace the rows the running import still reports into.
  if (m_bRunning.load()) return;
  OLDNADRDBSETTINGS settings = OLDNADRDBSETTINGS::FromProfile();
  FILEDIALOGREQUEST file;
  file.pOwner = this;
  file.strCaption = UiTextOfId(1204);
  file.strFolder = QFileInfo(settings.databaseFile).absolutePath();
  file.strFilter = UiTextOfId(1298);
  const QString chosen = ShowFileDialog(file);
  // Cancelling here leaves the saved settings untouched.
  if (chosen.isEmpty()) return;
  FILEDIALOGREQUEST folder;
  folder.pOwner = this;
  folder.bFolder = true;
  folder.strCaption = UiTextOfId(1205);
  folder.strFolder = settings.dataFolder.isEmpty() ? QFileInfo(chosen).absolutePath() : settings.dataFolder;
  const QString dataFolder = ShowFileDialog(folder);
  settings.databaseFile = chosen;
  // A cancelled folder choice keeps the folder chosen before; without any, the projects are
  // still listed and imported, with no recordings.
  if (!dataFolder.isEmpty()) settings.dataFolder = dataFolder;
  // Saved before ShowProjects, which reads the settings from the profile again.
  settings.SaveChoice();
  ShowProjects();
}

void CNadr1ImportDlg::OnStartImport() {
  if (m_bRunning.load() || m_bClosing) return;
  std::vector<int> ids;
  for (int row = 0; row < m_List->GetItemCount(); ++row) {
    if (m_List->GetCheck(row)) ids.push_back(static_cast<int>(m_List->GetItemData(row)));
  }
  if (ids.empty()) {
    ShowMessageBox(this, UiTextOfId(kImportIdNothingTicked), UiTextOfId(kImportIdError), MB_OK | MB_ICONERROR);
    return;
  }
  // Assigning to a thread that is still joinable would end the program.
  if (m_worker.joinable()) m_worker.join();  // the previous import has ended
  m_bStop = false;
  // Set before the thread starts. Set afterwards, it could overwrite the worker's own "false"
  // after a very short import and the page would count as busy for good.
  m_bRunning = true;
  // window() is called here, on the user-interface thread; the worker only keeps the pointer as an
  // address for messages.
  m_worker = std::thread(&CNadr1ImportDlg::ImportThread, this, std::move(ids), OLDNADRDBSETTINGS::FromProfile(),
                         window());
  // The ids are already collected, so clearing the ticks does not affect this import and keeps the
  // next start from repeating it.
  for (int row = 0; row < m_List->GetItemCount(); ++row) m_List->SetCheck(row, false);
}

// Runs on the worker thread. For each id it reads the old project, has the new one created,
// converts its tests, writes the header and reports. A project that fails gets its text in the
// list and the loop goes on with the next.
void CNadr1ImportDlg::ImportThread(std::vector<int> ids, OLDNADRDBSETTINGS settings, QObject* mainWindow) {
  PostMessage(this, WM_IMPORT_PROGRESS, 0, 0);
  {
    // The inner block closes the database on this thread before m_bRunning tells the others that
    // the import has ended.
    COldNadrDatabase db(settings);
    const int n = static_cast<int>(ids.size());
    for (int i = 0; i < n && !m_bStop.load(); ++i) {
      const int oldId = ids[static_cast<std::size_t>(i)];
      // A new project's values stay where the import sets nothing.
      PROJECTRECORD record = NewImportedProjectValues();
      OLDNADRPROJECT old;
      if (!ReadOldProject(db.Connection(), oldId, settings.dataFolder, record, old)) {
        ShowResult(oldId, UiTextOfId(1206));
      } else {
        // Sent, not posted: the payload points to the record on this stack, and the DataID and
        // DataDir read below must have been filled in by then.
        SendMessage(mainWindow, WM_IMPORT_NEW_PROJECT, 0, 0, MakeMessagePayload(&record));
        // A negative DataID means that no project was created; the empty folder then leads to the
        // same result text as a folder that cannot be found.
        const QString projectFolder = record.DataID < 0 ? QString() : ProjectFolderOfDataDir(record.DataDir);
        if (projectFolder.isEmpty()) {
          ShowResult(oldId, UiTextOfId(1207));
        } else {
          const CNadrMeasurementFolder measurement = CNadrMeasurementFolder::Imported(projectFolder);
          // mkdir makes a single level, so the measurement folder has to come before the control
          // folder inside it.
          QDir().mkdir(measurement.Path());
          QDir().mkdir(measurement.ControlFolder());
          // Traction-lift codes are single bits, so the mask can hold several kinds: safeties (4)
          // and traction (8) together give 12.
          std::uint8_t mask = 0;
          int count = 0;
          QStringList failed;
          for (std::size_t t = 0; t < kOldNadrTests.size(); ++t) {
            // A test takes part only with a positive id and a start that is not negative;
            // otherwise it enters neither mask nor count.
            if (old.ids[t] <= 0 || old.starts[t] < 0.0) continue;
            const OLDNADRTESTKIND& kind = kOldNadrTests[t];
            mask |= kind.code;
            // Counted before the conversion, so a test whose conversion fails is still in the
            // header's count and mask and is named in the result text.
            ++count;
            NADROLDMEASUREMENT m;
            m.measurementId = old.ids[t];
            m.firstFileNumber = 0;
            // Without the old project's folder no graph file is looked for.
            m.oldDataFolder = old.oldFolder.isEmpty() ? QString() : settings.dataFolder;
            m.oldFolder = old.oldFolder;
            m.testFolder = measurement.TestFolder(kind.code);
            // Only the safeties recording begins earlier, by the lead-in; its end stays, so the
            // piece gets longer by that amount.
            m.start = t == OLDTEST_SAFETIES ? old.starts[t] - kOldSafetiesLeadIn : old.starts[t];
            m.end = old.ends[t];
            m.accelerationWanted = kind.accel;
            m.loadWanted = kind.load;
            m.ropeSensorType = old.ropeSensorType;
            m.suspensionRatio = old.suspensionRatio;
            m.projectCreated = COleDateTime::FromQDateTime(old.created);
            if (!ConvertOldMeasurements(db.Connection(), m)) failed << UiTextOfId(kind.textId);
          }
          // Comes after the loop because it needs the complete mask and count. It is written even
          // when some recordings were not converted.
          const bool header = WriteOldProjectHeader(db.Connection(), oldId, mask, record, measurement.Path(), count,
                                                    COleDateTime::FromQDateTime(old.created));
          // Posted, as the worker needs no answer; the payload therefore carries the text itself
          // and not a pointer to the local record.
          PostMessage(mainWindow, WM_IMPORT_DONE, static_cast<WPARAM>(record.DataID), 0,
                      MakeMessagePayload(record.DataDir));
          QString text = UiTextOfId(1208).arg(record.DataID);
          if (count == 0) text += QStringLiteral("; it has no test recordings");
          if (!failed.isEmpty()) text += QStringLiteral("; not converted: %1").arg(failed.join(QStringLiteral(", ")));
          if (!header) text += QStringLiteral("; its project file could not be written");
          ShowResult(oldId, text);
        }
      }
      // Also reached after a failed project, so a run that is not stopped ends at 100. Three
      // projects give 33, 66 and 100.
      PostMessage(this, WM_IMPORT_PROGRESS, 0, static_cast<LPARAM>((i + 1) * 100 / n));
    }
  }
  // Cleared before the hand-over: OnImportEnded returns at once while it is set, and then the
  // thread would not be joined there nor a waiting close answered.
  m_bRunning = false;
  // A thread cannot join itself, so the end is handled on the user-interface thread.
  HandOverTo(this, [this] { OnImportEnded(); });
}

// Called on the worker; the search and the change of the row run on the user-interface thread. Id
// and text are captured by value because the worker has moved on by then. Without a matching row
// nothing happens.
void CNadr1ImportDlg::ShowResult(int oldId, const QString& text) {
  HandOverTo(this, [this, oldId, text] {
    for (int row = 0; row < m_List->GetItemCount(); ++row) {
      if (m_List->GetItemData(row) == oldId) m_List->SetItemText(row, kColResult, text);
    }
  });
}

// Joins the ended worker and answers a waiting close. It can run twice for one import: when the
// tab is closed after m_bRunning was cleared but before the worker's hand-over arrives, OnTabClose
// calls it first. The joinable check and m_bCloseAnswered make the second call harmless.
void CNadr1ImportDlg::OnImportEnded() {
  if (m_bRunning.load()) return;  // a new import has started since
  if (m_worker.joinable()) m_worker.join();
  if (!m_bClosing || m_bCloseAnswered) return;
  m_bCloseAnswered = true;
  PostMessage(window(), WM_TAB_CLOSED, m_closeWParam, m_closeLParam);
}

LRESULT CNadr1ImportDlg::OnImportProgress(WPARAM, LPARAM lParam) {
  m_pProgress->setValue(static_cast<int>(std::clamp<LPARAM>(lParam, 0, 100)));
  return 0;
}

// Takes the first close request only and keeps its parameters, which WM_TAB_CLOSED later returns
// unchanged.
LRESULT CNadr1ImportDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  if (m_bClosing) return 0;
  m_bClosing = true;
  m_closeWParam = wParam;
  m_closeLParam = lParam;
  m_bStop = true;
  // A running import ends after its current project and then answers.
  if (!m_bRunning.load()) OnImportEnded();
  return 0;
}

void CNadr1ImportDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Until the margins are measured, a resize must leave the controls at their design places, or
  // the wrong margins would be taken.
  if (ImportMargins().measured) LayoutControls(0);
}

// With 1 it records the margins, once per process; with any other value it places the controls
// from them.
void CNadr1ImportDlg::LayoutControls(int measure) {
  IMPORTMARGINS& m = ImportMargins();
  const QRect client = rect();
  if (measure == 1) {
    if (m.measured) return;
    const QRect list = m_List->geometry();
    const QRect button = m_pStart->geometry();
    const QRect bar = m_pProgress->geometry();
    const QRect choose = m_pChoose->geometry();
    m.listLeft = list.left();
    m.listTop = list.top();
    // In design units the right margin is 257 - (7 + 243) = 7 and the bottom margin 224 - (7 +
    // 188) = 29.
    m.listRight = client.width() - (list.left() + list.width());
    m.listBottom = client.height() - (list.top() + list.height());
    m.buttonLeft = button.left();
    m.buttonHeight = button.height();
    m.buttonWidth = button.width();
    m.buttonBottom = client.height() - (button.top() + button.height());
    m.barGap = bar.left() - (button.left() + button.width());
    m.barHeight = bar.height();
    m.barBottom = client.height() - (bar.top() + bar.height());
    m.chooseWidth = choose.width();
    m.chooseRight = client.width() - (choose.left() + choose.width());
    m.measured = true;
    return;
  }
  if (!m.measured) return;
  const int w = client.width();
  const int h = client.height();
  // The list takes all the space between its margins; a page smaller than these gives size 0
  // instead of a negative one.
  m_List->setGeometry(m.listLeft, m.listTop, std::max(0, w - m.listRight - m.listLeft),
                      std::max(0, h - m.listBottom - m.listTop));
  m_pStart->setGeometry(m.buttonLeft, h - m.buttonBottom - m.buttonHeight, m.buttonWidth, m.buttonHeight);
  const int chooseLeft = w - m.chooseRight - m.chooseWidth;
  // Takes height and bottom margin from the start button, so the two stay on one line; only the
  // right edge is its own.
  m_pChoose->setGeometry(chooseLeft, h - m.buttonBottom - m.buttonHeight, m.chooseWidth, m.buttonHeight);
  const int buttonRight = m.buttonLeft + m.buttonWidth;
  // The bar fills what lies between the buttons, less one gap on each side: in design units 196 -
  // 4 - 99 - 4 = 89, its design width.
  m_pProgress->setGeometry(buttonRight + m.barGap, h - m.barBottom - m.barHeight,
                           std::max(0, chooseLeft - m.barGap - buttonRight - m.barGap), m.barHeight);
  update();
}
