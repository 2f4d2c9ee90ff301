#pragma once
// The program's own window messages: every value, with its mode, sender, receiver and what
// travels in wParam and lParam. This header is the one place that gives the values.
//
// Conventions:
// - post: the sender queues the message and continues (PostMessage); send: the sender waits
//   until the receiver has handled it (SendMessage). See Messaging.h.
// - "payload T": the message carries an owned T as its payload (PROGRAMMESSAGE::payload) and
//   that parameter is 0. The receiver owns the payload from the moment the message is posted
//   and it is freed on every path; a relay through the main window moves it on unchanged.
//   Where both parameters are payloads, the payload is a std::pair (wParam's first).
//   MEASUREMENTREF and PROJECTRECORD are declared in projects/MeasurementRef.h and
//   projects/ProjectRecord.h; QString payloads hold paths and texts.
// - "the sender's T": a sent message lends the receiver the sender's object; the payload then
//   holds a T* and the receiver may write through it (the sender waits).
// - Every handler answers 0 unless said otherwise. Value 0x8019 is not used.
#include <array>
#include <string_view>

// post; send after a firmware-update result. From load-device object on connect, disconnect and
// alive check; threads of the load-device page and of the inspection-system page to CTAVDlg,
// CNadrDOVDlg. wParam: 0. lParam: 1 connected, 0 not connected.
inline constexpr unsigned WM_TAV_LINK_STATE = 0x8001;

// post. From the same page threads to CTAVDlg, CNadrDOVDlg. wParam: 0. lParam: 1 enable the page's
// controls, 0 disable them while a device job runs.
inline constexpr unsigned WM_TAV_ENABLE_CONTROLS = 0x8002;

// post. From connect threads to CTAVDlg, CNadrDOVDlg. wParam: 0. lParam: non-zero: refresh the
// device fields (serial number, calibration, state) from the device object.
inline constexpr unsigned WM_TAV_DEVICE_INFO = 0x8003;

// post. From load-device page thread to CTAVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_TAV_TRANSFER_START = 0x8004;

// post. From load-device object, page threads to CTAVDlg. wParam: not used. lParam: seconds left
// of the transfer.
inline constexpr unsigned WM_TAV_TIME_LEFT = 0x8005;

// post. From load-device object (transfers and firmware flashing), page threads to CTAVDlg,
// CNadrDOVDlg. wParam: not used. lParam: percent 0 to 100.
inline constexpr unsigned WM_TAV_PROGRESS = 0x8006;

// post. From load-device page threads to CTAVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_TAV_TRANSFER_END = 0x8007;

// post. From load-device page download thread to CTAVDlg. wParam: 0. lParam: payload QString: name
// of a downloaded continuous load recording (folder MEAS).
inline constexpr unsigned WM_TAV_FILE_MEAS = 0x8008;

// post. From the same sender to CTAVDlg. wParam: 0. lParam: payload QString: downloaded counterweight-
// balancing file (BALANCE).
inline constexpr unsigned WM_TAV_FILE_BALANCE = 0x8009;

// post. From the same sender to CTAVDlg. wParam: 0. lParam: payload QString: downloaded rope-tensioning
// file (ADJUST).
inline constexpr unsigned WM_TAV_FILE_ADJUST = 0x800A;

// post. From the same sender to CTAVDlg. wParam: 0. lParam: payload QString: downloaded weight-
// measurement file (SINGLE).
inline constexpr unsigned WM_TAV_FILE_SINGLE = 0x800B;

// post. From project tree loader thread to project page. wParam: 0. lParam: 1 enable the project
// edit controls, 0 disable.
inline constexpr unsigned WM_PROJECT_ENABLE_CONTROLS = 0x800C;

// post; nothing sends it. To the project page. wParam: 0. lParam: payload PROJECTRECORD to delete.
inline constexpr unsigned WM_PROJECT_RECORD_FREE = 0x800D;

// post. From project tree, click to project page. wParam: the clicked project node's item data.
// lParam: index of the root node.
inline constexpr unsigned WM_TREE_SELECT_PROJECT = 0x800E;

// post. From project tree, double click or context menu to project page. wParam: project number of
// the clicked node's project (-1 when none). lParam: the clicked tree item.
inline constexpr unsigned WM_TREE_OPEN_ITEM = 0x800F;

// post. From grouping list control, Delete key to the list's parent: CTAVDlg, CVR3Dlg,
// CNadrDOVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_DELETE_SELECTED_MEAS = 0x8010;

// post. From project tree to project page. wParam: the project's tree item. lParam: the project
// number.
inline constexpr unsigned WM_TREE_DELETE_PROJECT = 0x8011;

// post. From project page to main. wParam: 0. lParam: payload MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_CHART_VIEW = 0x8012;

// post. From the chart window; main relays it to the project page (the chart window maps it to an
// empty handler). Payload std::pair<QString, MEASUREMENTREF>: the path of the chart picture and
// the chart window's measurement reference.
inline constexpr unsigned WM_PRINT_CHART = 0x8013;

// post; nothing sends it. To the chart window. wParam: 0. lParam: 0.
inline constexpr unsigned WM_CHART_EXPORT_CSV = 0x8014;

// post. From load-device update thread to CTAVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_TAV_FIRMWARE_WRITING = 0x8015;

// post. From update threads to CTAVDlg, CNadrDOVDlg. wParam: non-zero: display images updated.
// lParam: non-zero: firmware updated.
inline constexpr unsigned WM_TAV_FIRMWARE_RESULT = 0x8016;

// post. From main to the view in the tab. wParam: the tab. lParam: the tab area.
inline constexpr unsigned WM_TAB_CLOSE = 0x8017;

// post. From views (the sensor list and the frequency tool) to main. wParam: the tab. lParam: the
// tab area.
inline constexpr unsigned WM_TAB_CLOSED = 0x8018;

// post. From acceleration-device object and sensor-unit object (streamed reads, flashing), page
// threads to CVR3Dlg, CNadrDOVDlg. wParam: not used. lParam: percent 0 to 100.
inline constexpr unsigned WM_VR3_PROGRESS = 0x801A;

// post; sent once by the inspection page after a sensor-unit firmware result. From acceleration-
// device and sensor-unit objects, page threads, main (close protocol) to CVR3Dlg, CNadrDOVDlg.
// wParam: 0. lParam: 1 connected, 0 not connected.
inline constexpr unsigned WM_VR3_LINK_STATE = 0x801B;

