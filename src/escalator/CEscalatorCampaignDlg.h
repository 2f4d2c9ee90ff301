#pragma once
// The escalator campaign tab: the campaign header (name, company, personnel, comment and the
// escalator's data), one list row per recording with the outcome of its evaluation, a row for
// the sound data, and the report buttons. The main window opens it on
// WM_OPEN_ESCALATOR_CAMPAIGN with the campaign's "PROJDATA.TML" and its project-tree item.
//
// Opening reads the header and evaluates every recording of "Steps", then "Handrail", one
// after another with the tab's engine (mode 3 steps, mode 4 handrail): a loader thread puts
// one recording into the engine and starts it; the engine's finished or error message lists
// the recording and starts the next. The status area shows the progress; after the last
// recording the sound data are checked and the ISO report button is enabled when a recording
// found movement.
//
// Closing (WM_TAB_CLOSE) asks to save unsaved header edits (Yes, No, Cancel); Cancel, or a save
// that fails, keeps the tab. Otherwise the loader and the engine are stopped and joined before
// WM_TAB_CLOSED is posted, so no thread uses the tab once it has answered.
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/SensorReportList.h"
#include "escalator/EscalatorCampaign.h"
#include "evaluation/CRideEvaluator.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/MeasurementRef.h"

class CListCtrl_Category_Groups;
class CReportDocument;
class CTMLFileEscalator;
class CTMLFileVR3;
class QGridLayout;
class QLabel;
class QProgressBar;

class CEscalatorCampaignDlg : public QWidget {
public:
  // Control ids of the tab.
  enum : int {
    IDC_SAVE = 1025,
    IDC_STATUS_ANIMATION = 1039,
    IDC_STATUS_ICON = 1040,
    IDC_STATUS_TEXT = 1041,
    IDC_ISO_REPORT = 1101,
    IDC_ONLINE_HANDRAIL = 1102,
    IDC_ONLINE_STEPS = 1103,
    IDC_IN_SITU_FORM = 1104,
    IDC_COMPANY_GROUP = 1205,
    IDC_COMPANY1 = 1206,
    IDC_ESCALATOR_GROUP = 1207,
    IDC_COMPANY2 = 1249,
    IDC_COMPANY3 = 1250,
    IDC_COMPANY4 = 1251,
    IDC_CONDUCTOR_GROUP = 1252,
    IDC_CONDUCTOR1 = 1253,
    IDC_CONDUCTOR2 = 1254,
    IDC_CONDUCTOR3 = 1255,
    IDC_COMMENT_GROUP = 1260,
    IDC_COMMENT = 1261,
    IDC_MANUFACTURER_LABEL = 1283,
    IDC_MANUFACTURER = 1284,
    IDC_CONSTRUCTION_LABEL = 1285,
    IDC_CONSTRUCTION = 1286,
    IDC_MODEL_LABEL = 1287,
    IDC_MODEL = 1288,
    IDC_NAME_LABEL = 1289,
    IDC_NAME = 1290,
    IDC_MEASUREMENT_LIST = 1323,
  };
  // Status icons and the list's images.
  enum : int { IDI_DONE = 191, IDI_BUSY = 192, IDI_ERROR = 193 };
  enum : int { IMAGE_ERROR = 0, IMAGE_DONE = 1 };
  // List columns.
  enum : int { COL_ID = 0, COL_TESTS = 1, COL_SIDE = 2, COL_DIRECTION = 3, COL_ERROR = 4 };

  // `request` (the header's path, names, kind and project record) and the campaign's
  // project-tree item are copied.
  CEscalatorCampaignDlg(const MEASUREMENTREF& request, WPARAM treeItem, QWidget* parent = nullptr);
  ~CEscalatorCampaignDlg() override;

  // Fills the header and starts the evaluation. False, with the tab left empty and inactive,
  // when the header cannot be read.
  bool OnInitDialog();

  // Saves the header edits when there are any. True when nothing was left unsaved; false,
  // after telling the user, when the header could not be read or written.
  bool SaveCampaign();
  // Whether the sound data are complete; with `addRow` also lists the sound row. False
  // without a row when the sound file cannot be read.
  bool ReadSoundFile(bool addRow);
  // Shows the status area: the animation by `animate`, the text unless it is empty, the icon
  // unless it is 0; `visible` false hides all three.
  void SetStatus(int icon, const QString& text, bool animate, bool visible);

