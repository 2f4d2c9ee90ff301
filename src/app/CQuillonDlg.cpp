#include "app/CQuillonDlg.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>

#include <cstdint>
#include <optional>

#include "core/AppGlobals.h"
#include "app/CAdminDlg.h"
#include "app/CSettingsDlg.h"
#include "core/PrintfNumber.h"
#include "projects/CProjectDlg.h"
#include "core/Profile.h"
#include "app/CAboutDlg.h"
#include "app/CTODLinkDlg.h"
#include "app/CUpdateChecker.h"
#include "core/IDevicePageConnections.h"
#include "core/IProjectPageWorkers.h"
#include "core/LanguageStrings.h"
#include "core/ProgramVersion.h"
#include "core/SensorRegistry.h"
#include "platform/CClock.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/SaveTemporary.h"
#include "platform/WindowMessages.h"
#include "projects/MeasurementRef.h"

namespace {
// Tab images, in the order of the program's tab bitmap.
enum TABIMAGE { IMG_PROJECT, IMG_TAV, IMG_CHART, IMG_SETTINGS, IMG_ACC, IMG_TOOLS, IMG_NADR, IMG_PV12,
                IMG_ESCALATOR, IMG_CLOUD };

// What an open message carries and how its tab is titled.
enum class REQUESTKIND { Measurement, ProjectName, None };
enum class TITLEFORM {
  Measurement,     // measName " | " projectName
  NewMeasurement,  // UI string " | " project name
  Sound,           // measName " | " UI string " | " projectName
  Batch,           // UI string " | " the project record's Name
  UiProject,       // UI string " | " projectName
  UiString,        // the UI string alone
};

struct OPENMESSAGE {
  unsigned message;
  REQUESTKIND request;
  TITLEFORM title;
  int nUiString;
  int nImage;
};

constexpr OPENMESSAGE kOpenMessages[] = {
    {WM_OPEN_CHART_VIEW, REQUESTKIND::Measurement, TITLEFORM::Measurement, 0, IMG_CHART},
    {WM_OPEN_RIDE_VIEW, REQUESTKIND::Measurement, TITLEFORM::Measurement, 0, IMG_CHART},
    {WM_OPEN_YX_VIEW, REQUESTKIND::Measurement, TITLEFORM::Measurement, 0, IMG_CHART},
    {WM_OPEN_ESCALATOR_VIEW, REQUESTKIND::Measurement, TITLEFORM::Measurement, 0, IMG_ESCALATOR},
    {WM_OPEN_NADR_VIEW, REQUESTKIND::Measurement, TITLEFORM::Measurement, 0, IMG_CHART},
    {WM_OPEN_NADR_HYD_VIEW, REQUESTKIND::Measurement, TITLEFORM::UiProject, 571, IMG_CHART},
    // The campaign's view names its campaign through its registered title function.
    {WM_OPEN_ESCALATOR_CAMPAIGN, REQUESTKIND::Measurement, TITLEFORM::UiString, 508, IMG_ESCALATOR},
    {WM_OPEN_ESCALATOR_SOUND, REQUESTKIND::Measurement, TITLEFORM::Sound, 380, IMG_ESCALATOR},
    {WM_OPEN_BATCH, REQUESTKIND::Measurement, TITLEFORM::Batch, 553, IMG_TOOLS},
    {WM_OPEN_OSTREL_REPORT, REQUESTKIND::Measurement, TITLEFORM::UiProject, 675, IMG_CLOUD},
    {WM_OPEN_ONLINE_MEAS, REQUESTKIND::ProjectName, TITLEFORM::NewMeasurement, 381, IMG_CHART},
    {WM_OPEN_FORCE, REQUESTKIND::ProjectName, TITLEFORM::NewMeasurement, 882, IMG_CHART},
    {WM_OPEN_LIMIT_SETS, REQUESTKIND::None, TITLEFORM::UiString, 327, IMG_TOOLS},
    {WM_OPEN_MY_SENSORS, REQUESTKIND::None, TITLEFORM::UiString, 455, IMG_TOOLS},
    {WM_OPEN_NADR_IMPORT, REQUESTKIND::None, TITLEFORM::UiString, 461, IMG_TOOLS},
    {WM_OPEN_FREQ_TOOL, REQUESTKIND::None, TITLEFORM::UiString, 552, IMG_TOOLS},
};

const OPENMESSAGE* FindOpenMessage(unsigned message) {
  for (const OPENMESSAGE& open : kOpenMessages) {
    if (open.message == message) return &open;
  }
  return nullptr;
}

QString TabTitle(const OPENMESSAGE& open, const VIEWREQUEST& request) {
  const QString text = open.nUiString != 0 ? UiTextOfId(open.nUiString) : QString();
  switch (open.title) {
    case TITLEFORM::Measurement: return request.pRef->measName + QStringLiteral(" | ") + request.pRef->projectName;
    case TITLEFORM::NewMeasurement: return text + QStringLiteral(" | ") + request.strProjectName;
    case TITLEFORM::Sound: return TitleWithProject(request.pRef->measName + QStringLiteral(" | ") + text, *request.pRef);
    case TITLEFORM::Batch: return text + QStringLiteral(" | ") + request.pRef->project.Name;
    case TITLEFORM::UiProject: return TitleWithProject(text, *request.pRef);
    case TITLEFORM::UiString: break;
  }
  return text;
}

QList<QIcon> TabImages() {
  const QStyle* style = QApplication::style();
  const QStyle::StandardPixmap pixmaps[] = {
      QStyle::SP_DirHomeIcon,      QStyle::SP_DriveHDIcon,        QStyle::SP_FileDialogDetailedView,
      QStyle::SP_FileDialogListView, QStyle::SP_ComputerIcon,     QStyle::SP_FileDialogContentsView,
      QStyle::SP_DriveNetIcon,     QStyle::SP_DriveFDIcon,        QStyle::SP_ArrowUp,
      QStyle::SP_DriveCDIcon};
  QList<QIcon> icons;
  for (QStyle::StandardPixmap pixmap : pixmaps) icons.append(style->standardIcon(pixmap));
  return icons;
}

// Makes `path` and records it in `global` (when given); false on a real failure.
bool MakeFolder(const QString& path, QString* global = nullptr) {
  if (global != nullptr) *global = path;
  QDir dir;
  if (dir.exists(path) && QFileInfo(path).isDir()) return true;
  if (dir.mkdir(path)) return true;
  ShowMessageBox(nullptr, UiTextOfId(909), QString(),
                 MB_OK | MB_ICONERROR);
  return false;
}
}  // namespace