// post. From acceleration-device object, page thread to CVR3Dlg. wParam: not used. lParam: seconds
// left.
inline constexpr unsigned WM_VR3_TIME_LEFT = 0x801C;

// post. From acceleration-device page threads to CVR3Dlg. wParam: 0. lParam: 1 enable, 0 disable.
inline constexpr unsigned WM_VR3_ENABLE_CONTROLS = 0x801D;

// post. From acceleration-device page connect thread to CVR3Dlg. wParam: 0. lParam: non-zero: show
// the device fields.
inline constexpr unsigned WM_VR3_DEVICE_INFO = 0x801E;

// post. From the same sender to CVR3Dlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_VR3_READING_CONFIG = 0x801F;

// post. From acceleration-device page threads to CVR3Dlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_VR3_TRANSFER_END = 0x8020;

// post. From acceleration-device page connect thread to CVR3Dlg. wParam: item data for the new
// list row (index of its measurement entry). lParam: payload QString: downloaded file.
inline constexpr unsigned WM_VR3_FILE_DOWNLOADED = 0x8021;

// post. From acceleration-device update thread to CVR3Dlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_VR3_FIRMWARE_WRITING = 0x8022;

// post. From the same sender to CVR3Dlg. wParam: 0. lParam: non-zero: firmware updated.
inline constexpr unsigned WM_VR3_FIRMWARE_RESULT = 0x8023;

// post. From project page to main. wParam: 0. lParam: payload MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_RIDE_VIEW = 0x8024;

// post. From the chart control on every redraw to CMorvaskViewDlg. wParam: control id of the
// chart. lParam: 0.
inline constexpr unsigned WM_CHART_REFRESHED = 0x8025;

// post. From ride-quality evaluation engine and its threads, escalator campaign thread to
// CMorvaskViewDlg and derived views, CBatchProcessingDlg, CEscalatorCampaignDlg. wParam: error
// code (RIDEEVALERROR). lParam: id of the engine's owner.
inline constexpr unsigned WM_EVAL_ERROR = 0x8026;

// post. From the evaluation engine's threads to the same receivers. wParam: stage reached
// (RIDEEVALSTAGE, 7 = finished). lParam: id of the engine's owner.
inline constexpr unsigned WM_EVAL_PROGRESS = 0x8027;

// post. From the chart control on a double click to CMorvaskViewDlg, CNADRA17ViewDlg. wParam:
// control id of the chart. lParam: 0.
inline constexpr unsigned WM_CHART_DBLCLK = 0x8028;

// post. From the cursor listener CChartCursorFrameListener to CChartViewDlg, CMorvaskViewDlg.
// wParam: id of the cursor. lParam: 0.
inline constexpr unsigned WM_CHART_CURSOR_MOVED = 0x8029;

// send (two senders of the inspection view post); main relays it by send to the project page. From
// the ride view and the inspection views. wParam: 0; payload PROJECTRECORD, a copy of the sender's
// record whether sent or posted (a posted message must not point into the sender's memory).
// lParam: mask of the fields to store, made of the flags PROJSAVE_ALL to PROJSAVE_WEIGHTS.
inline constexpr unsigned WM_SAVE_PROJECT_DATA = 0x802A;

// post. From CChartCustomMouseListener to CMorvaskViewDlg. wParam: payload double: time of the
// placed cursor in s. lParam: 0.
inline constexpr unsigned WM_CHART_CURSOR_TIME = 0x802B;

// post. From administration page to main. wParam: 0. lParam: 0.
inline constexpr unsigned WM_OPEN_LIMIT_SETS = 0x802C;

// post → main → project page. From settings page to main, project page. wParam: new unit index.
// lParam: old unit index.
inline constexpr unsigned WM_UNIT_SPEED_CHANGED = 0x802D;

// post → main → project page. From limit-set editor to main, project page. wParam: 0. lParam: 0.
inline constexpr unsigned WM_LIMITS_CHANGED = 0x802E;

// post. From project tree → project page; project page → main to project page, main. wParam: to
// the project page: the tree item; to main: payload QString with the project name. lParam: project
// number.
inline constexpr unsigned WM_OPEN_ONLINE_MEAS = 0x802F;

// post. From online-measurement threads, force-device thread, hydraulic view's pressure thread to
// CMeasurementDlg, CBRKForceDlg, CNADRHydViewDlg. wParam: to the online measurement: the device
// whose state changed (0 acceleration, 1 sound, 2 load); otherwise 0. lParam: to the force page: 1
// device present, 0 absent; the other receivers read the state from their own objects.
inline constexpr unsigned WM_DEVICE_STATE = 0x8030;

// post. From online-measurement threads to CMeasurementDlg. wParam: device + channel × 256.
// lParam: per-channel value, 0 = channel off.
inline constexpr unsigned WM_MEAS_CHANNEL_PARAM1 = 0x8031;

// post. From the same sender to CMeasurementDlg. wParam: device + channel × 256. lParam: second per-
// channel value.
inline constexpr unsigned WM_MEAS_CHANNEL_PARAM2 = 0x8032;

// post. From online acceleration thread to CMeasurementDlg. wParam: non-zero when the block is to
// be drawn. lParam: payload record of a new acceleration block for the live chart.
inline constexpr unsigned WM_MEAS_ACCEL_DATA = 0x8033;

// post → main → project page. From online measurement, acceleration-device page, batch evaluation,
// inspection view to main, project page; CMeasurementDlg passes its own copy on. wParam: project
// number. lParam: payload QString: full path of the stored acceleration file (tree node kind 7).
inline constexpr unsigned WM_ADD_ACCEL_FILE = 0x8034;

// post. From online sound thread to CMeasurementDlg. wParam: time in ms since the start
// (unsigned). lParam: raw sound level for the live chart.
inline constexpr unsigned WM_MEAS_SOUND_DATA = 0x8035;

// post → main → project page. From online measurement, batch evaluation to main, project page.
// wParam: project number. lParam: payload QString: stored sound-level file (tree node kind 8).
inline constexpr unsigned WM_ADD_SOUND_FILE = 0x8036;

// post. From online load thread to CMeasurementDlg. wParam: device index 2 (load). lParam: payload
// record of a new load block for the live chart.
inline constexpr unsigned WM_MEAS_LOAD_DATA = 0x8037;

