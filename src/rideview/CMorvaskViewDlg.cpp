// The ride view's frame: construction, the measurement, the controls and their routing, the
// loader thread and the close sequence.
#include "platform/ThreadHandOver.h"
#include "rideview/CMorvaskViewDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "controls/CAxisSelectDlg.h"
#include "core/LanguageStrings.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/CProjectRecordWriter.h"
#include "rideview/RideMonitorState.h"
#include "rideview/RideViewTexts.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

// How often the close looks again whether the loader has ended.
constexpr int kMorvaskClosePollMs = 10;

// The time-chart controls in the order of the chart definitions.
constexpr int kMorvaskChartIds[kMorvaskTimeCharts] = {CMorvaskViewDlg::IDC_CHART_TOP, CMorvaskViewDlg::IDC_CHART_X,
                                                      CMorvaskViewDlg::IDC_CHART_Y, CMorvaskViewDlg::IDC_CHART_Z};

// The controls of the frequency and rotating-part panel: the spectrum-kind and part radio
// buttons, and the edits, whose changes go to their handlers.
constexpr int kMorvaskPanelRadios[] = {1053, 1054, 1055, 1066, 1074, 1084, 1076, 1080, 1088, 1092};
constexpr int kMorvaskPanelEdits[] = {1057, 1059, 1063, 1065, 1070, 1072, 1067, 1085, 1077,
                                      1081, 1089, 1093, 1107, 1357, 1358, 1359, 1360};

