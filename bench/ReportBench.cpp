// The report engine on the two sizes users print most: an ISO ride report of 98 travels and
// two averages as one table (target below 2 s to PDF) and a one-page load report with a chart
// picture and eight sensor rows (target below 0.5 s).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/report/CReportJob.h"

namespace {

// One temporary directory serves the whole process: the first call creates it, and it is removed
// with its contents when the static is destroyed at exit. Both benchmarks share it, so their file
// names must stay distinct.
QTemporaryDir& Folder() {
  static QTemporaryDir folder;
  return folder;
}

// The QFile closes when the function returns, so the text is flushed to disk before the caller
// hands the path to PrintStart.
QString WriteFile(const QString& name, const QByteArray& text) {
  const QString path = Folder().filePath(name);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(text);
  return path;
}

// The column captions and each record are separate tables, so the widths are repeated in both to
// keep the columns aligned: 12 % plus seven times 11 % makes 89 %, leaving 11 % for the result.
// Change them in both parts together.
const char* const kIsoTemplate = R"(<!--report orientation="landscape" margins="10"-->
<style>td { padding: 1px 3px; } p { margin: 0; }</style>
<!--part header--><p>{{data.project}} - {{data.street}}, {{data.city}}</p><hr/>
<!--part footer--><hr/><p align="right">{{templ.page}} {{report.page}} / {{report.pages}}</p>
<!--part page--><h3>{{templ.caption}}</h3>
<table width="100%"><tr><td width="12%">{{templ.travel}}</td><td width="11%">{{templ.maxx}}</td>
<td width="11%">{{templ.a95x}}</td><td width="11%">{{templ.maxy}}</td><td width="11%">{{templ.a95y}}</td>
<td width="11%">{{templ.maxz}}</td><td width="11%">{{templ.a95z}}</td><td width="11%">{{templ.speed}}</td>
<td>{{templ.result}}</td></tr></table>
<!--part record--><table width="100%"><tr><td width="12%">{{Fahrt.Nr}}</td><td width="11%">{{Fahrt.X.Pk2Pk}}</td>
<td width="11%">{{Fahrt.X.A95}}</td><td width="11%">{{Fahrt.Y.Pk2Pk}}</td><td width="11%">{{Fahrt.Y.A95}}</td>
<td width="11%">{{Fahrt.Z.Pk2Pk}}</td><td width="11%">{{Fahrt.Z.A95}}</td><td width="11%">{{Fahrt.speed}}</td>
<td>{{Fahrt.result}}</td></tr></table>
<!--part end--><p>{{templ.limitset}}: {{data.limitset}}</p>
)";

const char* const kLoadTemplate = R"(<!--report margins="15"-->
<style>td { padding: 2px; } p { margin: 0; }</style>
<!--part header--><p>{{templ.caption}}</p><hr/>
<!--part footer--><hr/><p align="right">Page {{report.page}} of {{report.pages}}</p>
<!--part page--><table width="100%">
<tr><td>{{templ.project}}</td><td>{{data.project}}</td><td>{{templ.serial}}</td><td>{{data.serial}}</td></tr>
<tr><td>{{templ.street}}</td><td>{{data.street}}</td><td>{{templ.city}}</td><td>{{data.city}}</td></tr>
<tr><td>{{templ.total}}</td><td>{{data.total}}</td><td>{{templ.average}}</td><td>{{data.average}}</td></tr>
<tr><td>{{templ.maxdev}}</td><td>{{data.maxdev}}</td><td>{{templ.avdev}}</td><td>{{data.avdev}}</td></tr>
</table><img src="{{Bilder.Chart}}" width="680" height="433"/>
<!--part record--><table width="100%"><tr><td width="25%">{{sensor.serial}}</td><td width="25%">{{sensor.load}}</td>
<td width="25%">{{sensor.deviation}}</td><td>{{sensor.lastcalib}}</td></tr></table>
)";

// Serves both templates and runs before PrintStart. The first list gives each name a value and a
// label, such as data.city = "Value of city" and templ.city = "Label city"; the second gives
// labels only. The load template also takes its caption from the second list.
void DefineHeader(CReportJob& job) {
  for (const char* name : {"project", "serial", "street", "city", "country", "limitset", "total", "average",
                           "maxdev", "avdev", "userid", "timestamp", "suspension", "ropeDia"}) {
    job.DefineVariable(QString("data.") + name, QString("Value of %1").arg(name));
    job.DefineVariable(QString("templ.") + name, QString("Label %1").arg(name));
  }
  for (const char* name : {"caption", "page", "travel", "maxx", "a95x", "maxy", "a95y", "maxz", "a95z", "speed",
                           "result"})
    job.DefineVariable(QString("templ.") + name, QString("Label %1").arg(name));
}