bool CQuillonDlg::CreateDataFolders() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty() || !QDir().mkpath(documents)) return false;

  auto in = [](const QString& folder, const char* name) { return QDir(folder).filePath(QString::fromLatin1(name)); };
  if (!MakeFolder(in(documents, "Quillon"), &g_strDataRoot)) return false;
  if (!MakeFolder(in(g_strDataRoot, "TAV"), &g_strTAVFolder)) return false;
  const QString tavTemp = in(g_strTAVFolder, "Temp");
  if (!MakeFolder(tavTemp)) return false;
  for (const char* name : {"ADJUST", "BALANCE", "TRACTION", "COMBPLAT", "MEAS", "SINGLE"}) {
    if (!MakeFolder(in(tavTemp, name))) return false;
  }
  if (!MakeFolder(in(g_strDataRoot, "Projects"))) return false;
  if (!MakeFolder(in(g_strTAVFolder, "Dovedi")) || !MakeFolder(in(g_strTAVFolder, "Dovedi/ALL"))) return false;

  if (!MakeFolder(in(g_strDataRoot, "NADR"), &g_strNADRFolder)) return false;
  const QString nadrTemp = in(g_strNADRFolder, "Temp");
  for (const QString& path : {nadrTemp, in(nadrTemp, "Load"), in(nadrTemp, "Load/Meas"), in(nadrTemp, "ACC"),
                              in(nadrTemp, "ACC/KL2"), in(nadrTemp, "DOV")}) {
    if (!MakeFolder(path)) return false;
  }
  if (!MakeFolder(in(g_strDataRoot, "BQ1"), &g_strBQ1Folder) || !MakeFolder(in(g_strBQ1Folder, "Temp"))) return false;
  if (!MakeFolder(in(g_strDataRoot, "BRKForce"), &g_strBRKFolder) || !MakeFolder(in(g_strBRKFolder, "Temp"))) {
    return false;
  }
  if (!MakeFolder(in(g_strDataRoot, "ACC"), &g_strAccFolder) || !MakeFolder(in(g_strAccFolder, "Batch")) ||
      !MakeFolder(in(g_strAccFolder, "Temp"))) {
    return false;
  }
  return MakeFolder(in(g_strDataRoot, "Sound"), &g_strSoundFolder) && MakeFolder(in(g_strSoundFolder, "Temp"));
}