// One control of the panel: its kind, its grid cell and a fixed text of its own.
enum class MORVASKPANELKIND { Label, Radio, Edit, Check };
struct MORVASKPANELCELL {
  int id;
  MORVASKPANELKIND kind;
  int row, column, columnSpan;
  const char* text;
};
// Rows: the spectrum kinds, the frame, the frame speed, suspension and gearbox, then one row
// per part: its choice, diameter (or engine speed), unit, result and, for the free parts, the
// frequency with its unit.
constexpr MORVASKPANELCELL kMorvaskPanelCells[] = {
    {1052, MORVASKPANELKIND::Label, 0, 0, 1, nullptr},  {1053, MORVASKPANELKIND::Radio, 0, 1, 2, nullptr},
    {1054, MORVASKPANELKIND::Radio, 0, 3, 2, nullptr},  {1055, MORVASKPANELKIND::Radio, 0, 5, 2, nullptr},
    {1056, MORVASKPANELKIND::Label, 1, 0, 1, nullptr},  {1057, MORVASKPANELKIND::Edit, 1, 1, 1, nullptr},
    {1058, MORVASKPANELKIND::Label, 1, 2, 1, "-"},      {1059, MORVASKPANELKIND::Edit, 1, 3, 1, nullptr},
    {1355, MORVASKPANELKIND::Check, 1, 4, 3, nullptr},  {1061, MORVASKPANELKIND::Label, 2, 0, 7, nullptr},
    {1062, MORVASKPANELKIND::Label, 3, 0, 1, nullptr},  {1063, MORVASKPANELKIND::Edit, 3, 1, 1, nullptr},
    {1064, MORVASKPANELKIND::Label, 3, 2, 1, ":"},      {1065, MORVASKPANELKIND::Edit, 3, 3, 1, nullptr},
    {1069, MORVASKPANELKIND::Check, 4, 0, 1, nullptr},  {1070, MORVASKPANELKIND::Edit, 4, 1, 1, nullptr},
    {1071, MORVASKPANELKIND::Label, 4, 2, 1, ":"},      {1072, MORVASKPANELKIND::Edit, 4, 3, 1, nullptr},
    {1066, MORVASKPANELKIND::Radio, 5, 0, 1, nullptr},  {1067, MORVASKPANELKIND::Edit, 5, 1, 1, nullptr},
    {1068, MORVASKPANELKIND::Label, 5, 2, 1, nullptr},  {1073, MORVASKPANELKIND::Label, 5, 3, 2, nullptr},
    {1074, MORVASKPANELKIND::Radio, 6, 0, 1, nullptr},  {1107, MORVASKPANELKIND::Edit, 6, 1, 1, nullptr},
    {1108, MORVASKPANELKIND::Label, 6, 2, 1, "rpm"},    {1075, MORVASKPANELKIND::Label, 6, 3, 2, nullptr},
    {1084, MORVASKPANELKIND::Radio, 7, 0, 1, nullptr},  {1085, MORVASKPANELKIND::Edit, 7, 1, 1, nullptr},
    {1086, MORVASKPANELKIND::Label, 7, 2, 1, nullptr},  {1087, MORVASKPANELKIND::Label, 7, 3, 2, nullptr},
    {1076, MORVASKPANELKIND::Radio, 8, 0, 1, nullptr},  {1077, MORVASKPANELKIND::Edit, 8, 1, 1, nullptr},
    {1078, MORVASKPANELKIND::Label, 8, 2, 1, nullptr},  {1079, MORVASKPANELKIND::Label, 8, 3, 2, nullptr},
    {1080, MORVASKPANELKIND::Radio, 9, 0, 1, nullptr},  {1081, MORVASKPANELKIND::Edit, 9, 1, 1, nullptr},
    {1082, MORVASKPANELKIND::Label, 9, 2, 1, nullptr},  {1083, MORVASKPANELKIND::Label, 9, 3, 2, nullptr},
    {1088, MORVASKPANELKIND::Radio, 10, 0, 1, nullptr}, {1089, MORVASKPANELKIND::Edit, 10, 1, 1, nullptr},
    {1090, MORVASKPANELKIND::Label, 10, 2, 1, nullptr}, {1091, MORVASKPANELKIND::Label, 10, 3, 1, nullptr},
    {1359, MORVASKPANELKIND::Edit, 10, 4, 1, nullptr},  {1111, MORVASKPANELKIND::Label, 10, 5, 1, "Hz"},
    {1357, MORVASKPANELKIND::Edit, 11, 0, 1, nullptr},  {1109, MORVASKPANELKIND::Label, 11, 1, 3, nullptr},
    {1092, MORVASKPANELKIND::Radio, 12, 0, 1, nullptr}, {1093, MORVASKPANELKIND::Edit, 12, 1, 1, nullptr},
    {1094, MORVASKPANELKIND::Label, 12, 2, 1, nullptr}, {1095, MORVASKPANELKIND::Label, 12, 3, 1, nullptr},
    {1360, MORVASKPANELKIND::Edit, 12, 4, 1, nullptr},  {1112, MORVASKPANELKIND::Label, 12, 5, 1, "Hz"},
    {1358, MORVASKPANELKIND::Edit, 13, 0, 1, nullptr},  {1110, MORVASKPANELKIND::Label, 13, 1, 3, nullptr},
};

// The buttons that stay disabled until the loader or the evaluation enables them.
constexpr int kMorvaskInitiallyDisabled[] = {1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051,
                                             1060, 1096, 1097, 1100, 1101, 1102, 1106};

QString MorvaskObjectName(int id) { return QStringLiteral("ctrl%1").arg(id); }

// A caption edit at least as wide as its whole text: a narrower one shows only the text's end.
void FitMorvaskCaptionEdit(QLineEdit* edit) {
  QStyleOptionFrame opt;
  opt.initFrom(edit);
  opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
  // The edit keeps 2 px on either side of its text, and one more for the cursor.
  const int text = edit->fontMetrics().horizontalAdvance(edit->text()) + 2 * 2 + 1;
  const QSize needed = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text, edit->fontMetrics().height()), edit);
  edit->setMinimumWidth(std::max(needed.width(), edit->minimumSizeHint().width()));
}

}  // namespace

CMorvaskViewDlg::CMorvaskViewDlg(QWidget* parent) : QWidget(parent) {
  if (const auto& reset = RideMonitorStateHooks().resetSeconds) reset();
  for (CChartCursorFrameListener& listener : m_cursorListener) listener.SetOwner(this);
  m_mouseListener.SetOwner(this);
  for (MORVASKCHARTDEF& def : m_chartDefs) def.Reset();
  m_evaluator.m_pOwner = this;
}

