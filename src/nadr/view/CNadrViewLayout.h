#pragma once
// The layout rule of the inspection test view: remembered from the controls as designed,
// applied to any client size. Each control follows one rule:
//   GrowDown     left, width and top kept; bottom at its distance above the client bottom
//   GrowRightDown  left at its gap right of an anchor control's right edge, right edge at
//                its distance from the client right edge; top kept, bottom as GrowDown
//   BottomRight  right edge and bottom at their distances, size kept (the logo)
//   BottomRow    left and size kept, bottom at its distance (the row moves with the bottom)
// Controls without a rule keep their places.
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

class CNadrViewLayout {
public:
  enum class Rule { GrowDown, GrowRightDown, BottomRight, BottomRow };

  // Adds a control; `anchor` is the control whose right edge a GrowRightDown control keeps
  // its gap to.
  void Add(QWidget* control, Rule rule, QWidget* anchor = nullptr);
  // Remembers the distances from the controls' present geometry in a client of `client`.
  void Remember(const QSize& client);
  // Moves every control for a client of `client`; nothing before Remember.
  void Apply(const QSize& client) const;
  bool IsRemembered() const noexcept { return m_bRemembered; }

private:
  struct ITEM {
    QWidget* control;
    Rule rule;
    QWidget* anchor;
    QRect designed;
    int gapLeft = 0;      // to the anchor's right edge
    int fromRight = 0;    // client right edge minus the control's right edge
    int fromBottom = 0;   // client bottom minus the control's bottom edge
  };
  std::vector<ITEM> m_items;
  bool m_bRemembered = false;
};