// While PrintFields answers REPORT_WRN_REPEAT_DATA, the page objects are printed again and the
// same record is offered once more. That works because callers redefine the fields only after this
// returns. Any other result ends the loop.
void PrintRecord(CReportJob& job) {
  int result = job.PrintFields();
  while (result == REPORT_WRN_REPEAT_DATA) {
    job.PrintPageObjects();
    result = job.PrintFields();
  }
}

void BM_IsoRideReportOf100RecordsToPdf(benchmark::State& state) {
  const QString tmpl = WriteFile("iso.html", kIsoTemplate);
  const QString pdf = Folder().filePath("iso.pdf");
  for (auto _ : state) {
    // Each iteration has its own job, so the timing covers everything from opening it to closing
    // it. The reference is valid only until Close.
    const int handle = CReportJob::Open();
    CReportJob& job = *CReportJob::Find(handle);
    DefineHeader(job);
    job.PrintStart(tmpl, nullptr, "Printing...");
    job.PrintPageObjects();
    for (int i = 0; i < 100; ++i) {
      // Rows 0 to 97 are travels and the last two are averages; i = 13 gives "14: 0 -> 1".
      job.DefineField("Fahrt.Nr", i < 98 ? QString("%1: 0 -> %2").arg(i + 1).arg(i % 12) : QString("Average"));
      for (const char* axis : {"X", "Y", "Z"}) {
        // The numbers are ready-made text with a decimal comma: the first row gets 0,100 here and
        // 0,50 below, the last 0,199 and 0,149.
        job.DefineField(QString("Fahrt.%1.Pk2Pk").arg(axis), QString("0,%1").arg(100 + i));
        job.DefineField(QString("Fahrt.%1.A95").arg(axis), QString("0,%1").arg(50 + i));
      }
      job.DefineField("Fahrt.speed", "1,60");
      job.DefineField("Fahrt.result", "OK");
      job.SetBoxText("Printing...", i);
      PrintRecord(job);
    }
    // The call in the condition does all the work, so the body stays empty; it is repeated until
    // no further repeat is requested.
    while (job.PrintFieldsEnd() == REPORT_WRN_REPEAT_DATA) {
    }
    job.PrintEnd();
    // The document belongs to the job's lifetime here: it is written and its pages counted after
    // PrintEnd but before Close.
    if (!job.Document()->WritePdf(pdf, "ISO")) state.SkipWithError("PDF not written");
    state.counters["pages"] = job.Document()->PageCount();
    CReportJob::Close(handle);
  }
}
BENCHMARK(BM_IsoRideReportOf100RecordsToPdf)->Unit(benchmark::kMillisecond);

// The template and chart picture are made once before the loop, so drawing and saving the picture
// are not timed.
void BM_OnePageLoadReportToPdf(benchmark::State& state) {
  const QString tmpl = WriteFile("load.html", kLoadTemplate);
  const QString chart = Folder().filePath("chart.png");
  QImage picture(1299, 827, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The inner block ends the painter, so none is active on the image when it is saved.
    QPainter painter(&picture);
    // Every stroke starts on the middle line y = 413 and ends between 365 and 461: x = 0 ends at
    // 365, x = 48 stays level, x = 96 ends at 461.
    for (int x = 0; x < 1299; x += 3) painter.drawLine(x, 413, x + 3, 413 + (x % 97) - 48);
  }
  picture.save(chart);
  const QString pdf = Folder().filePath("load.pdf");
  for (auto _ : state) {
    const int handle = CReportJob::Open();
    CReportJob& job = *CReportJob::Find(handle);
    DefineHeader(job);
    job.DefineVariable("Bilder.Chart", chart);
    job.PrintStart(tmpl, nullptr, "Printing...");
    job.PrintPageObjects();
    for (int i = 0; i < 8; ++i) {
      job.DefineField("sensor.serial", QString("S%1").arg(1000 + i));
      job.DefineField("sensor.load", QString("%1,5 kg").arg(300 + i));
      // Only %1 is replaced; the final percent sign has no digit after it and stays as text, so i
      // = 3 gives "3,2 %".
      job.DefineField("sensor.deviation", QString("%1,2 %").arg(i));
      job.DefineField("sensor.lastcalib", "2026-01-15");
      PrintRecord(job);
    }
    job.PrintFieldsEnd();
    job.PrintEnd();
    if (!job.Document()->WritePdf(pdf, "Load")) state.SkipWithError("PDF not written");
    state.counters["pages"] = job.Document()->PageCount();
    CReportJob::Close(handle);
  }
}
BENCHMARK(BM_OnePageLoadReportToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
