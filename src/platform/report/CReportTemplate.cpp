#include "platform/report/CReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <kainjow/mustache.hpp>

#include "platform/report/CReportValues.h"
#include "platform/ReadableFile.h"

namespace mustache = kainjow::mustache;

namespace {
// A name that is both a value and the start of longer names is an object holding its value
// under "_" (ToData), and Mustache prints an object as nothing. So each tag that prints a name
// is followed by the same tag of the name's "_": of "{{a.b}}{{a.b._}}" exactly one prints.
// Sections keep opening the object. A template that changes the delimiters stays as it is.
std::string WithValueTags(const std::string& text) {
  const QString source = QString::fromStdString(text);
  if (source.contains(QLatin1String("{{="))) return text;
  static const QRegularExpression printing(QStringLiteral(R"(\{\{(\{|&)?\s*([^\s{}#^/!>=&][^\s{}]*)\s*(\}?)\}\})"));
  QString result;
  qsizetype done = 0;
  for (auto it = printing.globalMatch(source); it.hasNext();) {
    const auto match = it.next();
    result += source.mid(done, match.capturedEnd() - done);
    done = match.capturedEnd();
    if (match.captured(2) == QLatin1String(".")) continue;
    result += QStringLiteral("{{%1%2._%3}}").arg(match.captured(1), match.captured(2), match.captured(3));
  }
  result += source.mid(done);
  return result.toStdString();
}
}  // namespace

struct CReportTemplate::COMPILED {
  explicit COMPILED(const std::string& text) : tmpl(WithValueTags(text)) {
    // The first name component of every tag: a part only ever reaches values below these, so
    // rendering builds the data of those alone (a table row of a report with hundreds of
    // variables stays cheap). A part that changes the delimiters gets every value.
    const QString source = QString::fromStdString(text);
    if (source.contains(QLatin1String("{{="))) return;
    static const QRegularExpression tag(QStringLiteral(R"(\{\{\{?\s*[#^/&]?\s*([^\s.{}]+))"));
    for (auto it = tag.globalMatch(source); it.hasNext();) roots.insert(it.next().captured(1));
    filtered = true;
  }
  mutable mustache::mustache tmpl;
  bool filtered = false;
  QSet<QString> roots;
};

namespace {

// A value as the template shows it: HTML-escaped plain text with its line breaks kept.
// Values are escaped here, before Mustache sees them, and Mustache's own escaping is turned
// off: so "{{{name}}}" and "{{&name}}" insert plain text too, and no value is ever markup.
std::string PlainTextHtml(const REPORTVALUE& value) {
  if (value.nType == REPORT_TYPE_RTF && (value.strContents.contains(QLatin1String("\\page")) ||
                                         value.strContents.contains(QLatin1String("{page}"))))
    return QString(CReportTemplate::kPageBreakMark).toStdString();
  QString text = value.strContents.toHtmlEscaped();
  text.replace(QLatin1Char('\''), QLatin1String("&#39;"));
  text.replace(CReportTemplate::kPageBreakMark, QLatin1Char(' '));
  text.remove(QLatin1Char('\r'));
  text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
  return text.toStdString();
}

// The values as nested Mustache objects: "data.project" is "project" inside "data". A name that
// is both a value and the start of longer names keeps its value under "_" ("a.b" is {{a.b._}}
// when "a.b.c" is defined too; {{a.b}} prints it as well, see WithValueTags).
struct NODE {
  std::optional<std::string> value;
  std::map<std::string, NODE> children;
};

mustache::data ToData(const NODE& node) {
  if (node.children.empty()) return mustache::data(node.value.value_or(std::string()));
  mustache::data object(mustache::data::type::object);
  for (const auto& [name, child] : node.children) object.set(name, ToData(child));
  if (node.value) object.set("_", mustache::data(*node.value));
  return object;
}

void Insert(NODE& root, const QString& name, const REPORTVALUE& value) {
  NODE* node = &root;
  for (const QString& part : name.split(QLatin1Char('.'))) node = &node->children[part.toStdString()];
  node->value = PlainTextHtml(value);
}

bool ParseMargins(const QString& text, QMarginsF& margins) {
  QList<double> values;
  for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    const double v = part.toDouble(&ok);
    if (!ok || v < 0 || v > 100) return false;
    values.append(v);
  }
  if (values.size() == 1) margins = QMarginsF(values[0], values[0], values[0], values[0]);
  else if (values.size() == 4) margins = QMarginsF(values[3], values[0], values[1], values[2]);  // top right bottom left
  else return false;
  return true;
}