// post → main → project page. From online measurement and 12-channel unit, load-device page to
// main, project page. wParam: project number. lParam: payload QString: stored load file (tree node
// by its type folder MEAS, SINGLE, BALANCE, ADJUST, TRACTION or COMBPLAT).
inline constexpr unsigned WM_ADD_LOAD_FILE = 0x8038;

// post. From acceleration-device page connect thread to CVR3Dlg. wParam: firmware version × 1000.
// lParam: 0.
inline constexpr unsigned WM_VR3_FIRMWARE_VERSION = 0x8039;

// post. From connect threads to CTAVDlg, CNadrDOVDlg. wParam: firmware version × 1000. lParam: 0.
inline constexpr unsigned WM_TAV_FIRMWARE_VERSION = 0x803A;

// post. From the ride view's loader threads to CMorvaskViewDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_VIEW_DATA_LOADED = 0x803B;

// post. From inspection-system page threads to CNadrDOVDlg. wParam: status text code 0 to 6.
// lParam: 0.
inline constexpr unsigned WM_DOV_STATUS_TEXT = 0x803C;

// post. From the same sender to CNadrDOVDlg. wParam: 0. lParam: 1 enable the sensor-unit section, 0
// disable.
inline constexpr unsigned WM_KL2_ENABLE_CONTROLS = 0x803D;

// post. From test-control-unit object, inspection page thread to CNadrDOVDlg. wParam: not used.
// lParam: percent 0 to 100.
inline constexpr unsigned WM_DOV_PROGRESS = 0x803E;

// post. From sensor-unit connect thread to CNadrDOVDlg. wParam: 0. lParam: non-zero: show the
// sensor-unit fields.
inline constexpr unsigned WM_KL2_DEVICE_INFO = 0x803F;

// post. From the same sender to CNadrDOVDlg. wParam: firmware version × 1000. lParam: 0.
inline constexpr unsigned WM_KL2_FIRMWARE_VERSION = 0x8040;

// post. From the same sender to CNadrDOVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_KL2_TRANSFER_END = 0x8041;

// post. From sensor-unit update thread to CNadrDOVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_KL2_FIRMWARE_WRITING = 0x8042;

// post. From the same sender to CNadrDOVDlg. wParam: 0. lParam: non-zero: firmware updated.
inline constexpr unsigned WM_KL2_FIRMWARE_RESULT = 0x8043;

// post. From test-control-unit threads to CNadrDOVDlg. wParam: 0. lParam: 1 enable the test-
// control-unit section, 0 disable.
inline constexpr unsigned WM_DOV_ENABLE_CONTROLS = 0x8044;

// post. From test-control-unit connect thread to CNadrDOVDlg. wParam: 0. lParam: non-zero: show
// the unit's fields.
inline constexpr unsigned WM_DOV_DEVICE_INFO = 0x8045;

// post. From the same sender to CNadrDOVDlg. wParam: firmware version × 1000. lParam: 0.
inline constexpr unsigned WM_DOV_FIRMWARE_VERSION = 0x8046;

// post. From test-control-unit update thread to CNadrDOVDlg. wParam: non-zero: update succeeded.
// lParam: the same value as wParam.
inline constexpr unsigned WM_DOV_FIRMWARE_RESULT = 0x8047;

// post; sent once after a firmware result. From test-control-unit object on connect and disconnect
// (CDOVDevice::Disconnect), inspection page to CNadrDOVDlg. wParam: 0. lParam: 1 connected, 0 not
// connected.
inline constexpr unsigned WM_DOV_LINK_STATE = 0x8048;

// post; → main → project page. From inspection page's connect thread to the inspection page; the
// inspection page to main after moving a test set into a project to CNadrDOVDlg; main, project
// page. wParam: to the inspection page: 0; to main: payload QString with the moved folder's path.
// lParam: to the inspection page: payload QString with the unit project's folder name; to main:
// the project number.
inline constexpr unsigned WM_DOV_PROJECT_DATA = 0x8049;

// post. From test-control-unit object, inspection page thread to CNadrDOVDlg. wParam: not used.
// lParam: seconds left.
inline constexpr unsigned WM_DOV_TIME_LEFT = 0x804A;

// post. From test-control-unit connect thread to CNadrDOVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_DOV_CONNECT_NEXT = 0x804B;

// post. From load-device sync thread to CNadrDOVDlg. wParam: item data of the list row. lParam:
// value for the row.
inline constexpr unsigned WM_DOV_ROW_UPDATE1 = 0x804C;

// post. From sync threads to CNadrDOVDlg. wParam: item data of the list row. lParam: value for the
// row.
inline constexpr unsigned WM_DOV_ROW_UPDATE2 = 0x804D;

// post. From sync threads to CNadrDOVDlg. wParam: 0. lParam: 0 from the load-device sync thread, 1
// from the sensor-unit sync thread.
inline constexpr unsigned WM_DOV_TESTS_DONE = 0x804E;

// post. From download threads to CNadrDOVDlg. wParam: item data of the list row. lParam: value for
// the row.
inline constexpr unsigned WM_DOV_ROW_UPDATE3 = 0x804F;

// post. From download threads and sequence steps to CNadrDOVDlg. wParam: 0. lParam: 1 from the
// sensor-unit download thread, 0 from the others.
inline constexpr unsigned WM_DOV_DOWNLOAD_DONE = 0x8050;

// post. From project page to main. wParam: project-tree item of the test set. lParam: payload
// MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_NADR_VIEW = 0x8051;

// post → main → project page and 12-channel-unit page. From settings page to main, project page,
// CPV12Dlg. wParam: new unit index. lParam: old unit index.
inline constexpr unsigned WM_UNIT_LOAD_CHANGED = 0x8052;

// post. From inspection views' load and evaluation threads to CNADRA17ViewDlg, CNADRHydViewDlg.
// wParam: the evaluated test's row with phase 4, otherwise 0. lParam: phase code 0 to 5 of the
// view's load-and-evaluate cycle (0 and 1 from the load threads, 3 and 4 from the evaluation
// thread, 5 when loading failed).
inline constexpr unsigned WM_NADR_EVAL_STATE = 0x8053;

// post → main → project page. From settings page to main, project page. wParam: new unit index.
// lParam: old unit index.
inline constexpr unsigned WM_UNIT_DISTANCE_CHANGED = 0x8054;

// post → main → project page. From settings page to main, project page. wParam: new unit index.
// lParam: old unit index.
inline constexpr unsigned WM_UNIT_DIAMETER_CHANGED = 0x8055;

