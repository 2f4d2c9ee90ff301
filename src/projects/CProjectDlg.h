#pragma once
// The project page: the first page of the main window's left pane. Above, the project tree
// (one root node per project, its kind folders and measurements); below, the fields of the
// selected project with the Save button. The page owns the program's connection to the project
// database, the tree's image list and the workers' run and finished flags.
//
// At start it brings the database up to date, fills the limit-set list, adds the predefined
// limit sets, reads the sensor table into the sensor registry and starts the tree loader; the
// loader builds the projects' nodes on its thread and the page inserts them a bounded amount
// at a time, so the window stays responsive. The page is disabled while the loader runs.
// When the page goes away it writes the sensor registry back to the table.
//
// The fields show numbers in the display units chosen in the settings; the page's own writes
// never count as edits, a user's edit enables Save and marks the page modified. A number field
// whose text is still the one it was given stands for the stored value behind its rounded text:
// Save writes only the number fields the user changed, and a unit change shows the stored
// value in the new unit; a typed value shown in another unit keeps its exact value behind the
// new text, so no unit change alters a typed or a stored value.
//
// The fields show the project's one copy (CProjectCopy), which the views of the project share:
// a change made there reaches every field the user has not edited, and the page's Save puts
// what it wrote into the copy, so that every open view shows, evaluates and prints it.
#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/IProjectPageWorkers.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectArchive.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectCopy.h"
#include "projects/CProjectTreeBatch.h"
#include "projects/ProjectCloudJobs.h"
#include "projects/ProjectFieldValues.h"
#include "projects/ProjectRecord.h"
#include "projects/ShownNumberFields.h"

class CColumnTreeCtrl;
struct PROJECTFIELDREFUSED;
class CComboBoxFind;
class CCustomTreeChildCtrl;
class IChartReportPrinter;
class CProjectTreeLoader;
class CTreeCtrlProjectTree;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

class CProjectDlg : public QWidget, public IProjectPageWorkers {
  Q_OBJECT
public:
  // Control ids of the page.
  enum : int {
    IDC_NEW_PROJECT = 1026,
    IDC_IMPORT = 1038,
    IDC_TREE = 1022,
    IDC_NAME = 1024,
    IDC_SERIAL = 1008,
    IDC_STREET = 1010,
    IDC_ZIP = 1014,
    IDC_CITY = 1015,
    IDC_COUNTRY = 1017,
    IDC_COMMENT = 1019,
    IDC_RATED_SPEED = 1028,
    IDC_SPEED_UNIT = 1021,
    IDC_INCLINATION = 1040,
    IDC_RATED_LOAD = 1030,
    IDC_LOAD_UNIT = 1031,
    IDC_ESC_LENGTH = 1043,
    IDC_ESC_LENGTH_UNIT = 1044,
    IDC_ESC_WIDTH = 1046,
    IDC_ESC_WIDTH_UNIT = 1047,
    IDC_LIMIT_SETS = 1140,
    IDC_ROPE_DIA = 1036,
    IDC_ROPE_DIA_UNIT = 1037,
    IDC_DIR_UP = 1274,
    IDC_DIR_DOWN = 1275,
    IDC_DIR_BOTH = 1276,
    IDC_RAIL_DISTANCE = 1033,
    IDC_RAIL_DISTANCE_UNIT = 1034,
    IDC_LIFT_ICON = 1271,
    IDC_LIFT = 1272,
    IDC_ESCALATOR_ICON = 1270,
    IDC_ESCALATOR = 1273,
    IDC_SAVE = 1025,
  };
  // The number fields of the page: the value, its edit and the catalogue text of its caption.
  struct NUMBERFIELD {
    PROJECTFIELD field;
    int editId;
    int captionId;
  };
  static constexpr NUMBERFIELD kNumberFields[] = {
      {PROJECTFIELD::RatedSpeed, IDC_RATED_SPEED, 348},
      {PROJECTFIELD::Inclination, IDC_INCLINATION, 498},
      {PROJECTFIELD::RatedLoad, IDC_RATED_LOAD, 187},
      {PROJECTFIELD::EscalatorLength, IDC_ESC_LENGTH, 500},
      {PROJECTFIELD::EscalatorWidth, IDC_ESC_WIDTH, 499},
      {PROJECTFIELD::RopeDiameter, IDC_ROPE_DIA, 472},
      {PROJECTFIELD::RailDistance, IDC_RAIL_DISTANCE, 443},
  };
  // Tree images: 25, in a fixed order that the tree and its measurement nodes refer to.
  static constexpr int kTreeImageCount = 25;
  // How long one turn of inserting the loader's nodes may keep the user-interface thread.
  static constexpr int kInsertSliceMs = 25;

