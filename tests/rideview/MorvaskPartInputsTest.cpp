// The rotating-part inputs: the drive speed and the free parts' frequencies read in the user's
// locale (or C), refused when no finite, non-negative number; the same value again or the
// panel's own writing recomputes nothing; the captions go to the profile; the harmonics option.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>

#include "RideViewFixture.h"
#include "core/Profile.h"

namespace {

struct PARTINPUTVIEW : RIDEVIEWFIXTURE {
  PARTINPUTVIEW() : RIDEVIEWFIXTURE(QStringLiteral("/nonexistent/ride.tml"), Project()) {
    QSettings().remove(QStringLiteral("FFT"));
    view->FillRotatingParts();
  }
  static PROJECTRECORD Project() {
    PROJECTRECORD project;
    project.SuspIn = 2, project.SuspOut = 1, project.GearOut = 1, project.GearIn = 1;
    project.DiaTraction = 500.0;
    return project;
  }
  void Type(int id, const QString& text) { qobject_cast<QLineEdit*>(view->Control(id))->setText(text); }
  // "1.5" in the user's decimal separator.
  static QString Decimal(const char* text) { return QString::fromLatin1(text).replace(u'.', QLocale().decimalPoint()); }
};

}  // namespace

TEST(MorvaskPartInputs, DriveSpeedIsReadInTheUsersLocaleAndRefusesWhatIsNoSpeed) {
  PARTINPUTVIEW f;
  f.Type(1107, PARTINPUTVIEW::Decimal("1450.5"));
  EXPECT_TRUE(f.view->m_bEngineSpeedGiven);
  EXPECT_FLOAT_EQ(f.view->m_fEngineRpm, 1450.5f);
  const char* refused[] = {"abc", "", "-5", "inf", "nan", "1e40"};
  for (const char* text : refused) {
    f.view->m_bEngineSpeedGiven = false;
    f.Type(1107, QString::fromLatin1(text));
    EXPECT_FALSE(f.view->m_bEngineSpeedGiven) << text;
    EXPECT_FLOAT_EQ(f.view->m_fEngineRpm, 1450.5f) << text;
  }
  // The C form is read as well.
  f.Type(1107, QStringLiteral("960.25"));
  EXPECT_FLOAT_EQ(f.view->m_fEngineRpm, 960.25f);
}

TEST(MorvaskPartInputs, FrequenciesSwitchTheirPartToTheFrequency) {
  PARTINPUTVIEW f;
  ASSERT_TRUE(f.view->m_bDiaOptCarGiven);
  f.Type(1359, PARTINPUTVIEW::Decimal("1.5"));
  EXPECT_FALSE(f.view->m_bDiaOptCarGiven);
  EXPECT_DOUBLE_EQ(f.view->m_dFreqOptCar, 1.5);
  f.Type(1360, PARTINPUTVIEW::Decimal("2.25"));
  EXPECT_FALSE(f.view->m_bDiaOptRopeGiven);
  EXPECT_DOUBLE_EQ(f.view->m_dFreqOptRope, 2.25);
  // Text that is no frequency, or the same frequency again, changes nothing.
  for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral("-1"), PARTINPUTVIEW::Decimal("2.25")}) {
    f.view->m_bDiaOptRopeGiven = true;
    f.Type(1360, text);
    EXPECT_TRUE(f.view->m_bDiaOptRopeGiven) << text.toStdString();
    EXPECT_DOUBLE_EQ(f.view->m_dFreqOptRope, 2.25) << text.toStdString();
  }
}

TEST(MorvaskPartInputs, ThePanelsOwnWritingIsNoInput) {
  PARTINPUTVIEW f;
  // The recomputation writes the drive speed and the rope part's frequency into their edits.
  f.view->UpdateRotatingParts();
  EXPECT_FALSE(qobject_cast<QLineEdit*>(f.view->Control(1107))->text().isEmpty());
  EXPECT_FALSE(f.view->m_bEngineSpeedGiven);
  EXPECT_TRUE(f.view->m_bDiaOptCarGiven);
  EXPECT_TRUE(f.view->m_bDiaOptRopeGiven);
}

TEST(MorvaskPartInputs, CaptionsGoToTheProfileOnEveryChange) {
  PARTINPUTVIEW f;
  const struct {
    int edit;
    const char* key;
  } captions[] = {{1357, "CARTEXT"}, {1358, "ROPETEXT"}};
  for (const auto& c : captions) {
    f.Type(c.edit, QStringLiteral("Gov"));
    EXPECT_EQ(GetProfileString(QStringLiteral("FFT"), QLatin1String(c.key), QString()), QStringLiteral("Gov")) << c.key;
    f.Type(c.edit, QStringLiteral("Gove"));
    EXPECT_EQ(GetProfileString(QStringLiteral("FFT"), QLatin1String(c.key), QString()), QStringLiteral("Gove")) << c.key;
  }
  QSettings().remove(QStringLiteral("FFT"));
}

TEST(MorvaskPartInputs, HarmonicsOptionTogglesTheFlagAndTheBox) {
  PARTINPUTVIEW f;
  auto* box = qobject_cast<QAbstractButton*>(f.view->Control(CMorvaskViewDlg::IDC_SHOW_HARMONICS));
  for (bool expected : {true, false, true}) {
    box->click();
    EXPECT_EQ(f.view->m_bShowHarmonics, expected);
    EXPECT_EQ(box->isChecked(), expected);
  }
}