// post. From project tree, after importing a lift inspection measuring device's recording, to
// project page. wParam: 0; payload QString: the imported file's path. lParam: the project number.
inline constexpr unsigned WM_COMPARE_CALDRIX_DATA = 0x8056;

// post. From administration page, main at start to main. wParam: 0. lParam: 0.
inline constexpr unsigned WM_OPEN_MY_SENSORS = 0x8057;

// post. From administration page to main. wParam: 0. lParam: 0.
inline constexpr unsigned WM_OPEN_NADR_IMPORT = 0x8058;

// post. From import thread to CNadr1ImportDlg. wParam: 0. lParam: progress position.
inline constexpr unsigned WM_IMPORT_PROGRESS = 0x8059;

// send → main (send) → project page. From import thread to main, project page. wParam: 0. lParam:
// the sender's PROJECTRECORD; the project page creates the project and writes its number into the
// record (-1 on failure).
inline constexpr unsigned WM_IMPORT_NEW_PROJECT = 0x805A;

// post → main → project page. From import thread, after each project it created to main, project
// page. wParam: the new project's number. lParam: payload QString: the project's folder name below
// "\Projects\"; the project page scans that project's inspection folder for the imported test
// sets.
inline constexpr unsigned WM_IMPORT_DONE = 0x805B;

// post → main → project page. From settings page to main, project page. wParam: new unit index.
// lParam: old unit index.
inline constexpr unsigned WM_UNIT_ROPE_DIAMETER_CHANGED = 0x805C;

// post. From project tree to project page. wParam: the project number. lParam: the measurement's
// tree item.
inline constexpr unsigned WM_EDIT_MEAS_COMMENT = 0x805D;

// post. From acceleration-device object, acceleration-device page thread to CVR3Dlg. wParam: item
// data of the list row. lParam: percent; 999 from the page thread when the row's download is
// complete.
inline constexpr unsigned WM_VR3_ROW_PROGRESS = 0x805E;

// Mapped to an empty handler by the project page; nothing sends it.
inline constexpr unsigned WM_PROJECT_NOP = 0x805F;

// post. From project tree to project page. wParam: the tree item. lParam: the project number.
inline constexpr unsigned WM_EXPORT_PROJECT = 0x8060;

// post. From project page to main. wParam: 0. lParam: payload MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_YX_VIEW = 0x8061;

// post. From 12-channel-unit connect thread to CPV12Dlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_PV12_CONFIG = 0x8062;

// post. From 12-channel-unit page to CPV12Dlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_PV12_CONNECTED = 0x8063;

// post. From 12-channel-unit connect thread to CPV12Dlg. wParam: 0. lParam: payload QString:
// version text.
inline constexpr unsigned WM_PV12_VERSION = 0x8064;

// post. From 12-channel-unit record thread to CPV12Dlg. wParam: 0. lParam: payload record of live
// load values.
inline constexpr unsigned WM_PV12_LIVE_DATA = 0x8065;

// post. From settings page to main. wParam: new value of TAV12Tab/Show (1 show, 0 remove). lParam:
// previous value.
inline constexpr unsigned WM_SHOW_TAV_TAB = 0x8066;

// post. From settings page to main. wParam: new value of VR3Tab/Show. lParam: previous value.
inline constexpr unsigned WM_SHOW_VR3_TAB = 0x8067;

// post. From settings page to main. wParam: new value of NADRTab/Show. lParam: previous value.
inline constexpr unsigned WM_SHOW_NADR_TAB = 0x8068;

// post. From settings page to main. wParam: new value of PV12Tab/Show. lParam: previous value.
inline constexpr unsigned WM_SHOW_PV12_TAB = 0x8069;

// post. From CChartCustomMouseListener to CMorvaskViewDlg and derived views. wParam: payload
// double: picked time in s. lParam: 0.
inline constexpr unsigned WM_EVAL_RANGE_POINT = 0x806A;

// post. From project page: opening a campaign node, and a new measurement on an escalator project
// to main. wParam: project-tree item of the campaign. lParam: payload MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_ESCALATOR_CAMPAIGN = 0x806B;

// post → main → project page. From hydraulic view, escalator campaign to main, project page.
// wParam: the tree item to rename. lParam: payload QString: new text.
inline constexpr unsigned WM_TREE_SET_ITEM_TEXT = 0x806C;

// post. From project page to main. wParam: project-tree item. lParam: payload MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_ESCALATOR_SOUND = 0x806D;

// post. From the sound list's grid control CListCtrlTimEx when a cell edit ends to
// CEscalatorSoundDlg. wParam: row. lParam: column.
inline constexpr unsigned WM_SOUND_LIST_EDIT = 0x806E;

// post. From project page to main. wParam: 0. lParam: payload MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_ESCALATOR_VIEW = 0x806F;

// post. From administration page to main. wParam: 0. lParam: 0.
inline constexpr unsigned WM_OPEN_FREQ_TOOL = 0x8070;

// post. From project tree → project page; project page → main to project page, main. wParam: to
// the project page: the project number; to main: 0. lParam: to the project page: the project's
// tree item; to main: payload MEASUREMENTREF (kind 0, empty path and names, the project's record).
inline constexpr unsigned WM_OPEN_BATCH = 0x8071;

// send. From batch conversion thread to CBatchProcessingDlg. wParam: 0. lParam: index of the
// converted row.
inline constexpr unsigned WM_BATCH_FILE_CONVERTED = 0x8072;

// post. From sensor-unit connect thread to CNadrDOVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_DOV_SEQ_STEP29 = 0x8073;

// post. From load-device connect thread to CNadrDOVDlg. wParam: 0. lParam: 0.
inline constexpr unsigned WM_DOV_SEQ_STEP30 = 0x8074;

// post. From project tree → project page; project page → main to project page, main. wParam: to
// the project page and to main: the project-tree item. lParam: to the project page: the project
// number; to main: payload MEASUREMENTREF of the new test folder.
inline constexpr unsigned WM_OPEN_NADR_HYD_VIEW = 0x8075;

// post. From hydraulic view's pressure thread to CNADRHydViewDlg. wParam: pressure in bar ×
// 100000. lParam: sample position of a running recording.
inline constexpr unsigned WM_PRESSURE_VALUE = 0x8076;

// post. From the same sender to CNADRHydViewDlg. wParam: test-type code chosen for the recording. lParam:
// payload QString: path of the stored recording.
inline constexpr unsigned WM_PRESSURE_FILE = 0x8077;

