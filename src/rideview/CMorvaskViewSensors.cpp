// The ride view's additional sensor channels: the menu of the channels a recording holds
// besides the three axes (button 1102), and the series builders, each of which reads its
// record of the wear-monitor recording (or the engine's load channels) and replaces the top
// chart's content with it.
#include <functional>
#include <memory>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "platform/CWaitCursor.h"
#include "projects/MeasKind.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideViewTexts.h"
#include "rideview/SensorSeries.h"
#include "tml/CTMLFileOstrel.h"

namespace {

// Loads the recording and reads one chart of it; the file object lives only for the read.
std::optional<SENSORCHART> ReadSensorFile(const QString& path,
                                          const std::function<std::optional<SENSORCHART>(const CTMLFileOstrel&)>& read) {
  // The recording is released when this function returns, so what the reader hands back must own
  // its data and not point into the file object.
  auto file = std::make_unique<CTMLFileOstrel>();
  // A recording that does not load and a reader that finds nothing both come back as nullopt; the
  // callers cannot tell them apart and draw nothing in either case.
  if (!file->Load(path, kTMLAllRecords)) return std::nullopt;
  return read(*file);
}

constexpr int kSensorsTextSecondZ = 277;
constexpr int kSensorsTextLoad = 467;
constexpr int kSensorsTextRopeLoads = 672;
// Ids 10 to 13 are the door currents, so the digital inputs start right after them: the input with
// zero-based index k has the id 14 + k, both in the menu entries and when DrawAdditionalSensor
// turns an id back into an index.
constexpr int kSensorsFirstInputId = 14;
constexpr COLORREF kSensorsSecondZColour = 0x800080;
constexpr COLORREF kSensorsLoadColour = 0x000000;
constexpr COLORREF kSensorsInputColour = 0x0000FF;

// The setting is read again at each call, so a changed unit takes effect with the next series
// drawn; a missing entry counts as unit 0.
int SensorsUnit(const char* key) { return GetProfileInt(QStringLiteral("Units"), QLatin1String(key), 0); }

constexpr int kSensorsTextInput = 1398;  // "Input %1"

// The field width of 2 pads one-digit numbers with a blank: number 3 becomes "Input  3" and number
// 12 "Input 12".
QString SensorsInputText(int number) { return UiTextOfId(kSensorsTextInput).arg(number, 2); }

// The entries that the wear-monitor recording's own records offer (ids 4 to 14 + 8k).
void AppendWearMonitorEntries(const CTMLFileOstrel& file, bool inputs,
                              std::vector<CMorvaskViewDlg::ADDSENSORENTRY>& entries) {
  // Each entry pairs a menu caption with the id that DrawAdditionalSensor switches on. The ids are
  // fixed and the menu positions are not, because a record that is missing or empty adds no entry.
  if (file.m_NumOfRopes.IsValid() && file.m_NumOfRopes.Get() > 0) entries.push_back({4, UiTextOfId(kSensorsTextRopeLoads)});
  if (file.m_DistanceData.IsValid() && file.m_DistanceData.GetLength() > 3)
    entries.push_back({5, QStringLiteral("%1 (APS)").arg(UiTextOfId(kRideTextDistance))});
  if (file.m_TractionData.IsValid() && file.m_TractionData.GetSampleCount() > 0)
    entries.push_back({6, QStringLiteral("Traction (engine current)")});
  // A factor of 0 would scale the whole door current to 0, so such a record is not offered even
  // when it holds data.
  if (file.m_DoorCurrent.IsValid() && file.m_DoorCurrent.m_fFactor[0] != 0.0f && file.m_DoorCurrent.GetLength() > 7)
    entries.push_back({7, QStringLiteral("Door current")});
  if (file.m_VTSampleCnt.IsValid() && file.m_VTSampleCnt.GetCount() > 0) entries.push_back({8, QStringLiteral("VT Counter")});
  if (file.m_ULTime.IsValid() && file.m_ULTime.GetCount() > 0) entries.push_back({9, QStringLiteral("Sample Time")});
  // The door index gives the id and the caption counts from 1: index 2 is offered as id 12 with
  // the text "Door 3 current". DrawAdditionalSensor subtracts the 10 again, so the two must change
  // together.
  for (int door = 0; door < CTMLFileOstrel::kDoors; ++door) {
    const CTMLQVItemTractionData& record = file.m_DoorACX[static_cast<size_t>(door)];
    if (record.IsValid() && record.GetSampleCount() > 0)
      entries.push_back({10 + door, QStringLiteral("Door %1 current").arg(door + 1)});
  }
  // The inputs are plotted from the evaluator and not from this file, so the caller passes in
  // whether the evaluator holds them; the record here only tells how many there are.
  if (!inputs || !file.m_StatusIO.IsValid()) return;
  // Eight inputs per byte of the input/output record.
  const int count = 8 * file.m_StatusIO.m_nSampleSize;
  // A sample size of 2 bytes gives 16 entries, the ids 14 to 29, captioned 1 to 16.
  for (int k = 0; k < count; ++k) entries.push_back({kSensorsFirstInputId + k, SensorsInputText(k + 1)});
}

}  // namespace