  // Builds the page and runs its initialisation (database, limit sets, sensors, tree loader).
  explicit CProjectDlg(QWidget* parent = nullptr);
  ~CProjectDlg() override;

  // IProjectPageWorkers
  void StopWorkers() override;
  void ResumeWorkers() override;
  void AbandonWorkers() override { m_bAbandonWorkers = true; }
  bool WorkersFinished() const override;
  bool RunsNestedWork() const override { return !m_bArchiveDone; }

  // Shows the project of `record`, its row as read now, in the fields: its copy, which takes the
  // row but keeps what an open view changed and has not saved yet; posts the shown record to
  // the main window (WM_PROJECT_SELECTED).
  void ShowProjectRecord(const PROJECTRECORD& record);
  // Empties every field (no project can be shown).
  void ClearProjectFields();
  // Shows the field set of the installation type (0 lift, 1 escalator) and marks its button;
  // any other type changes nothing. Always false.
  bool ShowInstallationTypeFields(int type);

  CColumnTreeCtrl& ColumnTree() const { return *m_tree; }
  CCustomTreeChildCtrl& Tree() const;
  CProjectDatabase& Database() { return m_db; }
  QWidget* Control(int id) const;
  QLineEdit* Edit(int id) const;
  // The icons of the tree's image list, in order.
  const QList<QIcon>& TreeImages() const noexcept { return m_images; }

  bool IsModified() const noexcept { return m_bModified; }
  int CurrentProjectID() const noexcept { return m_nCurrentProjectID; }
  // True while the tree loader runs or its nodes are still being inserted.
  bool IsLoading() const;

signals:
  // The tree loader has ended (also after a database failure): every sensor named by the
  // measurements it read is in the sensor registry now. A stopped load does not end.
  void TreeLoaderEnded();

public:

  // Where the page's announcements go; the main window unless set (tests).
  void SetMainWindow(QObject* window) { m_pMainWindow = window; }
  QObject* MainWindow() const;
  // The report engine that prints the load reports and the chart window's charts; none: the
  // program's (ChartReportPrinter()), and without that nothing is printed.
  void SetChartReportPrinter(IChartReportPrinter* printer) { m_pChartPrinter = printer; }

  // Writes the column groups of mask from record (PROJSAVE_*); with PROJSAVE_ALL the
  // project's node shows the record's name. Clears the modified mark when written for the
  // project the fields show.
  bool SaveProjectRecord(const PROJECTRECORD& record, int mask);
  // Refills the limit-set list from table Limits; true also when the table cannot be opened.
  bool FillLimitSetCombo();