// send. From main, hot keys to the selected view of the right pane (CMorvaskViewDlg and derived
// views). wParam: 0 Ctrl+Left, 1 Ctrl+Right. lParam: -1 or +1.
inline constexpr unsigned WM_CURSOR_STEP = 0x8078;

// post. From project tree → project page; project page → main. wParam: to the project page: the
// project's tree node; to main: payload QString: project name. lParam: project number.
inline constexpr unsigned WM_OPEN_FORCE = 0x8079;

// post. From force-device thread to CBRKForceDlg. wParam: live force. lParam: 0.
inline constexpr unsigned WM_FORCE_VALUE = 0x807A;

// post. From the same sender to CBRKForceDlg. wParam: force of the recorded sample. lParam: bytes written
// so far.
inline constexpr unsigned WM_FORCE_RECORDED = 0x807B;

// post → (CBRKForceDlg passes it on) → main → project page. From force-device thread to
// CBRKForceDlg, main, project page. wParam: project number. lParam: payload QString: stored force
// file (tree node kind 16).
inline constexpr unsigned WM_ADD_FORCE_FILE = 0x807C;

// post. From online spectrum thread to CMeasurementDlg. wParam: number of spectrum points. lParam:
// sample rate in Hz (frequency step = lParam / (2 × wParam)).
inline constexpr unsigned WM_SPECTRUM_READY = 0x807D;

// post. From CChartCustomMouseListener to CMorvaskViewDlg. Payload std::pair<float, float>: x, y.
inline constexpr unsigned WM_CHART_VALUE_AT = 0x807E;

// post. From project page → main → device pages to main, CVR3Dlg, CTAVDlg, CPV12Dlg. wParam:
// payload PROJECTRECORD. lParam: project number (DataID).
inline constexpr unsigned WM_PROJECT_SELECTED = 0x807F;

// post → main → project page. From project tree to main, project page. wParam: the tree item.
// lParam: the project number.
inline constexpr unsigned WM_OSTREL_SETTINGS = 0x8080;

// post → main → project page. From project tree to main, project page. wParam: the tree item.
// lParam: the project number.
inline constexpr unsigned WM_OSTREL_FILE_LIST = 0x8081;

// post. From cloud status and file-list threads to project page. wParam: number of files found
// with code 3; the project number with code 8. lParam: result code 0 to 8.
inline constexpr unsigned WM_OSTREL_CLOUD_RESULT = 0x8082;

// Mapped by the project page; nothing sends it. wParam: project number. Payload
// OSTRELFILERECORD: a cloud file's listed name and size (tree node kind 19).
inline constexpr unsigned WM_ADD_OSTREL_FILE = 0x8083;

// post. From project tree, project page to project page. wParam: the project number. lParam:
// the tree item.
inline constexpr unsigned WM_OSTREL_QUEUE_ADD = 0x8084;

// post. From cloud download thread and queue handlers to main. wParam: number of queued files.
// lParam: queued size in KiB.
inline constexpr unsigned WM_OSTREL_QUEUE_STATUS = 0x8085;

// post. From project tree to project page. wParam: the project number. lParam: the tree item.
inline constexpr unsigned WM_OSTREL_QUEUE_REMOVE = 0x8086;

// post. From load-device page download thread to CTAVDlg. wParam: 0. lParam: payload QString:
// downloaded traction-test file (TRACTION).
inline constexpr unsigned WM_TAV_FILE_TRACTION = 0x8087;

// post. From hydraulic view's pressure thread to CNADRHydViewDlg. wParam: the four optical input
// bits. lParam: sample position.
inline constexpr unsigned WM_PRESSURE_CHART = 0x8088;

// post. From cloud file-list thread to main (the project page maps it to an empty handler).
// wParam: files transferred. lParam: files in total.
inline constexpr unsigned WM_OSTREL_LIST_PROGRESS = 0x8089;

// post. From project tree → project page; project page → main to project page, main. wParam: to
// the project page and to main: the tree item (the main window does not use it). lParam: to the
// project page: the project number; to main: payload MEASUREMENTREF.
inline constexpr unsigned WM_OPEN_OSTREL_REPORT = 0x808A;

// post. From wear-monitor report data thread to CQVReportDlg. wParam: status code 0..18 of the
// collection. lParam: progress in percent (low 16 bits) for the reading codes, else 0.
inline constexpr unsigned WM_OSTREL_REPORT_STATUS = 0x808B;

// post → main → project page. From batch evaluation to main, project page. wParam: project number.
// lParam: payload QString: stored ride-analysis file (tree node kind 21).
inline constexpr unsigned WM_ADD_RIDE_ANALYSIS_FILE = 0x808C;

// post. From load-device page download thread to CTAVDlg. wParam: 0. lParam: payload QString:
// downloaded comb-plate file (COMBPLAT).
inline constexpr unsigned WM_TAV_FILE_COMBPLAT = 0x808D;

// post → main → project page. From project tree to main, project page. wParam: the tree item.
// lParam: the project number.
inline constexpr unsigned WM_OSTREL_STATUS_REFRESH = 0x808E;

// post. From ride-analyser temperature calibration thread to CGKTempCalibDlg. wParam: result code
// 1 to 16. lParam: 0.
inline constexpr unsigned WM_TEMP_CALIB_RESULT = 0x808F;

// send → main (send) → project page. From inspection view's e-mail command to main, project page.
// wParam: the sender's QString: path of the archive to write. lParam: project number. The project
// page answers 1 when the archive was written, else 0.
inline constexpr unsigned WM_EXPORT_PROJECT_TO_FILE = 0x8090;

// A system message that the program forwards between its own windows, with the system's
// value. send. From a list that files were dropped on to its parent. wParam: 0. lParam: 0.
// Payload QStringList: the local paths of the dropped files, in the order of the drop.
inline constexpr unsigned WM_DROPFILES = 0x0233;

struct PROGRAMMESSAGENAME {
  unsigned value;
  std::string_view name;
};

