/*
 * Paints small controls into off-screen images to compare pixels and geometry, and drives a modal
 * dialog through its own child widgets. For the lamp and the coloured text, Render turns a widget
 * into an image whose pixels are compared exactly. For the axis question, a callback is queued
 * with WhenAxisDialogShows before DoModal is called, since DoModal returns only once the dialog is
 * answered. The callback's findings come back in captured locals, the choice in the dialog
 * object's field.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include "core/UiTextsForTest.h"
#include "controls/CAxisSelectDlg.h"
#include "controls/CColorStatic.h"
#include "controls/CLedButton.h"

namespace {
const QColor kOff(200, 0, 0);
const QColor kOn(0, 0, 200);

// A strip of two 16 x 16 images: red (unlit) then blue (lit).
QImage TwoColourStrip() {
  QImage image(32, 16, QImage::Format_ARGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 16, 16, kOff);
  painter.fillRect(16, 0, 16, 16, kOn);
  // Painting ends before the image is handed out, as an image must not go away while a painter is
  // still active on it.
  painter.end();
  return image;
}

// Counts its paint events.
class CountingLed : public CLedButton {
public:
  using CLedButton::CLedButton;
  int paints = 0;

protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    CLedButton::paintEvent(event);
  }
};

// Runs the widget's paintEvent as well, so a CountingLed counts each call; check its paints before
// rendering. The transparent fill gives pixels the widget leaves alone a defined value, as a new
// QImage is uninitialised.
QImage Render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  widget.render(&image);
  return image;
}

QColor LampCentre(CLedButton& led) {
  // The offset (8, 8) is the middle of a 16-pixel lamp and fits no other size.
  return Render(led).pixelColor(led.ImagePosition() + QPoint(8, 8));
}
}  // namespace

// ---- status lamp ----

TEST(LedButton, StateSelectsTheImageAndOnlyAChangeRedraws) {
  CountingLed led(QStringLiteral("Link"));
  led.resize(120, 24);
  led.SetImage(TwoColourStrip(), 16);
  led.show();
  QApplication::processEvents();
  EXPECT_EQ(led.GetLedState(), 0);
  EXPECT_EQ(LampCentre(led), kOff);

  // How often showing the window paints is up to the platform, so counting starts after those
  // events are through.
  led.paints = 0;
  EXPECT_EQ(led.SetLedState(0), 0);
  EXPECT_EQ(led.paints, 0);  // same state: nothing drawn

  EXPECT_EQ(led.SetLedState(1), 1);
  // No events are processed since the state changed, so a merely queued update would still leave
  // the count at 0.
  EXPECT_EQ(led.paints, 1);  // drawn at once, not later
  EXPECT_EQ(led.SetLedState(1), 1);
  EXPECT_EQ(led.paints, 1);
  EXPECT_EQ(LampCentre(led), kOn);

  // Any state other than 0 is the lit lamp.
  EXPECT_EQ(led.SetLedState(2), 2);
  EXPECT_EQ(LampCentre(led), kOn);
  led.SetLedState(0);
  EXPECT_EQ(LampCentre(led), kOff);
}

TEST(LedButton, LampSitsAtTheLeftEdgeCentredVertically) {
  CLedButton led;
  led.resize(100, 30);
  led.SetImage(TwoColourStrip(), 16);
  // x 1; y = middle (15) less half the strip's height (8).
  EXPECT_EQ(led.ImagePosition(), QPoint(1, 7));
  EXPECT_EQ(led.TextIndent(), 20);  // 20 already leaves room for a 16-pixel lamp
  led.resize(100, 41);
  EXPECT_EQ(led.ImagePosition(), QPoint(1, 13));  // (41 x 0.5 + 0.5) cut = 21, less 8

  CLedButton wide;
  wide.resize(100, 40);
  // The strip is still 32 x 16: the indent follows the width passed in, 24 + 5, not the bitmap's
  // own size.
  wide.SetImage(TwoColourStrip(), 24);
  EXPECT_EQ(wide.TextIndent(), 29);  // image width + 5
}

TEST(LedButton, EmptyCaptionDrawsOnlyTheLamp) {
  CLedButton led;
  led.resize(120, 24);
  led.SetImage(TwoColourStrip(), 16);
  const QImage image = Render(led);
  const QColor face = led.palette().button().color();
  const QRect lamp(led.ImagePosition(), QSize(16, 16));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (lamp.contains(x, y)) continue;
      // Stops at the first wrong pixel instead of reporting up to 120 x 24 - 256 = 2624 of them.
      ASSERT_EQ(image.pixelColor(x, y), face) << x << "," << y;
    }
  }
}

TEST(LedButton, LongCaptionWrapsAndStaysCentredAsABlock) {
  CLedButton led(QStringLiteral("Connection to the measuring unit established"));
  led.resize(140, 80);
  led.SetImage(TwoColourStrip(), 16);
  Render(led);
  const QRect text = led.TextRect();
  const int lineHeight = QFontMetrics(led.font()).height();
  EXPECT_GE(text.height(), 2 * lineHeight);                     // wrapped
  EXPECT_GE(text.left(), 20);                                   // beside the lamp
  EXPECT_LE(text.right(), led.width() - 2);
  // The added half rounds an odd remainder up: a block 33 high leaves 47, and 23.5 + 0.5 gives 24.
  EXPECT_EQ(text.top(), static_cast<int>((80 - text.height()) * 0.5 + 0.5));  // centred
}

// Every lamp strip of the program and its resolution variants: two lamps side by side.
TEST(LedButton, EveryLampStripHoldsAnUnlitAndALitLamp) {
  const struct {
    int id;
    int lamp;
  } strips[] = {{130, 16}, {275, 20}, {276, 24}, {277, 32}, {133, 16}, {280, 20}, {279, 24}, {281, 32}};
  for (const auto& strip : strips) {
    const QImage image(QStringLiteral(":/BITMAP/%1").arg(strip.id));
    EXPECT_EQ(image.size(), QSize(2 * strip.lamp, strip.lamp)) << strip.id;
    // A bitmap that did not load has size 0 x 0 and has already failed the size check; it has no
    // pixels to compare.
    if (image.isNull()) continue;
    const QPoint centre(strip.lamp / 2, strip.lamp / 2);
    EXPECT_NE(image.pixelColor(centre), image.pixelColor(centre + QPoint(strip.lamp, 0))) << strip.id;
  }
}

TEST(LedButton, ProgramLampStripLoadsAndAMissingBitmapLeavesTheLampOut) {
  CLedButton led(QStringLiteral("Link"));
  led.resize(120, 24);
  led.SetImage(130, 16);  // the program's lamp strip, 32 x 16
  EXPECT_EQ(led.ImagePosition(), QPoint(1, 4));
  const QImage unlit = Render(led);
  led.SetLedState(1);
  EXPECT_NE(Render(led), unlit);

  CLedButton missing(QStringLiteral("Link"));
  missing.resize(120, 24);
  missing.SetImage(99999, 16);
  const QImage image = Render(missing);
  EXPECT_EQ(image.pixelColor(missing.ImagePosition() + QPoint(8, 8)), missing.palette().button().color());
}

// ---- coloured static text ----

TEST(ColorStatic, PaintsItsBackgroundAndTextInItsOwnColours) {
  CColorStatic text(QStringLiteral("MMMM"));
  text.resize(120, 30);
  text.SetBackgroundColor(QColor(255, 255, 0));
  text.SetTextColor(QColor(0, 128, 0));
  const QImage image = Render(text);
  EXPECT_EQ(image.pixelColor(118, 28), QColor(255, 255, 0));
  bool textPixel = false;
  for (int y = 0; y < image.height() && !textPixel; ++y)
    for (int x = 0; x < image.width() && !textPixel; ++x) textPixel = image.pixelColor(x, y) == QColor(0, 128, 0);
  // One fully covered pixel is enough; smoothed letter edges are blends and would not match
  // exactly.
  EXPECT_TRUE(textPixel);

  // A new colour shows at the next paint.
  text.SetBackgroundColor(QColor(255, 0, 0));
  EXPECT_EQ(Render(text).pixelColor(118, 28), QColor(255, 0, 0));
}

// ---- axis question ----

namespace {
// Waits in the event loop for the axis dialog, then hands it to `act`.
void WhenAxisDialogShows(std::function<void(QDialog&)> act) {
  // The function holds a pointer to itself, which keeps it alive between timer shots; clearing it
  // once the dialog is found breaks that cycle. Each shot runs a copy, so the stored function can
  // be cleared meanwhile.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (dialog && dialog->objectName() == "CAxisSelectDlg" && dialog->isVisible()) {
        // The test is still waiting for the dialog's answer here, so locals that `act` captured by
        // reference exist.
        act(*dialog);
        *poll = nullptr;
        return;
      }
    }
    QTimer::singleShot(5, *poll);
  };
  QTimer::singleShot(0, *poll);
}
}  // namespace

class AxisSelect : public ::testing::Test {
protected:
  // Makes UI texts read as their numbers, such as "#149", so the tests check which text is used,
  // whatever the language.
  void SetUp() override { FillUiTextsWithIds(); }
};

TEST_F(AxisSelect, ShowsTheQuestionAndAnswersTheSecondAxis) {
  CAxisSelectDlg dlg;
  dlg.m_strAxis1Label = QStringLiteral("Z (channel 3)");
  dlg.m_strAxis2Label = QStringLiteral("Z2 (channel 4)");
  QString title, question, apply, first, second;
  bool firstChecked = false;
  WhenAxisDialogShows([&](QDialog& dialog) {
    title = dialog.windowTitle();
    question = dialog.findChild<QLabel*>("static1141")->text();
    apply = dialog.findChild<QPushButton*>("button1")->text();
    auto* radio1 = dialog.findChild<QRadioButton*>("radio1142");
    auto* radio2 = dialog.findChild<QRadioButton*>("radio1143");
    first = radio1->text();
    second = radio2->text();
    // Read before the second button is clicked, because that click unchecks the first.
    firstChecked = radio1->isChecked();
    radio2->click();
    dialog.findChild<QPushButton*>("button1")->click();
  });
  EXPECT_EQ(dlg.DoModal(), 1);  // IDOK
  EXPECT_EQ(title, "#149");
  EXPECT_EQ(question, "#373");
  EXPECT_EQ(apply, "#331");
  EXPECT_EQ(first, "Z (channel 3)");
  EXPECT_EQ(second, "Z2 (channel 4)");
  EXPECT_TRUE(firstChecked);
  // The axis index counts from 0, so the second radio button gives 1.
  EXPECT_EQ(dlg.m_nSelectedAxis, 1);
}

TEST_F(AxisSelect, EscapeCancelsAndApplyWithoutAClickKeepsTheFirstAxis) {
  CAxisSelectDlg cancelled;
  WhenAxisDialogShows([](QDialog& dialog) {
    // Choosing an axis first shows that a choice alone does not turn a cancel into an OK.
    dialog.findChild<QRadioButton*>("radio1143")->click();
    dialog.reject();  // what Escape and the close box do
  });
  EXPECT_EQ(cancelled.DoModal(), 2);  // IDCANCEL

  CAxisSelectDlg untouched;
  WhenAxisDialogShows([](QDialog& dialog) { dialog.findChild<QPushButton*>("button1")->click(); });
  EXPECT_EQ(untouched.DoModal(), 1);
  EXPECT_EQ(untouched.m_nSelectedAxis, 0);
}

TEST_F(AxisSelect, ALoaderThreadCanAskAndWaitsForTheAnswer) {
  CAxisSelectDlg dlg;
  dlg.m_strAxis1Label = QStringLiteral("A");
  dlg.m_strAxis2Label = QStringLiteral("B");
  bool onGuiThread = false;
  // Queued from the GUI thread before the loader starts, so the polling timer runs in this
  // thread's event loop.
  WhenAxisDialogShows([&](QDialog& dialog) {
    onGuiThread = dialog.thread() == QApplication::instance()->thread();
    dialog.findChild<QRadioButton*>("radio1143")->click();
    dialog.findChild<QPushButton*>("button1")->click();
  });
  std::atomic<int> result{0};
  std::atomic<bool> done{false};
  std::thread loader([&] {
    result = dlg.DoModal();
    // Set after the result, so the waiting loop cannot end before the answer is stored.
    done = true;
  });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joining is possible only after the loop above has kept events running: the dialog lives on
  // this thread, and an earlier join would leave both threads waiting. After it, the dialog's
  // fields can be read without a race.
  loader.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(onGuiThread);
  EXPECT_EQ(dlg.m_nSelectedAxis, 1);
}