CQuillonDlg::CQuillonDlg(QWidget* parent)
    : QDialog(parent),
      m_views(CViewRegistry::Program()),
      m_messageMap(this, {
          {WM_OPEN_CHART_VIEW, &CQuillonDlg::OnOpenView},
          {WM_OPEN_RIDE_VIEW, &CQuillonDlg::OnOpenView},
          {WM_OPEN_YX_VIEW, &CQuillonDlg::OnOpenView},
          {WM_OPEN_ESCALATOR_VIEW, &CQuillonDlg::OnOpenView},
          {WM_OPEN_NADR_VIEW, &CQuillonDlg::OnOpenView},
          {WM_OPEN_NADR_HYD_VIEW, &CQuillonDlg::OnOpenView},
          {WM_OPEN_ESCALATOR_CAMPAIGN, &CQuillonDlg::OnOpenView},
          {WM_OPEN_ESCALATOR_SOUND, &CQuillonDlg::OnOpenView},
          {WM_OPEN_BATCH, &CQuillonDlg::OnOpenView},
          {WM_OPEN_OSTREL_REPORT, &CQuillonDlg::OnOpenView},
          {WM_OPEN_ONLINE_MEAS, &CQuillonDlg::OnOpenView},
          {WM_OPEN_FORCE, &CQuillonDlg::OnOpenView},
          {WM_OPEN_LIMIT_SETS, &CQuillonDlg::OnOpenView},
          {WM_OPEN_MY_SENSORS, &CQuillonDlg::OnOpenView},
          {WM_OPEN_NADR_IMPORT, &CQuillonDlg::OnOpenView},
          {WM_OPEN_FREQ_TOOL, &CQuillonDlg::OnOpenView},
          {WM_TAB_CLOSED, &CQuillonDlg::OnTabClosed},
          {WM_SHOW_TAV_TAB, &CQuillonDlg::OnShowDeviceTab},
          {WM_SHOW_VR3_TAB, &CQuillonDlg::OnShowDeviceTab},
          {WM_SHOW_NADR_TAB, &CQuillonDlg::OnShowDeviceTab},
          {WM_SHOW_PV12_TAB, &CQuillonDlg::OnShowDeviceTab},
          {WM_PROJECT_SELECTED, &CQuillonDlg::OnProjectSelected},
          {WM_OSTREL_QUEUE_STATUS, &CQuillonDlg::OnOstrelQueueStatus},
          {WM_OSTREL_LIST_PROGRESS, &CQuillonDlg::OnOstrelListProgress},
          // Relays to the project page. The sent ones lend the project page the sender's
          // memory or need its work done before the sender goes on.
          {WM_PRINT_CHART, &CQuillonDlg::OnRelayPost},
          {WM_SAVE_PROJECT_DATA, &CQuillonDlg::OnRelaySend},
          {WM_UNIT_SPEED_CHANGED, &CQuillonDlg::OnRelayPost},
          {WM_LIMITS_CHANGED, &CQuillonDlg::OnRelayPost},
          {WM_ADD_ACCEL_FILE, &CQuillonDlg::OnRelayPost},
          {WM_ADD_SOUND_FILE, &CQuillonDlg::OnRelayPost},
          {WM_ADD_LOAD_FILE, &CQuillonDlg::OnRelayPost},
          {WM_DOV_PROJECT_DATA, &CQuillonDlg::OnRelayPost},
          {WM_UNIT_LOAD_CHANGED, &CQuillonDlg::OnUnitLoadChanged},
          {WM_UNIT_DISTANCE_CHANGED, &CQuillonDlg::OnRelayPost},
          {WM_UNIT_DIAMETER_CHANGED, &CQuillonDlg::OnRelayPost},
          {WM_IMPORT_NEW_PROJECT, &CQuillonDlg::OnRelaySend},
          {WM_IMPORT_DONE, &CQuillonDlg::OnRelayPost},
          {WM_UNIT_ROPE_DIAMETER_CHANGED, &CQuillonDlg::OnRelayPost},
          {WM_TREE_SET_ITEM_TEXT, &CQuillonDlg::OnRelayPost},
          {WM_ADD_FORCE_FILE, &CQuillonDlg::OnRelayPost},
          {WM_OSTREL_SETTINGS, &CQuillonDlg::OnRelayPost},
          {WM_OSTREL_FILE_LIST, &CQuillonDlg::OnRelayPost},
          {WM_ADD_RIDE_ANALYSIS_FILE, &CQuillonDlg::OnRelayPost},
          {WM_OSTREL_STATUS_REFRESH, &CQuillonDlg::OnRelayPost},
          {WM_EXPORT_PROJECT_TO_FILE, &CQuillonDlg::OnRelaySend},
      }) {
  const bool dataRootMade = CreateDataFolders();
  if (!dataRootMade) {
    ShowMessageBox(nullptr,
                   UiTextOfId(910),
                   QString(), MB_OK | MB_ICONERROR);
  }
  // What saves and copies of an earlier run left when they were killed goes, beside the start
  // (every folder below the data root is read once), and so do the pages' work folders in
  // TMPDIR that killed runs left.
  QThreadPool::globalInstance()->start(
      [root = dataRootMade ? g_strDataRoot : QString(), cleanups = m_views.StartCleanups()] {
        if (!root.isEmpty()) RemoveLeftoverTemporariesBelow(root);
        for (const CViewRegistry::StartCleanup& cleanup : cleanups) cleanup();
      });
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setSizeGripEnabled(true);

  m_pContainer = new CPaneContainer(this);
  NextCtrlId();  // the container's own control id
  m_pContainer->SetImageList(TabImages());
  m_pContainer->SetCloseButtons(true);
  connect(m_pContainer, &CPaneContainer::CloseRequested, this, &CQuillonDlg::OnTabClosing);

  m_pStatus = new QLabel(this);
  m_pUpdateLink = new QLabel(this);
  m_pUpdateLink->setOpenExternalLinks(true);
  m_pUpdateLink->hide();
  m_pUpdateIcon = new QLabel(this);
  m_pUpdateIcon->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
  m_pUpdateIcon->hide();
  m_pOK = new QPushButton(UiTextOfId(102), this);
  m_pOK->setDefault(true);
  connect(m_pOK, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(this);
  grid->addWidget(m_pContainer, 0, 0, 1, 4);
  grid->addWidget(m_pStatus, 1, 0, 1, 2);
  grid->addWidget(m_pUpdateIcon, 2, 0);
  grid->addWidget(m_pUpdateLink, 2, 1);
  grid->addWidget(m_pOK, 1, 3, 2, 1, Qt::AlignRight | Qt::AlignBottom);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(0, 1);

  CreatePages();
  const QByteArray saved = QSettings().value(QStringLiteral("Quillon/State")).toByteArray();
  if (saved.isEmpty() || !m_pContainer->RestoreLayout(saved)) {
    BuildDefaultLayout();
    ApplyDeviceTabSettings();
  }

  setWindowTitle(QStringLiteral("Korvane Telvar V ") + PrintfFixed(static_cast<double>(kProgramVersion), 2));
  setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  // Maximised; the size also fills the screen where no window manager maximises.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
  setWindowState(Qt::WindowMaximized);

  m_pTimer = new QTimer(this);
  connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
  m_pTimer->start(1000);
  m_pCloseRetry = new QTimer(this);
  m_pCloseRetry->setInterval(kCloseRetryMs);
  connect(m_pCloseRetry, &QTimer::timeout, this, &CQuillonDlg::OnCloseRetry);

  // The about item: the window's context menu stands in for the system menu.
  auto* about = new QAction(UiTextOfId(908), this);
  connect(about, &QAction::triggered, this, &CQuillonDlg::ShowAboutBox);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  m_pUpdateChecker = new CUpdateChecker(this);
  connect(m_pUpdateChecker, &CUpdateChecker::UpdateAvailable, this, [this](const QString& text, const QString& address) {
    m_pUpdateLink->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped()));
    m_pUpdateLink->show();
    m_pUpdateIcon->show();
  });
  m_pUpdateChecker->Start(std::chrono::seconds(30));

  // The cursor keys of the active view: application-wide shortcuts, so that they reach
  // the program whichever of its widgets has the focus, and no other program loses them.
  const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_Left), QKeySequence(Qt::CTRL | Qt::Key_Right)};
  for (int id = 0; id < 2; ++id) {
    auto* shortcut = new QShortcut(keys[id], this);
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, id] { OnHotKey(id); });
  }
}

