#include "nadr/view/CNADRA17ViewDlg.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>

#include <array>
#include <memory>
#include <utility>
#include <variant>

#include "charts/CChartCtrl.h"
#include "controls/CColorStatic.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "nadr/report/NadrReportHeaderLines.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/eval/NadrTestSetup.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/DialogUnits.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/TabOrder.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/ProjectColumns.h"

namespace {
// The edits of the header lines, in the order of NADRHEADERLINE.
constexpr std::array<int, NADRLINE_COUNT> kNadrHeaderEditIds = {1206, 1249, 1250, 1251, 1253, 1254, 1255,
                                                                 1614, 1615, 1616, 1257, 1258, 1259, 1261};

enum class NADRCTRL { Group, Edit, Comment, Label, Value, ColorLabel, Button, Radio, Icon, Progress };

// A control of the view: its id, kind and caption, a name as it stands or a UI text (the
// layout places it, CNADRA17ViewDlgLayout.cpp).
struct NADRVIEWCONTROL {
  int id;
  NADRCTRL kind;
  const char* caption;
  int captionText = 0;
};

// The project panel, the header lines (company, conductor, certificate, witness and comment),
// the standard and the version, the buttons, the status area, the logo and the result panel's
// labels.
constexpr NADRVIEWCONTROL kNadrViewControls[] = {
    // The project panel: suspension, compensation, safety components and weights, each a
    // group of captioned values (caption, value, unit).
    {CNADRA17ViewDlg::IDC_SUSPENSION_GROUP, NADRCTRL::Group, ""},
    {1186, NADRCTRL::Label, ""},
    {1187, NADRCTRL::Value, ""},
    {1188, NADRCTRL::Label, ""},
    {1189, NADRCTRL::Value, ""},
    {1192, NADRCTRL::Label, ""},
    {1190, NADRCTRL::Label, ""},
    {1191, NADRCTRL::Value, ""},
    {CNADRA17ViewDlg::IDC_COMPENSATION_GROUP, NADRCTRL::Group, ""},
    {1194, NADRCTRL::Label, ""},
    {1195, NADRCTRL::Value, ""},
    {1196, NADRCTRL::Label, ""},
    {1197, NADRCTRL::Value, ""},
    {1198, NADRCTRL::Label, ""},
    {CNADRA17ViewDlg::IDC_SAFETY_GROUP, NADRCTRL::Group, ""},
    {1200, NADRCTRL::Label, ""},
    {1201, NADRCTRL::Value, ""},
    {1202, NADRCTRL::Label, ""},
    {1203, NADRCTRL::Value, ""},
    {CNADRA17ViewDlg::IDC_WEIGHTS_GROUP, NADRCTRL::Group, ""},
    {1208, NADRCTRL::Label, ""},
    {1209, NADRCTRL::Value, ""},
    {1212, NADRCTRL::Label, ""},
    {1210, NADRCTRL::Label, ""},
    {1211, NADRCTRL::Value, ""},
    {1213, NADRCTRL::Label, ""},
    // The report's header lines.
    {CNADRA17ViewDlg::IDC_COMPANY_GROUP, NADRCTRL::Group, ""},
    {1206, NADRCTRL::Edit, nullptr},
    {1249, NADRCTRL::Edit, nullptr},
    {1250, NADRCTRL::Edit, nullptr},
    {1251, NADRCTRL::Edit, nullptr},
    // The conductor's lines and, beside them, the certificate lines.
    {CNADRA17ViewDlg::IDC_CONDUCTOR_GROUP, NADRCTRL::Group, ""},
    {1253, NADRCTRL::Edit, nullptr},
    {1254, NADRCTRL::Edit, nullptr},
    {1255, NADRCTRL::Edit, nullptr},
    {1614, NADRCTRL::Edit, nullptr},
    {1615, NADRCTRL::Edit, nullptr},
    {1616, NADRCTRL::Edit, nullptr},
    {CNADRA17ViewDlg::IDC_WITNESS_GROUP, NADRCTRL::Group, ""},
    {1257, NADRCTRL::Edit, nullptr},
    {1258, NADRCTRL::Edit, nullptr},
    {1259, NADRCTRL::Edit, nullptr},
    {CNADRA17ViewDlg::IDC_COMMENT_GROUP, NADRCTRL::Group, ""},
    {1261, NADRCTRL::Comment, nullptr},
    {CNADRA17ViewDlg::IDC_EN81, NADRCTRL::Radio, "EN81"},
    {CNADRA17ViewDlg::IDC_A17, NADRCTRL::Radio, "A17/B44"},
    {CNADRA17ViewDlg::IDC_SS550, NADRCTRL::Radio, "SS 550"},
    {CNADRA17ViewDlg::IDC_VERSION, NADRCTRL::Label, "V 3.14.2"},
    {CNADRA17ViewDlg::IDC_PRINT, NADRCTRL::Button, nullptr, 195},
    {CNADRA17ViewDlg::IDC_EMAIL, NADRCTRL::Button, nullptr, 881},
    {CNADRA17ViewDlg::IDC_STATUS_ANIMATION, NADRCTRL::Progress, nullptr},
    {CNADRA17ViewDlg::IDC_STATUS_ICON, NADRCTRL::Icon, nullptr},
    {CNADRA17ViewDlg::IDC_STATUS_TEXT, NADRCTRL::Label, ""},
    {CNADRA17ViewDlg::IDC_LOGO, NADRCTRL::Icon, nullptr},
    {1264, NADRCTRL::ColorLabel, ""},
    {1214, NADRCTRL::ColorLabel, ""},
    {1219, NADRCTRL::ColorLabel, ""},
    {1224, NADRCTRL::ColorLabel, ""},
    {1229, NADRCTRL::ColorLabel, ""},
    {1234, NADRCTRL::ColorLabel, ""},
    {1239, NADRCTRL::ColorLabel, ""},
    {1244, NADRCTRL::ColorLabel, ""},
    {CNADRA17ViewDlg::IDC_RESULT_NOTE, NADRCTRL::Label, ""},
};
// The list columns: UI text, alignment, width at display scale 1.
struct NADRLISTCOLUMN {
  int textId;
  Qt::Alignment alignment;
  int width;
};
constexpr NADRLISTCOLUMN kNadrListColumns[] = {
    {121, Qt::AlignLeft, 150}, {393, Qt::AlignLeft, 10}, {421, Qt::AlignHCenter, 70}, {183, Qt::AlignLeft, 110}};

constexpr int kNadrTextLoading = 422;
constexpr int kNadrTextEvaluating = 291;
constexpr int kNadrTextEvaluationDone = 293;
constexpr int kNadrTextPassed = 423;
constexpr int kNadrTextFailed = 424;
constexpr int kNadrTextError = 292;

constexpr int kNadrColumnProgress = 2;
// The report's chart pictures, in pixels.
constexpr int kNadrReportChartWidth = 1187;
constexpr int kNadrReportChartHeight = 500;
constexpr int kNadrColumnVerdict = 3;

// Whether the project's numbers that the tests are evaluated and shown with differ: every
// column but the texts (names, address, comment, folder) and the measured static pressure at
// rated load, which the evaluation itself stores.
bool NadrEvaluationNumbersDiffer(const PROJECTRECORD& a, const PROJECTRECORD& b) {
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    if (std::holds_alternative<QString PROJECTRECORD::*>(column.field) ||
        QLatin1String(column.name) == QLatin1String("hyd_static_meas_pressure"))
      continue;
    if (!SameColumnValue(column, a, b)) return true;
  }
  return false;
}

}  // namespace