CMorvaskViewDlg::~CMorvaskViewDlg() {
  StopWorkers();
  // The cursors are the charts'; the definitions only forget them.
  for (MORVASKCHARTDEF& def : m_chartDefs) {
    if (!def.pChart) continue;
    for (CChartCursor*& marker : def.pPeakMarker) {
      if (marker) def.pChart->RemoveCursor(marker->GetCursorId());
      marker = nullptr;
    }
  }
}

bool CMorvaskViewDlg::SetMeasurement(const MEASUREMENTREF& measurement) {
  m_measurement = measurement;
  disconnect(m_projectChanged);
  m_project = OpenProjectCopy(measurement.project);
  m_measurement.project = m_project->Record();
  m_projectChanged = connect(m_project.get(), &CProjectCopy::Changed, this,
                             [this](const QStringList& columns, const void* editor) { OnProjectCopyChanged(columns, editor); });
  // The device-algorithm run reads the project's device settings file by this number.
  m_evaluator.m_nProjectDataId = measurement.project.DataID;
  // Only the records that describe the recording: the samples are the loader's, on its thread.
  CTMLFileVR3 file;
  if (file.Load(measurement.path, TMLVR3Record::Header)) {
    m_nEscalatorPosition =
        file.m_EscalatorMeasPositioning.IsValid() ? file.m_EscalatorMeasPositioning.Get() : CTMLFileVR3::kEscalatorNotSet;
  }
  return true;
}

void CMorvaskViewDlg::OnInitDialog() {
  BuildControls();
  InitFrequencyLabels();
  for (int i = 0; i < kMorvaskTimeCharts; ++i) InitCharts(m_chartDefs[static_cast<size_t>(i)].pChart, i);
  InitSpectrumChart();
  m_evaluator.m_pOwner = this;
  if (!StartLoader()) ShowRecordingNotLoaded();
  if (QWidget* simulate = Control(IDC_DEVICE_ALGORITHMS)) {
    simulate->setVisible(true);
    // Usable once the ride monitor's algorithms are installed with the evaluation.
    simulate->setEnabled(GetDeviceAlgorithmSimulation() != nullptr);
  }
  StackTimeCharts();
}

QWidget* CMorvaskViewDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QPushButton* CMorvaskViewDlg::AddButton(QWidget* parent, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(MorvaskObjectName(id));
  m_controls[id] = button;
  return button;
}

