/*
 * Checks the weighted vibration levels shown for a typed acceleration and a frequency band, from
 * the text function through its gain tables to the dialog. The level is 20 log10(a / 1e-6 m/s²)
 * plus the band's gain in dB, and "-" stands for no result.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "ReferenceTables.h"
#include "evaluation/CISO8041CalcDlg.h"
#include "evaluation/Iso8041Levels.h"

namespace {

TEST(Iso8041Levels, ResultTextsForTypedValues) {
  // Band 10 adds 0.10 dB for Wd and takes off 6.33 dB for Wk, so 1 m/s² gives 120.10 and 113.67.
  // Halving the value lowers both by 6.02 dB.
  const struct {
    const char* text;
    int band;
    const char* wd;
    const char* wk;
  } cases[] = {
      {"1", 10, "120.10", "113.67"},       // 1 m/s² at 1 Hz: L = 120 dB
      {"0.01", 19, "68.13", "80.32"},      // 0.01 m/s² at 8 Hz: L = 80 dB
      {"0.5abc", 10, "114.08", "107.65"},  // the number before the first other character
      {"  1e-3", 36, "-10.00", "5.92"},
      {"+2", 0, "101.93", "95.91"},
      {"1,5", 10, "120.10", "113.67"},  // the decimal point is "."
      {"", 10, "-", "-"},
      {"abc", 10, "-", "-"},
      {"1", -1, "-", "-"},  // no band selected
      {"1", 37, "-", "-"},
      {"0", 10, "-", "-"},  // no level for 0 or a negative value
      {"-0.5", 10, "-", "-"},
      {"inf", 10, "-", "-"},
  };
  for (const auto& c : cases) {
    QString wd, wk;
    Iso8041ResultTexts(QString::fromUtf8(c.text), c.band, wd, wk);
    EXPECT_EQ(wd, QString::fromUtf8(c.wd)) << c.text << " " << c.band;
    EXPECT_EQ(wk, QString::fromUtf8(c.wk)) << c.text << " " << c.band;
  }
}

TEST(Iso8041Levels, TablesFollowTheAnalogueWeightings) {
  const auto rows = evaltest::ReadReferenceRows("iso_weighting.txt");
  int bands = 0;
  for (const auto& row : rows) {
    if (row[0] != "band") continue;
    const int k = row[1].toInt();
    // k indexes the tables below, so a row beyond them must end the test first.
    ASSERT_LT(k, kIso8041Bands);
    const double f = evaltest::Number(row[2]);
    // Nominal band centres are the exact frequencies rounded.
    EXPECT_NEAR(g_dIso8041BandHz[k] / f, 1.0, 0.03) << k;
    EXPECT_NEAR(g_dIso8041GainWd[k], evaltest::Number(row[3]), 0.01) << k;
    EXPECT_NEAR(g_dIso8041GainWk[k], evaltest::Number(row[4]), 0.01) << k;
    ++bands;
  }
  // Without this count, a reference file with no band rows would pass unnoticed.
  EXPECT_EQ(bands, 37);
}

TEST(ISO8041CalcDlg, RecalculatesOnEveryChange) {
  CISO8041CalcDlg dlg;
  QComboBox* band = dlg.BandCombo();
  ASSERT_EQ(band->count(), 37);
  EXPECT_EQ(band->itemText(0), "0.100");
  EXPECT_EQ(band->itemText(10), "1.000");
  EXPECT_EQ(band->itemText(36), "400.000");
  EXPECT_EQ(band->currentIndex(), -1);
  EXPECT_EQ(dlg.ResultWd()->text(), "-");
  EXPECT_EQ(dlg.ResultWk()->text(), "-");

  dlg.MeasuredRmsEdit()->setText("1");
  // A value without a band gives no level; selecting the band then has to calculate with the text
  // already typed.
  EXPECT_EQ(dlg.ResultWd()->text(), "-") << "no band selected yet";
  band->setCurrentIndex(10);
  EXPECT_EQ(dlg.ResultWd()->text(), "120.10");
  EXPECT_EQ(dlg.ResultWk()->text(), "113.67");
  // No events are processed between a change and its check, so the labels must be updated within
  // the setter call itself.
  band->setCurrentIndex(19);
  dlg.MeasuredRmsEdit()->setText("0.01");
  EXPECT_EQ(dlg.ResultWd()->text(), "68.13");
  EXPECT_EQ(dlg.ResultWk()->text(), "80.32");
  dlg.MeasuredRmsEdit()->clear();
  EXPECT_EQ(dlg.ResultWd()->text(), "-");
  EXPECT_EQ(dlg.ResultWk()->text(), "-");
}

}  // namespace
