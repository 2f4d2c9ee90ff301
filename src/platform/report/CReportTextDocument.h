#pragma once
// A text document of one report part: HTML laid out at a fixed 96 dots per inch, whatever the
// screen, so that a report has the same pages on every machine and device. Pictures are read
// only from local files, as plain image data; anything else (a missing file, a URL, a style
// sheet link) shows nothing.
#include <QTextDocument>

class CReportTextDocument : public QTextDocument {
public:
  // Layout units per inch: every size of a report page is given in these units.
  static constexpr double kUnitsPerInch = 96.0;

  CReportTextDocument(const QString& html, double width, const QString& pictureFolder);

  // The height of the laid-out content.
  double Height() const;
  // The bottom of the last text, picture or table: below it only empty paragraphs follow.
  double ContentBottom() const;
  // Where the content may be cut between two pages without cutting a line of text: the top
  // of each line (ascending) with the text position at which the line starts.
  struct CUT {
    double dY;
    int nPosition;
  };
  std::vector<CUT> CutPositions() const;
  // The HTML of the content before (head) or from (tail) a text position.
  QString HtmlBefore(int position) const;
  QString HtmlFrom(int position) const;

protected:
  QVariant loadResource(int type, const QUrl& name) override;

private:
  QString m_strPictureFolder;
};