void CMorvaskViewDlg::BuildControls() {
  // Left: the travel section and the command column.
  auto* column = new QVBoxLayout;
  auto* travelTitle = new QLabel(this);
  travelTitle->setObjectName(MorvaskObjectName(IDC_TRAVEL_SECTION));
  m_controls[IDC_TRAVEL_SECTION] = travelTitle;
  column->addWidget(travelTitle);
  auto* travelRow = new QHBoxLayout;
  travelRow->addWidget(AddButton(this, IDC_PREV_TRAVEL, QStringLiteral("<")));
  auto* counter = new QLabel(QStringLiteral("-"), this);
  counter->setObjectName(MorvaskObjectName(IDC_TRAVEL_COUNTER));
  counter->setAlignment(Qt::AlignCenter);
  m_controls[IDC_TRAVEL_COUNTER] = counter;
  travelRow->addWidget(counter, 1);
  travelRow->addWidget(AddButton(this, IDC_NEXT_TRAVEL, QStringLiteral(">")));
  column->addLayout(travelRow);
  for (int id : {IDC_SPEED, IDC_DISTANCE, IDC_ACCELERATION, IDC_JERK, IDC_RMS, IDC_RAW_DATA, IDC_ISO, IDC_VECTOR})
    column->addWidget(AddButton(this, id, QString()));
  auto* filterRow = new QHBoxLayout;
  auto* filterEdit = new QLineEdit(this);
  filterEdit->setObjectName(MorvaskObjectName(IDC_FILTER_EDIT));
  filterEdit->setMaximumWidth(50);
  m_controls[IDC_FILTER_EDIT] = filterEdit;
  filterRow->addWidget(filterEdit);
  filterRow->addWidget(AddButton(this, IDC_FILTER, UiTextOfId(1179)), 1);
  column->addLayout(filterRow);
  for (int id : {IDC_FREQUENCY, IDC_PRINT, IDC_ISO_REPORT, IDC_ADD_SENSOR, IDC_EXPORT, IDC_VIBRATION_ADDON,
                 IDC_ESTOP_ADDON, IDC_BOUNDARIES})
    column->addWidget(AddButton(this, id, QString()));
  // Shown by the initialisation (hidden until then, as the derived views expect).
  QPushButton* simulate = AddButton(this, IDC_DEVICE_ALGORITHMS, UiTextOfId(1178));
  simulate->setVisible(false);
  column->addWidget(simulate);
  column->addStretch(1);
  for (int id : kMorvaskInitiallyDisabled)
    if (QWidget* control = Control(id)) control->setEnabled(false);

  // Right: the chart area and the status row. The area only holds the place: the charts are
  // the view's own children (their notifications go to their parent), stacked over the area
  // by StackTimeCharts, with the spectrum row below them when shown.
  m_pChartArea = new QWidget(this);
  m_pChartArea->setObjectName(QStringLiteral("chartArea"));
  m_pChartArea->installEventFilter(this);  // its resizes and moves stack the charts
  for (int i = 0; i < kMorvaskTimeCharts; ++i) {
    auto* chart = new CChartCtrl(this, kMorvaskChartIds[i]);
    chart->setObjectName(MorvaskObjectName(kMorvaskChartIds[i]));
    m_controls[kMorvaskChartIds[i]] = chart;
    m_charts[static_cast<size_t>(i)] = chart;
    m_chartDefs[static_cast<size_t>(i)].pChart = chart;
  }
  m_pSpectrumChart = new CChartCtrl(this, IDC_CHART_SPECTRUM);
  m_pSpectrumChart->setObjectName(MorvaskObjectName(IDC_CHART_SPECTRUM));
  m_controls[IDC_CHART_SPECTRUM] = m_pSpectrumChart;
  m_pSpectrumChart->setVisible(false);

  // The panel scrolls where the view leaves it less room than it needs, so that none of its
  // texts is cut.
  m_pFrequencyScroll = new QScrollArea(this);
  m_pFrequencyScroll->setFrameShape(QFrame::NoFrame);
  m_pFrequencyScroll->setWidgetResizable(true);
  m_pFrequencyPanel = new QWidget;
  m_pFrequencyPanel->setObjectName(QStringLiteral("frequencyPanel"));
  BuildFrequencyPanel();
  m_pFrequencyScroll->setWidget(m_pFrequencyPanel);
  m_pFrequencyScroll->setVisible(false);
  // The spectrum kinds and the rotating parts are two choices of their own.
  for (std::span<const int> ids : {std::span<const int>(kMorvaskPanelRadios, 3), std::span<const int>(kMorvaskPanelRadios + 3, 7)}) {
    auto* group = new QButtonGroup(m_pFrequencyPanel);
    for (int id : ids) group->addButton(qobject_cast<QAbstractButton*>(Control(id)), id);
  }
  // The squared cepstrum only for recordings that carry the device's parameters (the loader).
  Control(1055)->setEnabled(false);

  auto* status = new QHBoxLayout;
  auto* busy = new QProgressBar(this);
  busy->setObjectName(MorvaskObjectName(IDC_BUSY));
  busy->setRange(0, 0);
  busy->setMaximumWidth(80);
  busy->setTextVisible(false);
  m_controls[IDC_BUSY] = busy;
  auto* valueAt = new QLabel(this);
  valueAt->setObjectName(MorvaskObjectName(IDC_VALUE_AT));
  m_controls[IDC_VALUE_AT] = valueAt;
  m_pStatusIcon = new QLabel(this);
  m_pStatusIcon->setObjectName(MorvaskObjectName(IDC_STATUS_ICON));
  m_controls[IDC_STATUS_ICON] = m_pStatusIcon;
  m_pStatusText = new QLabel(this);
  m_pStatusText->setObjectName(MorvaskObjectName(IDC_STATUS_TEXT));
  m_controls[IDC_STATUS_TEXT] = m_pStatusText;
  status->addWidget(busy);
  status->addWidget(valueAt);
  status->addWidget(m_pStatusIcon);
  status->addWidget(m_pStatusText, 1);
  SetStatus(0, QString(), false, false);

  auto* right = new QVBoxLayout;
  right->addWidget(m_pChartArea, 1);
  right->addLayout(status);
  auto* root = new QHBoxLayout(this);
  root->setContentsMargins(6, 6, 6, 6);
  root->addLayout(column);
  root->addLayout(right, 1);
  RouteCommands();
}

