#pragma once
// Where the report templates lie: one file "report-<id>.html" per report id in the templates
// folder, by default the folder "reports" beside the program.
#include <QString>

QString ReportTemplateFolder();
// Points the templates folder elsewhere (tests); an empty text restores the default.
void SetReportTemplateFolder(const QString& folder);
QString ReportTemplatePath(int reportId);
