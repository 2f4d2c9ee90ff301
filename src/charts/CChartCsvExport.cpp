/*
 * Exports one measurement file as CSV text in two steps: Load reads the file into the object for
 * its kind, and Write turns that object into a header line and one line per sample. At most one of
 * the three file pointers is set at a time, and Write chooses its columns by which one it is. The
 * unit text and factor affect load measurements only; force and sound have fixed units.
 */
#include "charts/CChartCsvExport.h"

#include "charts/LoadChannels.h"
#include "core/LanguageStrings.h"
#include "projects/MeasKind.h"
#include "tml/CTMLFileBRKForce.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TMLRecordFlags.h"

namespace {

// Turns a sample's index into seconds: sample 21 stands at 4.0 s.
constexpr double kForceSamplesPerSecond = 5.25;

}  // namespace

CChartCsvExport::CChartCsvExport() = default;
CChartCsvExport::~CChartCsvExport() = default;

bool CChartCsvExport::IsExportable(int kind) noexcept {
  return kind == MEASKIND_FORCE || kind == MEASKIND_SOUND || kind == MEASKIND_LOAD_MEAS;
}

bool CChartCsvExport::Load(int kind, const QString& path) {
  // All three are dropped first, since Write takes the first one set and would otherwise export an
  // earlier measurement.
  m_pForce.reset();
  m_pSound.reset();
  m_pLoad.reset();
  switch (kind) {
    case MEASKIND_FORCE:
      m_pForce = std::make_unique<CTMLFileBRKForce>();
      return m_pForce->Load(path);
    case MEASKIND_SOUND:
      m_pSound = std::make_unique<CTMLFileSound>();
      return m_pSound->Load(path, kTMLAllRecords);
    case MEASKIND_LOAD_MEAS:
      m_pLoad = std::make_unique<CTMLFileTAVContinousData>();
      return m_pLoad->Load(path, kTMLAllRecords);
    default:
      return false;
  }
}

bool CChartCsvExport::Write(const QString& outPath, const QString& unitText, double unitFactor,
                            const CSVSEPARATORS& separators, QString& error) const {
  if (!m_pForce && !m_pSound && !m_pLoad) {
    error = UiTextOfId(1051);
    return false;
  }
  return WriteCsvTextFile(outPath, separators, [&](CCsvTextWriter& line) {
    bool ok = true;
    line.Text(CsvTimeHeader());
    if (m_pForce) {
      line.Text(QStringLiteral("Force [N]"));
      ok = line.End();
      const std::uint32_t count = m_pForce->m_Measurement.GetSampleCount();
      // A line that fails to end clears ok, which stops the loop and is passed on as the writer's
      // result.
      for (std::uint32_t i = 0; ok && i < count; ++i) {
        line.Number(i / kForceSamplesPerSecond);
        line.Number(m_pForce->m_Measurement.GetValue(i));
        ok = line.End();
      }
    } else if (m_pSound) {
      line.Text(QStringLiteral("Sound [dB]"));
      ok = line.End();
      const std::uint32_t count = m_pSound->m_Measurement.GetSampleCount();
      for (std::uint32_t i = 0; ok && i < count; ++i) {
        double time = 0.0;
        double level = 0.0;
        // A sample that cannot be read is left out without ending the export; the times of the
        // others stay right because each sample brings its own.
        if (!m_pSound->m_Measurement.GetSample(i, time, level)) continue;
        line.Number(time);
        line.Number(level);
        ok = line.End();
      }
    } else {
      const std::vector<int> channels = ActiveLoadChannels(m_pLoad->m_SensorData);
      // Channels count from 0 in the data and from 1 in the header, so channel 0 is headed "CH
      // 01". The rows go through the same list, which keeps values under their headings.
      for (int ch : channels) line.Text(QString::asprintf("CH %02d [%s]", ch + 1, qUtf8Printable(unitText)));
      ok = line.End();
      const CTMLTAVItemContinousData& data = m_pLoad->m_Measurement;
      const unsigned count = data.GetSampleCount();
      // Without a positive rate the time column shows the sample index, and a division by zero is
      // avoided.
      const double rate = data.m_dRate > 0.0 ? data.m_dRate : 1.0;
      for (unsigned i = 0; ok && i < count; ++i) {
        line.Number(i / rate);
        for (int ch : channels) line.Number(data.GetValue(i, static_cast<unsigned>(ch)) * unitFactor);
        ok = line.End();
      }
    }
    return ok;
  }, error);
}