CQuillonDlg::~CQuillonDlg() {
  // The views end first, while this window still relays their messages and the pages take
  // them: each saves what it changed as it goes, also when the program closes.
  QList<QPointer<QWidget>> views;
  for (const CPaneContainer::TABENTRY& tab : m_pContainer->TabList())
    if (!IsPageId(tab.nCtrlId) && tab.pWnd != nullptr) views << tab.pWnd;
  for (const QPointer<QWidget>& view : views) delete view.data();
}

void CQuillonDlg::OnTimer() {
  // Only the first tick offers the tip; not while the close check waits.
  if (!m_pTimer->isActive() || m_bClosing) return;
  m_pTimer->stop();
  QSettings settings;
  if (settings.value("TipOfDay/Newsletter", 1).toInt() == 0) return;
  CTODLinkDlg tip(this);
  tip.m_strBody = UiTextOfId(510);
  tip.m_strHeading = UiTextOfId(509);
  tip.m_strLinkText = UiTextOfId(509);
  tip.m_strLinkAddress = NewsletterFormAddress();
  tip.exec();
  if (tip.m_bDontShow) settings.setValue("TipOfDay/Newsletter", 0);
}

void CQuillonDlg::ShowAboutBox() {
  CAboutDlg about(this);
  about.exec();
}

