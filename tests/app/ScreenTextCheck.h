#pragma once
// Looks over a window the way a user reads it: which texts are cut, which widgets lie outside
// the window, and which texts the catalogue of the UI language does not hold.
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

// The texts a window may show: the entries of one catalogue, those with placeholders as
// patterns, and the names and units that stay the same in every language. A text the program
// joins from several entries and values passes when each of its words is a word of the
// catalogue or of the allow list (in lower case): a word of the other language does not.
struct SCREENTEXTS {
  QSet<QString> entries;
  std::vector<QRegularExpression> patterns;
  QSet<QString> allowed;
  QSet<QString> words;
  bool bGermanUi = false;  // figures and months in the German form (support/ScreenFigureCheck.h)
};

// Reads a catalogue ("<id>\t<text>" lines) and the allow list (one name or unit a line).
SCREENTEXTS LoadScreenTexts(const QString& cataloguePath, const QString& allowPath);

// The UI language `language` ("en", "de") from the source tree: its catalogue loaded into the
// program as the UI texts, and read with the allow list into `texts`. False when the
// catalogue cannot be loaded.
bool LoadScreenLanguage(const QString& language, SCREENTEXTS& texts);

// Every fault of the window and of each page of its tab widgets, one line each:
// "cut: QLabel 'Estimated deceleration' needs 212 px, has 140 px (in <window title>)",
// "outside: QPushButton 'Database...' at 1380,20 beyond 1366x768",
// "not in the catalogue: QLabel 'Tara'", "figure: decimal point in '0.61' of QLabel '0.61 g'". An edit that holds a text of the catalogue (a caption
// the program filled in) counts as cut where it cannot show that text whole.
// Each tab widget is shown page by page and returned to the page it showed.
// A widget in a scroll area's viewport may lie beyond the window (the user scrolls to it);
// with `pagesScroll` false that does not hold for the scroll area a tab's whole page sits
// in: a page must then fit its tab without scrolling.
QStringList ScreenFaults(QWidget* window, const SCREENTEXTS& texts, bool pagesScroll = true);