CNADRA17ViewDlg::CNADRA17ViewDlg(const MEASUREMENTREF& request, QWidget* parent)
    : CNADRA17ViewDlg(request, parent, NADRTESTSOURCE::ProjectFile) {}

CNADRA17ViewDlg::CNADRA17ViewDlg(const MEASUREMENTREF& request, QWidget* parent, NADRTESTSOURCE source)
    : QWidget(parent), m_measurement(request), m_project(OpenProjectCopy(request.project)) {
  // The project's copy holds its numbers, newer than the request's when another window has
  // the project open.
  m_measurement.project = m_project->Record();
  m_evaluatedWith = m_measurement.project;
  m_projectChanged = connect(m_project.get(), &CProjectCopy::Changed, this,
                             [this](const QStringList& columns, const void* editor) { OnProjectCopyChanged(columns, editor); });
  m_projectSaved = connect(m_project.get(), &CProjectCopy::Saved, this, [this] { EvaluateIfNumbersChanged(); });
  BuildControls();
  LayOut();
  KeepTabOrder();
  SetStatus(IDI_NEUTRAL, QString(), false, false);
  InsertListColumns();
  m_pList->GroupByColumn(1);
  ApplyChartSettings(m_pChart);
  ApplyChartSettings(m_pReportChart);
  SetLabels();
  ShowProjectData();
  ClearResultPanel();
  if (source == NADRTESTSOURCE::ProjectFile) LoadTests();
}