  // Message handlers.
  LRESULT OnEnableControls(PROGRAMMESSAGE& msg);
  LRESULT OnTreeSelectProject(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecordFree(WPARAM wParam, LPARAM lParam);
  LRESULT OnNop(WPARAM wParam, LPARAM lParam);
  // A tracked edit (text fields, limit set).
  void OnFieldChanged();
  void OnNewProject();
  // The Save button: the edited fields, into the project they show, which then show what was
  // stored; a number field that cannot be stored refuses the save and nothing is written.
  void OnSave();
  // Names a number field Save refused, why, and takes the focus to it.
  void RefuseFieldValue(const PROJECTFIELDREFUSED& refused);
  LRESULT OnTreeDeleteProject(WPARAM wParam, LPARAM lParam);
  LRESULT OnSaveProjectData(PROGRAMMESSAGE& msg);
  LRESULT OnUnitSpeedChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnUnitLoadChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnUnitDiameterChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnLimitsChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenOnlineMeas(WPARAM wParam, LPARAM lParam);
  // The force page for a project: the project is shown, then the main window is asked for it.
  LRESULT OnOpenForce(WPARAM wParam, LPARAM lParam);
  LRESULT OnAddAccelFile(PROGRAMMESSAGE& msg);
  LRESULT OnAddSoundFile(PROGRAMMESSAGE& msg);
  LRESULT OnAddLoadFile(PROGRAMMESSAGE& msg);
  LRESULT OnAddRideAnalysisFile(PROGRAMMESSAGE& msg);
  LRESULT OnDovProjectData(PROGRAMMESSAGE& msg);
  LRESULT OnCompareCaldrixData(PROGRAMMESSAGE& msg);
  LRESULT OnPrintChart(PROGRAMMESSAGE& msg);
  LRESULT OnEditMeasComment(WPARAM wParam, LPARAM lParam);
  // A double-click or the Open command on a tree node (wParam DataID, lParam tree item): a
  // load measurement prints its report, a cloud-listed wear-monitoring file is queued for
  // download, any other measurement is asked of the main window to open in its view.
  LRESULT OnOpenTreeItem(WPARAM wParam, LPARAM lParam);

  // Installation type buttons and their icons: the type's fields, an edit.
  void OnLiftType();
  void OnEscalatorType();
  // Unit changes on the settings page: the unit labels and the fields' texts follow.
  LRESULT OnRopeDiameterUnitChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnDistanceUnitChanged(WPARAM wParam, LPARAM lParam);
  // The focus left the page: unsaved edits are offered for saving.
  void OnKillFocus();

  // Project archives: export with a save dialog (lParam DataID), export to the sender's path
  // (sent; answers 1 when the archive was written), import with an open dialog (button 1038).
  LRESULT OnExportProject(WPARAM wParam, LPARAM lParam);
  LRESULT OnExportProjectToFile(PROGRAMMESSAGE& msg);
  void OnImportProject();

  // Requests of other pages and of the tree.
  LRESULT OnImportNewProject(PROGRAMMESSAGE& msg);
  LRESULT OnImportDone(PROGRAMMESSAGE& msg);
  LRESULT OnTreeSetItemText(PROGRAMMESSAGE& msg);
  LRESULT OnAddForceFile(PROGRAMMESSAGE& msg);
  LRESULT OnOpenBatch(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpenOstrelReport(WPARAM wParam, LPARAM lParam);
  LRESULT OnNewHydraulicTest(WPARAM wParam, LPARAM lParam);
  // The wear-monitor messages, handed to the page's cloud jobs (nothing without them).
  LRESULT OnCloudJobMessage(PROGRAMMESSAGE& msg);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  struct CTRLGEOMETRY {
    QRect rect;      // as recorded
    int rightMargin;
    int bottomMargin;
  };

  void CreateControls();
  void SetControlTexts();
  void InitTreeImages();
  void LayoutControls(bool record);
  void StartTreeLoader();
  // Empties the tree and loads it anew (a load that a stop ended).
  void RestartTreeLoader();
  // Inserts the loader's nodes for at most kInsertSliceMs; enables the page when the load has
  // ended and every node is in.
  void InsertLoadedNodes();
  void EnableControls(bool enable);
  void SetModified();
  // Asks whether unsaved edits are to be saved (Yes runs Save); nothing when there are none.
  void AskSaveChanges();
  // Before the fields show another project or nothing: unsaved edits are saved or given up.
  void LeaveEdits();
  // Reads the project a request names and shows it as the page's current project; a project
  // that cannot be read, or with liftsOnly an escalator, empties the fields instead (false).
  bool ShowRequestedProject(int DataID, PROJECTRECORD& record, bool liftsOnly = false);
  // A DataID carried in a message parameter; -1 when the value cannot be one.
  static int DataIdOf(LPARAM value);
  // An export or import: reports progress, looks at the cancel flag, returns success.
  using ARCHIVEJOB = std::function<bool(const ProjectArchiveProgress& progress, const std::atomic<bool>& cancel)>;
  // Runs an export or import on a worker thread while a modal progress dialog shows how far
  // it got, with a Cancel button that sets the job's cancel flag; returns what the work
  // returned, and in `cancelled` (may be null) whether the user cancelled it. The page's
  // workers count it as running meanwhile.
  bool RunArchiveJob(const QString& label, const ARCHIVEJOB& work, bool* cancelled = nullptr);
  // Exports project DataID to the archive at path; a failure is shown. True when written.
  bool ExportProjectTo(const QString& path, int DataID);
  // A stored measurement file of kind, added below its kind folder of project DataID.
  void AddStoredFile(PROGRAMMESSAGE& msg, int kind);
  // After a device's data were written: the node shows the stored name, the fields the row.
  void ShowSavedProject(int DataID);
  // The printer of the load reports: the page's own, else the program's, else one that prints
  // nothing.
  IChartReportPrinter& LoadReportPrinter() const;
  // The unit label and number edit after a unit change from the units `from` to `to`. A field
  // the user did not change shows its stored value in `to`; a typed value is shown in `to` and
  // kept behind the new text (ShowTypedNumberIn), which counts as an edit; a text that reads
  // as no value of the field is converted by `factor` to `decimals` decimals, or kept.
  void ConvertUnitField(int labelId, const QString& unitName, int editId, double factor, int decimals,
                        const PROJECTFIELDUNITS& from, const PROJECTFIELDUNITS& to);
  // A number field whose text the user typed in the units `from` (or that shows a value typed
  // so): the value, exact, shown in `to` and kept behind the new text; false when its text is
  // no value of the field.
  bool ShowTypedNumberIn(int editId, const PROJECTFIELDUNITS& from, const PROJECTFIELDUNITS& to);
  // Holds the copy of the project `stored` (its row as read now), which the fields show.
  void HoldShownCopy(const PROJECTRECORD& stored);
  void ReleaseShownCopy();
  // The shown project's copy changed: each field the user has not edited shows the new value.
  void OnShownCopyChanged(const QStringList& columns, const void* editor);
  // Shows the stored value of a number field in `units` (not an edit) and keeps it behind the text.
  void ShowNumberField(const NUMBERFIELD& field, double stored, const PROJECTFIELDUNITS& units);
  // Shows a number field's stored value again in `units` when the field still stands for it;
  // false when the user changed its text.
  bool ShowStoredNumberIn(int editId, const PROJECTFIELDUNITS& units);
  static const NUMBERFIELD& NumberFieldOf(int editId);

  std::map<int, QWidget*> m_controls;
  std::map<int, CTRLGEOMETRY> m_geometry;
  QSize m_recordedClient;
  CColumnTreeCtrl* m_tree = nullptr;
  std::unique_ptr<CTreeCtrlProjectTree> m_treeAdapter;
  CComboBoxFind* m_comboLimitSets = nullptr;
  QList<QIcon> m_images;

  CProjectDatabase m_db;
  bool m_bSuppressChange = false;
  bool m_bModified = false;
  // The stored values behind the number fields' texts.
  CShownNumberFields m_shownNumbers;
  // The copy of the project the fields show, and its values as the fields were given them.
  std::shared_ptr<CProjectCopy> m_shownCopy;
  QMetaObject::Connection m_shownCopyConnection;
  PROJECTRECORD m_shownRecord;
  int m_nCurrentProjectID = -1;

  // Run flag of the workers; the wear-monitor jobs keep their own (m_pCloudJobs).
  std::atomic<bool> m_bRun{true};
  bool m_bAbandonWorkers = false;  // the page goes without waiting for unfinished workers
  std::unique_ptr<IProjectCloudJobs> m_pCloudJobs;
  std::atomic<bool> m_bArchiveDone{true};  // no export or import runs
  std::atomic<bool> m_bArchiveCancel{false};  // the running export or import is to end
  bool m_bAskingSave = false;              // the save question is up

  std::unique_ptr<CProjectTreeLoader> m_pLoader;
  QTimer* m_pInsertTimer = nullptr;
  std::deque<std::unique_ptr<CProjectTreeBatch>> m_pendingBatches;
  std::size_t m_nNextOp = 0;                 // in the front batch
  std::vector<IProjectTree::Node> m_batchNodes;  // of the front batch
  bool m_bLoaderEnded = true;                // the loader's end message has come
  QString m_strLoadFailure;

  QObject* m_pMainWindow = nullptr;
  IChartReportPrinter* m_pChartPrinter = nullptr;

  CMessageMap m_messageMap{this,
                           {
                               {WM_PROJECT_ENABLE_CONTROLS, &CProjectDlg::OnEnableControls},
                               {WM_PROJECT_RECORD_FREE, &CProjectDlg::OnRecordFree},
                               {WM_TREE_SELECT_PROJECT, &CProjectDlg::OnTreeSelectProject},
                               {WM_PROJECT_NOP, &CProjectDlg::OnNop},
                               {WM_TAB_CLOSE, &CProjectDlg::OnNop},
                               {WM_OSTREL_LIST_PROGRESS, &CProjectDlg::OnNop},
                               {WM_UNIT_ROPE_DIAMETER_CHANGED, &CProjectDlg::OnRopeDiameterUnitChanged},
                               {WM_UNIT_DISTANCE_CHANGED, &CProjectDlg::OnDistanceUnitChanged},
                               {WM_EXPORT_PROJECT, &CProjectDlg::OnExportProject},
                               {WM_EXPORT_PROJECT_TO_FILE, &CProjectDlg::OnExportProjectToFile},
                               {WM_IMPORT_NEW_PROJECT, &CProjectDlg::OnImportNewProject},
                               {WM_IMPORT_DONE, &CProjectDlg::OnImportDone},
                               {WM_TREE_SET_ITEM_TEXT, &CProjectDlg::OnTreeSetItemText},
                               {WM_ADD_FORCE_FILE, &CProjectDlg::OnAddForceFile},
                               {WM_OPEN_BATCH, &CProjectDlg::OnOpenBatch},
                               {WM_OPEN_OSTREL_REPORT, &CProjectDlg::OnOpenOstrelReport},
                               {WM_OPEN_NADR_HYD_VIEW, &CProjectDlg::OnNewHydraulicTest},
                               {WM_TREE_DELETE_PROJECT, &CProjectDlg::OnTreeDeleteProject},
                               {WM_PRINT_CHART, &CProjectDlg::OnPrintChart},
                               {WM_SAVE_PROJECT_DATA, &CProjectDlg::OnSaveProjectData},
                               {WM_UNIT_SPEED_CHANGED, &CProjectDlg::OnUnitSpeedChanged},
                               {WM_UNIT_LOAD_CHANGED, &CProjectDlg::OnUnitLoadChanged},
                               {WM_UNIT_DIAMETER_CHANGED, &CProjectDlg::OnUnitDiameterChanged},
                               {WM_LIMITS_CHANGED, &CProjectDlg::OnLimitsChanged},
                               {WM_OPEN_ONLINE_MEAS, &CProjectDlg::OnOpenOnlineMeas},
                               {WM_OPEN_FORCE, &CProjectDlg::OnOpenForce},
                               {WM_ADD_ACCEL_FILE, &CProjectDlg::OnAddAccelFile},
                               {WM_ADD_SOUND_FILE, &CProjectDlg::OnAddSoundFile},
                               {WM_ADD_LOAD_FILE, &CProjectDlg::OnAddLoadFile},
                               {WM_ADD_RIDE_ANALYSIS_FILE, &CProjectDlg::OnAddRideAnalysisFile},
                               {WM_DOV_PROJECT_DATA, &CProjectDlg::OnDovProjectData},
                               {WM_COMPARE_CALDRIX_DATA, &CProjectDlg::OnCompareCaldrixData},
                               {WM_EDIT_MEAS_COMMENT, &CProjectDlg::OnEditMeasComment},
                               {WM_TREE_OPEN_ITEM, &CProjectDlg::OnOpenTreeItem},
                               {WM_OSTREL_SETTINGS, &CProjectDlg::OnCloudJobMessage},
                               {WM_OSTREL_FILE_LIST, &CProjectDlg::OnCloudJobMessage},
                               {WM_OSTREL_CLOUD_RESULT, &CProjectDlg::OnCloudJobMessage},
                               {WM_ADD_OSTREL_FILE, &CProjectDlg::OnCloudJobMessage},
                               {WM_OSTREL_QUEUE_ADD, &CProjectDlg::OnCloudJobMessage},
                               {WM_OSTREL_QUEUE_REMOVE, &CProjectDlg::OnCloudJobMessage},
                               {WM_OSTREL_STATUS_REFRESH, &CProjectDlg::OnCloudJobMessage},
                           }};
};
