#include "platform/report/CReportJob.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <algorithm>
#include <map>

#include "platform/report/CReportTextDocument.h"

namespace {

std::map<int, std::unique_ptr<CReportJob>>& Jobs() {
  static std::map<int, std::unique_ptr<CReportJob>> jobs;
  return jobs;
}

// Rounding slack when comparing heights.
constexpr double kSlack = 0.01;

struct REPORTSPLIT {
  std::shared_ptr<CReportTextDocument> pHead;
  std::shared_ptr<CReportTextDocument> pTail;
};

// Splits a document between two lines so that the head fits into room: at the last place whose
// head, laid out on its own, ends its content within room. Alone the head may be taller than its
// place in the whole (a table's columns are sized by fewer rows), and the page would then end
// inside its last line. Both null when no place fits, or when the split would lose characters or
// not shorten the rest: then the band moves or is cut instead.
REPORTSPLIT SplitToFit(const CReportTextDocument& doc, double room, double width, const QString& pictureFolder) {
  const std::vector<CReportTextDocument::CUT> cuts = doc.CutPositions();
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    if (cut->dY <= kSlack || cut->dY > room + kSlack || cut->nPosition <= 0) continue;
    auto head = std::make_shared<CReportTextDocument>(doc.HtmlBefore(cut->nPosition), width, pictureFolder);
    if (head->ContentBottom() > room + kSlack) continue;
    auto tail = std::make_shared<CReportTextDocument>(doc.HtmlFrom(cut->nPosition), width, pictureFolder);
    const auto letters = [](const QTextDocument& d) { return d.toPlainText().simplified().remove(' ').size(); };
    if (tail->Height() >= doc.Height() - kSlack || letters(*head) + letters(*tail) != letters(doc)) return {};
    return {std::move(head), std::move(tail)};
  }
  return {};
}

}  // namespace

int CReportJob::Open() {
  static int s_nNext = 0;
  const int handle = ++s_nNext;
  Jobs()[handle].reset(new CReportJob());
  return handle;
}

CReportJob* CReportJob::Find(int job) {
  const auto it = Jobs().find(job);
  return it == Jobs().end() ? nullptr : it->second.get();
}

void CReportJob::Close(int job) { Jobs().erase(job); }

CReportJob::~CReportJob() { delete m_pBox.data(); }

bool CReportJob::DefineVariable(const QString& name, const QString& contents, unsigned type) {
  return m_variables.Set(name, contents, type);
}

bool CReportJob::DefineField(const QString& name, const QString& contents, unsigned type) {
  return m_fields.Set(name, contents, type);
}

bool CReportJob::DefineTable(const QString& name, const QString& displayName) {
  Q_UNUSED(displayName);
  if (name.isEmpty() || std::find(m_tables.begin(), m_tables.end(), name) != m_tables.end()) return false;
  m_tables.push_back(name);
  return true;
}

bool CReportJob::DefineRelation(const QString& child, const QString& parent, const QString& relation) {
  const auto declared = [this](const QString& table) {
    return std::find(m_tables.begin(), m_tables.end(), table) != m_tables.end();
  };
  if (relation.isEmpty() || !declared(child) || !declared(parent)) return false;
  for (const RELATION& r : m_relations) {
    if (r.strName == relation) return false;
  }
  m_relations.push_back({child, parent, relation});
  return true;
}

int CReportJob::PrintStart(const QString& templatePath, QWidget* boxParent, const QString& boxTitle) {
  QString error;
  auto tmpl = CReportTemplate::Load(templatePath, &error);
  if (!tmpl) {
    qWarning("report template %s: %s", qPrintable(templatePath), qPrintable(error));
    return QFileInfo::exists(templatePath) ? REPORT_ERR_BAD_TEMPLATE : REPORT_ERR_NO_TEMPLATE;
  }
  m_pDocument = std::make_shared<CReportDocument>(std::make_shared<const CReportTemplate>(std::move(*tmpl)));
  m_pPagePart.reset();
  m_strPagePart.clear();
  // Header and footer keep the height they have with the variables at the start.
  CReportValues values = CurrentValues();
  values.Set(QStringLiteral("report.pages"), QStringLiteral("1"), REPORT_TYPE_NUMBER);
  const auto height = [&](const QString& part) {
    if (!m_pDocument->Template().HasPart(part)) return 0.0;
    return CReportTextDocument(m_pDocument->Template().Render(part, values), m_pDocument->BodyRect().width(),
                               m_pDocument->Template().BaseFolder())
        .Height();
  };
  m_pDocument->SetHeaderFooterHeights(height(QStringLiteral("header")), height(QStringLiteral("footer")));
  m_bPrinting = true;
  m_bTableMode = false;
  m_tablePath.clear();
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    m_pBox = new QProgressDialog(boxParent);
    m_pBox->setWindowTitle(boxTitle);
    m_pBox->setLabelText(boxTitle);
    m_pBox->setRange(0, 100);
    m_pBox->setWindowModality(Qt::ApplicationModal);
    m_pBox->setAutoClose(false);
    m_pBox->setAutoReset(false);
    m_pBox->setMinimumDuration(500);
    m_pBox->setValue(0);
  }
  return REPORT_OK;
}