CNADRA17ViewDlg::~CNADRA17ViewDlg() { SaveOnLeaving(); }

QWidget* CNADRA17ViewDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

QString CNADRA17ViewDlg::StatusText() const {
  return m_pStatusText->isHidden() ? QString() : m_pStatusText->text();
}

// ---- controls and layout

void CNADRA17ViewDlg::BuildControls() {
  const DIALOGUNITS du = DialogUnits(font());
  for (const NADRVIEWCONTROL& c : kNadrViewControls) {
    const QString caption = c.captionText > 0      ? UiTextOfId(c.captionText)
                            : c.caption != nullptr ? QString::fromLatin1(c.caption)
                                                   : QString();
    QWidget* control = nullptr;
    switch (c.kind) {
      case NADRCTRL::Group: control = new QGroupBox(caption, this); break;
      case NADRCTRL::Edit: control = new QLineEdit(this); break;
      case NADRCTRL::Comment: control = new QPlainTextEdit(this); break;
      case NADRCTRL::Label: control = new QLabel(caption, this); break;
      case NADRCTRL::Value: {
        auto* value = new QLabel(caption, this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        control = value;
        break;
      }
      case NADRCTRL::ColorLabel: {
        auto* label = new CColorStatic(caption, this);
        label->SetBackgroundColor(palette().color(QPalette::Button));
        label->SetTextColor(Qt::black);
        control = label;
        break;
      }
      case NADRCTRL::Button: control = new QPushButton(caption, this); break;
      case NADRCTRL::Radio: control = new QRadioButton(caption, this); break;
      case NADRCTRL::Icon: control = new QLabel(this); break;
      case NADRCTRL::Progress: control = new QProgressBar(this); break;
    }
    control->setObjectName(QStringLiteral("nadr%1").arg(c.id));
    m_controls[c.id] = control;
  }
  m_pList = new CListCtrl_Category_Groups(this);
  ConnectTestListMenu();
  m_controls[IDC_TEST_LIST] = m_pList;
  m_pChart = new CChartCtrl(this, IDC_CHART);
  m_controls[IDC_CHART] = m_pChart;
  // The report draws each test into this hidden chart before saving it as a picture.
  m_pReportChart = new CChartCtrl(this, IDC_REPORT_CHART);
  m_pReportChart->setGeometry(0, 0, kNadrReportChartWidth, kNadrReportChartHeight);
  m_pReportChart->hide();
  m_controls[IDC_REPORT_CHART] = m_pReportChart;
  BuildResultPanel(du);
  connect(m_pList, &CListCtrl_Category_Groups::RowActivated, this, [this](int row) { OnTestActivate(row); });
  connect(static_cast<QPushButton*>(Control(IDC_PRINT)), &QPushButton::clicked, this, [this] { OnPrintReport(); });
  connect(static_cast<QPushButton*>(Control(IDC_EMAIL)), &QPushButton::clicked, this, [this] { OnEmailReport(); });
  // A standard is taken however its radio gets checked: by a click, or by the check alone
  // (assistive tools toggle a radio without clicking it). A click on the radio already
  // checked evaluates again under the same standard.
  const int radios[] = {IDC_EN81, IDC_A17, IDC_SS550};
  for (int s = 0; s < 3; ++s) {
    auto* radio = static_cast<QRadioButton*>(Control(radios[s]));
    auto checkedWhenPressed = std::make_shared<bool>(false);
    connect(radio, &QRadioButton::pressed, this,
            [radio, checkedWhenPressed] { *checkedWhenPressed = radio->isChecked(); });
    connect(radio, &QRadioButton::toggled, this, [this, s](bool checked) {
      if (checked && s != m_standard) SetStandard(static_cast<std::uint8_t>(s));
    });
    connect(radio, &QRadioButton::clicked, this, [this, s, checkedWhenPressed] {
      if (*checkedWhenPressed) SetStandard(static_cast<std::uint8_t>(s));
    });
  }

  m_pAnimation = static_cast<QProgressBar*>(Control(IDC_STATUS_ANIMATION));
  m_pAnimation->setRange(0, 0);  // busy
  m_pAnimation->setTextVisible(false);
  m_pStatusIcon = static_cast<QLabel*>(Control(IDC_STATUS_ICON));
  m_pStatusText = static_cast<QLabel*>(Control(IDC_STATUS_TEXT));
  // Printing and e-mail wait for the evaluation; the standard for the loaded tests.
  Control(IDC_PRINT)->setEnabled(false);
  Control(IDC_EMAIL)->setEnabled(false);
  SetStandardRadios(m_standard, false);
  const int logo = static_cast<int>(40 * du.y);
  static_cast<QLabel*>(Control(IDC_LOGO))->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(logo));
}

