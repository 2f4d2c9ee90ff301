#pragma once
// A report template: an HTML file cut into named parts by markers, each part a Mustache
// template. The format is described in resources/reports/README.md.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class CReportValues;

// One table of table mode: its row part, the optional part after its last row, and the
// table whose rows it belongs to (empty for a top-level table).
struct REPORTTABLEDEF {
  QString strName;
  QString strParent;
};

class CReportTemplate {
public:
  // Reads and parses a template file; nothing on failure, with the reason in *error.
  static std::optional<CReportTemplate> Load(const QString& path, QString* error = nullptr);
  // Parses template text; baseFolder resolves relative picture paths.
  static std::optional<CReportTemplate> Parse(const QByteArray& text, const QString& baseFolder,
                                              QString* error = nullptr);

  // Part names: "header", "footer", "page", "record", "end", "table NAME", "tableend NAME".
  bool HasPart(const QString& part) const;
  // The HTML of a part for these values; an absent part gives an empty text. Every value is
  // inserted as plain text; a page-break value becomes kPageBreakMark.
  QString Render(const QString& part, const CReportValues& values) const;

  const QPageSize& PageSize() const { return m_pageSize; }
  QPageLayout::Orientation Orientation() const { return m_orientation; }
  const QMarginsF& MarginsMm() const { return m_marginsMm; }
  int LastPage() const { return m_nLastPage; }
  const QString& BaseFolder() const { return m_strBaseFolder; }
  // Tables in template order; the sub-tables of a table are those naming it as parent.
  const std::vector<REPORTTABLEDEF>& Tables() const { return m_tables; }

  // Stands in the rendered HTML where a page-break value was inserted.
  static constexpr char16_t kPageBreakMark = u'\f';

  struct COMPILED;

private:
  QPageSize m_pageSize{QPageSize::A4};
  QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
  QMarginsF m_marginsMm{15, 15, 15, 15};
  int m_nLastPage = 9999;
  QString m_strBaseFolder;
  std::vector<REPORTTABLEDEF> m_tables;
  std::map<QString, std::shared_ptr<const COMPILED>> m_parts;
};
