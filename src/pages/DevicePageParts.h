#pragma once
// What the device pages share: sunken value fields, status lamps, the highlight of an
// overdue or outdated value, and the remaining-time estimate of a download.
#include <cstdint>

class CColorStatic;
class CLedButton;
class QLabel;
class QWidget;

// A value field: sunken frame, centred text. Returns `field`.
QLabel* MakeDeviceValueField(QLabel* field);
// A lamp that shows a state and takes no clicks; the page shows through around it.
CLedButton* MakeStatusLamp(QWidget* parent, int bitmapId);
// White on dark red when `on`; the window text on the button face otherwise.
void SetFieldHighlight(CColorStatic* field, bool on);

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