int CReportJob::SetBoxText(const QString& text, int percent) {
  if (!m_bPrinting) return REPORT_ERR_BAD_JOB;
  if (m_pBox) {
    m_pBox->setLabelText(text);
    m_pBox->setValue(std::clamp(percent, 0, 100));
    if (m_pBox->wasCanceled()) return REPORT_ERR_USER_ABORTED;
  }
  return REPORT_OK;
}

CReportValues CReportJob::CurrentValues() const {
  CReportValues values = m_variables;
  for (const auto& [name, value] : m_fields.Items()) values.Set(name, value.strContents, value.nType);
  values.Set(QStringLiteral("report.page"), QString::number(std::max(1, CurrentPage())), REPORT_TYPE_NUMBER);
  return values;
}

void CReportJob::NewPage() {
  REPORTPAGE page;
  page.variables = m_variables;
  m_pDocument->Pages().push_back(std::move(page));
  m_dY = 0;
  m_bPageHasRecords = false;
  // The page part sits at the top of every page; it is never split, and it takes at most half
  // the page, so that records always have room.
  const CReportTemplate& tmpl = m_pDocument->Template();
  if (!tmpl.HasPart(QStringLiteral("page"))) return;
  // A page part that reads as on the page before is that page's document again, not laid out anew.
  const QString html = tmpl.Render(QStringLiteral("page"), CurrentValues());
  if (!m_pPagePart || html != m_strPagePart) {
    m_pPagePart = std::make_shared<CReportTextDocument>(html, m_pDocument->BodyRect().width(), tmpl.BaseFolder());
    m_strPagePart = html;
  }
  const double height = std::min(m_pPagePart->Height(), m_pDocument->ContentHeight() / 2);
  m_pDocument->Pages().back().slices.push_back({m_pPagePart, 0, height, 0});
  m_dY = height;
}

int CReportJob::PrintPageObjects() {
  if (!m_bPrinting) return REPORT_ERR_BAD_JOB;
  NewPage();
  return REPORT_OK;
}

void CReportJob::PlaceDocument(std::shared_ptr<CReportTextDocument> doc) {
  const CReportTemplate& tmpl = m_pDocument->Template();
  const double width = m_pDocument->BodyRect().width();
  while (true) {
    const double height = doc->Height();
    const double room = m_pDocument->ContentHeight() - m_dY;
    if (height <= room + kSlack) {
      m_pDocument->Pages().back().slices.push_back({doc, 0, height, m_dY});
      m_dY += height;
      m_bPageHasRecords = true;
      return;
    }
    // Too tall for the rest of the page: the lines that fit stay here, the others go on.
    // The content is cut in two documents, so that no line is drawn (clipped) on two pages.
    auto [head, tail] = SplitToFit(*doc, room, width, tmpl.BaseFolder());
    if (!head) {
      if (m_bPageHasRecords) {
        NewPage();
        continue;
      }
      // No cut between lines on an empty page: cut the band at the page's end.
      double top = 0;
      while (height - top > room + kSlack) {
        m_pDocument->Pages().back().slices.push_back({doc, top, room, m_dY});
        top += room;
        NewPage();
      }
      m_pDocument->Pages().back().slices.push_back({doc, top, height - top, m_dY});
      m_dY += height - top;
      m_bPageHasRecords = true;
      return;
    }
    // What the page cuts off the head is empty paragraphs at most.
    m_pDocument->Pages().back().slices.push_back({head, 0, std::min(head->Height(), room), m_dY});
    NewPage();
    doc = std::move(tail);
  }
}

