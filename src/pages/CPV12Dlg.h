#pragma once
// The page of the 12-channel load-weighing unit: the link lamp and connect button, the unit's
// identifier and version, its configuration (common settings, relays, analogue output,
// CANopen; for the variant unit its end-of-life counters) with the write button, and the live
// display with its recording: a tensioning aid (each rope's deviation from a reference rope)
// or a time chart of the twelve loads. Every recording is stored in the current project's
// load measurement folder.
//
// The connect thread (version and configuration) and the recording thread set the busy flag
// while they run and report by posted messages only; while it is set the page starts nothing
// on the unit, and the main window's close check refuses (IDevicePageConnections).
#include <QWidget>

#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <thread>

#include "core/IDevicePageConnections.h"
#include "devices/PV12/CPV12Device.h"
#include "pages/PV12Recording.h"
#include "platform/LockedTempFolder.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/ProjectRecord.h"

class CChartCtrl;
class CLedButton;
class QButtonGroup;
class QCPBars;
class QCPGraph;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CPV12Dlg : public QWidget, public IDevicePageConnections {
  Q_OBJECT
public:
  // Control ids of the page (they are also the controls' object names).
  enum : int {
    IDC_CONNECT = 1003,
    IDC_INFO_GROUP = 1006,
    IDC_ID_LABEL = 1007,
    IDC_ID = 1008,
    IDC_LIMIT_HEADING = 1027,
    IDC_VERSION = 1028,
    IDC_VERSION_LABEL = 1029,
    IDC_TARE = 1031,
    IDC_LIMIT_E = 1032,
    IDC_TARE_UNIT = 1033,
    IDC_SENSORS = 1034,
    IDC_RATIO_FIRST = 1035,
    IDC_LIMIT_E_UNIT = 1036,
    IDC_LIMIT_F = 1037,
    IDC_LIMIT_F_UNIT = 1038,
    IDC_LIMIT_O = 1039,
    IDC_LIMIT_O_UNIT = 1040,
    IDC_LIMIT_S = 1041,
    IDC_LIMIT_S_UNIT = 1042,
    IDC_DIFFERENCE = 1043,
    IDC_DIFFERENCE_UNIT = 1044,
    IDC_FULL_SCALE = 1045,
    IDC_FULL_SCALE_UNIT = 1046,
    IDC_OFFSET = 1047,
    IDC_OFFSET_MA = 1048,
    IDC_CAN_ID = 1049,
    IDC_CAN_ID_HEX = 1050,
    IDC_HEARTBEAT = 1052,
    IDC_COB_ID = 1054,
    IDC_COB_ID_HEX = 1055,
    IDC_INHIBIT = 1056,
    IDC_EVENT = 1058,
    IDC_RATIO_SECOND = 1060,
    IDC_CHART = 1204,
    IDC_ICON = 1218,
    IDC_LINK = 1220,
    IDC_COMMON_GROUP = 1221,
    IDC_SENSORS_LABEL = 1222,
    IDC_RATIO_LABEL = 1223,
    IDC_RATIO_COLON = 1224,
    IDC_UNIT_LABEL = 1225,
    IDC_UNIT = 1226,
    IDC_TYPE_HEADING = 1227,
    IDC_TYPE_QJ1 = 1228,
    IDC_TYPE_V300 = 1229,
    IDC_TYPE_V500 = 1230,
    IDC_TYPE_V1000 = 1231,
    IDC_TYPE_V3500 = 1232,
    IDC_TYPE_QJ2000 = 1233,
    IDC_TARE_LABEL = 1234,
    IDC_RELAY_GROUP = 1235,
    IDC_ROW_E = 1236,
    IDC_ROW_F = 1237,
    IDC_ROW_O = 1238,
    IDC_ROW_S = 1239,
    IDC_OPENER_HEADING = 1240,
    IDC_CLOSER_HEADING = 1241,
    IDC_OPENER_E = 1242,  // opener/closer pairs 1242..1249, row by row
    IDC_DIFFERENCE_LABEL = 1250,
    IDC_ANALOGUE_GROUP = 1251,
    IDC_FULL_SCALE_LABEL = 1252,
    IDC_OFFSET_LABEL = 1253,
    IDC_TARE_PAYLOAD = 1254,
    IDC_CAN_ID_LABEL = 1255,
    IDC_CAN_GROUP = 1256,
    IDC_RATE_LABEL = 1257,
    IDC_RATE = 1258,
    IDC_HEARTBEAT_LABEL = 1259,
    IDC_COB_ID_LABEL = 1260,
    IDC_INHIBIT_LABEL = 1261,
    IDC_EVENT_LABEL = 1262,
    IDC_WRITE = 1263,
    IDC_RECORD = 1264,
    IDC_LIMIT_LABEL = 1265,
    IDC_LIMIT_VALUE = 1266,
    IDC_LIMIT_UNIT = 1267,
    IDC_DEFORMED = 1343,
    IDC_FLOOR_TRIPS = 1360,
    IDC_WD_COUNT = 1370,
    IDC_MODE = 1425,
  };

