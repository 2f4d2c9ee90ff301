/*
 * Shows a form for a lift's drive and rope data and lists the resulting rotational and natural
 * frequencies with a judgement per part. One set of widgets serves three roping tabs: the
 * constructor creates every row once, and SetTabTexts relabels, shows or hides them for the chosen
 * tab. An edit leads to Calculate, which reads the fields into m_inputs and displays the texts
 * from CalculateVantoriFreq. A tab change relabels first, then zeroes the inputs, then calculates.
 * The text tables here have to keep the row order of that calculation.
 */
#include "app/CVantoriFreqTool.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/LanguageStrings.h"
#include "platform/Messaging.h"
#include "core/PrintfNumber.h"

namespace {
// Control ids of the input edits (slot 1 is 1287, slots 2..10 1297..1305, 11..20 1336..1345)
// and of the result statics (1367..1373, 1395..1401 and 1405, 1427..1433).
int EditId(int slot) { return slot == 0 ? 1287 : slot < 10 ? 1296 + slot : 1326 + slot; }
// Results are numbered rotational rows first, then natural, then judgement. The eighth natural row
// breaks the run of ids: kVantoriFirstNat + 6 gives 1401, but the next index gives 1405, not 1402.
int ResultId(int index) {
  if (index < kVantoriFirstNat) return 1367 + index;
  if (index < kVantoriFirstNat + 7) return 1395 + index - kVantoriFirstNat;
  if (index == kVantoriFirstNat + 7) return 1405;
  return 1427 + index - kVantoriFirstJudge;
}

// Texts of one table row, held as UTF-8. A null nameUA means that name applies on all tabs. The
// natural-frequency rows use the same type and leave nameUA null.
struct PARAMTEXT {
  const char* symbol;
  const char* name;     // the 1:1 and 2:1 name
  const char* nameUA;   // the UA 2:1 name where it differs
  const char* unit;
};
// By VANTORIPARAM.
const PARAMTEXT kParams[] = {
    {"V", "额定速度", nullptr, "m/min"},
    {"LO", "额定载重量", nullptr, "kg"},
    {"W", "轿厢重量", nullptr, "kg"},
    {"Ht", "提升高度+顶层高度", nullptr, "m"},
    {"d", "主钢丝绳直径", nullptr, "mm"},
    {"A", "主钢丝绳横截面积", nullptr, "mm2"},
    {"r", "吊挂比", nullptr, ""},
    {"n", "主钢丝绳数", nullptr, "pc"},
    {"kt", "绳头弹簧弹性系数", nullptr, "kgf/mm"},
    {"Ds", "曳引轮直径", nullptr, "m"},
    {"Dbp", "机房反绳轮直径", "顶部滑轮直径", "m"},
    {"Dcp", "轿架反绳轮直径", "轿底滑轮直径", "m"},
    {"L", "轿底滑轮间距", nullptr, "M"},
    {"Ddp", "对重反绳轮直径", nullptr, "m"},
    {"Dep", "滚动导靴滚轮直径", nullptr, "m"},
    {"I", "主机减速比", nullptr, ""},
    {"pr", "钢丝绳绳股间距", nullptr, "mm"},
    {"mr", "钢丝绳单位重量", nullptr, "kg"},
    {"Hto", "顶层高度", nullptr, "m"},
    {"Htp", "底坑深度", nullptr, "m"},
};

// An empty symbol marks a row the tab does not use. It must not be null, since SetTabTexts looks
// at its first character.
struct ROWTEXT {
  const char* symbol;
  const char* name;
};
// Rotational rows per tab.
const ROWTEXT kRotRows[kVantoriTabCount][kVantoriRotRows] = {
    {{"fs", "曳引轮回转频率"}, {"fm", "电机回转频率"}, {"fbp", "机房反绳轮回转频率"}, {"fcp", "轿架反绳轮回转频率"},
     {"fep", "轿架导靴滚轮回转频率"}, {"", ""}, {"", ""}},
    {{"fs", "曳引轮回转频率"}, {"fm", "电机回转频率"}, {"fbp", "机房反绳轮回转频率"}, {"fcp", "轿架反绳轮回转频率"},
     {"fdp", "对重反绳轮回转频率"}, {"fep", "轿架导靴滚轮回转频率"}, {"frp", "钢丝绳绳股频率"}},
    {{"fs", "曳引轮回转频率"}, {"fm", "电机回转频率"}, {"fbp", "顶部滑轮回转频率"}, {"fcp", "轿底滑轮回转频率"},
     {"fdp", "对重反绳轮回转频率"}, {"fep", "轿架导靴滚轮回转频率"}, {"frp", "轿底钢丝绳绳股频率"}},
};
// Natural-frequency rows; the last two only on UA 2:1.
const PARAMTEXT kNatRows[kVantoriNatRows] = {
    {"k'", "主钢丝绳的弹性系数", nullptr, "kgf/mm"}, {"K", "主钢丝绳系等价弹性系数", nullptr, "kgf/mm"},
    {"fNL", "空载时的固有频率", nullptr, "Hz"},      {"fOL", "1人时的固有频率", nullptr, "Hz"},
    {"fHL", "半载时的固有频率", nullptr, "Hz"},      {"fFL", "满载时的固有频率", nullptr, "Hz"},
    {"rfFL", "轿底钢丝绳的固有频率", nullptr, "Hz"}, {"rfNL", "轿底钢丝绳的固有频率", nullptr, "Hz"},
};

// Display text only: the page does not evaluate these lines, so a change to the calculation has to
// be repeated here by hand. Each tab fills eight lines, with empty strings for those it does not
// need.
const char* const kFormulas[kVantoriTabCount][8] = {
    {"k'=ExA; E=10(phi10), 12(phi12, phi16)", "K=n^2xKtxk'/Ht/(nxKt+nxk'/Ht)", "fNL=(SQRT(Kx9800/W))/2/3.1415",
     "fOL=(SQRT(Kx9800/(W+75)))/2/3.1416", "fHL=(SQRT(Kx9800/(W+LO/2)))/2/3.1416", "fFL=(SQRT(Kx9800/(W+LO)))/2/3.1416",
     "", ""},
    {"k'=ExA; E=10(phi10), 12(phi12, phi16)", "K=n^2xKtxk'/Ht/(nxKt+nxk'/Ht)+nxk'/2/Ht", "fNL=(SQRT(Kx9800/W))/2/3.1415",
     "fOL=(SQRT(Kx9800/(W+75)))/2/3.1416", "fHL=(SQRT(Kx9800/(W+L0/2)))/2/3.1416", "fFL=(SQRT(Kx9800/(W+L0)))/2/3.1416",
     "", ""},
    {"k'=ExA; E=10(phi10), 12(phi12,phi16)", "K=n^2xKtxk'/(Ht+Hto)/(nxKt+nxk'/(Ht+Hto))+nxk'/(2xHt+2xHto+Htp)",
     "fNL=(SQRT(Kx9800/W))/2/3.1415", "fOL=(SQRT(Kx9800/(W+75)))/2/3.1416", "fHL=(SQRT(Kx9800/(W+L0/2)))/2/3.1416",
     "fFL=(SQRT(Kx9800/(W+L0)))/2/3.1416", "rfFL=(SQRL((LO+W))x9.8/2/n/mr))/2/L", "rfNL=(SQRL((75+W))x9.8/2/n/mr))/2/L"},
};

// The reduction ratios of the drive models, offered as a tool tip of I.
const char* const kRatioTip11 =
    "Synchronous Motor=1\nWorm gear machine W1=40\nWorm gear machine W2=49/2\nHelical gear machine H1=32";
// Shared by the 2:1 and the UA 2:1 tab.
const char* const kRatioTip21 = "Synchronous Motor=1\nWorm gear machine W1=40\nHelical gear machine H1=32";

// Gives typical values for a parameter, depending on the roping where they differ. Parameters
// without a hint, and kParamNone for an unused slot, get an empty string, which means no tool tip.
QString ToolTipOf(int tab, VANTORIPARAM param) {
  // Every tab other than 1:1 counts as 2:1 here, UA included.
  const bool twoToOne = tab != kVantoriTab11;
  switch (param) {
    case kParamW: return twoToOne ? QString() : QStringLiteral("1650+250=1900");
    case kParamA: return QStringLiteral("Phi10=36.2\nPhi12=52.1\nPhi16=92.6");
    case kParamR: return twoToOne ? QStringLiteral("2:1 (2)") : QStringLiteral("1:1 (1)");
    case kParamKt: return QStringLiteral("Phi10=20\nPhi12=28\nPhi16=45");
    case kParamDep: return QStringLiteral("0.16");
    case kParamI: return QString::fromUtf8(twoToOne ? kRatioTip21 : kRatioTip11);
    case kParamPr: return twoToOne ? QStringLiteral("Phi10=65\nPhi12=78.5") : QString();
    case kParamMr: return twoToOne ? QStringLiteral("Phi10=0.343\nPhi12=0.494") : QString();
    default: return {};
  }
}

QLabel* ValueStatic(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setMinimumWidth(90);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// A table in a group box: a bold header row; the rows follow with AddRow.
QGridLayout* TableGrid(QGroupBox* box, std::initializer_list<int> headerIds) {
  auto* grid = new QGridLayout(box);
  int column = 0;
  for (int id : headerIds) {
    auto* label = new QLabel(UiTextOfId(id), box);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    // The header fills row 0, one column per id in the order given.
    grid->addWidget(label, 0, column++);
  }
  return grid;
}

// Appends a row of cells to a table, from the first column on.
void AddRow(QGridLayout* grid, std::initializer_list<QWidget*> cells) {
  // With the header in row 0, rowCount is 1, so the first data row lands in row 1 and input slot n
  // in row n + 1.
  const int row = grid->rowCount();
  int column = 0;
  for (QWidget* cell : cells) grid->addWidget(cell, row, column++);
}

// A number in the form: the user's format or the C format.
bool ParseInput(const QString& text, double* value) {
  const std::optional<double> read = ReadUiNumber(text);
  // The target is written only on success, so a failed read leaves the caller's number alone.
  if (read) *value = *read;
  return read.has_value();
}
}  // namespace

// Creates the widgets for the largest case, since the tabs differ only in what they show. The
// result labels are made before the tables that take them in, and the tab signal is connected
// last, once everything it touches exists.
CVantoriFreqTool::CVantoriFreqTool(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CVantoriFreqTool"));
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget(scroll);
  scroll->setWidget(body);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  m_pTabs = new QTabBar(body);
  m_pTabs->setObjectName(QStringLiteral("1039"));

  // 1. Parameter
  auto* params = new QGroupBox(UiTextOfId(911), body);
  QGridLayout* paramGrid = TableGrid(params, {1162, 1163, 1164, 1165});
  for (int slot = 0; slot < kVantoriInputCount; ++slot) {
    m_edits[slot] = new QLineEdit(params);
    m_edits[slot]->setObjectName(QString::number(EditId(slot)));
    m_edits[slot]->setAlignment(Qt::AlignRight);
    // The labels are created and stored in their members while the cell list is being built; the
    // list order is the column order.
    AddRow(paramGrid, {m_inputLabels[slot] = new QLabel(params), m_inputSymbols[slot] = new QLabel(params),
                       m_inputUnits[slot] = new QLabel(params), m_edits[slot]});
    // textEdited reports typing only, not setText, so WriteInputs can fill the fields without
    // starting a calculation for each one.
    connect(m_edits[slot], &QLineEdit::textEdited, this, &CVantoriFreqTool::OnInputChange);
  }
  // Gives spare height to the row below the last input. It has to follow the AddRow calls, because
  // setting a stretch enlarges the grid and a later row would land beneath it.
  paramGrid->setRowStretch(kVantoriInputCount + 1, 1);

  for (int i = 0; i < kVantoriResultCount; ++i) {
    // The body is only the first parent; each label moves to its group box when it is added to
    // that box's grid.
    m_results[i] = ValueStatic(body);
    m_results[i]->setObjectName(QString::number(ResultId(i)));
  }

  // 2. Rotational frequencies, 3. natural frequencies, 4. judgement.
  auto* rot = new QGroupBox(UiTextOfId(913), body);
  QGridLayout* rotGrid = TableGrid(rot, {1162, 1163, 1166, 1164});
  for (int row = 0; row < kVantoriRotRows; ++row) {
    // Rotational results start at index 0, so the row number is also the result index.
    AddRow(rotGrid, {m_rotLabels[row] = new QLabel(rot), m_rotSymbols[row] = new QLabel(rot), m_results[row],
                     m_rotUnits[row] = new QLabel(rot)});
  }
  auto* nat = new QGroupBox(UiTextOfId(915), body);
  QGridLayout* natGrid = TableGrid(nat, {1162, 1163, 1166, 1164});
  for (int row = 0; row < kVantoriNatRows; ++row) {
    AddRow(natGrid, {m_natLabels[row] = new QLabel(nat), m_natSymbols[row] = new QLabel(nat),
                     m_results[kVantoriFirstNat + row], m_natUnits[row] = new QLabel(nat)});
  }
  auto* judge = new QGroupBox(UiTextOfId(916), body);
  QGridLayout* judgeGrid = TableGrid(judge, {1162, 1167, 1168, 1169, 1170});
  for (int row = 0; row < kVantoriJudgeRows; ++row) {
    QLabel* value = m_results[kVantoriFirstJudge + row];
    // Judgement cells are centred and narrower, which overrides what ValueStatic has set.
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(50);
    AddRow(judgeGrid, {m_judgeLabels[row] = new QLabel(judge), m_judgeLower[row] = new QLabel(judge),
                       m_judgeSymbols[row] = new QLabel(judge), m_judgeUpper[row] = new QLabel(judge), value});
  }

  // Formulas and what to do after an NG judgement.
  auto* formulas = new QGroupBox(UiTextOfId(917), body);
  auto* formulaLayout = new QVBoxLayout(formulas);
  // A reference to the pointer, so that the new label is stored in the array itself.
  for (QLabel*& line : m_formulas) {
    line = new QLabel(formulas);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    formulaLayout->addWidget(line);
  }
  auto* after = new QGroupBox(body);
  auto* afterLayout = new QVBoxLayout(after);
  afterLayout->addWidget(new QLabel(UiTextOfId(912), after));
  afterLayout->addWidget(new QLabel(UiTextOfId(914), after));
  afterLayout->addStretch(1);

  auto* right = new QVBoxLayout;
  right->addWidget(rot);
  right->addWidget(nat);
  right->addWidget(judge);
  right->addStretch(1);
  auto* columns = new QHBoxLayout;
  columns->addWidget(params);
  columns->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(formulas, 1);
  bottom->addWidget(after);
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(m_pTabs, 0, Qt::AlignLeft);
  layout->addLayout(columns);
  layout->addLayout(bottom);
  layout->addStretch(1);

  // Initialisation: the inputs show 0, the three ropings, the first one selected.
  WriteInputs();
  // The tabs must be added in the order of the kVantoriTab constants, because the tab bar's index
  // is used directly as the tab number.
  m_pTabs->addTab(QStringLiteral("1:1"));
  m_pTabs->addTab(QStringLiteral("2:1"));
  m_pTabs->addTab(QStringLiteral("UA 2:1"));
  m_pTabs->setCurrentIndex(0);
  // Called directly because the signal is not connected yet. It leaves the results blank, and they
  // stay blank until the first edit or tab change.
  SetTabTexts(0);
  connect(m_pTabs, &QTabBar::currentChanged, this, &CVantoriFreqTool::OnTabChange);
}

CVantoriFreqTool::~CVantoriFreqTool() = default;

// Fits all rows to one tab: names, symbols, units, tool tips, visibility and formulas. It does not
// touch the input numbers, and it ends by clearing the results, which belonged to the former tab.
void CVantoriFreqTool::SetTabTexts(int tab) {
  // The tab number indexes the text tables below, and a tab bar without a current tab reports -1.
  if (tab < 0 || tab >= kVantoriTabCount) return;
  const bool ua = tab == kVantoriTabUA21;
  for (int slot = 0; slot < kVantoriInputCount; ++slot) {
    const VANTORIPARAM param = VantoriSlotParam(tab, slot);
    // The same slot can stand for a different parameter on another tab, or for none. An unused
    // slot loses its field and its texts but keeps its place in the grid.
    m_edits[slot]->setVisible(param != kParamNone);
    if (param == kParamNone) {
      m_inputLabels[slot]->clear();
      m_inputSymbols[slot]->clear();
      m_inputUnits[slot]->clear();
      m_edits[slot]->setToolTip({});
      continue;
    }
    const PARAMTEXT& text = kParams[param];
    // The UA name is taken only where the table has one; Dbp has its own, while V falls back to
    // the common name.
    const char* name = ua && text.nameUA ? text.nameUA : text.name;
    // The lowest-numbered placeholder takes the slot number, counted from 1, and the next one the
    // name.
    m_inputLabels[slot]->setText(UiTextOfId(918).arg(slot + 1).arg(QString::fromUtf8(name)));
    m_inputSymbols[slot]->setText(QString::fromUtf8(text.symbol));
    m_inputUnits[slot]->setText(QString::fromUtf8(text.unit));
    m_edits[slot]->setToolTip(ToolTipOf(tab, param));
  }

  for (int row = 0; row < kVantoriRotRows; ++row) {
    const ROWTEXT& text = kRotRows[tab][row];
    const bool used = text.symbol[0] != 0;
    m_rotLabels[row]->setText(QString::fromUtf8(text.name));
    m_rotSymbols[row]->setText(QString::fromUtf8(text.symbol));
    m_rotUnits[row]->setText(used ? QStringLiteral("Hz") : QString());
    m_results[row]->setVisible(used);
  }
  for (int row = 0; row < kVantoriNatRows; ++row) {
    // Rows 0 to 5 apply to every tab; rows 6 and 7, the rope under the car, only to UA 2:1.
    const bool used = row < 6 || ua;
    m_natLabels[row]->setText(used ? QString::fromUtf8(kNatRows[row].name) : QString());
    m_natSymbols[row]->setText(used ? QString::fromUtf8(kNatRows[row].symbol) : QString());
    m_natUnits[row]->setText(used ? QString::fromUtf8(kNatRows[row].unit) : QString());
    m_results[kVantoriFirstNat + row]->setVisible(used);
  }

  // Judgement rows: the part rows against the band around fNL; on UA 2:1 also the rope
  // strands against the rope under the car.
  const int judged = tab == kVantoriTab11 ? 5 : 6;
  for (int row = 0; row < kVantoriJudgeRows; ++row) {
    QString label, lower, symbol, upper;
    if (row < judged) {
      // Row 5 of the UA tab is named here and not from kRotRows, though its symbol still comes
      // from that table.
      label = QString::fromUtf8(ua && row == 5 ? "滚动导靴滚轮回转频率" : kRotRows[tab][row].name);
      // Together with the upper text this names the band around fNL: for an fNL of 2 Hz it runs
      // from 1.8 to 2.3 Hz.
      lower = QStringLiteral("fNLx0.9");
      symbol = QString::fromUtf8(kRotRows[tab][row].symbol);
      upper = QStringLiteral("fNLx1.15");
    } else if (ua && row == 6) {
      label = QStringLiteral("钢丝绳绳股频率");
      lower = QStringLiteral("rfNL");
      symbol = QStringLiteral("frp");
      upper = QStringLiteral("rfFL");
    }
    m_judgeLabels[row]->setText(label);
    m_judgeLower[row]->setText(WithUiDecimalSeparator(lower));
    m_judgeSymbols[row]->setText(symbol);
    m_judgeUpper[row]->setText(WithUiDecimalSeparator(upper));
    // A row without a label has no judgement on this tab, so its value cell is hidden too.
    m_results[kVantoriFirstJudge + row]->setVisible(!label.isEmpty());
  }

  for (int line = 0; line < 8; ++line) m_formulas[line]->setText(WithUiDecimalSeparator(QString::fromUtf8(kFormulas[tab][line])));
  // Otherwise numbers of the former tab would stand beside the new labels.
  for (QLabel* result : m_results) result->clear();
}

void CVantoriFreqTool::OnTabChange(int tab) {
  if (tab >= 0 && tab < kVantoriTabCount) SetTabTexts(tab);
  // All slots are zeroed, since a number typed for one tab may belong to another parameter on the
  // next. This also puts a valid 0 into the hidden fields, which Calculate reads like the visible
  // ones.
  m_inputs.fill(0.0);
  WriteInputs();
  // Comes last because it reads the numbers back from the fields, not from m_inputs.
  Calculate();
}

void CVantoriFreqTool::OnInputChange() { Calculate(); }

void CVantoriFreqTool::WriteInputs() {
  for (int slot = 0; slot < kVantoriInputCount; ++slot) {
    // Up to 15 significant digits in the UI language's number format, without trailing zeros: 0.16
    // stays 0.16, and 0 is shown as a plain 0.
    m_edits[slot]->setText(UiLanguageLocale().toString(m_inputs[slot], 'g', 15));
    // Removes the mark that a rejected entry may have left on the field.
    m_edits[slot]->setStyleSheet({});
  }
}

// Works on a copy of the inputs, so m_inputs changes only when the whole form is readable. One bad
// field leaves both m_inputs and the shown results as they were.
void CVantoriFreqTool::Calculate() {
  // Every visible field must hold a number; a field that does not is marked and the results
  // stay as they are.
  VANTORIINPUTS read = m_inputs;
  bool allNumbers = true;
  // The loop goes on after a bad field, so all of them are marked in one pass.
  for (int slot = 0; slot < kVantoriInputCount; ++slot) {
    double value = 0;
    const bool ok = ParseInput(m_edits[slot]->text(), &value);
    m_edits[slot]->setStyleSheet(ok ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; }"));
    // The tool tip doubles as the error text. Once the field is readable again it gets back the
    // hint for its parameter on the current tab.
    m_edits[slot]->setToolTip(ok ? ToolTipOf(m_pTabs->currentIndex(), VantoriSlotParam(m_pTabs->currentIndex(), slot))
                                 : UiTextOfId(1112));
    if (ok)
      read[slot] = value;
    else
      allNumbers = false;
  }
  if (!allNumbers) return;
  m_inputs = read;
  const VANTORIRESULTS results = CalculateVantoriFreq(m_pTabs->currentIndex(), m_inputs);
  // The results come as finished texts in the index order of m_results; rows hidden on this tab
  // are filled as well.
  for (int i = 0; i < kVantoriResultCount; ++i) m_results[i]->setText(results.texts[i]);
}

// Passes the message on to the top-level window with both parameters unchanged; the page does
// nothing else with it.
LRESULT CVantoriFreqTool::OnTabClose(WPARAM wParam, LPARAM lParam) {
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
