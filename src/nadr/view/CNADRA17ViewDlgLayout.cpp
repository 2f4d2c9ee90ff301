// The layout of the inspection test view, made to shrink into a narrow tab: two tabs on top,
// one with the lift panel, one with the report's header lines, and beside them the report
// buttons and the standard; beneath them the test list over the result panel, and beside
// these the chart, which takes the height that is left; the status line with the version and
// the logo under all.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <vector>

#include "charts/CChartCtrl.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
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

// A label that wraps its text where its row is narrow. Its least height is one line: the
// layout gives it the lines its width needs, and a label that could wrap word by word does
// not make the view ask for the height of that.
void NadrWrapLabel(QLabel* label) {
  label->setWordWrap(true);
  label->setMinimumSize(label->fontMetrics().averageCharWidth() * 12, label->fontMetrics().height());
}

// The captions of the two tabs on top.
constexpr int kNadrTextLiftTab = 1326;
constexpr int kNadrTextHeaderTab = 1327;

// Small margins inside a group: the strip's groups stand close together.
void NadrTightenGroup(QLayout* layout) {
  layout->setContentsMargins(6, 2, 6, 4);
  layout->setSpacing(2);
}

}  // namespace

void CNADRA17ViewDlg::LayOut() {
  // Two tabs on top: the lift panel's groups two by two, and the header lines two by two.
  auto* strip = new QTabWidget(this);
  strip->setObjectName(QStringLiteral("nadrStrip"));
  strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* liftPage = new QWidget;
  m_pLiftPanel = new QVBoxLayout(liftPage);
  m_pLiftPanel->setContentsMargins(4, 4, 4, 4);
  auto* lift = new QGridLayout;
  lift->setSpacing(4);
  for (std::size_t i = 0; i < std::size(kNadrLiftGroups); ++i) {
    const NADRPANELGROUP& g = kNadrLiftGroups[i];
    auto* grid = new QGridLayout(Control(g.group));
    NadrTightenGroup(grid);
    for (int row = 0; row < static_cast<int>(g.rows.size()); ++row)
      for (int column = 0; column < 3; ++column)
        if (const int id = g.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; id != 0)
          grid->addWidget(Control(id), row, column);
    grid->setColumnStretch(3, 1);  // captions, values and units stay together
    lift->addWidget(Control(g.group), static_cast<int>(i / 2), static_cast<int>(i % 2));
  }
  lift->setRowStretch(2, 1);
  m_pLiftPanel->addLayout(lift);
  strip->addTab(liftPage, UiTextOfId(kNadrTextLiftTab));

  auto* reportPage = new QWidget;
  auto* header = new QGridLayout(reportPage);
  header->setContentsMargins(4, 4, 4, 4);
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
  header->setRowStretch(2, 1);  // the groups keep their height in a higher strip
  // The comment is as high as the witness lines beside it.
  Control(1261)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  strip->addTab(reportPage, UiTextOfId(kNadrTextHeaderTab));

  // The result panel: captions as wide as their texts, values and units beside them.
  m_pResultPanel = new QWidget(this);
  auto* results = new QGridLayout(m_pResultPanel);
  results->setContentsMargins(0, 0, 0, 0);
  results->setHorizontalSpacing(4);
  results->setVerticalSpacing(1);
  for (int line = 0; line < 8; ++line) {
    const int label = kNadrLayoutResultLabels[line];
    // A caption longer than the room left in a narrow tab goes on over a second line.
    NadrWrapLabel(static_cast<QLabel*>(Control(label)));
    results->addWidget(Control(label), line, 0);
    for (int column = 1; column <= 4; ++column) {
      const int id = line == 0 ? (column <= 2 ? 1264 + column : 0) : ResultId(line, column);
      if (id != 0) results->addWidget(Control(id), line, column);
    }
  }
  // The note (why a test has no verdict, the braking's peak) wraps as the captions do.
  NadrWrapLabel(static_cast<QLabel*>(Control(IDC_RESULT_NOTE)));
  results->addWidget(Control(IDC_RESULT_NOTE), 8, 0, 1, 5);
  results->setColumnStretch(0, 1);

  // Left beneath the tabs: the test list over the result panel. The list is as wide as its
  // columns and group headers need to show every text whole, its verdicts included. The kind
  // of a test stands in its group's header, which spans the row, so its rows leave that
  // column blank. The list takes the height the result panel leaves.
  auto* testColumn = new QWidget(this);
  auto* tests = new QVBoxLayout(testColumn);
  tests->setContentsMargins(0, 0, 0, 0);
  tests->setSpacing(4);
  tests->addWidget(m_pList, 1);
  tests->addWidget(m_pResultPanel);
  m_pList->SetGroupTextInHeaderOnly(true);
  m_pList->SetFitColumnsToContents(true);
  m_pList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  m_pList->setMinimumHeight(fontMetrics().height() * 5);
  m_pResultPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

  // Beside them the chart, as high as the list and the results together, so that its plot
  // stays readable in a low tab (enlarged, it keeps that height and the list takes the room
  // of the hidden results). The user may move the line between the two columns. The chart
  // takes the width the list leaves: its legend wraps to that width, so the width a legend
  // row takes now is not asked of the view.
  m_pChart->setMinimumWidth(fontMetrics().averageCharWidth() * 16);
  auto* lower = new QSplitter(Qt::Horizontal, this);
  lower->setChildrenCollapsible(false);
  lower->addWidget(testColumn);
  lower->addWidget(m_pChart);
  lower->setStretchFactor(0, 0);
  lower->setStretchFactor(1, 1);
  connect(m_pList, &CListCtrl_Category_Groups::NeededWidthChanged, lower, [lower](int width) {
    lower->setSizes({width, std::max(1, lower->width() - width - lower->handleWidth())});
  });
  // They take the height the tabs and the status line leave, at least some lines of the
  // list with the result panel: the view asks no height for them beyond that, so it fits its
  // tab.
  lower->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  lower->setMinimumHeight(testColumn->minimumSizeHint().height());

  // Beside the tabs on top: print and e-mail, the standard, and beneath them the controls a
  // derived view adds; they stay in sight whichever tab is shown.
  m_pTopSide = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Control(IDC_PRINT));
  buttons->addWidget(Control(IDC_EMAIL));
  m_pTopSide->addLayout(buttons);
  // The standards one under the other: the column stays as narrow as the two buttons.
  for (int id : {IDC_EN81, IDC_A17, IDC_SS550}) m_pTopSide->addWidget(Control(id));
  m_pTopSide->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addWidget(strip, 1);
  top->addLayout(m_pTopSide);

  // The status line: the busy animation, the icon and the text, which wraps; the version and
  // the logo at its right end.
  auto* status = new QHBoxLayout;
  status->addWidget(m_pAnimation);
  status->addWidget(m_pStatusIcon);
  status->addWidget(m_pStatusText, 1);
  NadrWrapLabel(m_pStatusText);
  status->addStretch(1);
  status->setStretch(2, 100);
  status->addWidget(Control(IDC_VERSION));
  status->addWidget(Control(IDC_LOGO));

  auto* view = new QVBoxLayout(this);
  view->setContentsMargins(4, 4, 4, 4);
  view->setSpacing(4);
  view->addLayout(top);
  view->addWidget(lower, 1);
  view->addLayout(status);
}