void CMorvaskViewDlg::BuildFrequencyPanel() {
  auto* panel = new QGridLayout(m_pFrequencyPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setVerticalSpacing(2);
  for (const MORVASKPANELCELL& cell : kMorvaskPanelCells) {
    QWidget* widget = nullptr;
    const QString text = cell.text ? QString::fromUtf8(cell.text) : QString();
    switch (cell.kind) {
      case MORVASKPANELKIND::Label: widget = new QLabel(text, m_pFrequencyPanel); break;
      case MORVASKPANELKIND::Radio: widget = new QRadioButton(text, m_pFrequencyPanel); break;
      case MORVASKPANELKIND::Check: widget = new QCheckBox(text, m_pFrequencyPanel); break;
      case MORVASKPANELKIND::Edit: {
        auto* edit = new QLineEdit(text, m_pFrequencyPanel);
        // The caption edits hold names and are as wide as their text; the others short numbers.
        if (cell.id == 1357 || cell.id == 1358)
          connect(edit, &QLineEdit::textChanged, edit, [edit] { FitMorvaskCaptionEdit(edit); });
        else
          edit->setMaximumWidth(70);
        widget = edit;
        break;
      }
    }
    widget->setObjectName(MorvaskObjectName(cell.id));
    m_controls[cell.id] = widget;
    panel->addWidget(widget, cell.row, cell.column, 1, cell.columnSpan);
  }
  panel->setRowStretch(panel->rowCount(), 1);
}

void CMorvaskViewDlg::RouteCommands() {
  const auto onClick = [this](int id, auto handler) {
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id)))
      connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  onClick(IDC_PREV_TRAVEL, &CMorvaskViewDlg::OnPrevTravel);
  onClick(IDC_NEXT_TRAVEL, &CMorvaskViewDlg::OnNextTravel);
  onClick(IDC_SPEED, &CMorvaskViewDlg::OnSpeedChart);
  onClick(IDC_DISTANCE, &CMorvaskViewDlg::OnDistanceChart);
  onClick(IDC_ACCELERATION, &CMorvaskViewDlg::OnAccelerationChart);
  onClick(IDC_JERK, &CMorvaskViewDlg::OnJerkChart);
  onClick(IDC_RMS, &CMorvaskViewDlg::OnRmsCharts);
  onClick(IDC_FREQUENCY, &CMorvaskViewDlg::OnFrequencyAnalysis);
  onClick(1069, &CMorvaskViewDlg::OnGearboxClicked);
  onClick(IDC_VECTOR, &CMorvaskViewDlg::ShowVectorChart);
  onClick(IDC_RAW_DATA, &CMorvaskViewDlg::OnRawDataCharts);
  onClick(IDC_ISO, &CMorvaskViewDlg::OnIsoCharts);
  onClick(IDC_FILTER, &CMorvaskViewDlg::OnFirFilterCharts);
  onClick(IDC_PRINT, &CMorvaskViewDlg::OnPrintCommand);
  onClick(IDC_ISO_REPORT, &CMorvaskViewDlg::OnIsoReportCommand);
  onClick(IDC_ADD_SENSOR, &CMorvaskViewDlg::OnAddSensor);
  onClick(IDC_EXPORT, &CMorvaskViewDlg::OnExportCsv);
  onClick(IDC_VIBRATION_ADDON, &CMorvaskViewDlg::OnVibrationAddOn);
  onClick(IDC_ESTOP_ADDON, &CMorvaskViewDlg::OnEStopAddOn);
  onClick(IDC_BOUNDARIES, &CMorvaskViewDlg::OnBoundaries);
  onClick(IDC_SHOW_HARMONICS, &CMorvaskViewDlg::OnHarmonicsOption);
  onClick(IDC_DEVICE_ALGORITHMS, &CMorvaskViewDlg::OnSimulateDeviceAlgorithms);
  for (int kind = 0; kind < 3; ++kind) {
    if (auto* radio = qobject_cast<QAbstractButton*>(Control(1053 + kind)))
      connect(radio, &QAbstractButton::clicked, this, [this, kind] { OnSpectrumKind(kind); });
  }
  for (int id : {1066, 1074, 1084, 1076, 1080, 1088, 1092}) {
    if (auto* radio = qobject_cast<QAbstractButton*>(Control(id)))
      connect(radio, &QAbstractButton::clicked, this, [this, id] { OnRotatingPartSelected(id); });
  }
  for (int id : kMorvaskPanelEdits) {
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (!edit) continue;
    connect(edit, &QLineEdit::textChanged, this, [this, id] {
      if (id == 1057) OnFrameStartChanged();
      else if (id == 1059) OnFrameEndChanged();
      else if (id == 1107) OnDriveRpmChanged();
      else if (id == 1357) OnCarPartTextChanged();
      else if (id == 1358) OnRopePartTextChanged();
      else if (id == 1359) OnCarPartFrequencyChanged();
      else if (id == 1360) OnRopePartFrequencyChanged();
      else OnRotatingPartEdit(id);
    });
  }
}