void CQuillonDlg::CreatePages() {
  // Fixed pages in creation order; each takes the next control id. A device page comes from
  // its registered factory; without one it is an empty placeholder.
  auto page = [this](FIXEDPAGE which, const char* name) {
    std::unique_ptr<QWidget> made;
    if (const CViewRegistry::PageFactory* factory = m_views.FindPage(which)) made = (*factory)(m_pContainer);
    QWidget* widget = made != nullptr ? made.release() : new QWidget(m_pContainer);
    widget->setObjectName(QString::fromLatin1(name));
    widget->hide();
    return widget;
  };
  auto* project = new CProjectDlg(m_pContainer);
  project->hide();
  // The tree loader files the sensors of the measurements it reads: the calibration check
  // waits for its end, so that it sees them all.
  connect(project, &CProjectDlg::TreeLoaderEnded, this, &CQuillonDlg::CheckSensorCalibration,
          Qt::SingleShotConnection);
  m_nProjectId = NextCtrlId();
  QWidget* tav = page(PAGE_TAV, "TAVPage");
  m_nTAVId = NextCtrlId();
  QWidget* vr3 = page(PAGE_VR3, "VR3Page");
  m_nVR3Id = NextCtrlId();
  m_pSettings = new CSettingsDlg(m_pContainer);
  m_pSettings->setObjectName(QStringLiteral("SettingsPage"));
  m_pSettings->hide();
  QWidget* settings = m_pSettings;
  m_nSettingsId = NextCtrlId();
  auto* admin = new CAdminDlg(m_pContainer);
  admin->hide();
  m_nAdminId = NextCtrlId();
  QWidget* nadr = page(PAGE_NADR, "NADRPage");
  m_nNADRId = NextCtrlId();
  QWidget* pv12 = page(PAGE_PV12, "PV12Page");
  m_nPV12Id = NextCtrlId();
  m_pPages = {project, tav, vr3, settings, admin, nadr, pv12};
  for (int i = 0; i < PAGE_COUNT; ++i) m_pReceivers[i] = m_pPages[i];

  // The tab list, in the order a saved layout refers to.
  m_pContainer->AddToTabList(project, UiTextOfId(103), IMG_PROJECT, m_nProjectId);
  m_pContainer->AddToTabList(tav, UiTextOfId(104), IMG_TAV, m_nTAVId);
  m_pContainer->AddToTabList(settings, UiTextOfId(231), IMG_SETTINGS, m_nSettingsId);
  m_pContainer->AddToTabList(vr3, UiTextOfId(270), IMG_ACC, m_nVR3Id);
  m_pContainer->AddToTabList(admin, UiTextOfId(326), IMG_TOOLS, m_nAdminId);
  m_pContainer->AddToTabList(nadr, UiTextOfId(385), IMG_NADR, m_nNADRId);
  m_pContainer->AddToTabList(pv12, UiTextOfId(475), IMG_PV12, m_nPV12Id);
}

void CQuillonDlg::BuildDefaultLayout() {
  m_pLeftPane = m_pContainer->AddPane();
  for (int entry : {0, 4, 2}) m_pContainer->AddTab(m_pLeftPane, entry);
  m_pRightPane = m_pContainer->AddPane();
  for (int entry : {1, 3, 5, 6}) m_pContainer->AddTab(m_pRightPane, entry);
  m_pContainer->ActivateTab(m_nTAVId);
  m_pContainer->ActivateTab(m_nProjectId);
  m_pContainer->SetProportions({20, 80});
}

void CQuillonDlg::ApplyDeviceTabSettings() {
  const std::pair<const char*, int> tabs[] = {
      {"TAV12Tab", m_nTAVId}, {"VR3Tab", m_nVR3Id}, {"NADRTab", m_nNADRId}, {"PV12Tab", m_nPV12Id}};
  QSettings settings;
  for (const auto& [section, ctrlId] : tabs) {
    if (settings.value(QString::fromLatin1(section) + "/Show", 1).toInt() == 0) RemovePageTab(ctrlId);
  }
}