  explicit CPV12Dlg(QWidget* parent = nullptr);
  // Stops the recording, joins the workers and closes the unit.
  ~CPV12Dlg() override;
  // Removes the work folders that pages of killed programs left in TMPDIR (their own name
  // pattern only); run at start, off the user-interface thread.
  static void RemoveKilledWorkFolders();

  // IDevicePageConnections: the unit.
  int ConnectionCount() const override { return 1; }
  bool IsBusy(int i) const override { return i == 0 && m_bBusy; }
  void CloseConnection(int i) override;

  QWidget* Control(int id) const;
  CPV12Device& Device() noexcept { return m_device; }
  bool IsConnected() const;
  bool IsEdited() const noexcept { return m_bEdited; }
  bool IsRecording() const noexcept { return m_bRun; }
  bool IsMeasurementMode() const noexcept { return m_bMeasurementMode; }
  int ReferenceChannel() const noexcept { return m_nReference; }
  CChartCtrl* Chart() const noexcept { return m_pChart; }
  // The twelve bars of the tensioning chart and the twelve lines of the time chart.
  QCPBars* Bar(int channel) const { return m_bars[static_cast<size_t>(channel)]; }
  QCPGraph* Line(int channel) const { return m_lines[static_cast<size_t>(channel)]; }
  // The label under bar `channel`.
  QString BarLabel(int channel) const;
  // Where the stored-file messages go; without one, the top-level window.
  void SetMainWindow(QObject* window) noexcept { m_pMainWindow = window; }
  // The recording's temporary file.
  QString TemporaryPath() const;

  void OnConnect();
  // false (and the error box) when the entries are bad or the unit did not take them.
  void OnWriteSettings();
  bool WriteSettings();
  void OnRecord();
  void OnModeToggle();

  // A number typed into a field: in the user's format or the C format, the whole text.
  static std::optional<double> ParseUiNumber(const QString& text);

  // Load fields in the order of the image: tare, limits AL-E..AL-S, difference, full scale.
  static constexpr int kLoadEdits[] = {IDC_TARE, IDC_LIMIT_E, IDC_LIMIT_F, IDC_LIMIT_O,
                                       IDC_LIMIT_S, IDC_DIFFERENCE, IDC_FULL_SCALE};

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  // ---- the page (CPV12Dlg.cpp)
  void CreateControls();
  QWidget* Register(int id, QWidget* control);
  QLabel* NewLabel(int id, const QString& text = {});
  QLineEdit* NewEdit(int id);
  // Shows the number typed into `edit` as "0x%03Xh" in the label `echoId`.
  void EchoHexadecimal(QLineEdit* edit, int echoId);
  void SetLabels();
  void MarkEdited();
  void SetConnectedLook(bool connected);
  void StartConnectThread();
  void JoinThreads();
  QObject* MainWindow() const;
  LRESULT OnPv12Connected(WPARAM, LPARAM);
  LRESULT OnPv12Version(PROGRAMMESSAGE& msg);
  // wParam: kPV12ConfigRead, or why not (the unit closed and the user told).
  LRESULT OnPv12Config(WPARAM wParam, LPARAM);
  static constexpr WPARAM kPV12ConfigRead = 0;
  static constexpr WPARAM kPV12NoAnswer = 1;       // neither version nor configuration came
  static constexpr WPARAM kPV12ConfigNotRead = 2;  // the version came, the configuration not
  // The box after a connect that found no unit answering (or no configuration coming).
  void ShowNoAnswer(bool nothingAnswered);
  LRESULT OnUnitLoadChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnProjectSelected(PROGRAMMESSAGE& msg);
  LRESULT OnAddLoadFile(PROGRAMMESSAGE& msg);
  void ConnectThread();

