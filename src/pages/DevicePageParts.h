#pragma once
// What the device pages share: sunken value fields, status lamps, the highlight of an
// overdue or outdated value, the placement of the controls from the page's design in dialog
// units with the list, the status line and the progress bar following the page's size, and
// the remaining-time estimate of a download.
#include <QSize>

#include <cstdint>
#include <functional>
#include <span>

#include "platform/DialogUnits.h"

class CColorStatic;
class CLedButton;
class QLabel;
class QWidget;

// Gaps of a design, in dialog units, that the resizing keeps: the progress bar to the
// page's right and bottom edges, the status line to the progress bar, the list to the
// status line.
struct BOTTOMROWGAPS {
  int progressRight;
  int progressBottom;
  int statusToProgress;
  int listToStatus;
};

// A value field: sunken frame, centred text. Returns `field`.
QLabel* MakeDeviceValueField(QLabel* field);
// A lamp that shows a state and takes no clicks; the page shows through around it.
CLedButton* MakeStatusLamp(QWidget* parent, int bitmapId);
// White on dark red when `on`; the window text on the button face otherwise.
void SetFieldHighlight(CColorStatic* field, bool on);

// Puts every control of `design` that `control` finds at its designed rectangle.
void PlaceDesignedControls(std::span<const DESIGNRECT> design, const std::function<QWidget*(int)>& control,
                           const DIALOGUNITS& du);
// Moves the progress bar to the bottom right corner of a page of `page` size, ends the
// status line before it on the same line (a word-wrapping status label grows upwards to
// its text's height), and lets the list reach the progress bar's right edge and the status
// line, all at the design's gaps.
void AnchorBottomRow(const QSize& page, const DIALOGUNITS& du, const BOTTOMROWGAPS& gaps, QWidget* progress,
                     QWidget* status, QWidget* list);

// The seconds a download has left at the rate so far: none before any time has passed or
// any byte came. Time comes from the program clock.
class CTransferTimeLeft {
public:
  explicit CTransferTimeLeft(uint64_t total);
  double SecondsLeft(uint64_t done) const;

private:
  uint64_t m_total;
  int64_t m_startMs;
};