void CQuillonDlg::RemovePageTab(int ctrlId) {
  m_pContainer->RemoveTab(ctrlId);
  // A pane left without tabs is gone; forget it so that the next view makes a new one.
  if (!HasRightPane()) m_pRightPane = nullptr;
}

bool CQuillonDlg::HasRightPane() const {
  return m_pRightPane != nullptr && m_pContainer->Panes().contains(m_pRightPane.data());
}

QTabWidget* CQuillonDlg::EnsureRightPane() {
  if (HasRightPane()) return m_pRightPane;
  m_pRightPane = m_pContainer->AddPane();
  // The new pane takes 80 per cent; the panes before it share the rest as they did.
  const QList<QTabWidget*> panes = m_pContainer->Panes();
  const int others = static_cast<int>(panes.size()) - 1;
  if (others > 0) {
    QList<int> percents(others, 20 / others);
    percents.append(80);
    m_pContainer->SetProportions(percents);
  }
  return m_pRightPane;
}

int CQuillonDlg::TabIndexOf(int ctrlId) const {
  const QList<CPaneContainer::TABENTRY>& tabs = m_pContainer->TabList();
  for (int i = 0; i < tabs.size(); ++i) {
    if (tabs[i].nCtrlId == ctrlId) return i;
  }
  return -1;
}

bool CQuillonDlg::IsPageId(int ctrlId) const {
  for (int id : {m_nProjectId, m_nTAVId, m_nVR3Id, m_nSettingsId, m_nAdminId, m_nNADRId, m_nPV12Id}) {
    if (id == ctrlId) return true;
  }
  return false;
}

void CQuillonDlg::CheckSensorCalibration() {
  // The first sensor due within the warning period whose warning is wanted opens the sensor
  // list, once.
  const int weeks = QSettings().value(QStringLiteral("SensorHandling/CalibWarningWeeks"), 4).toInt();
  for (const SENSORREPORTITEM& sensor : g_arrSensors.Snapshot()) {
    if (sensor.weeksTillCalib <= weeks && sensor.bWarn) {
      PostMessage(this, WM_OPEN_MY_SENSORS);
      return;
    }
  }
}

// --- Views -------------------------------------------------------------------------------

LRESULT CQuillonDlg::OnOpenView(PROGRAMMESSAGE& msg) {
  // The request travels as the message's payload and is freed with it on every path below.
  const OPENMESSAGE* open = FindOpenMessage(msg.message);
  const CViewRegistry::ENTRY* entry = m_views.Find(msg.message);
  if (open == nullptr || entry == nullptr) return 0;

  VIEWREQUEST request;
  request.message = msg.message;
  request.wParam = msg.wParam;
  request.lParam = msg.lParam;
  request.pMainWnd = this;
  if (open->request == REQUESTKIND::Measurement) {
    request.pRef = msg.Payload<MEASUREMENTREF>();
    if (request.pRef == nullptr) return 0;  // a request without its measurement opens nothing
  } else if (open->request == REQUESTKIND::ProjectName) {
    const QString* name = msg.Payload<QString>();
    if (name == nullptr) return 0;
    request.strProjectName = *name;
  }

  std::unique_ptr<QWidget> view = entry->factory(request, this);
  if (view == nullptr) return 0;
  const int ctrlId = NextCtrlId();
  const QString title = entry->title ? entry->title(request) : TabTitle(*open, request);
  const int index = m_pContainer->AddToTabList(view.get(), title, open->nImage, ctrlId);
  m_pContainer->AddTab(EnsureRightPane(), index);
  view.release();  // owned by its tab from here on
  m_pContainer->ActivateTab(ctrlId);
  return 0;
}

void CQuillonDlg::OnTabClosing(int ctrlId) {
  // The tab stays until its view answers WM_TAB_CLOSED; a view with work running stops it
  // first. The fixed pages do not answer.
  const int index = TabIndexOf(ctrlId);
  if (index < 0) return;
  QWidget* window = m_pContainer->TabList()[index].pWnd;
  QTabWidget* pane = m_pContainer->PaneOf(ctrlId);
  if (window == nullptr || pane == nullptr) return;
  // The tab area travels as an opaque handle that the view hands back unchanged.
  PostMessage(window, WM_TAB_CLOSE, static_cast<WPARAM>(ctrlId), reinterpret_cast<LPARAM>(pane));
}

LRESULT CQuillonDlg::OnTabClosed(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0 || lParam == 0) return 0;
  const int ctrlId = static_cast<int>(wParam);
  // The fixed pages live as long as the window; only views are deleted with their tab.
  if (IsPageId(ctrlId) || TabIndexOf(ctrlId) < 0) return 0;
  const QPointer<QWidget> view = m_pContainer->TabList()[TabIndexOf(ctrlId)].pWnd;
  m_pContainer->DeleteTab(ctrlId, false);
  // Deleted later: the view may still be inside one of its own handlers.
  if (view != nullptr) view->deleteLater();
  if (!HasRightPane()) m_pRightPane = nullptr;
  return 0;
}

