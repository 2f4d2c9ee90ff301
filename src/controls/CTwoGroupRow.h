#pragma once
// Two groups of controls in one row where the room allows, else the second group under the
// first (at the right): every control stays whole and in sight, none scrolled away. Asks for
// no more width than its wider group.
#include <QWidget>

class QGridLayout;

class CTwoGroupRow : public QWidget {
public:
  // Takes `first` and `second` (each with a layout of its own) as its children.
  CTwoGroupRow(QWidget* first, QWidget* second, QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  bool IsTwoLines() const noexcept { return m_bTwoLines; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void Arrange(int width);

  QGridLayout* m_pGrid;
  QWidget* m_pFirst;
  QWidget* m_pSecond;
  bool m_bTwoLines = false;
};
