// Opens the sound tab on a campaign's sound file in the ISO 11201 method with three positions
// and their levels and saves two pictures, to look at:
//   escalator_sound_shot FIRST.png SECOND.png
// FIRST: no K2A yet, "Please insert a value!" shows; SECOND: K2A 2.5, "Selection not
// applicable" shows. The second state also stays on screen for a moment when a display is
// there (xvfb-run + import).
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "EscalatorTestRecordings.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorSoundDlg.h"
#include "escalator/CListCtrlTimEx.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) return 2;
  if (!LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))) return 2;

  QTemporaryDir dir;
  const QString campaign = escalatortest::MakeCampaign(dir.path());
  if (campaign.isEmpty()) return 1;
  QWidget main;
  main.resize(1400, 800);
  MEASUREMENTREF ref;
  ref.path = escalatortest::SoundPath(campaign);
  ref.measName = QStringLiteral("Sound");
  main.setWindowTitle(QStringLiteral("Sound | Escalator Analysis (AddOn)"));
  auto* tab = new CEscalatorSoundDlg(ref, &main);
  if (!tab->OnInitDialog()) return 1;
  tab->resize(main.size());
  const auto type = [tab](int id, const char* text) {
    static_cast<QLineEdit*>(tab->Control(id))->setText(QString::fromUtf8(text));
  };
  type(CEscalatorSoundDlg::IDC_RQ_MANUFACTURER, "Meter Co/SLM 2");
  type(CEscalatorSoundDlg::IDC_RQ_SERIAL, "A-10442");
  type(CEscalatorSoundDlg::IDC_ISO11201_MANUFACTURER, "Meter Co/SLM 1");
  type(CEscalatorSoundDlg::IDC_POSITION_COUNT, "1");
  tab->OnMethodChosen(1);
  const auto cell = [tab](int row, int column, const char* text) {
    tab->List()->SetItemText(row, column, QString::fromUtf8(text));
    tab->OnSoundListEdit(static_cast<WPARAM>(row), static_cast<LPARAM>(column));
  };
  const CEscalatorSoundDlg::SOUNDCOLUMNS& c = tab->Columns();
  const char* ambient[] = {"50,0", "49.5", "51"};
  for (int row = 0; row < 3; ++row) {
    cell(row, 2, ambient[row]);
    cell(row, c.rqUp, "58");
    cell(row, c.rqDown, "57.5");
    cell(row, c.iso11201Up, "61.2");
    cell(row, c.iso11201Down, "60.8");
  }
  cell(2, 1, "4.5");
  type(CEscalatorSoundDlg::IDC_UNCERTAINTY, "1.5");
  main.show();
  QApplication::processEvents();
  if (!main.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  type(CEscalatorSoundDlg::IDC_INDICATOR_K2A, "2.5");
  QApplication::processEvents();
  const bool saved = main.grab().save(QString::fromLocal8Bit(argv[2]));
  QTest::qWait(3000);  // stays on screen for a grabber of the whole display
  return saved ? 0 : 1;
}
