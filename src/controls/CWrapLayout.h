#pragma once
// A row of widgets that continues on a further line where its width does not hold them all,
// as words wrap in a paragraph: each item keeps its preferred size (at least its minimum),
// the lines are as high as their tallest item, and the layout's height follows its width.
#include <QLayout>
#include <QList>

class CWrapLayout : public QLayout {
public:
  explicit CWrapLayout(QWidget* parent = nullptr);
  ~CWrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

private:
  // Places the items in `rect` (or only measures when `place` is false); the height used.
  int Arrange(const QRect& rect, bool place) const;

  QList<QLayoutItem*> m_items;
};
