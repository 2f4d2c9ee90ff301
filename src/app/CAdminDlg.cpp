/*
 * Builds a page of tool buttons with a newsletter link and text from one table of design
 * rectangles, and fits it again whenever the page or its font changes. The constructor makes one
 * control per table row, connects the buttons, then lets OnInitDialog fill the link, enable the
 * tools and lay out. A click posts a message to the window around the page, calls a function from
 * the shared tool set, or does its work here. Tools have to be filled in before the page is built,
 * because their buttons are enabled only then.
 */
#include "app/CAdminDlg.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <iterator>

#include "core/SettingDefaults.h"
#include "rideanalyser/FenwynBluetooth.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "platform/CMailSettingsDlg.h"
#include "platform/DialogUnits.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "rideanalyser/CGKDevice.h"

namespace {
enum class ANCHOR { Top, Bottom };
// Links and texts wrap and may grow in height; buttons keep theirs and have their text shortened.
enum class KIND { Button, Link, Text };

// The page as designed, in dialog units: 257 × 278; each control's rectangle (left, top,
// width, height), the UI string of its text (0: the fixed text) and its anchor.
constexpr int kDesignWidth = 257;
constexpr int kDesignHeight = 278;
struct CONTROL {
  int id;
  KIND kind;
  int left, top, width, height;
  int uiString;
  const char* text;
  ANCHOR anchor;
};
// Bottom-anchored rows must stay in order from top to bottom: Layout walks the table backwards and
// moves each row by the growth of those after it. Ids must be unique, as they are the keys of
// m_controls, and a new button also needs an entry in the constructor's command list.
constexpr CONTROL kControls[] = {
    {CAdminDlg::IDC_LIMIT_SETS, KIND::Button, 7, 7, 243, 15, 327, "", ANCHOR::Top},
    {CAdminDlg::IDC_MY_SENSORS, KIND::Button, 7, 25, 243, 15, 455, "", ANCHOR::Top},
    {CAdminDlg::IDC_NADR_IMPORT, KIND::Button, 7, 43, 243, 15, 461, "", ANCHOR::Top},
    {CAdminDlg::IDC_ISO8041_CALC, KIND::Button, 7, 79, 243, 15, 770, "", ANCHOR::Top},
    {CAdminDlg::IDC_EMAIL_SETTINGS, KIND::Button, 7, 98, 243, 15, 881, "", ANCHOR::Top},
    {CAdminDlg::IDC_FENWYN_SPLASH_SCREEN, KIND::Button, 9, 154, 243, 15, 886, "",
     ANCHOR::Bottom},
    {CAdminDlg::IDC_FENWYN_BLUETOOTH_OFF, KIND::Button, 9, 170, 243, 15, 887, "",
     ANCHOR::Bottom},
    {CAdminDlg::IDC_FENWYN_TEMP_CALIB, KIND::Button, 9, 186, 243, 15, 888, "",
     ANCHOR::Bottom},
    {CAdminDlg::IDC_FENWYN_LIMITS, KIND::Button, 9, 202, 243, 15, 662, "", ANCHOR::Bottom},
    {CAdminDlg::IDC_FREQ_TOOL, KIND::Button, 9, 218, 243, 15, 552, "", ANCHOR::Bottom},
    {CAdminDlg::IDC_NEWSLETTER_LINK, KIND::Link, 7, 238, 243, 13, 509, "", ANCHOR::Bottom},
    {CAdminDlg::IDC_NEWSLETTER_TEXT, KIND::Text, 9, 254, 243, 17, 510, "", ANCHOR::Bottom},
};

}  // namespace

// One set for all pages, made on first use and returned by reference so that other code can fill
// it.
CAdminDlg::TOOLS& CAdminDlg::Tools() {
  static TOOLS tools;
  return tools;
}