  // Tab title: "<campaign name> | Escalator Analysis (AddOn) | <project>", without the
  // campaign name when the header cannot be read, without the project when the request names
  // none.
  static QString TabTitle(const MEASUREMENTREF& request);

  // For the report and the tests.
  QWidget* Control(int id) const;
  CListCtrl_Category_Groups* List() const noexcept { return m_pList; }
  const std::vector<ESCALATOR_EVAL_TYPE>& Records() const noexcept { return m_records; }
  const QString& CampaignFolder() const noexcept { return m_strCampaignFolder; }
  const MEASUREMENTREF& Measurement() const noexcept { return m_measurement; }
  bool IsModified() const noexcept { return m_bModified; }
  bool IsEvaluationDone() const noexcept { return m_bEvaluationDone; }
  // The status as shown: its text ("" when hidden) and icon (0 when hidden).
  QString StatusText() const;
  int StatusIcon() const;
  CRideEvaluator& Engine() noexcept { return m_engine; }

  // Command 1101: saves the header edits, then prints the ISO 8100-34 report (report 247)
  // with the wait cursor shown while it is prepared.
  void PrintIsoReport();
  // Command 1104: prints the in-situ form (report 248), one record, without saving.
  void PrintInSituForm();
  // Refills m_arrSensors with the instruments of the recordings and the sound data.
  void CollectReportSensors();
  // Replaces the reports' preview window (tests write the document instead); none: the window.
  using REPORTPREVIEW = std::function<void(const CReportDocument&, QWidget*)>;
  void SetReportPreview(REPORTPREVIEW preview) { m_reportPreview = std::move(preview); }

  // Filled and read by the campaign report.
  CSensorReportList m_arrSensors;
  std::vector<ESCALATOR_REPORT_ENTRY> m_arrReportEntries;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void SetControlTexts();
  void InsertListColumns();
  // The error column: the rest of the list's width, at least as wide as its longest message.
  void FitErrorColumn();
  void FillHeader(const CTMLFileEscalator& header);
  void OnHeaderChanged();
  void BuildLayout();
  // The four header groups in one row, or two by two.
  void ArrangeGroups(bool oneRow);

  void ScanCampaignFolders();
  bool EvaluateNextFile(int previousResult);
  void EvaluationThread(std::stop_token stop, ESCALATOR_EVAL_TYPE record);
  void FinishEvaluation();
  void AddRecordingRow(const ESCALATOR_EVAL_TYPE& record, const CTMLFileVR3& file);
  // Inserts a row at the top with its image and texts, then groups by column 1 again.
  void InsertListRow(int image, const QString& id, const QString& test, const QString& side,
                     const QString& direction, const QString& problem);
  // Stops the loader and the engine and waits for both.
  void StopEvaluation();

  LRESULT OnEvalProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnEvalError(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);

  MEASUREMENTREF m_measurement;
  WPARAM m_hTreeItem = 0;
  QString m_strCampaignFolder;
  bool m_bModified = false;
  bool m_bFilling = false;     // the header is being filled: edits are no user changes
  bool m_bEvaluating = false;  // a recording is being loaded or evaluated
  bool m_bEvaluationDone = false;
  bool m_bClosed = false;      // WM_TAB_CLOSED answered: late messages are ignored

  std::vector<ESCALATOR_EVAL_TYPE> m_records;
  int m_nNextIndex = 0;

  std::map<int, QWidget*> m_controls;
  CListCtrl_Category_Groups* m_pList = nullptr;
  QProgressBar* m_pAnimation = nullptr;
  QLabel* m_pStatusIcon = nullptr;
  QLabel* m_pStatusText = nullptr;
  int m_nStatusIcon = 0;

  QGridLayout* m_pGroups = nullptr;
  bool m_bGroupsInOneRow = false;

  REPORTPREVIEW m_reportPreview;
  CRideEvaluator m_engine;
  std::jthread m_loader;
  CMessageMap m_messageMap{this, {
      {WM_EVAL_PROGRESS, &CEscalatorCampaignDlg::OnEvalProgress},
      {WM_EVAL_ERROR, &CEscalatorCampaignDlg::OnEvalError},
      {WM_TAB_CLOSE, &CEscalatorCampaignDlg::OnTabClose},
  }};
};