// Common end of the series builders: a chart that was not read stops at the && and never reaches
// DrawSensorChart. The defaults, no decimals and a factor of 1, serve the series that are drawn
// without a unit conversion.
static bool DrawReadSensorChart(CMorvaskViewDlg& view, const std::optional<SENSORCHART>& chart, int decimals = 0,
                                double factor = 1.0) {
  return chart && view.DrawSensorChart(*chart, decimals, factor);
}

bool CMorvaskViewDlg::AddVTCounterSeries(const QString& path) {
  // Checked before the file is touched, so that without a top chart no time goes into loading a
  // whole recording. The other builders start the same way.
  if (!m_chartDefs[0].pChart) return false;
  // The wait cursor lasts until the return and so covers both the loading and the drawing.
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, ReadVTCounterChart));
}

bool CMorvaskViewDlg::AddSampleTimeSeries(const QString& path) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, ReadSampleTimeChart));
}

bool CMorvaskViewDlg::AddDoorCurrentSeries(const QString& path) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  return DrawReadSensorChart(*this, ReadSensorFile(path, ReadDoorCurrentChart));
}

bool CMorvaskViewDlg::AddTractionCurrentSeries(const QString& path, int vector) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  // The lambda gives ReadTractionChart the one-argument form that ReadSensorFile calls, with the
  // vector number carried along.
  return DrawReadSensorChart(*this, ReadSensorFile(path, [vector](const CTMLFileOstrel& f) { return ReadTractionChart(f, vector); }));
}

bool CMorvaskViewDlg::AddTractionCurrentSeries2(const QString& path, int door) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  // The door number is the zero-based index, as DrawAdditionalSensor derives it from the id.
  return DrawReadSensorChart(*this, ReadSensorFile(path, [door](const CTMLFileOstrel& f) { return ReadDoorRecordChart(f, door); }));
}

bool CMorvaskViewDlg::AddSensorQuantitySeries(const QString& path, int decimals, const QString& unit, double factor,
                                              COLORREF colour, const QString& name) {
  if (!m_chartDefs[0].pChart) return false;
  CWaitCursor wait;
  // The reader may capture by reference because ReadSensorFile calls it before returning. The
  // factor goes to the reader and again to the drawing, and both have to get the same one.
  return DrawReadSensorChart(
      *this,
      ReadSensorFile(path, [&](const CTMLFileOstrel& f) { return ReadDistanceSensorChart(f, unit, factor, colour, name); }),
      decimals, factor);
}

bool CMorvaskViewDlg::AddLoadChannelSeries(int decimals, const QString& unit, double factor, const QString& name) {
  if (!m_chartDefs[0].pChart) return false;
  // The load channels are already in the evaluator, so this builder needs neither a path nor a
  // file to load.
  return DrawReadSensorChart(*this, ReadLoadChannelChart(m_evaluator, unit, factor, name), decimals, factor);
}

// --- The additional-sensor menu --------------------------------------------------------------

std::vector<CMorvaskViewDlg::ADDSENSORENTRY> CMorvaskViewDlg::AdditionalSensorEntries() const {
  std::vector<ADDSENSORENTRY> entries;
  // Held as double so that the comparison below is a true ratio: 2000 raw and 8000 fast samples
  // give 0.25 and the entry is offered, equal counts give 1.0 and it is not. The test for a fast
  // count above 0 comes first and keeps the division from a zero divisor.
  const double zCount = m_evaluator.GetCount(RIDEQ_ACC_Z);
  const double fastCount = m_evaluator.GetCount(RIDEQ_ACC_Z_FAST);
  // Only a channel sampled faster than raw Z is a second Z axis.
  if (fastCount > 0 && zCount / fastCount < 1.0) entries.push_back({1, UiTextOfId(kSensorsTextSecondZ)});
  if (m_evaluator.GetCount(RIDEQ_SOUND) > 0) entries.push_back({2, UiTextOfId(kRideTextSoundLevel)});
  if (m_evaluator.GetCount(RIDEQ_AUX27) > 0) entries.push_back({3, UiTextOfId(kSensorsTextLoad)});
  // For the other kinds id 4 depends on the evaluator's load channels instead of the file's rope
  // count, and the return here spares them the file read. Drawing id 4 takes the evaluator's
  // channels for both.
  if (m_measurement.kind != MEASKIND_OSTREL) {
    if (m_evaluator.m_nLoadChannels > 0) entries.push_back({4, UiTextOfId(kSensorsTextRopeLoads)});
    return entries;
  }
  // The wear monitor's records are read again; a file that does not load offers nothing more.
  auto file = std::make_unique<CTMLFileOstrel>();
  // The entries gathered from the evaluator above stay in the list even when this load fails.
  if (file->Load(m_measurement.path, kTMLAllRecords))
    AppendWearMonitorEntries(*file, m_evaluator.GetCount(RIDEQ_AUX28) > 0, entries);
  return entries;
}