bool CMorvaskViewDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pChartArea && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) StackTimeCharts();
  return QWidget::eventFilter(watched, event);
}

void CMorvaskViewDlg::SetRadioChecks(std::span<const int> ids, int checkedId) {
  if (ids.empty()) return;
  const auto* first = qobject_cast<QAbstractButton*>(Control(ids.front()));
  QButtonGroup* group = first ? first->group() : nullptr;
  // An exclusive group keeps one button checked: it lets go while the checks are set.
  if (group) group->setExclusive(false);
  for (int id : ids)
    if (auto* button = qobject_cast<QAbstractButton*>(Control(id))) button->setChecked(id == checkedId);
  if (group) group->setExclusive(true);
}

void CMorvaskViewDlg::SetSpectrumShown(bool shown) {
  m_bSpectrumShown = shown;
  StackTimeCharts();
}

// --- Loader ----------------------------------------------------------------------------------

RIDELOADERCHOICE CMorvaskViewDlg::ChooseLoader() const { return ChooseRideLoader(m_measurement.kind, m_measurement.path); }

bool CMorvaskViewDlg::StartLoader() {
  const RIDELOADERCHOICE choice = ChooseLoader();
  if (choice.loader == RIDELOADER_NONE) return false;
  if (choice.loader == RIDELOADER_VR3 && choice.bVR3Parameters) {
    if (QWidget* cepstrum = Control(1055)) cepstrum->setEnabled(true);
  }
  // The report callbacks tell the older lift-ride files by their own file type code.
  if (choice.loader == RIDELOADER_TML) m_measurement.kind = kRideKindLiftRideFile;
  m_bDataLoaded = false;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_bLoaderRunning = true;
  // The loader gets copies of what it reads of the view, so the view may change them meanwhile.
  RIDELOADHOST host;
  host.nEscalatorPosition = m_nEscalatorPosition;
  host.dInclination = m_measurement.project.escalator_angle;
  m_loader = std::jthread([this, loader = choice.loader, host, path = m_measurement.path](std::stop_token stop) mutable {
    host.stop = stop;
    host.chooseAxis = [this, stop](const QString& first, const QString& second) { return AskAxisChoice(first, second, stop); };
    LoaderThread(loader, host, path);
  });
  return true;
}

void CMorvaskViewDlg::LoaderThread(RIDELOADER loader, const RIDELOADHOST& host, const QString& path) {
  RIDELOADRESULT result = LoadRideRecording(loader, m_evaluator, path, host);
  // The result reaches the view on its own thread; the engine is the view's from now on.
  PostMessage(this, WM_VIEW_DATA_LOADED, 0, 0, MakeMessagePayload(std::move(result)));
  m_bLoaderRunning = false;
}