  // ---- the configuration (CPV12DlgConfig.cpp)
  void ShowConfig(const PV12CONFIG& config);
  void ShowVariantConfig(const PV12VARIANTCONFIG& config);
  bool ReadConfigFromControls(PV12CONFIG& config) const;
  bool ReadVariantConfigFromControls(PV12VARIANTCONFIG& config) const;
  void ApplyLayout(bool variant);
  void EnableConfigControls(bool enable, bool variant);
  void SetLoadUnit(int newUnit, int oldUnit);
  void SetSensorType(int code);
  int SensorType() const;
  void ShowLoad(int id, int16_t kg);
  // The whole kg of a load field: the kg read from the unit while the shown number is the one
  // shown for it, else the entry converted and rounded; nothing when it is no number or out
  // of range.
  std::optional<int16_t> LoadOf(int id) const;

  // ---- the live display and the recording (CPV12DlgRecord.cpp)
  void BuildTensioningChart();
  void BuildTimeChart();
  void UpdateRecordControls();
  LRESULT OnPv12LiveData(PROGRAMMESSAGE& msg);
  void ShowTension(const PV12LOADRECORD& record);
  void RecordThread();
  // The recording ended on the recording thread's side (stream lost): the page returns to idle.
  void OnRecordingEnded(const QString& text);
  void StopRecording();

  CPV12Device m_device;
  std::atomic<bool> m_bBusy{false};
  std::atomic<bool> m_bRun{false};
  std::atomic<bool> m_bStopThreads{false};
  std::atomic<int> m_nProjectDataId{-1};
  bool m_bEdited = false;
  bool m_bMeasurementMode = false;
  double m_dLimit = 10.0;
  int m_nReference = -1;
  int64_t m_nStartTick = 0;
  PROJECTRECORD m_project;
  // The kg behind each shown load field, with the text shown for it.
  std::map<int, std::pair<int16_t, QString>> m_shownLoads;
  std::thread m_connectThread;
  std::thread m_recordThread;
  CLockedTempFolder m_tempDir;  // the recording being written
  QObject* m_pMainWindow = nullptr;

  std::map<int, QWidget*> m_controls;
  CLedButton* m_pLink = nullptr;
  QPushButton* m_pConnect = nullptr;
  QPushButton* m_pWrite = nullptr;
  QPushButton* m_pRecord = nullptr;
  QCheckBox* m_pMode = nullptr;
  QLineEdit* m_pLimit = nullptr;
  QComboBox* m_pUnit = nullptr;
  QComboBox* m_pRate = nullptr;
  QButtonGroup* m_pTypes = nullptr;
  std::array<QButtonGroup*, PV12CONFIG::RELAY_COUNT> m_relays{};
  QListWidget* m_pFloorTrips = nullptr;
  CChartCtrl* m_pChart = nullptr;
  std::array<QCPBars*, kPV12Channels> m_bars{};
  std::array<QCPGraph*, kPV12Channels> m_lines{};
  std::array<QString, kPV12Channels> m_barLabels;

  CMessageMap m_messageMap{this,
                           {
                               {WM_PV12_CONNECTED, &CPV12Dlg::OnPv12Connected},
                               {WM_PV12_VERSION, &CPV12Dlg::OnPv12Version},
                               {WM_PV12_CONFIG, &CPV12Dlg::OnPv12Config},
                               {WM_UNIT_LOAD_CHANGED, &CPV12Dlg::OnUnitLoadChanged},
                               {WM_PROJECT_SELECTED, &CPV12Dlg::OnProjectSelected},
                               {WM_ADD_LOAD_FILE, &CPV12Dlg::OnAddLoadFile},
                               {WM_PV12_LIVE_DATA, &CPV12Dlg::OnPv12LiveData},
                           }};
};
