/*
 * Lays out a fixed-size dialog from tables in dialog units and shows each sensor or input as a
 * captioned LED. The constructor creates the controls; the first show runs OnInitDialog, which
 * derives the status path from the ini path and has BuildStatusText match the lines of
 * BuildSensorStatus to the LEDs by id. SetIniPath therefore has to come before the first show, as
 * later shows read nothing again.
 */
#include "wearmonitor/CQVSensorStatusDlg.h"

#include <QGroupBox>
#include <QPushButton>

#include "controls/CLedButton.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "platform/DialogUnits.h"
#include "wearmonitor/QvIniKeys.h"
#include "wearmonitor/SensorLedStrip.h"

namespace {
constexpr int kSensorDlgWidth = 316;
constexpr int kSensorDlgHeight = 287;
constexpr int kSensorDlgCloseText = 102;

// Ids of the 25 lines in their order, and their place in dialog units.
constexpr std::array<DESIGNRECT, kSensorStatusLineCount> kSensorLineDesign = [] {
  std::array<DESIGNRECT, kSensorStatusLineCount> rects{};
  rects[0] = {1625, 12, 27, 140, 11};
  rects[1] = {1627, 165, 27, 140, 11};
  rects[2] = {1629, 12, 57, 140, 11};
  rects[3] = {1630, 165, 57, 140, 11};
  rects[4] = {1631, 12, 70, 140, 11};
  // Even values of ch stand on the left, odd ones on the right, two to a row: ch = 5 gives id 1638
  // at x 165, y 99 + 15 * 2 = 129. The eight inputs below follow the same pattern.
  for (int ch = 0; ch < 12; ++ch) rects[5 + ch] = {1633 + ch, ch % 2 ? 165 : 12, 99 + 15 * (ch / 2), 140, 11};
  for (int in = 0; in < 8; ++in) rects[17 + in] = {1646 + in, in % 2 ? 165 : 12, 202 + 15 * (in / 2), 140, 11};
  return rects;
}();

struct SENSORGROUPDESIGN {
  DESIGNRECT rect;
  int captionId;
};
constexpr SENSORGROUPDESIGN kSensorGroups[] = {
    {{1628, 7, 46, 302, 38}, 1189},
    {{1632, 7, 88, 302, 100}, 467},
    {{1645, 7, 191, 302, 70}, 1188},
};

QRect SensorDlgRect(const DESIGNRECT& r, const DIALOGUNITS& du) {
  return QRect(qRound(r.left * du.x), qRound(r.top * du.y), qRound(r.width * du.x), qRound(r.height * du.y));
}
}  // namespace

CQVSensorStatusDlg::CQVSensorStatusDlg(QWidget* parent) : QDialog(parent) {
  const DIALOGUNITS du = DialogUnits(font());
  setFixedSize(SensorDlgRect({0, 0, 0, kSensorDlgWidth, kSensorDlgHeight}, du).size());
  m_pSerialLine = new QLabel(this);
  m_pSerialLine->setGeometry(SensorDlgRect({1626, 7, 7, 173, 11}, du));
  for (const SENSORGROUPDESIGN& g : kSensorGroups) {
    auto* box = new QGroupBox(UiTextOfId(g.captionId), this);
    box->setGeometry(SensorDlgRect(g.rect, du));
    // The LED lines are siblings of the boxes, not their children, so the boxes go to the bottom
    // of the stack.
    box->lower();
  }
  m_nImageWidth = ScaleForDpi(16);
  m_greenStrip = SensorLedStrip(QColor(0x1F, 0xC8, 0x2E), m_nImageWidth);
  m_redStrip = SensorLedStrip(QColor(0xE0, 0x20, 0x20), m_nImageWidth);
  for (size_t i = 0; i < kSensorLineDesign.size(); ++i) {
    auto* line = new CLedButton(this);
    line->setObjectName(QString::number(kSensorLineDesign[i].id));
    line->setGeometry(SensorDlgRect(kSensorLineDesign[i], du));
    line->SetImage(m_greenStrip, m_nImageWidth);
    // Both arrays share the index, which LedLine relies on to turn an id into its button.
    m_arrLines[i] = line;
  }
  auto* ok = new QPushButton(this);
  ok->setGeometry(SensorDlgRect({1, 259, 266, 50, 14}, du));
  ok->setText(UiTextOfId(kSensorDlgCloseText));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CLedButton* CQVSensorStatusDlg::LedLine(int id) const {
  for (size_t i = 0; i < kSensorLineDesign.size(); ++i)
    if (kSensorLineDesign[i].id == id) return m_arrLines[i];
  return nullptr;
}

void CQVSensorStatusDlg::showEvent(QShowEvent* event) {
  if (!m_bInitialised) OnInitDialog();
  QDialog::showEvent(event);
}

void CQVSensorStatusDlg::OnInitDialog() {
  m_bInitialised = true;
  setWindowTitle(UiTextOfId(1161));
  // These two captions are fixed; both ids are in the table, so LedLine can't return null here.
  LedLine(1625)->setText(UiTextOfId(270));
  LedLine(1627)->setText(UiTextOfId(1160));
  m_strStatusPath = QvStatusPathOf(m_strIniPath);
  BuildStatusText();
}

void CQVSensorStatusDlg::BuildStatusText() {
  const SENSORSTATUS status = BuildSensorStatus(m_strIniPath, m_strStatusPath);
  if (!status.bRead) return;
  m_pSerialLine->setText(status.strSerialLine);
  for (const SENSORSTATUSLINE& line : status.lines) {
    CLedButton* led = LedLine(line.id);
    if (!led) continue;
    led->setText(line.text);
    // An unlit line gets the green strip too; only its state 0 sets it apart from a green one.
    led->SetImage(line.look == LEDLOOK::Red ? m_redStrip : m_greenStrip, m_nImageWidth);
    led->SetLedState(line.look == LEDLOOK::Unlit ? 0 : 1);
  }
}