// Every message of the program, in value order.
inline constexpr std::array kProgramMessages{
    PROGRAMMESSAGENAME{WM_TAV_LINK_STATE, "WM_TAV_LINK_STATE"},
    PROGRAMMESSAGENAME{WM_TAV_ENABLE_CONTROLS, "WM_TAV_ENABLE_CONTROLS"},
    PROGRAMMESSAGENAME{WM_TAV_DEVICE_INFO, "WM_TAV_DEVICE_INFO"},
    PROGRAMMESSAGENAME{WM_TAV_TRANSFER_START, "WM_TAV_TRANSFER_START"},
    PROGRAMMESSAGENAME{WM_TAV_TIME_LEFT, "WM_TAV_TIME_LEFT"},
    PROGRAMMESSAGENAME{WM_TAV_PROGRESS, "WM_TAV_PROGRESS"},
    PROGRAMMESSAGENAME{WM_TAV_TRANSFER_END, "WM_TAV_TRANSFER_END"},
    PROGRAMMESSAGENAME{WM_TAV_FILE_MEAS, "WM_TAV_FILE_MEAS"},
    PROGRAMMESSAGENAME{WM_TAV_FILE_BALANCE, "WM_TAV_FILE_BALANCE"},
    PROGRAMMESSAGENAME{WM_TAV_FILE_ADJUST, "WM_TAV_FILE_ADJUST"},
    PROGRAMMESSAGENAME{WM_TAV_FILE_SINGLE, "WM_TAV_FILE_SINGLE"},
    PROGRAMMESSAGENAME{WM_PROJECT_ENABLE_CONTROLS, "WM_PROJECT_ENABLE_CONTROLS"},
    PROGRAMMESSAGENAME{WM_PROJECT_RECORD_FREE, "WM_PROJECT_RECORD_FREE"},
    PROGRAMMESSAGENAME{WM_TREE_SELECT_PROJECT, "WM_TREE_SELECT_PROJECT"},
    PROGRAMMESSAGENAME{WM_TREE_OPEN_ITEM, "WM_TREE_OPEN_ITEM"},
    PROGRAMMESSAGENAME{WM_DELETE_SELECTED_MEAS, "WM_DELETE_SELECTED_MEAS"},
    PROGRAMMESSAGENAME{WM_TREE_DELETE_PROJECT, "WM_TREE_DELETE_PROJECT"},
    PROGRAMMESSAGENAME{WM_OPEN_CHART_VIEW, "WM_OPEN_CHART_VIEW"},
    PROGRAMMESSAGENAME{WM_PRINT_CHART, "WM_PRINT_CHART"},
    PROGRAMMESSAGENAME{WM_CHART_EXPORT_CSV, "WM_CHART_EXPORT_CSV"},
    PROGRAMMESSAGENAME{WM_TAV_FIRMWARE_WRITING, "WM_TAV_FIRMWARE_WRITING"},
    PROGRAMMESSAGENAME{WM_TAV_FIRMWARE_RESULT, "WM_TAV_FIRMWARE_RESULT"},
    PROGRAMMESSAGENAME{WM_TAB_CLOSE, "WM_TAB_CLOSE"},
    PROGRAMMESSAGENAME{WM_TAB_CLOSED, "WM_TAB_CLOSED"},
    PROGRAMMESSAGENAME{WM_VR3_PROGRESS, "WM_VR3_PROGRESS"},
    PROGRAMMESSAGENAME{WM_VR3_LINK_STATE, "WM_VR3_LINK_STATE"},
    PROGRAMMESSAGENAME{WM_VR3_TIME_LEFT, "WM_VR3_TIME_LEFT"},
    PROGRAMMESSAGENAME{WM_VR3_ENABLE_CONTROLS, "WM_VR3_ENABLE_CONTROLS"},
    PROGRAMMESSAGENAME{WM_VR3_DEVICE_INFO, "WM_VR3_DEVICE_INFO"},
    PROGRAMMESSAGENAME{WM_VR3_READING_CONFIG, "WM_VR3_READING_CONFIG"},
    PROGRAMMESSAGENAME{WM_VR3_TRANSFER_END, "WM_VR3_TRANSFER_END"},
    PROGRAMMESSAGENAME{WM_VR3_FILE_DOWNLOADED, "WM_VR3_FILE_DOWNLOADED"},
    PROGRAMMESSAGENAME{WM_VR3_FIRMWARE_WRITING, "WM_VR3_FIRMWARE_WRITING"},
    PROGRAMMESSAGENAME{WM_VR3_FIRMWARE_RESULT, "WM_VR3_FIRMWARE_RESULT"},
    PROGRAMMESSAGENAME{WM_OPEN_RIDE_VIEW, "WM_OPEN_RIDE_VIEW"},
    PROGRAMMESSAGENAME{WM_CHART_REFRESHED, "WM_CHART_REFRESHED"},
    PROGRAMMESSAGENAME{WM_EVAL_ERROR, "WM_EVAL_ERROR"},
    PROGRAMMESSAGENAME{WM_EVAL_PROGRESS, "WM_EVAL_PROGRESS"},
    PROGRAMMESSAGENAME{WM_CHART_DBLCLK, "WM_CHART_DBLCLK"},
    PROGRAMMESSAGENAME{WM_CHART_CURSOR_MOVED, "WM_CHART_CURSOR_MOVED"},
    PROGRAMMESSAGENAME{WM_SAVE_PROJECT_DATA, "WM_SAVE_PROJECT_DATA"},
    PROGRAMMESSAGENAME{WM_CHART_CURSOR_TIME, "WM_CHART_CURSOR_TIME"},
    PROGRAMMESSAGENAME{WM_OPEN_LIMIT_SETS, "WM_OPEN_LIMIT_SETS"},
    PROGRAMMESSAGENAME{WM_UNIT_SPEED_CHANGED, "WM_UNIT_SPEED_CHANGED"},
    PROGRAMMESSAGENAME{WM_LIMITS_CHANGED, "WM_LIMITS_CHANGED"},
    PROGRAMMESSAGENAME{WM_OPEN_ONLINE_MEAS, "WM_OPEN_ONLINE_MEAS"},
    PROGRAMMESSAGENAME{WM_DEVICE_STATE, "WM_DEVICE_STATE"},
    PROGRAMMESSAGENAME{WM_MEAS_CHANNEL_PARAM1, "WM_MEAS_CHANNEL_PARAM1"},
    PROGRAMMESSAGENAME{WM_MEAS_CHANNEL_PARAM2, "WM_MEAS_CHANNEL_PARAM2"},
    PROGRAMMESSAGENAME{WM_MEAS_ACCEL_DATA, "WM_MEAS_ACCEL_DATA"},
    PROGRAMMESSAGENAME{WM_ADD_ACCEL_FILE, "WM_ADD_ACCEL_FILE"},
    PROGRAMMESSAGENAME{WM_MEAS_SOUND_DATA, "WM_MEAS_SOUND_DATA"},
    PROGRAMMESSAGENAME{WM_ADD_SOUND_FILE, "WM_ADD_SOUND_FILE"},
    PROGRAMMESSAGENAME{WM_MEAS_LOAD_DATA, "WM_MEAS_LOAD_DATA"},
    PROGRAMMESSAGENAME{WM_ADD_LOAD_FILE, "WM_ADD_LOAD_FILE"},
    PROGRAMMESSAGENAME{WM_VR3_FIRMWARE_VERSION, "WM_VR3_FIRMWARE_VERSION"},
    PROGRAMMESSAGENAME{WM_TAV_FIRMWARE_VERSION, "WM_TAV_FIRMWARE_VERSION"},
    PROGRAMMESSAGENAME{WM_VIEW_DATA_LOADED, "WM_VIEW_DATA_LOADED"},
    PROGRAMMESSAGENAME{WM_DOV_STATUS_TEXT, "WM_DOV_STATUS_TEXT"},
    PROGRAMMESSAGENAME{WM_KL2_ENABLE_CONTROLS, "WM_KL2_ENABLE_CONTROLS"},
    PROGRAMMESSAGENAME{WM_DOV_PROGRESS, "WM_DOV_PROGRESS"},
    PROGRAMMESSAGENAME{WM_KL2_DEVICE_INFO, "WM_KL2_DEVICE_INFO"},
    PROGRAMMESSAGENAME{WM_KL2_FIRMWARE_VERSION, "WM_KL2_FIRMWARE_VERSION"},
    PROGRAMMESSAGENAME{WM_KL2_TRANSFER_END, "WM_KL2_TRANSFER_END"},
    PROGRAMMESSAGENAME{WM_KL2_FIRMWARE_WRITING, "WM_KL2_FIRMWARE_WRITING"},
    PROGRAMMESSAGENAME{WM_KL2_FIRMWARE_RESULT, "WM_KL2_FIRMWARE_RESULT"},
    PROGRAMMESSAGENAME{WM_DOV_ENABLE_CONTROLS, "WM_DOV_ENABLE_CONTROLS"},
    PROGRAMMESSAGENAME{WM_DOV_DEVICE_INFO, "WM_DOV_DEVICE_INFO"},
    PROGRAMMESSAGENAME{WM_DOV_FIRMWARE_VERSION, "WM_DOV_FIRMWARE_VERSION"},
    PROGRAMMESSAGENAME{WM_DOV_FIRMWARE_RESULT, "WM_DOV_FIRMWARE_RESULT"},
    PROGRAMMESSAGENAME{WM_DOV_LINK_STATE, "WM_DOV_LINK_STATE"},
    PROGRAMMESSAGENAME{WM_DOV_PROJECT_DATA, "WM_DOV_PROJECT_DATA"},
    PROGRAMMESSAGENAME{WM_DOV_TIME_LEFT, "WM_DOV_TIME_LEFT"},
    PROGRAMMESSAGENAME{WM_DOV_CONNECT_NEXT, "WM_DOV_CONNECT_NEXT"},
    PROGRAMMESSAGENAME{WM_DOV_ROW_UPDATE1, "WM_DOV_ROW_UPDATE1"},
    PROGRAMMESSAGENAME{WM_DOV_ROW_UPDATE2, "WM_DOV_ROW_UPDATE2"},
    PROGRAMMESSAGENAME{WM_DOV_TESTS_DONE, "WM_DOV_TESTS_DONE"},
    PROGRAMMESSAGENAME{WM_DOV_ROW_UPDATE3, "WM_DOV_ROW_UPDATE3"},
    PROGRAMMESSAGENAME{WM_DOV_DOWNLOAD_DONE, "WM_DOV_DOWNLOAD_DONE"},
    PROGRAMMESSAGENAME{WM_OPEN_NADR_VIEW, "WM_OPEN_NADR_VIEW"},
    PROGRAMMESSAGENAME{WM_UNIT_LOAD_CHANGED, "WM_UNIT_LOAD_CHANGED"},
    PROGRAMMESSAGENAME{WM_NADR_EVAL_STATE, "WM_NADR_EVAL_STATE"},
    PROGRAMMESSAGENAME{WM_UNIT_DISTANCE_CHANGED, "WM_UNIT_DISTANCE_CHANGED"},
    PROGRAMMESSAGENAME{WM_UNIT_DIAMETER_CHANGED, "WM_UNIT_DIAMETER_CHANGED"},
    PROGRAMMESSAGENAME{WM_COMPARE_CALDRIX_DATA, "WM_COMPARE_CALDRIX_DATA"},
    PROGRAMMESSAGENAME{WM_OPEN_MY_SENSORS, "WM_OPEN_MY_SENSORS"},
    PROGRAMMESSAGENAME{WM_OPEN_NADR_IMPORT, "WM_OPEN_NADR_IMPORT"},
    PROGRAMMESSAGENAME{WM_IMPORT_PROGRESS, "WM_IMPORT_PROGRESS"},
    PROGRAMMESSAGENAME{WM_IMPORT_NEW_PROJECT, "WM_IMPORT_NEW_PROJECT"},
    PROGRAMMESSAGENAME{WM_IMPORT_DONE, "WM_IMPORT_DONE"},
    PROGRAMMESSAGENAME{WM_UNIT_ROPE_DIAMETER_CHANGED, "WM_UNIT_ROPE_DIAMETER_CHANGED"},
    PROGRAMMESSAGENAME{WM_EDIT_MEAS_COMMENT, "WM_EDIT_MEAS_COMMENT"},
    PROGRAMMESSAGENAME{WM_VR3_ROW_PROGRESS, "WM_VR3_ROW_PROGRESS"},
    PROGRAMMESSAGENAME{WM_PROJECT_NOP, "WM_PROJECT_NOP"},
    PROGRAMMESSAGENAME{WM_EXPORT_PROJECT, "WM_EXPORT_PROJECT"},
    PROGRAMMESSAGENAME{WM_OPEN_YX_VIEW, "WM_OPEN_YX_VIEW"},
    PROGRAMMESSAGENAME{WM_PV12_CONFIG, "WM_PV12_CONFIG"},
    PROGRAMMESSAGENAME{WM_PV12_CONNECTED, "WM_PV12_CONNECTED"},
    PROGRAMMESSAGENAME{WM_PV12_VERSION, "WM_PV12_VERSION"},
    PROGRAMMESSAGENAME{WM_PV12_LIVE_DATA, "WM_PV12_LIVE_DATA"},
    PROGRAMMESSAGENAME{WM_SHOW_TAV_TAB, "WM_SHOW_TAV_TAB"},
    PROGRAMMESSAGENAME{WM_SHOW_VR3_TAB, "WM_SHOW_VR3_TAB"},
    PROGRAMMESSAGENAME{WM_SHOW_NADR_TAB, "WM_SHOW_NADR_TAB"},
    PROGRAMMESSAGENAME{WM_SHOW_PV12_TAB, "WM_SHOW_PV12_TAB"},
    PROGRAMMESSAGENAME{WM_EVAL_RANGE_POINT, "WM_EVAL_RANGE_POINT"},
    PROGRAMMESSAGENAME{WM_OPEN_ESCALATOR_CAMPAIGN, "WM_OPEN_ESCALATOR_CAMPAIGN"},
    PROGRAMMESSAGENAME{WM_TREE_SET_ITEM_TEXT, "WM_TREE_SET_ITEM_TEXT"},
    PROGRAMMESSAGENAME{WM_OPEN_ESCALATOR_SOUND, "WM_OPEN_ESCALATOR_SOUND"},
    PROGRAMMESSAGENAME{WM_SOUND_LIST_EDIT, "WM_SOUND_LIST_EDIT"},
    PROGRAMMESSAGENAME{WM_OPEN_ESCALATOR_VIEW, "WM_OPEN_ESCALATOR_VIEW"},
    PROGRAMMESSAGENAME{WM_OPEN_FREQ_TOOL, "WM_OPEN_FREQ_TOOL"},
    PROGRAMMESSAGENAME{WM_OPEN_BATCH, "WM_OPEN_BATCH"},
    PROGRAMMESSAGENAME{WM_BATCH_FILE_CONVERTED, "WM_BATCH_FILE_CONVERTED"},
    PROGRAMMESSAGENAME{WM_DOV_SEQ_STEP29, "WM_DOV_SEQ_STEP29"},
    PROGRAMMESSAGENAME{WM_DOV_SEQ_STEP30, "WM_DOV_SEQ_STEP30"},
    PROGRAMMESSAGENAME{WM_OPEN_NADR_HYD_VIEW, "WM_OPEN_NADR_HYD_VIEW"},
    PROGRAMMESSAGENAME{WM_PRESSURE_VALUE, "WM_PRESSURE_VALUE"},
    PROGRAMMESSAGENAME{WM_PRESSURE_FILE, "WM_PRESSURE_FILE"},
    PROGRAMMESSAGENAME{WM_CURSOR_STEP, "WM_CURSOR_STEP"},
    PROGRAMMESSAGENAME{WM_OPEN_FORCE, "WM_OPEN_FORCE"},
    PROGRAMMESSAGENAME{WM_FORCE_VALUE, "WM_FORCE_VALUE"},
    PROGRAMMESSAGENAME{WM_FORCE_RECORDED, "WM_FORCE_RECORDED"},
    PROGRAMMESSAGENAME{WM_ADD_FORCE_FILE, "WM_ADD_FORCE_FILE"},
    PROGRAMMESSAGENAME{WM_SPECTRUM_READY, "WM_SPECTRUM_READY"},
    PROGRAMMESSAGENAME{WM_CHART_VALUE_AT, "WM_CHART_VALUE_AT"},
    PROGRAMMESSAGENAME{WM_PROJECT_SELECTED, "WM_PROJECT_SELECTED"},
    PROGRAMMESSAGENAME{WM_OSTREL_SETTINGS, "WM_OSTREL_SETTINGS"},
    PROGRAMMESSAGENAME{WM_OSTREL_FILE_LIST, "WM_OSTREL_FILE_LIST"},
    PROGRAMMESSAGENAME{WM_OSTREL_CLOUD_RESULT, "WM_OSTREL_CLOUD_RESULT"},
    PROGRAMMESSAGENAME{WM_ADD_OSTREL_FILE, "WM_ADD_OSTREL_FILE"},
    PROGRAMMESSAGENAME{WM_OSTREL_QUEUE_ADD, "WM_OSTREL_QUEUE_ADD"},
    PROGRAMMESSAGENAME{WM_OSTREL_QUEUE_STATUS, "WM_OSTREL_QUEUE_STATUS"},
    PROGRAMMESSAGENAME{WM_OSTREL_QUEUE_REMOVE, "WM_OSTREL_QUEUE_REMOVE"},
    PROGRAMMESSAGENAME{WM_TAV_FILE_TRACTION, "WM_TAV_FILE_TRACTION"},
    PROGRAMMESSAGENAME{WM_PRESSURE_CHART, "WM_PRESSURE_CHART"},
    PROGRAMMESSAGENAME{WM_OSTREL_LIST_PROGRESS, "WM_OSTREL_LIST_PROGRESS"},
    PROGRAMMESSAGENAME{WM_OPEN_OSTREL_REPORT, "WM_OPEN_OSTREL_REPORT"},
    PROGRAMMESSAGENAME{WM_OSTREL_REPORT_STATUS, "WM_OSTREL_REPORT_STATUS"},
    PROGRAMMESSAGENAME{WM_ADD_RIDE_ANALYSIS_FILE, "WM_ADD_RIDE_ANALYSIS_FILE"},
    PROGRAMMESSAGENAME{WM_TAV_FILE_COMBPLAT, "WM_TAV_FILE_COMBPLAT"},
    PROGRAMMESSAGENAME{WM_OSTREL_STATUS_REFRESH, "WM_OSTREL_STATUS_REFRESH"},
    PROGRAMMESSAGENAME{WM_TEMP_CALIB_RESULT, "WM_TEMP_CALIB_RESULT"},
    PROGRAMMESSAGENAME{WM_EXPORT_PROJECT_TO_FILE, "WM_EXPORT_PROJECT_TO_FILE"},
};

namespace detail {
constexpr bool ProgramMessageValuesAreUnique() {
  for (std::size_t i = 0; i < kProgramMessages.size(); ++i)
    for (std::size_t j = i + 1; j < kProgramMessages.size(); ++j)
      if (kProgramMessages[i].value == kProgramMessages[j].value) return false;
  return true;
}
}  // namespace detail
static_assert(detail::ProgramMessageValuesAreUnique(), "two program messages share a value");