// --- Device tabs ----------------------------------------------------------------------------

LRESULT CQuillonDlg::OnShowDeviceTab(PROGRAMMESSAGE& msg) {
  const std::pair<unsigned, FIXEDPAGE> pages[] = {
      {WM_SHOW_TAV_TAB, PAGE_TAV}, {WM_SHOW_VR3_TAB, PAGE_VR3}, {WM_SHOW_NADR_TAB, PAGE_NADR}, {WM_SHOW_PV12_TAB, PAGE_PV12}};
  for (const auto& [message, page] : pages) {
    if (message == msg.message) ShowDeviceTab(page, msg.wParam, msg.lParam);
  }
  return 0;
}

void CQuillonDlg::ShowDeviceTab(FIXEDPAGE page, WPARAM wParam, LPARAM lParam) {
  if (wParam == static_cast<WPARAM>(lParam)) return;
  const int ctrlIds[PAGE_COUNT] = {m_nProjectId, m_nTAVId, m_nVR3Id, m_nSettingsId, m_nAdminId, m_nNADRId, m_nPV12Id};
  const int ctrlId = ctrlIds[page];
  if (wParam != 0) {
    // Shown again: at the end of the right pane. A tab shown already stays where it is.
    if (m_pContainer->PaneOf(ctrlId) == nullptr) m_pContainer->AddTab(EnsureRightPane(), TabIndexOf(ctrlId));
  } else {
    RemovePageTab(ctrlId);  // the page itself stays, hidden
  }
}

// --- Project page and device pages --------------------------------------------------------

LRESULT CQuillonDlg::OnProjectSelected(PROGRAMMESSAGE& msg) {
  std::optional<PROJECTRECORD> record = msg.TakePayload<PROJECTRECORD>();
  if (!record) return 0;
  // Each device page gets a record of its own and frees it.
  PostMessage(m_pReceivers[PAGE_TAV], WM_PROJECT_SELECTED, 0, msg.lParam, MakeMessagePayload(*record));
  PostMessage(m_pReceivers[PAGE_PV12], WM_PROJECT_SELECTED, 0, msg.lParam, MakeMessagePayload(*record));
  PostMessage(m_pReceivers[PAGE_VR3], WM_PROJECT_SELECTED, 0, msg.lParam, MakeMessagePayload(std::move(*record)));
  return 0;
}

LRESULT CQuillonDlg::OnRelayPost(PROGRAMMESSAGE& msg) {
  PostMessage(m_pReceivers[PAGE_PROJECT], std::move(msg));
  return 0;
}

LRESULT CQuillonDlg::OnRelaySend(PROGRAMMESSAGE& msg) {
  // Returns to the sender only after the project page has handled the message.
  SendMessage(m_pReceivers[PAGE_PROJECT], std::move(msg));
  return 0;
}

LRESULT CQuillonDlg::OnUnitLoadChanged(PROGRAMMESSAGE& msg) {
  PostMessage(m_pReceivers[PAGE_PROJECT], msg.message, msg.wParam, msg.lParam);
  PostMessage(m_pReceivers[PAGE_PV12], msg.message, msg.wParam, msg.lParam);
  return 0;
}

// --- Status line ----------------------------------------------------------------------------

void CQuillonDlg::SetStatusText(const QString& text) {
  if (m_pStatus->text() != text) m_pStatus->setText(text);  // no flicker
}

namespace {
// Numbers of the status line, in the user's format without group separators.
QString StatusNumber(double value, int decimals) { return PrintfFixedForUser(value, decimals); }
}  // namespace

LRESULT CQuillonDlg::OnOstrelQueueStatus(WPARAM wParam, LPARAM lParam) {
  const auto files = static_cast<std::uint64_t>(wParam);
  const auto kib = static_cast<std::uint64_t>(static_cast<std::uintptr_t>(lParam));
  SetStatusText(QStringLiteral("%1 %2 %3 / %4 MByte ...")
                    .arg(UiTextOfId(120), QString::number(files), UiTextOfId(647),
                         StatusNumber(static_cast<double>(kib) / 1024.0, 1)));
  m_pStatus->setVisible(files != 0 || kib != 0);
  return 0;
}