// The result tells whether the id is known, not whether something was drawn: the results of the
// Add functions are not looked at, so a recording that cannot be read still gives true.
bool CMorvaskViewDlg::DrawAdditionalSensor(int id) {
  const int acc = SensorsUnit("Acceleration");
  const int load = SensorsUnit("Load");
  const int distance = SensorsUnit("Distance");
  const QString path = m_measurement.path;
  CWaitCursor wait;
  switch (id) {
    case 1:
      PlotQuantity(0, RIDEQ_ACC_Z_FAST, GetAccUnitDecimals(acc), GetAccUnitName(acc), GetAccUnitFactor(ACC_MS2, acc),
                   kSensorsSecondZColour, UiTextOfId(kSensorsTextSecondZ));
      break;
    case 2:
      PlotQuantity(0, RIDEQ_SOUND, 1, QStringLiteral("dB(A)"), 1.0,
                   SettingColour("SoundChart", "ChartColor"),
                   UiTextOfId(kRideTextSoundLevel));
      break;
    case 3:
      PlotQuantity(0, RIDEQ_AUX27, GetLoadUnitDecimals(load), GetLoadUnitName(load), GetLoadUnitFactor(LOAD_KG, load),
                   kSensorsLoadColour, UiTextOfId(kSensorsTextLoad));
      break;
    case 4:
      AddLoadChannelSeries(GetLoadUnitDecimals(load), GetLoadUnitName(load), GetLoadUnitFactor(LOAD_KG, load),
                           UiTextOfId(kSensorsTextRopeLoads));
      break;
    case 5:
      AddSensorQuantitySeries(path, GetDistanceUnitDecimals(distance), GetDistanceUnitName(distance),
                              GetDistanceUnitFactor(DIST_M, distance),
                              SettingColour("VR3Chart", "ChartColorDistance"),
                              UiTextOfId(kRideTextDistance));
      break;
    case 6: AddTractionCurrentSeries(path, 0); break;
    case 7: AddDoorCurrentSeries(path); break;
    case 8: AddVTCounterSeries(path); break;
    case 9: AddSampleTimeSeries(path); break;
    // Undoes the menu's numbering: id 12 is door index 2.
    case 10: case 11: case 12: case 13: AddTractionCurrentSeries2(path, id - 10); break;
    default:
      // Accepts 32 inputs, the ids 14 to 45. An unknown id leaves before the axis scaling and the
      // travel selection below, so the view stays as it was.
      if (id < kSensorsFirstInputId || id >= kSensorsFirstInputId + 32) return false;
      // The third argument, which carries the decimals in the cases above, is the zero-based input
      // index here, while the caption counts from 1: id 20 passes 6 and is captioned as input 7.
      PlotQuantity(0, RIDEQ_AUX28, id - kSensorsFirstInputId, QString(), 1.0, kSensorsInputColour,
                   SensorsInputText(id - kSensorsFirstInputId + 1));
      break;
  }
  // Reached for every known id: the axes are scaled for the new content first, then the current
  // travel is selected again on it.
  ApplyAxisScaling();
  SelectTravel(m_nCurrentTravel, true);
  return true;
}

void CMorvaskViewDlg::OnAddSensor() {
  const std::vector<ADDSENSORENTRY> entries = AdditionalSensorEntries();
  if (entries.empty()) return;
  QStringList items;
  for (const ADDSENSORENTRY& entry : entries) items.push_back(entry.strText);
  const int chosen = ChooseFromButtonMenu(IDC_ADD_SENSOR, items);
  // The menu counts from 1, so 0 or less means that nothing was chosen. The choice is a position
  // and not an id: with the ids 2 and 5 on offer, choice 2 is index 1 and draws id 5.
  if (chosen < 1 || chosen > static_cast<int>(entries.size())) return;
  DrawAdditionalSensor(entries[static_cast<size_t>(chosen - 1)].nId);
}