CAdminDlg::CAdminDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AdminPage"));
  for (const CONTROL& c : kControls) {
    const QString text = c.uiString != 0 ? UiTextOfId(c.uiString) : QString::fromUtf8(c.text);
    QWidget* control = nullptr;
    switch (c.kind) {
      case KIND::Button: {
        auto* button = new QPushButton(text, this);
        // Keeps Enter from pressing a button when the page sits inside a dialog.
        button->setAutoDefault(false);
        // Layout overwrites the visible text with a shortened one, so the whole text is kept here;
        // without it a widened page could not show it again.
        button->setProperty("fullText", text);
        control = button;
        break;
      }
      case KIND::Link:
        // The table must hold a link row, since m_pLink is used unchecked below. Its text is set
        // in OnInitDialog.
        m_pLink = new QLabel(this);
        m_pLink->setWordWrap(true);
        m_pLink->setTextFormat(Qt::RichText);
        m_pLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        control = m_pLink;
        break;
      case KIND::Text: {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        control = label;
        break;
      }
    }
    control->setObjectName(QString::number(c.id));
    m_controls[c.id] = control;
  }

  // Each id here must belong to a button row; for another kind Button returns null and the click
  // would not be connected.
  const std::pair<int, void (CAdminDlg::*)()> commands[] = {
      {IDC_LIMIT_SETS, &CAdminDlg::OnLimitSets},
      {IDC_MY_SENSORS, &CAdminDlg::OnMySensors},
      {IDC_NADR_IMPORT, &CAdminDlg::OnNadrImport},
      {IDC_FREQ_TOOL, &CAdminDlg::OnFreqTool},
      {IDC_FENWYN_LIMITS, &CAdminDlg::OnFenwynLimits},
      {IDC_ISO8041_CALC, &CAdminDlg::OnIso8041Calc},
      {IDC_FENWYN_TEMP_CALIB, &CAdminDlg::OnFenwynTempCalib},
      {IDC_FENWYN_BLUETOOTH_OFF, &CAdminDlg::OnFenwynBluetoothOff},
      {IDC_FENWYN_SPLASH_SCREEN, &CAdminDlg::OnFenwynSplashScreen},
      {IDC_EMAIL_SETTINGS, &CAdminDlg::OnEmailSettings},
  };
  for (const auto& [id, handler] : commands) connect(Button(id), &QPushButton::clicked, this, handler);
  connect(m_pLink, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });

  // Comes last because it looks up the controls made above.
  OnInitDialog();
}

CAdminDlg::~CAdminDlg() = default;

void CAdminDlg::OnInitDialog() {
  m_strNewsletterAddress = NewsletterFormAddress();
  // Both parts are escaped, so an & or a quote in the address cannot break the markup. The
  // two-argument arg fills both places in one pass, so a percent sequence in the address is not
  // taken for a placeholder.
  m_pLink->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(m_strNewsletterAddress.toHtmlEscaped(), UiTextOfId(509).toHtmlEscaped()));
  m_pLink->setToolTip(m_strNewsletterAddress);

  // A tool whose dialog is not part of the program has nothing to run.
  const TOOLS& tools = Tools();
  Button(IDC_FENWYN_LIMITS)->setEnabled(static_cast<bool>(tools.fenwynLimits));
  Button(IDC_ISO8041_CALC)->setEnabled(static_cast<bool>(tools.iso8041Calc));
  Button(IDC_FENWYN_TEMP_CALIB)->setEnabled(static_cast<bool>(tools.fenwynTempCalib));
  Button(IDC_FENWYN_SPLASH_SCREEN)->setEnabled(static_cast<bool>(tools.fenwynSplashScreen));

  const DIALOGUNITS du = DialogUnits(font());
  resize(static_cast<int>(kDesignWidth * du.x), static_cast<int>(kDesignHeight * du.y));
  // Qt holds back the resize event of a widget not yet shown, so the first layout is done
  // directly.
  Layout();
}

QWidget* CAdminDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// Null for an unknown id and also for the link and the text, which are labels.
QPushButton* CAdminDlg::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }

