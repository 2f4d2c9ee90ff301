#include "app/CQuillonDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include "app/AppGlobals.h"
#include "app/CAboutDlg.h"
#include "app/CTODLinkDlg.h"
#include "app/CUpdateChecker.h"
#include "app/LanguageStrings.h"
#include "app/ProgramVersion.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageBox.h"

namespace {
// Tab images, in the order of the program's tab bitmap.
enum TABIMAGE { IMG_PROJECT, IMG_TAV, IMG_CHART, IMG_SETTINGS, IMG_ACC, IMG_TOOLS, IMG_NADR, IMG_PV12,
                IMG_ESCALATOR, IMG_CLOUD };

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
  ShowMessageBox(nullptr, QStringLiteral("Unable to create new folder in common documents data folder!"), QString(),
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

CQuillonDlg::CQuillonDlg(QWidget* parent) : QDialog(parent) {
  if (!CreateDataFolders()) {
    ShowMessageBox(nullptr,
                   QStringLiteral("Unable to create new folders in common document data folder!\n\n"
                                  "This software cannot run successfully!"),
                   QString(), MB_OK | MB_ICONERROR);
  }
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  setSizeGripEnabled(true);

  m_pContainer = new CPaneContainer(this);
  NextCtrlId();  // the container's own control id
  m_pContainer->SetImageList(TabImages());
  m_pContainer->SetCloseButtons(true);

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

  setWindowTitle(QString::asprintf("Korvane Telvar V %.2f", static_cast<double>(kProgramVersion)));
  setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  // Maximised; the size also fills the screen where no window manager maximises.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());
  setWindowState(Qt::WindowMaximized);

  m_pTimer = new QTimer(this);
  connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
  m_pTimer->start(1000);

  // The about item: the window's context menu stands in for the system menu.
  auto* about = new QAction(QStringLiteral("&About Quillon..."), this);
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

CQuillonDlg::~CQuillonDlg() = default;

void CQuillonDlg::OnTimer() {
  if (!m_pTimer->isActive()) return;  // only the first tick offers the tip
  m_pTimer->stop();
  QSettings settings;
  if (settings.value("TipOfDay/Newsletter", 1).toInt() == 0) return;
  CTODLinkDlg tip(this);
  tip.m_strBody = UiTextOfId(510);
  tip.m_strHeading = UiTextOfId(509);
  tip.m_strLinkText = UiTextOfId(509);
  const bool german = settings.value("Language/LanguageID", 0).toInt() == 2;
  tip.m_strLinkAddress =
      german ? settings.value("TipOfDay/NewsletterFormDE", "https://newsletter.korvane-telvar.com/de/signup").toString()
             : settings.value("TipOfDay/NewsletterForm", "https://newsletter.korvane-telvar.com/en/signup").toString();
  tip.exec();
  if (tip.m_bDontShow) settings.setValue("TipOfDay/Newsletter", 0);
}

void CQuillonDlg::ShowAboutBox() {
  CAboutDlg about(this);
  about.exec();
}

void CQuillonDlg::CreatePages() {
  // Fixed pages in creation order; each takes the next control id.
  auto page = [this](const char* name) {
    auto* widget = new QWidget(m_pContainer);
    widget->setObjectName(QString::fromLatin1(name));
    widget->hide();
    return widget;
  };
  QWidget* project = page("ProjectPage");
  m_nProjectId = NextCtrlId();
  QWidget* tav = page("TAVPage");
  m_nTAVId = NextCtrlId();
  QWidget* vr3 = page("VR3Page");
  m_nVR3Id = NextCtrlId();
  QWidget* settings = page("SettingsPage");
  m_nSettingsId = NextCtrlId();
  QWidget* admin = page("AdminPage");
  m_nAdminId = NextCtrlId();
  QWidget* nadr = page("NADRPage");
  m_nNADRId = NextCtrlId();
  QWidget* pv12 = page("PV12Page");
  m_nPV12Id = NextCtrlId();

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
    if (settings.value(QString::fromLatin1(section) + "/Show", 1).toInt() == 0) {
      if (m_pContainer->PaneOf(ctrlId) == m_pRightPane && m_pRightPane->count() == 1) m_pRightPane = nullptr;
      m_pContainer->RemoveTab(ctrlId);
    }
  }
}