void CNADRA17ViewDlg::KeepTabOrder() {
  // The keyboard walks the controls in the order of the table, then the list, the chart and
  // the result values, wherever the layout put them.
  std::vector<QWidget*> order;
  for (const NADRVIEWCONTROL& c : kNadrViewControls) order.push_back(Control(c.id));
  order.push_back(m_pList);
  order.push_back(m_pChart);
  order.push_back(Control(1265));
  for (int id = IDC_RESULT_LINE1; id <= ResultId(7, 4); ++id) order.push_back(Control(id));
  ChainTabOrder(order);
}

void CNADRA17ViewDlg::InsertListColumns() {
  m_pList->header()->setMinimumSectionSize(1);  // the grouping column is narrow
  for (const NADRLISTCOLUMN& column : kNadrListColumns) {
    const int width = static_cast<int>(column.width * g_dDpiScale);
    m_pList->InsertColumn(m_pList->GetColumnCount(), UiTextOfId(column.textId), column.alignment, width);
  }
}

void CNADRA17ViewDlg::FillHeaderLines() {
  NADRHEADERLINES lines;
  if (!ReadNadrHeaderLines(m_measurement.path, lines)) return;
  for (int i = 0; i < NADRLINE_COUNT; ++i) {
    QWidget* edit = Control(kNadrHeaderEditIds[static_cast<std::size_t>(i)]);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->setText(lines[static_cast<std::size_t>(i)]);
    if (auto* text = qobject_cast<QPlainTextEdit*>(edit)) text->setPlainText(lines[static_cast<std::size_t>(i)]);
  }
}

void CNADRA17ViewDlg::SetStatus(int iconId, const QString& text, bool animate, bool show) {
  if (!show) {
    m_pAnimation->hide();
    m_pStatusIcon->hide();
    m_pStatusText->hide();
    return;
  }
  m_pAnimation->setVisible(animate);
  m_pStatusText->setText(text);
  m_pStatusText->setVisible(!text.isEmpty());
  if (iconId == 0) {
    m_pStatusIcon->hide();
    return;
  }
  const QStyle::StandardPixmap pixmap = iconId == IDI_DONE ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxInformation;
  m_pStatusIcon->setPixmap(style()->standardIcon(pixmap).pixmap(m_pStatusIcon->size()));
  m_pStatusIcon->setProperty("iconId", iconId);
  m_pStatusIcon->show();
}

// ---- tests and threads

