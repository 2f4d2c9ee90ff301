// The layout of the inspection test view, made to shrink into a narrow tab: a strip on top
// with the lift panel and the report's header lines (it scrolls sideways only where the tab
// is narrower than both), the test list beside the chart taking the height that is left, and
// at the bottom the result panel beside the report buttons, the standard and the logo, and
// the status line under all.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include <array>
#include <vector>

#include "charts/CChartCtrl.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "nadr/view/CNADRA17ViewDlg.h"

namespace {
// A group of the lift panel: its id and its rows (caption, value, unit; 0 none).
struct NADRPANELGROUP {
  int group;
  std::vector<std::array<int, 3>> rows;
};
const NADRPANELGROUP kNadrLiftGroups[] = {
    {CNADRA17ViewDlg::IDC_SUSPENSION_GROUP, {{1186, 1187, 0}, {1188, 1189, 1192}, {1190, 1191, 0}}},
    {CNADRA17ViewDlg::IDC_COMPENSATION_GROUP, {{1194, 1195, 0}, {1196, 1197, 1198}}},
    {CNADRA17ViewDlg::IDC_SAFETY_GROUP, {{1200, 1201, 0}, {1202, 1203, 0}}},
    {CNADRA17ViewDlg::IDC_WEIGHTS_GROUP, {{1208, 1209, 1212}, {1210, 1211, 1213}}},
};

// The header-line groups: id, place in their grid, and their edits column by column.
struct NADRHEADERGROUP {
  int group, row, column;
  std::vector<std::vector<int>> columns;
};
const NADRHEADERGROUP kNadrHeaderGroups[] = {
    {CNADRA17ViewDlg::IDC_COMPANY_GROUP, 0, 0, {{1206, 1249, 1250, 1251}}},
    {CNADRA17ViewDlg::IDC_CONDUCTOR_GROUP, 0, 1, {{1253, 1254, 1255}, {1614, 1615, 1616}}},
    {CNADRA17ViewDlg::IDC_WITNESS_GROUP, 1, 0, {{1257, 1258, 1259}}},
    {CNADRA17ViewDlg::IDC_COMMENT_GROUP, 1, 1, {{1261}}},
};

// The labels of the result panel's title row and its seven lines.
constexpr int kNadrLayoutResultLabels[] = {1264, 1214, 1219, 1224, 1229, 1234, 1239, 1244};

// Small margins inside a group: the strip's groups stand close together.
void NadrTightenGroup(QLayout* layout) {
  layout->setContentsMargins(6, 2, 6, 4);
  layout->setSpacing(2);
}

// A scroll area that is as high as its widget (and its scroll bar, when that shows) and
// scrolls only sideways.
class CNadrStripArea : public QScrollArea {
public:
  explicit CNadrStripArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QSize strip = widget() != nullptr ? widget()->sizeHint() : QSize();
    return {strip.width(), strip.height() + horizontalScrollBar()->sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};
}  // namespace

void CNADRA17ViewDlg::LayOut() {
  // The strip: the lift panel's groups one under another, the header lines two by two.
  auto* strip = new QWidget;
  auto* stripRow = new QHBoxLayout(strip);
  stripRow->setContentsMargins(0, 0, 0, 0);
  m_pLiftPanel = new QVBoxLayout;
  m_pLiftPanel->setSpacing(2);
  for (const NADRPANELGROUP& g : kNadrLiftGroups) {
    auto* grid = new QGridLayout(Control(g.group));
    NadrTightenGroup(grid);
    for (int row = 0; row < static_cast<int>(g.rows.size()); ++row)
      for (int column = 0; column < 3; ++column)
        if (const int id = g.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; id != 0)
          grid->addWidget(Control(id), row, column);
    grid->setColumnStretch(1, 1);
    m_pLiftPanel->addWidget(Control(g.group));
  }
  m_pLiftPanel->addStretch(1);
  stripRow->addLayout(m_pLiftPanel);
  auto* header = new QGridLayout;
  header->setSpacing(4);
  for (const NADRHEADERGROUP& g : kNadrHeaderGroups) {
    auto* lines = new QGridLayout(Control(g.group));
    NadrTightenGroup(lines);
    for (int column = 0; column < static_cast<int>(g.columns.size()); ++column) {
      const std::vector<int>& ids = g.columns[static_cast<std::size_t>(column)];
      for (int row = 0; row < static_cast<int>(ids.size()); ++row) lines->addWidget(Control(ids[static_cast<std::size_t>(row)]), row, column);
    }
    header->addWidget(Control(g.group), g.row, g.column);
  }
  header->setColumnStretch(0, 1);
  header->setColumnStretch(1, 1);
  stripRow->addLayout(header, 1);
  auto* stripArea = new CNadrStripArea(this);
  stripArea->setWidget(strip);

  // The list and the chart side by side; the user may move the line between them.
  auto* middle = new QSplitter(Qt::Horizontal, this);
  middle->setChildrenCollapsible(false);
  middle->addWidget(m_pList);
  middle->addWidget(m_pChart);
  middle->setStretchFactor(0, 2);
  middle->setStretchFactor(1, 3);

  // The result panel: captions as wide as their texts, values and units beside them.
  m_pResultPanel = new QWidget(this);
  auto* results = new QGridLayout(m_pResultPanel);
  results->setContentsMargins(0, 0, 0, 0);
  results->setHorizontalSpacing(4);
  results->setVerticalSpacing(1);
  for (int line = 0; line < 8; ++line) {
    const int label = kNadrLayoutResultLabels[line];
    results->addWidget(Control(label), line, 0);
    for (int column = 1; column <= 4; ++column) {
      const int id = line == 0 ? (column <= 2 ? 1264 + column : 0) : ResultId(line, column);
      if (id != 0) results->addWidget(Control(id), line, column);
    }
  }
  results->addWidget(Control(IDC_RESULT_NOTE), 8, 0, 1, 5);
  results->setColumnStretch(0, 1);
  results->setRowStretch(9, 1);

  // Beside it: print and e-mail, the standard, the version and the logo; a derived view adds
  // its own controls beneath.
  m_pSideColumn = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Control(IDC_PRINT));
  buttons->addWidget(Control(IDC_EMAIL));
  m_pSideColumn->addLayout(buttons);
  auto* standards = new QHBoxLayout;
  for (int id : {IDC_EN81, IDC_A17, IDC_SS550}) standards->addWidget(Control(id));
  standards->addStretch(1);
  m_pSideColumn->addLayout(standards);
  auto* version = new QHBoxLayout;
  version->addWidget(Control(IDC_VERSION), 0, Qt::AlignTop);
  version->addStretch(1);
  version->addWidget(Control(IDC_LOGO));
  m_pSideColumn->addLayout(version);
  m_pSideColumn->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_pResultPanel, 1);
  bottom->addLayout(m_pSideColumn);

  // The status line: the busy animation, the icon and the text, which wraps.
  auto* status = new QHBoxLayout;
  status->addWidget(m_pAnimation);
  status->addWidget(m_pStatusIcon);
  status->addWidget(m_pStatusText, 1);
  m_pStatusText->setWordWrap(true);

  auto* view = new QVBoxLayout(this);
  view->setContentsMargins(4, 4, 4, 4);
  view->setSpacing(4);
  view->addWidget(stripArea);
  view->addWidget(middle, 1);
  view->addLayout(bottom);
  view->addLayout(status);
}