int CReportJob::PrintPart(const QString& part, bool mayMove) {
  if (m_pDocument->Pages().empty()) NewPage();
  const CReportTemplate& tmpl = m_pDocument->Template();
  if (!tmpl.HasPart(part)) return REPORT_OK;
  const QStringList pieces = tmpl.Render(part, CurrentValues()).split(CReportTemplate::kPageBreakMark);
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    if (i > 0) NewPage();
    if (pieces[i].trimmed().isEmpty()) continue;
    std::shared_ptr<CReportTextDocument> doc;
    if (m_pMovedPart && pieces[i] == m_strMovedPart) doc = std::move(m_pMovedPart);
    else doc = std::make_shared<CReportTextDocument>(pieces[i], m_pDocument->BodyRect().width(), tmpl.BaseFolder());
    m_pMovedPart.reset();
    m_strMovedPart.clear();
    if (i == 0 && mayMove && m_bPageHasRecords && m_dY + doc->Height() > m_pDocument->ContentHeight() + kSlack) {
      m_strMovedPart = pieces[i];
      m_pMovedPart = std::move(doc);
      return REPORT_WRN_REPEAT_DATA;
    }
    PlaceDocument(std::move(doc));
  }
  return REPORT_OK;
}

int CReportJob::PrintFields() {
  if (!m_bPrinting) return REPORT_ERR_BAD_JOB;
  if (!m_bTableMode) return PrintPart(QStringLiteral("record"), true);
  const QString table = CurrentTableName();
  if (table.isEmpty() || !m_pDocument->Template().HasPart(QStringLiteral("table ") + table)) return REPORT_ERR_NO_TABLE;
  const int result = PrintPart(QStringLiteral("table ") + table, true);
  if (result != REPORT_OK) return result;
  for (const auto& sub : m_pDocument->Template().Tables())
    if (sub.strParent == table) {
      m_tablePath.push_back(sub.strName);
      return REPORT_WRN_TABLECHANGE;
    }
  return REPORT_OK;
}

int CReportJob::PrintFieldsEnd() {
  if (!m_bPrinting) return REPORT_ERR_BAD_JOB;
  if (!m_bTableMode) return PrintPart(QStringLiteral("end"), true);
  const QString table = CurrentTableName();
  if (table.isEmpty()) return REPORT_OK;
  const int result = PrintPart(QStringLiteral("tableend ") + table, true);
  if (result != REPORT_OK) return result;
  // The next table on the same level, else back to the table this one lies in.
  const auto& tables = m_pDocument->Template().Tables();
  QString parent;
  size_t index = 0;
  for (size_t i = 0; i < tables.size(); ++i)
    if (tables[i].strName == table) {
      parent = tables[i].strParent;
      index = i;
    }
  for (size_t i = index + 1; i < tables.size(); ++i)
    if (tables[i].strParent == parent) {
      m_tablePath.back() = tables[i].strName;
      return REPORT_WRN_TABLECHANGE;
    }
  m_tablePath.pop_back();
  return REPORT_OK;
}

void CReportJob::TablePrepare() {
  m_bTableMode = true;
  m_tablePath.clear();
  if (!m_pDocument) return;
  for (const auto& table : m_pDocument->Template().Tables())
    if (table.strParent.isEmpty()) {
      m_tablePath.push_back(table.strName);
      return;
    }
}

QString CReportJob::CurrentTableName() const { return m_tablePath.empty() ? QString() : m_tablePath.back(); }

int CReportJob::LastPage() const { return m_pDocument ? m_pDocument->Template().LastPage() : 0; }

int CReportJob::PrintEnd() {
  if (!m_bPrinting) return REPORT_ERR_BAD_JOB;
  m_bPrinting = false;
  delete m_pBox.data();
  auto& pages = m_pDocument->Pages();
  if (static_cast<int>(pages.size()) > LastPage()) pages.resize(static_cast<size_t>(LastPage()));
  return REPORT_OK;
}

bool ReportJobDefineVariableStart(int job) {
  CReportJob* p = CReportJob::Find(job);
  if (p) p->DefineVariableStart();
  return p != nullptr;
}

bool ReportJobDefineVariable(int job, const QString& name, const QString& contents, unsigned type) {
  CReportJob* p = CReportJob::Find(job);
  return p && p->DefineVariable(name, contents, type);
}

bool ReportJobDefineFieldStart(int job) {
  CReportJob* p = CReportJob::Find(job);
  if (p) p->DefineFieldStart();
  return p != nullptr;
}

bool ReportJobDefineField(int job, const QString& name, const QString& contents, unsigned type) {
  CReportJob* p = CReportJob::Find(job);
  return p && p->DefineField(name, contents, type);
}

bool ReportJobDefineTable(int job, const QString& name, const QString& displayName) {
  CReportJob* p = CReportJob::Find(job);
  return p && p->DefineTable(name, displayName);
}

bool ReportJobDefineRelation(int job, const QString& child, const QString& parent, const QString& relation) {
  CReportJob* p = CReportJob::Find(job);
  return p && p->DefineRelation(child, parent, relation);
}