void CNADRA17ViewDlg::LoadTests() {
  NADRTESTSETUP setup = PrepareNadrTests(m_measurement.path, m_measurement.project.DataID, m_bSyncCorrectionsApplied);
  if (!setup.projectFileRead) return;
  m_bSyncCorrectionsApplied = setup.syncCorrectionsApplied;
  m_strSetupProblem = setup.problem;
  m_standard = static_cast<std::uint8_t>(setup.standard);
  m_safetyGearType = setup.safetyGearType;
  m_resultReady.assign(setup.tests.size(), false);
  m_evaluatedArrived.assign(setup.tests.size(), false);
  m_pList->DeleteAllItems();
  for (std::size_t i = 0; i < setup.tests.size(); ++i) {
    const SINGLENADRTESTITEM& test = setup.tests[i];
    if (!test.dataValid) continue;
    const int row = m_pList->InsertItem(m_pList->GetItemCount(), test.date);
    m_pList->SetItemText(row, 1, test.name);
    m_pList->SetItemText(row, kNadrColumnProgress, QStringLiteral("0 %"));
    m_pList->SetItemData(row, static_cast<std::intptr_t>(i));
  }
  m_runner.SetTests(std::move(setup.tests));
  m_pList->GroupByColumn(1);

  StartLoadingTests();
}

void CNADRA17ViewDlg::StartLoadingTests() {
  // The loader gets the lift data by value; the defaults of the ratio are set here, where the
  // record lives.
  ChangeProject([](PROJECTRECORD& r) { ApplyNadrSuspensionDefaults(r); });
  m_evaluatedWith = m_measurement.project;
  m_runner.StartLoading(NadrLiftParametersOf(m_measurement.project, m_safetyGearType));
}

LRESULT CNADRA17ViewDlg::OnEvalState(WPARAM wParam, LPARAM lParam) {
  if (m_bLeft) return 0;  // states still queued when the view closed
  // A failed alignment stays in the status line instead of the neutral texts.
  const QString& problem = m_strSetupProblem;
  switch (lParam) {
    case NADREVAL_LOADING:
      SetStatus(IDI_NEUTRAL, UiTextOfId(kNadrTextLoading), true, true);
      break;
    case NADREVAL_LOADED:
    case NADREVAL_NO_TESTS:
      SetStatus(IDI_NEUTRAL, problem, false, true);
      SetStandardRadios(m_standard, false);
      CollectReportSensors();
      if (m_bEvaluateAgain) {
        // The numbers changed while the recordings were loaded: they are evaluated with the new.
        m_bEvaluateAgain = false;
        m_evaluatedWith = m_measurement.project;
        m_runner.SetLiftParameters(NadrLiftParametersOf(m_measurement.project, m_safetyGearType));
      }
      if (lParam == NADREVAL_LOADED) m_runner.StartEvaluation();
      break;
    case NADREVAL_EVALUATING:
      SetStatus(IDI_NEUTRAL, UiTextOfId(kNadrTextEvaluating), true, true);
      break;
    case NADREVAL_DONE:
      if (m_bEvaluateAgain) {
        EvaluateAgain();
        break;
      }
      SetStatus(IDI_DONE, problem.isEmpty() ? UiTextOfId(kNadrTextEvaluationDone) : problem, false, true);
      Control(IDC_PRINT)->setEnabled(true);
      Control(IDC_EMAIL)->setEnabled(true);
      SetStandardRadios(m_standard, true);
      if (const auto waiting = std::exchange(m_reportWaiting, nullptr)) (this->*waiting)();
      break;
    case NADREVAL_TEST_EVALUATED:
      OnTestEvaluated(static_cast<int>(wParam));
      break;
    default:
      break;
  }
  return 0;
}

int CNADRA17ViewDlg::RowOfTest(int index) const {
  for (int row = 0; row < m_pList->GetItemCount(); ++row)
    if (m_pList->GetItemData(row) == index) return row;
  return -1;
}

QString CNADRA17ViewDlg::VerdictText(int index) const {
  const SINGLENADRTESTITEM& test = m_runner.Tests()[static_cast<std::size_t>(index)];
  // The list shows the verdict the report prints, by the gear type in effect now: none for a
  // hydraulic test (measured, never judged), without a standard, for a test without a
  // result, for a safety gear without an A17 verdict under A17 and for a lift without the
  // weights a verdict needs.
  const CNadrEval* eval = m_runner.Eval(index);
  const int printed = eval != nullptr && test.hasResult ? NadrReportPassed(*eval, test.type, m_standard) : -1;
  if (printed < 0) return QStringLiteral("-");
  return UiTextOfId(printed > 0 ? kNadrTextPassed : kNadrTextFailed);
}