void CAdminDlg::Layout() {
  // Each control keeps its left edge, its height and its distance to the right edge as
  // designed; a top-anchored one its top, a bottom-anchored one its distance to the bottom.
  // The newsletter texts grow upwards when the page is too narrow for them, pushing the
  // bottom-anchored controls above them up; a button text that does not fit is shortened
  // with "…" and shown whole as its tool tip.
  const DIALOGUNITS du = DialogUnits(font());
  const int clientWidth = width();
  const int clientHeight = height();
  int pushUp = 0;  // growth of the wrapped texts below the control being placed
  // From the last row to the first, so that pushUp already holds the growth of everything below
  // the control in hand.
  for (auto it = std::rbegin(kControls); it != std::rend(kControls); ++it) {
    const CONTROL& c = *it;
    QWidget* control = Control(c.id);
    const int left = static_cast<int>(c.left * du.x);
    // A button at 7 with width 243 keeps 257 - 7 - 243 = 7 units on the right, one at 9 keeps 5;
    // the width follows the page and stops at 0.
    const int rightMargin = static_cast<int>((kDesignWidth - c.left - c.width) * du.x);
    const int w = std::max(0, clientWidth - rightMargin - left);
    int h = static_cast<int>(c.height * du.y);
    int top = static_cast<int>(c.top * du.y);
    if (c.anchor == ANCHOR::Bottom) {
      // The newsletter text, for example, ends 278 - 254 - 17 = 7 units above the bottom edge, the
      // link 27.
      top = clientHeight - static_cast<int>((kDesignHeight - c.top - c.height) * du.y) - h - pushUp;
      if (c.kind != KIND::Button) {
        const int needed = control->heightForWidth(w);
        if (needed > h) {
          // The lower edge stays where it is: a text designed 20 pixels high that needs 30 starts
          // 10 higher, and the bottom-anchored rows before it in the table move up by 10 as well.
          top -= needed - h;
          pushUp += needed - h;
          h = needed;
        }
      }
    }
    control->setGeometry(left, top, w, h);
    if (auto* button = qobject_cast<QPushButton*>(control)) {
      const QString full = button->property("fullText").toString();
      // Room for the text is the width less the style's margin on both sides and 4 pixels more; it
      // may come out negative on a very narrow page, hence the limit at 0 below.
      const int room = w - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) - 4;
      const QString shown = button->fontMetrics().elidedText(full, Qt::ElideRight, std::max(room, 0));
      button->setText(shown);
      // An empty tip clears the one left from a narrower layout.
      button->setToolTip(shown == full ? QString() : full);
    }
  }
  update();
}

void CAdminDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CAdminDlg::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new font changes the dialog units and text widths even when the page keeps its size.
  if (event->type() == QEvent::FontChange) Layout();
}

void CAdminDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape neither press a default button nor close the window around the page.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Accepting the event stops it from going on to the parent widgets, where a dialog would act
    // on it.
    case Qt::Key_Escape: event->accept(); return;
    default: QWidget::keyPressEvent(event);
  }
}

// Posts nothing when the page is itself the top-level window, as there is no window around it to
// handle the message.
void CAdminDlg::PostToMainWindow(unsigned message) {
  QWidget* top = window();
  if (top != this) PostMessage(top, message, 0, 0);
}

void CAdminDlg::OnLimitSets() { PostToMainWindow(WM_OPEN_LIMIT_SETS); }
void CAdminDlg::OnMySensors() { PostToMainWindow(WM_OPEN_MY_SENSORS); }
void CAdminDlg::OnNadrImport() { PostToMainWindow(WM_OPEN_NADR_IMPORT); }
void CAdminDlg::OnFreqTool() { PostToMainWindow(WM_OPEN_FREQ_TOOL); }

// Read at each call, so a changed port setting applies from the next click.
int CAdminDlg::FenwynPort() { return ReadSettingInt("Fenwyn", "Port"); }

void CAdminDlg::OnFenwynLimits() {
  // Tested again at the click, because the set is shared and may have changed since the button was
  // enabled.
  if (Tools().fenwynLimits) Tools().fenwynLimits(this);
}

void CAdminDlg::OnIso8041Calc() {
  if (Tools().iso8041Calc) Tools().iso8041Calc(this);
}

void CAdminDlg::OnFenwynTempCalib() {
  if (Tools().fenwynTempCalib) Tools().fenwynTempCalib(this, FenwynPort());
}

void CAdminDlg::OnFenwynSplashScreen() {
  if (Tools().fenwynSplashScreen) Tools().fenwynSplashScreen(this, FenwynPort());
}

void CAdminDlg::OnFenwynBluetoothOff() {
  // The exchange blocks this thread for at most a few seconds per answer; show that.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  FENWYNBLUETOOTH result;
  {
    // The inner block ends the device's life before the message box opens, so the port is not held
    // while the box waits for the user.
    CGKDevice device;  // closes its port when it goes
    result = DisableFenwynBluetooth(device, FenwynPort());
  }
  // Restored before the box is shown, which would otherwise appear under a wait cursor.
  QGuiApplication::restoreOverrideCursor();
  // Only Disabled counts as success; every other result is shown as an error with its own text.
  if (result == FENWYNBLUETOOTH::Disabled)
    ShowMessageBox(this, FenwynBluetoothText(result), UiTextOfId(1069), MB_OK | MB_ICONINFORMATION);
  else
    ShowMessageBox(this, FenwynBluetoothText(result), UiTextOfId(182), MB_OK | MB_ICONERROR);
}

void CAdminDlg::OnEmailSettings() {
  // The parent is the surrounding window rather than this page, so the modal dialog belongs to the
  // whole window.
  CMailSettingsDlg dialog(window());
  dialog.exec();
}
