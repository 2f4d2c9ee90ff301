/*
 * Runs the page in a controlled setting: SetUp replaces the folder, clock and message boxes and
 * puts the simulated units on the bridge. ConnectAll then builds the page and links the units, and
 * the lookups read its rows and recorded messages. TearDown clears the shared state for the next
 * test.
 */
#include "NadrPageFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "platform/WallClock.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"
#include "sim/SimInstrumentBlocks.h"
#include "support/WaitUntil.h"

namespace nadrtest {

std::vector<uint8_t> DOVBlock(QDate calibrated, uint8_t memoryCode, uint8_t batteryCode) {
  return SimControlUnitBlock(calibrated, memoryCode, batteryCode);
}

std::vector<uint8_t> KL2Block(QDate calibrated) { return SimSensorUnitBlock(calibrated); }

std::vector<uint8_t> TAVBlock(QDate calibrated) { return SimInspectionLoadBlock(calibrated); }

void NadrPage::SetUp() {
  ASSERT_TRUE(m_dir.isValid());
  g_strNADRFolder = m_dir.filePath("NADR");
  ASSERT_TRUE(QDir().mkpath(g_strNADRFolder + "/Temp"));
  QSettings().remove("Bluetooth");
  QSettings().remove("SerialPorts");
  SetWallClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
  SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
    m_boxes.push_back(request);
    if (m_answers.empty()) return int(IDOK);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  });
  // Same date as the fixed clock above, so ages are exact: the sensor unit's block is dated
  // 2025-12-13, a day over a year, the load device's 2025-12-14.
  const QDate today(2026, 12, 14);
  m_dov.SetBlock(DOVBlock(today.addDays(-100), 1, 1));
  m_dov.SetVersion(1, 4, 4);
  m_kl2.SetBlock(KL2Block(today.addDays(-366)));
  m_kl2.SetVersion(2, 4, 2);
  m_tav.SetBlock(TAVBlock(today.addDays(-365)));
  m_tav.SetVersion(3, 7, 4);
  m_bridge.AddDevice(kVid, kDOVPid, QString("DOV0001"), &m_dov);
  m_bridge.AddDevice(kVid, kKL2Pid, QString("KL20001"), &m_kl2);
  m_bridge.AddDevice(kVid, kTAVPid, QString("TAV0001"), &m_tav);
}

void NadrPage::TearDown() {
  // The page goes first, while the folder, clock and handler are still in place.
  m_page.reset();
  g_strNADRFolder.clear();
  SetMessageBoxHandler({});
  SetWallClock({});
  QSettings().remove("Firmware");
}

void NadrPage::MakePage() {
  m_page = std::make_unique<CNadrDOVDlg>();
  m_page->resize(900, 700);
}

void NadrPage::Connect(NADRUNIT unit) {
  // Indexed by NADRUNIT's value, so this order has to follow the enum.
  const int ids[] = {CNadrDOVDlg::IDC_TAV_CONNECT, CNadrDOVDlg::IDC_KL2_CONNECT, CNadrDOVDlg::IDC_DOV_CONNECT};
  m_page->Button(ids[unit])->click();
  ASSERT_TRUE(WaitIdle(unit));
}

bool NadrPage::WaitIdle(NADRUNIT unit) {
  return WaitUntil([&] { return !m_page->Units().IsThreadRunning(unit); });
}

QString NadrPage::Text(int id) const { return static_cast<QLabel*>(m_page->Control(id))->text(); }

void NadrScenarioPage::FillUnits(const CSimNadrScenario& scenario, const std::map<QString, QByteArray>& replace) {
  CSimFileSystem files[3];
  QString error;
  ASSERT_TRUE(scenario.Fill(files[0], files[1], files[2], &error)) << error.toStdString();
  CSimFileSystem* units[] = {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()};
  // `unit` follows the order of Fill's arguments, not NADRUNIT. Index 1, the sensor unit, alone
  // takes replacements; a path in `replace` that the scenario lacks adds nothing.
  for (int unit = 0; unit < 3; ++unit)
    for (const auto& [path, bytes] : files[unit].Files()) {
      const auto swapped = replace.find(path);
      units[unit]->AddFile(path, unit == 1 && swapped != replace.end() ? swapped->second : bytes);
    }
}

void NadrScenarioPage::ConnectAll() {
  MakePage();
  Connect(NADRUNIT_KL2);
  Connect(NADRUNIT_TAV);
  m_recorder = std::make_unique<testsupport::CMessageRecorder>(m_page.get());
  Connect(NADRUNIT_DOV);
  // The listing starts the sync steps, so an idle check alone could pass before their jobs begin.
  ASSERT_TRUE(WaitUntil([&] { return m_page->IsSyncDone(NADRUNIT_KL2) && m_page->IsSyncDone(NADRUNIT_TAV); }));
  ASSERT_TRUE(WaitIdle(NADRUNIT_KL2) && WaitIdle(NADRUNIT_TAV));
}

const NADRMEASLISTITEM& NadrScenarioPage::Record(const QString& d) const {
  for (const NADRMEASLISTITEM& r : m_page->Rows())
    if (r.strFolder == d) return r;
  // Static, because the returned reference must outlive this call.
  static const NADRMEASLISTITEM none;
  return none;
}

QString NadrScenarioPage::Cell(const QString& d, int column) const {
  for (int row = 0; row < m_page->List()->GetItemCount(); ++row) {
    // A record may have no row, so the item data carries its index; -1 would become a huge value
    // here and fail the bound check.
    const auto index = static_cast<std::size_t>(m_page->List()->GetItemData(row));
    if (index < m_page->Rows().size() && m_page->Rows()[index].strFolder == d) return m_page->List()->GetItemText(row, column);
  }
  return {};
}

// Needs m_recorder set; values keep the recorded order, so a repeated lParam appears repeatedly.
std::vector<LPARAM> NadrScenarioPage::Recorded(unsigned message) {
  std::vector<LPARAM> values;
  for (const testsupport::RECORDEDMESSAGE& m : m_recorder->Messages())
    if (m.message == message) values.push_back(m.lParam);
  return values;
}

}  // namespace nadrtest