void CNADRA17ViewDlg::OnTestEvaluated(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_runner.Tests().size()) return;
  if (static_cast<std::size_t>(index) < m_evaluatedArrived.size()) m_evaluatedArrived[static_cast<std::size_t>(index)] = true;
  const int row = RowOfTest(index);
  const SINGLENADRTESTITEM& test = m_runner.Tests()[static_cast<std::size_t>(index)];
  // A test without a result stays checked: the report prints it, with why it has no verdict.
  if (!test.hasResult) {
    m_pList->SetItemText(row, kNadrColumnProgress, UiTextOfId(kNadrTextError));
    m_pList->SetItemText(row, kNadrColumnVerdict, VerdictText(index));
    m_pList->SetCheck(row, true);
    m_pList->viewport()->update();
    if (index == m_nShownTest && row >= 0) OnTestActivate(row);
    return;
  }
  if (static_cast<std::size_t>(index) < m_resultReady.size()) m_resultReady[static_cast<std::size_t>(index)] = true;
  m_pList->SetItemText(row, kNadrColumnProgress, QStringLiteral("100 %"));
  m_pList->SetItemText(row, kNadrColumnVerdict, VerdictText(index));
  if (test.type == NADRTEST_STATIC_PRESSURE) StoreMeasuredStaticPressure();
  m_pList->SetCheck(row, true);
  m_pList->viewport()->update();
  // Evaluated again (the project's numbers changed): the panel shows the new result.
  if (index == m_nShownTest && row >= 0) OnTestActivate(row);
}

NADRHYDNUMBERS CNADRA17ViewDlg::HydraulicNumbers() const {
  NADRHYDNUMBERS numbers;
  numbers.project = NadrProjectNumbersOf(m_measurement.project);
  if (const CNadrEval* test = LastStaticPressureResult()) numbers.staticPressureMean = test->hydStaticPressure.mean;
  return numbers;
}

void CNADRA17ViewDlg::StoreMeasuredStaticPressure() {
  const int stored = static_cast<int>(NadrSetMeasuredStaticPressure(HydraulicNumbers()).value_or(0.0));
  const QStringList changed = ChangeProject([stored](PROJECTRECORD& r) { r.hyd_static_meas_pressure = stored; });
  if (!changed.isEmpty()) SaveChangedColumns(PROJSAVE_HYDRAULIC, true);
}

void CNADRA17ViewDlg::ReevaluateRemovedDependants() {
  bool any = false;
  for (std::size_t i = 0; i < m_runner.Tests().size(); ++i) {
    if (m_runner.Eval(static_cast<int>(i)) == nullptr || m_runner.Tests()[i].evaluated) continue;
    any = true;
    if (i < m_resultReady.size()) m_resultReady[i] = false;
    if (i < m_evaluatedArrived.size()) m_evaluatedArrived[i] = false;
    const int row = RowOfTest(static_cast<int>(i));
    if (row < 0) continue;
    m_pList->SetItemText(row, kNadrColumnProgress, QStringLiteral("0 %"));
    m_pList->SetItemText(row, kNadrColumnVerdict, QString());
  }
  if (!any) return;
  Control(IDC_PRINT)->setEnabled(false);
  Control(IDC_EMAIL)->setEnabled(false);
  SetStandardRadios(m_standard, false);
  m_runner.StartEvaluation();
}

void CNADRA17ViewDlg::SyncTestStates() {
  m_resultReady.resize(m_runner.Tests().size(), false);
  m_evaluatedArrived.resize(m_runner.Tests().size(), false);
}

// ---- the project's numbers

QStringList CNADRA17ViewDlg::ChangeProject(const std::function<void(PROJECTRECORD&)>& change) {
  const QStringList changed = m_project->Change(change, this);
  m_measurement.project = m_project->Record();
  return changed;
}

void CNADRA17ViewDlg::OnProjectCopyChanged(const QStringList& columns, const void* editor) {
  if (m_bLeft) return;
  m_measurement.project = m_project->Record();
  // The view's own edits are shown already; they are evaluated once saved.
  if (editor == this) return;
  ShowProjectNumbers(columns);
  EvaluateIfNumbersChanged();
}