LRESULT CQuillonDlg::OnOstrelListProgress(WPARAM wParam, LPARAM lParam) {
  const auto done = static_cast<std::uint64_t>(wParam);
  const auto total = static_cast<std::uint64_t>(static_cast<std::uintptr_t>(lParam));
  const double percent = total == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(total) * 100.0;
  if (done != 0 || total != 0) {
    SetStatusText(QStringLiteral("%1 %2 % (%3 %4)")
                      .arg(UiTextOfId(289), StatusNumber(percent, 0), QString::number(total), UiTextOfId(646)));
  } else {
    SetStatusText(QStringLiteral("%1 %2 %").arg(UiTextOfId(289), StatusNumber(percent, 0)));
  }
  m_pStatus->setVisible(percent != 100.0);
  return 0;
}

// --- Cursor keys --------------------------------------------------------------------------------

void CQuillonDlg::OnHotKey(int id) {
  QWidget* view = HasRightPane() ? CPaneContainer::CurrentWindow(m_pRightPane) : nullptr;
  if (view == nullptr) return;
  // Views without cursors ignore the step.
  SendMessage(view, WM_CURSOR_STEP, id == 0 ? 0 : 1, id == 0 ? -1 : 1);
}

// --- Close --------------------------------------------------------------------------------------

void CQuillonDlg::done(int /*result*/) {
  if (CanClose()) QDialog::done(QDialog::Accepted);
}

void CQuillonDlg::Terminate() {
  // Also for the close that follows an export or import the signal cancelled.
  m_bTerminating = true;
  close();
}

bool CQuillonDlg::CanClose() {
  if (m_bClosing) return false;  // a close already being checked
  m_bClosing = true;
  const bool canClose = CloseDeviceConnections() && StopProjectWorkers();
  m_bClosing = false;
  return canClose;
}

bool CQuillonDlg::CloseDeviceConnections() {
  auto connections = [this](FIXEDPAGE page) { return dynamic_cast<IDevicePageConnections*>(m_pReceivers[page].data()); };
  // A page with one device: refused while busy, before and after its connection is closed.
  auto closeOrRefuse = [](IDevicePageConnections* page) {
    if (page == nullptr) return true;
    for (int i = 0; i < page->ConnectionCount(); ++i) {
      if (page->IsBusy(i)) return false;
      page->CloseConnection(i);
      if (page->IsBusy(i)) return false;
    }
    return true;
  };
  if (!closeOrRefuse(connections(PAGE_TAV)) || !closeOrRefuse(connections(PAGE_VR3))) return false;
  // The inspection system's units: a busy unit is left alone, not a reason to refuse.
  if (IDevicePageConnections* nadr = connections(PAGE_NADR)) {
    for (int i = 0; i < nadr->ConnectionCount(); ++i) {
      if (!nadr->IsBusy(i)) nadr->CloseConnection(i);
    }
  }
  return closeOrRefuse(connections(PAGE_PV12));
}

IProjectPageWorkers* CQuillonDlg::ProjectWorkers() const {
  return dynamic_cast<IProjectPageWorkers*>(m_pReceivers[PAGE_PROJECT].data());
}

bool CQuillonDlg::StopProjectWorkers() {
  IProjectPageWorkers* project = ProjectWorkers();
  if (project == nullptr) return true;
  project->StopWorkers();
  // An export or import runs in its progress box's loop, which this close was called from:
  // stopped, it ends as its Cancel does, but only once this call has returned. The close is
  // refused for now and run again when that work has ended.
  if (project->RunsNestedWork()) {
    m_pCloseRetry->start();
    return false;
  }
  // A bounded wait: workers that do not finish refuse the close instead of hanging the
  // program, and the page takes up its work again. Messages keep flowing meanwhile (user input
  // excepted), so that a worker that reports to this thread before it ends is not blocked by
  // the wait.
  const CClock& clock = CClock::Get();
  const int64_t deadline = clock.TickMs() + kWorkerWaitMs;
  while (!project->WorkersFinished()) {
    if (clock.TickMs() >= deadline) {
      if (m_bTerminating) {
        project->AbandonWorkers();
        return true;
      }
      project->ResumeWorkers();
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    clock.SleepMs(10);
  }
  return true;
}

void CQuillonDlg::OnCloseRetry() {
  IProjectPageWorkers* project = ProjectWorkers();
  if (m_bClosing || (project != nullptr && project->RunsNestedWork())) return;
  m_pCloseRetry->stop();
  // Refused now (a device page became busy meanwhile), the close gives the page its work back.
  if (CanClose()) {
    QDialog::done(QDialog::Accepted);
  } else if (project != nullptr) {
    project->ResumeWorkers();
  }
}