int CMorvaskViewDlg::AskAxisChoice(const QString& first, const QString& second, const std::stop_token& stop) {
  // The question runs on the user-interface thread; the loader waits for the answer or for
  // the view to stop it (a closing or destroyed view answers nothing, and its thread never
  // waits for the loader while the loader waits for it).
  struct AXISQUESTION {
    std::mutex mutex;
    std::condition_variable_any answered;
    bool done = false;
    int answer = -1;
  };
  const auto question = std::make_shared<AXISQUESTION>();
  const QPointer<CMorvaskViewDlg> self(this);
  HandOverTo(this, [self, question, first, second, stop] {
    int answer = -1;
    if (self && !stop.stop_requested() && !self->m_bClosing) {
      QApplication::restoreOverrideCursor();
      CAxisSelectDlg dlg(self);
      dlg.m_strAxis1Label = first;
      dlg.m_strAxis2Label = second;
      if (dlg.DoModal() == IDOK) answer = dlg.m_nSelectedAxis;
      QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    const std::lock_guard lock(question->mutex);
    question->answer = answer;
    question->done = true;
    question->answered.notify_all();
  });
  std::unique_lock lock(question->mutex);
  std::stop_token waitStop = stop;
  question->answered.wait(lock, waitStop, [&] { return question->done; });
  return question->done ? question->answer : -1;
}

LRESULT CMorvaskViewDlg::OnViewDataLoadedMessage(PROGRAMMESSAGE& msg) {
  if (m_loader.joinable()) m_loader.join();
  QApplication::restoreOverrideCursor();
  const std::optional<RIDELOADRESULT> result = msg.TakePayload<RIDELOADRESULT>();
  if (!result || m_bClosing) return 0;
  if (!result->bLoaded) {
    if (result->strError.isEmpty())
      ShowRecordingNotLoaded();
    else
      SetStatus(kIconError, result->strError, false, true);
    return 0;
  }
  if (result->vtIndices) {
    if (const auto& set = RideMonitorStateHooks().setTravelIndices) set(*result->vtIndices);
    m_rideMonPositions = RIDEMONPOSITIONS::FromTravelIndices(*result->vtIndices);
  }
  if (result->bShowStatus) SetStatus(kIconBusy, UiTextOfId(kRideTextEvaluating), true, true);
  for (int id : {IDC_VECTOR, IDC_RAW_DATA, IDC_FILTER})
    if (QWidget* control = Control(id)) control->setEnabled(true);
  if (result->bAdditionalSensors) {
    if (QWidget* control = Control(IDC_ADD_SENSOR)) control->setEnabled(true);
  }
  if (result->bSpeedAndDistance) {
    for (int id : {IDC_SPEED, IDC_DISTANCE})
      if (QWidget* control = Control(id)) control->setEnabled(true);
  }
  m_bDataLoaded = true;
  // The raw data are drawn before the evaluation starts, which works on the same arrays.
  OnViewDataLoaded();
  StartEvaluationOfLoad(*result);
  return 0;
}

void CMorvaskViewDlg::StartEvaluationOfLoad(const RIDELOADRESULT& result) {
  if (m_evaluator.StartEvaluation(result.nMode, result.dInclination, -1.0, -1.0)) HoldEngineCommands();
}

void CMorvaskViewDlg::ShowRecordingNotLoaded() { SetStatus(kIconError, UiTextOfId(904), false, true); }

namespace {
// The commands that read or write the engine's arrays.
constexpr int kMorvaskEngineCommands[] = {CMorvaskViewDlg::IDC_FILTER, CMorvaskViewDlg::IDC_PRINT,
                                          CMorvaskViewDlg::IDC_ISO_REPORT, CMorvaskViewDlg::IDC_BOUNDARIES};
}  // namespace

void CMorvaskViewDlg::HoldEngineCommands() {
  for (int id : kMorvaskEngineCommands) {
    QWidget* control = Control(id);
    if (!control || !control->isEnabled()) continue;
    control->setEnabled(false);
    m_heldEngineCommands.push_back(id);
  }
}

void CMorvaskViewDlg::ReleaseEngineCommands() {
  for (int id : m_heldEngineCommands)
    if (QWidget* control = Control(id)) control->setEnabled(true);
  m_heldEngineCommands.clear();
}

void CMorvaskViewDlg::OnPrintCommand() {
  if (!IsEngineBusy()) PrintReport();
}

void CMorvaskViewDlg::OnIsoReportCommand() {
  if (!IsEngineBusy()) PrintIsoReport();
}

// --- Close -----------------------------------------------------------------------------------

void CMorvaskViewDlg::StopWorkers() {
  m_bClosing = true;
  if (m_loader.joinable()) {
    m_loader.request_stop();
    m_loader.join();
  }
  // A device-algorithm run may wait for its settings dialog: it is closed, and the run, asked
  // to stop, no longer waits for it or for an open box.
  if (const auto& close = RideMonitorStateHooks().closeReplayDialog) close();
  m_evaluator.StopEvaluation();
}

LRESULT CMorvaskViewDlg::OnTabCloseMessage(WPARAM wParam, LPARAM lParam) {
  m_bClosing = true;
  if (m_loader.joinable()) m_loader.request_stop();
  // A loader may be waiting for this thread (the axis question): the close looks again once
  // the events have run, so that the loader can end first.
  if (m_bLoaderRunning) {
    QTimer::singleShot(kMorvaskClosePollMs, this, [this, wParam, lParam] { OnTabCloseMessage(wParam, lParam); });
    return 0;
  }
  StopWorkers();
  FinishClose(wParam, lParam);
  return 0;
}

void CMorvaskViewDlg::FinishClose(WPARAM tabItem, LPARAM tabArea) {
  // A second close request while the first one waited answers only once.
  if (m_bCloseAnswered) return;
  m_bCloseAnswered = true;
  QWidget* main = window();
  disconnect(m_projectChanged);
  if (!m_project->Unsaved().isEmpty())
    SendMessage(main, WM_SAVE_PROJECT_DATA, 0, PROJSAVE_SUSPENSION, MakeMessagePayload(m_project));
  PostMessage(main, WM_TAB_CLOSED, tabItem, tabArea);
}

// --- Messages routed to the virtual operations ----------------------------------------------

LRESULT CMorvaskViewDlg::OnEvalErrorMessage(WPARAM wParam, LPARAM lParam) {
  OnEvalError(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CMorvaskViewDlg::OnEvalProgressMessage(WPARAM wParam, LPARAM lParam) {
  OnEvalProgress(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CMorvaskViewDlg::OnChartDblClkMessage(WPARAM wParam, LPARAM) {
  OnChartDblClk(static_cast<int>(wParam));
  return 0;
}

LRESULT CMorvaskViewDlg::OnChartCursorMovedMessage(WPARAM wParam, LPARAM) {
  OnChartCursorMoved(static_cast<unsigned>(wParam));
  return 0;
}

LRESULT CMorvaskViewDlg::OnChartCursorTimeMessage(PROGRAMMESSAGE& msg) {
  if (const std::optional<double> time = msg.TakePayload<double>()) OnChartCursorTime(*time);
  return 0;
}

LRESULT CMorvaskViewDlg::OnEvalRangePointMessage(PROGRAMMESSAGE& msg) {
  if (const std::optional<double> time = msg.TakePayload<double>()) OnEvalRangePoint(*time);
  return 0;
}

LRESULT CMorvaskViewDlg::OnCursorStepMessage(WPARAM wParam, LPARAM lParam) {
  // lParam is the signed step in samples.
  if (wParam == 0 || wParam == 1) OnCursorStep(static_cast<int>(lParam));
  return 0;
}

LRESULT CMorvaskViewDlg::OnChartValueAtMessage(PROGRAMMESSAGE& msg) {
  if (const auto value = msg.TakePayload<std::pair<float, float>>()) OnChartValueAt(value->first, value->second);
  return 0;
}