void CNADRA17ViewDlg::ShowProjectNumbers(const QStringList&) { ShowProjectPanel(); }

void CNADRA17ViewDlg::EvaluateIfNumbersChanged() {
  if (!m_bLeft && NadrEvaluationNumbersDiffer(m_evaluatedWith, m_measurement.project)) EvaluateAgain();
}

void CNADRA17ViewDlg::EvaluateAgain() {
  if (m_runner.Tests().empty()) {
    m_evaluatedWith = m_measurement.project;  // nothing to evaluate
    return;
  }
  // The report waits for the evaluation of the numbers shown.
  Control(IDC_PRINT)->setEnabled(false);
  Control(IDC_EMAIL)->setEnabled(false);
  if (m_runner.IsRunning()) {
    m_bEvaluateAgain = true;
    return;
  }
  m_bEvaluateAgain = false;
  ClearResultPanel();
  SetStatus(IDI_NEUTRAL, QString(), false, true);
  SetStandardRadios(m_standard, false);
  m_runner.ClearEvaluated();
  m_resultReady.assign(m_resultReady.size(), false);
  m_evaluatedArrived.assign(m_evaluatedArrived.size(), false);
  ChangeProject([](PROJECTRECORD& r) { ApplyNadrSuspensionDefaults(r); });
  m_evaluatedWith = m_measurement.project;
  m_runner.SetLiftParameters(NadrLiftParametersOf(m_measurement.project, m_safetyGearType));
  for (int row = 0; row < m_pList->GetItemCount(); ++row) {
    m_pList->SetItemText(row, kNadrColumnProgress, QStringLiteral("0 %"));
    m_pList->SetItemText(row, kNadrColumnVerdict, QString());
  }
  m_runner.StartEvaluation();
}

bool CNADRA17ViewDlg::WaitForEvaluation(void (CNADRA17ViewDlg::*command)()) {
  if (m_runner.Tests().empty()) return false;
  if (!m_runner.IsRunning() && !m_bEvaluateAgain && !NadrEvaluationNumbersDiffer(m_evaluatedWith, m_measurement.project))
    return false;
  m_reportWaiting = command;
  if (!m_runner.IsRunning()) EvaluateAgain();
  return true;
}

// ---- saving and closing

bool CNADRA17ViewDlg::SaveReportHeaderLines() {
  NADRHEADERLINES lines;
  for (int i = 0; i < NADRLINE_COUNT; ++i) {
    QWidget* edit = Control(kNadrHeaderEditIds[static_cast<std::size_t>(i)]);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) lines[static_cast<std::size_t>(i)] = line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(edit)) lines[static_cast<std::size_t>(i)] = text->toPlainText();
  }
  const NADRHEADERSAVE result = SaveNadrHeaderLines(m_measurement.path, lines, Control(1614) != nullptr);
  if (result == NADRHEADERSAVE::SaveFailed) {
    ShowMessageBox(this,
                   UiTextOfId(923)
                       .arg(QDir::toNativeSeparators(NadrProjectFilePath(m_measurement.path))),
                   QString(), MB_OK | MB_ICONERROR);
    return false;
  }
  return result == NADRHEADERSAVE::Saved;
}

void CNADRA17ViewDlg::SaveChangedColumns(int mask, bool post) {
  QWidget* main = window();
  if (m_project->Unsaved().isEmpty() || main == nullptr || main == this) return;
  // The copy goes with the message, so that it is saved even when the view has gone by then.
  MessagePayloadPtr payload = MakeMessagePayload(m_project);
  if (post) PostMessage(main, WM_SAVE_PROJECT_DATA, 0, mask, std::move(payload));
  else SendMessage(main, WM_SAVE_PROJECT_DATA, 0, mask, std::move(payload));
}

void CNADRA17ViewDlg::SaveOnLeaving() {
  if (m_bLeft) return;
  m_bLeft = true;
  disconnect(m_projectChanged);
  disconnect(m_projectSaved);
  m_reportWaiting = nullptr;
  m_runner.Stop();
  SaveReportHeaderLines();
  SaveChangedColumns(PROJSAVE_ALL, false);
}

LRESULT CNADRA17ViewDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  SaveOnLeaving();
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