bool Fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// Reads the settings of the "<!--report ...-->" marker.
bool ParseSettings(const QString& attributes, CReportTemplate& tmpl, QPageSize& size,
                   QPageLayout::Orientation& orientation, QMarginsF& margins, int& lastPage, QString* error) {
  static const QRegularExpression attribute(QStringLiteral(R"(([\w-]+)\s*=\s*"([^"]*)\")"));
  for (auto it = attribute.globalMatch(attributes); it.hasNext();) {
    const auto match = it.next();
    const QString key = match.captured(1);
    const QString value = match.captured(2).trimmed();
    if (key == QLatin1String("page-size")) {
      if (value.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) size = QPageSize(QPageSize::A4);
      else if (value.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0) size = QPageSize(QPageSize::A3);
      else if (value.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) size = QPageSize(QPageSize::Letter);
      else return Fail(error, QStringLiteral("unknown page-size \"%1\"").arg(value));
    } else if (key == QLatin1String("orientation")) {
      if (value == QLatin1String("portrait")) orientation = QPageLayout::Portrait;
      else if (value == QLatin1String("landscape")) orientation = QPageLayout::Landscape;
      else return Fail(error, QStringLiteral("unknown orientation \"%1\"").arg(value));
    } else if (key == QLatin1String("margins")) {
      if (!ParseMargins(value, margins)) return Fail(error, QStringLiteral("bad margins \"%1\"").arg(value));
    } else if (key == QLatin1String("last-page")) {
      bool ok = false;
      lastPage = value.toInt(&ok);
      if (!ok || lastPage < 1) return Fail(error, QStringLiteral("bad last-page \"%1\"").arg(value));
    } else {
      return Fail(error, QStringLiteral("unknown setting \"%1\"").arg(key));
    }
  }
  (void)tmpl;
  return true;
}

}  // namespace

std::optional<CReportTemplate> CReportTemplate::Load(const QString& path, QString* error) {
  QFile file(path);
  if (!OpenFileForReading(file)) {
    if (error) *error = QStringLiteral("cannot read %1").arg(path);
    return std::nullopt;
  }
  return Parse(file.readAll(), QFileInfo(path).absolutePath(), error);
}

std::optional<CReportTemplate> CReportTemplate::Parse(const QByteArray& bytes, const QString& baseFolder,
                                                      QString* error) {
  const QString text = QString::fromUtf8(bytes);
  CReportTemplate tmpl;
  tmpl.m_strBaseFolder = baseFolder;

  static const QRegularExpression marker(QStringLiteral(R"(<!--\s*(report|part)\b(.*?)-->)"),
                                         QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tableMarker(QStringLiteral(R"(^(table|tableend)\s+([\w.]+)(?:\s+in\s+([\w.]+))?$)"));
  QString prefix;          // text before the first part: style sheets shared by every part
  QString partName;
  qsizetype partStart = -1;
  std::map<QString, QString> sources;
  auto closePart = [&](qsizetype end) {
    if (partStart < 0) prefix = text.left(end);
    else sources[partName] = text.mid(partStart, end - partStart);
  };
  for (auto it = marker.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    if (match.captured(1) == QLatin1String("report")) {
      if (!ParseSettings(match.captured(2), tmpl, tmpl.m_pageSize, tmpl.m_orientation, tmpl.m_marginsMm,
                         tmpl.m_nLastPage, error))
        return std::nullopt;
      continue;
    }
    closePart(match.capturedStart());
    const QString name = match.captured(2).simplified();
    static const QStringList plain{QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("page"),
                                   QStringLiteral("record"), QStringLiteral("end")};
    const auto table = tableMarker.match(name);
    if (table.hasMatch()) {
      const QString kind = table.captured(1);
      const QString tableName = table.captured(2);
      partName = kind + QLatin1Char(' ') + tableName;
      if (kind == QLatin1String("table")) {
        for (const auto& t : tmpl.m_tables)
          if (t.strName == tableName) {
            if (error) *error = QStringLiteral("table %1 defined twice").arg(tableName);
            return std::nullopt;
          }
        tmpl.m_tables.push_back({tableName, table.captured(3)});
      }
    } else if (plain.contains(name)) {
      partName = name;
    } else {
      if (error) *error = QStringLiteral("unknown part \"%1\"").arg(name);
      return std::nullopt;
    }
    if (sources.count(partName)) {
      if (error) *error = QStringLiteral("part \"%1\" given twice").arg(partName);
      return std::nullopt;
    }
    partStart = match.capturedEnd();
  }
  closePart(text.size());

  for (const auto& table : tmpl.m_tables) {
    if (table.strParent.isEmpty()) continue;
    bool known = false;
    for (const auto& t : tmpl.m_tables) known = known || t.strName == table.strParent;
    if (!known || table.strParent == table.strName) {
      if (error) *error = QStringLiteral("table %1 is inside an unknown table %2").arg(table.strName, table.strParent);
      return std::nullopt;
    }
  }
  for (const auto& [name, source] : sources) {
    auto compiled = std::make_shared<COMPILED>((prefix + source).toStdString());
    if (!compiled->tmpl.is_valid()) {
      if (error) *error = QStringLiteral("part \"%1\": %2").arg(name, QString::fromStdString(compiled->tmpl.error_message()));
      return std::nullopt;
    }
    compiled->tmpl.set_custom_escape([](const std::string& s) { return s; });
    tmpl.m_parts[name] = std::move(compiled);
  }
  return tmpl;
}

bool CReportTemplate::HasPart(const QString& part) const { return m_parts.count(part) != 0; }

QString CReportTemplate::Render(const QString& part, const CReportValues& values) const {
  const auto it = m_parts.find(part);
  if (it == m_parts.end()) return QString();
  const COMPILED& compiled = *it->second;
  NODE root;
  for (const auto& [name, value] : values.Items()) {
    if (!compiled.filtered || compiled.roots.contains(name.section(QLatin1Char('.'), 0, 0))) Insert(root, name, value);
  }
  return QString::fromStdString(compiled.tmpl.render(ToData(root)));
}
