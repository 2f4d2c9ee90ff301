// The 12-channel unit page's live display and recording: the tensioning aid's bar chart, the
// time chart of the loads, and the recording thread that streams every frame into a load
// measurement file and files it into the current project.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "charts/CChartCtrl.h"
#include "charts/ChartLooks.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/UnitSystem.h"
#include "core/SettingDefaults.h"
#include "pages/CPV12Dlg.h"
#include "pages/RecordingStore.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/ThreadHandOver.h"
#include "projects/ProjectFolders.h"
#include "tml/CTMLFileTAVContinousData.h"

namespace {
int PV12LoadUnit() { return ReadSettingInt("Units", "Load"); }
}  // namespace

QString CPV12Dlg::BarLabel(int channel) const { return m_barLabels[static_cast<size_t>(channel)]; }

// Both modes share one chart widget. clearPlottables deletes the time chart's lines, so their
// pointers are nulled here, and OnPv12LiveData tests m_lines[0] before it draws; BuildTimeChart
// does the same for m_bars.
void CPV12Dlg::BuildTensioningChart() {
  m_pChart->clearPlottables();
  m_pChart->clearItems();
  m_lines.fill(nullptr);
  m_pChart->setBackground(palette().button());
  QFont font(QStringLiteral("Arial Black"), 12);
  QCPAxis* x = m_pChart->GetBottomAxis();
  QCPAxis* y = m_pChart->GetLeftAxis();
  // Bars sit at 1 to 12, so 0 to 13 leaves a margin on both sides; with the width of 0.6 the first
  // bar covers 0.7 to 1.3.
  x->setRange(0, 13);
  y->setRange(-50, 50);
  y->setLabel(QStringLiteral("%1 [%]").arg(UiTextOfId(368)));
  x->setLabel(QString());
  x->setTickLabelFont(font);
  y->setTickLabelFont(font);
  y->setLabelFont(font);
  auto ticker = QSharedPointer<QCPAxisTickerText>::create();
  for (int k = 0; k < kPV12Channels; ++k) {
    m_barLabels[static_cast<size_t>(k)] = QString::number(k + 1);
    ticker->addTick(k + 1, m_barLabels[static_cast<size_t>(k)]);
    auto* bars = new QCPBars(x, y);
    bars->setWidth(0.6);
    bars->setPen(Qt::NoPen);
    bars->setBrush(ChartColor(kPV12OutsideColour));
    bars->setData(QVector<double>{double(k + 1)}, QVector<double>{0.0});
    m_bars[static_cast<size_t>(k)] = bars;
  }
  x->setTicker(ticker);
  auto* zero = new QCPItemLine(m_pChart);
  zero->setPen(QPen(Qt::black, 2));
  zero->start->setCoords(0, 0);
  zero->end->setCoords(13, 0);
  m_pChart->replot();
}

void CPV12Dlg::BuildTimeChart() {
  m_pChart->clearPlottables();
  m_pChart->clearItems();
  m_bars.fill(nullptr);
  m_pChart->setBackground(palette().base());
  QCPAxis* x = m_pChart->GetBottomAxis();
  QCPAxis* y = m_pChart->GetLeftAxis();
  // Ticker and fonts are set back because the tensioning chart leaves its channel labels and its
  // own font on the same axes.
  x->setTicker(QSharedPointer<QCPAxisTicker>::create());
  x->setTickLabelFont(font());
  y->setTickLabelFont(font());
  y->setLabelFont(font());
  x->setLabel(QStringLiteral("%1 [s]").arg(UiTextOfId(190)));
  y->setLabel(QStringLiteral("%1 [%2]").arg(UiTextOfId(237), GetLoadUnitName(PV12LoadUnit())));
  x->setRange(0, 60);
  y->setRange(0, 1000);
  for (int k = 0; k < kPV12Channels; ++k) {
    const auto colour = static_cast<COLORREF>(LoadChannelColourSetting(k + 1));
    m_lines[static_cast<size_t>(k)] = m_pChart->CreateLineSeries(QStringLiteral("CH %1").arg(k + 1, 2, 10, QLatin1Char('0')),
                                                                 colour, 1, 0);
  }
  // Twelve channels in three columns of four, within the chart's height.
  StackLegendInColumns(m_pChart->legend, 4);
  m_pChart->legend->setVisible(true);
  m_pChart->replot();
}

// The limit field serves both modes, as minutes of recording or as a percentage for the tension
// bars. During a run only the button's caption changes; it stays enabled, since a second press is
// what stops the recording.
void CPV12Dlg::UpdateRecordControls() {
  auto* limitLabel = static_cast<QLabel*>(Control(IDC_LIMIT_LABEL));
  auto* limitUnit = static_cast<QLabel*>(Control(IDC_LIMIT_UNIT));
  limitLabel->setText(UiTextOfId(m_bMeasurementMode ? 190 : 493));
  limitUnit->setText(m_bMeasurementMode ? QStringLiteral("min") : QStringLiteral("%"));
  if (m_bRun) {
    m_pRecord->setText(UiTextOfId(298));
  } else if (m_bMeasurementMode) {
    const QString name = m_project.DataID == -1 ? QString() : m_project.Name;
    // UI text 776 names no project; 1561 puts the project's name where the language wants it.
    m_pRecord->setText(name.isEmpty() ? UiTextOfId(776) : UiTextOfId(1561).arg(name));
    // A DataID of -1 means no project is chosen. A measurement needs a project and a connection, a
    // tensioning run only the connection.
    m_pRecord->setEnabled(m_project.DataID != -1 && IsConnected());
  } else {
    m_pRecord->setText(UiTextOfId(494));
    m_pRecord->setEnabled(IsConnected());
  }
}

void CPV12Dlg::OnModeToggle() {
  m_bMeasurementMode = m_pMode->isChecked();
  UpdateRecordControls();
  if (m_bMeasurementMode) {
    BuildTimeChart();
  } else {
    // BuildTensioningChart leaves the legend's visibility alone, so it is hidden here.
    m_pChart->legend->setVisible(false);
    BuildTensioningChart();
  }
}

void CPV12Dlg::OnRecord() {
  if (m_bRun) {
    StopRecording();
    return;
  }
  if (m_bBusy || !m_device.IsOpen()) return;
  // Yes writes the settings before recording, No records without writing them, Cancel starts
  // nothing.
  if (m_bEdited) {
    const int answer = ShowMessageBox(this, UiTextOfId(346), UiTextOfId(149), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      if (!WriteSettings()) return;
      JoinThreads();  // the written image is read back first
    }
  }
  // Text that is no number leaves the previous limit in force.
  if (const auto limit = ParseUiNumber(m_pLimit->text())) m_dLimit = *limit;
  if (m_bMeasurementMode) BuildTimeChart();
  bool expected = false;
  // The flag is tested and set in one step, since other work may have taken it during the question
  // and the writing above. From here RecordThread owns it and clears it in finish.
  if (!m_bBusy.compare_exchange_strong(expected, true)) return;
  m_nStartTick = CClock::Get().TickMs();
  m_nReference = -1;
  // Set before the thread starts, because RecordThread leaves its loop as soon as this is false.
  m_bRun = true;
  // Assigning to a std::thread that is still joinable ends the program. The earlier thread has
  // cleared the busy flag already, so this wait is short.
  if (m_recordThread.joinable()) m_recordThread.join();
  m_recordThread = std::thread([this] { RecordThread(); });
  m_pLimit->setEnabled(false);
  m_pMode->setEnabled(false);
  UpdateRecordControls();
}

// Only asks the thread to end: it sees the cleared flag after the frame it is reading, then stops
// the stream and files the recording. The busy flag stays set meanwhile, so OnRecord refuses a new
// start.
void CPV12Dlg::StopRecording() {
  m_bRun = false;
  m_pLimit->setEnabled(true);
  m_pMode->setEnabled(true);
  UpdateRecordControls();
}

// After a lost stream or a failed write m_bRun is still set and the controls need their reset;
// after a stop by the user or the time limit that has happened already. An empty text means
// nothing to report.
void CPV12Dlg::OnRecordingEnded(const QString& text) {
  if (m_bRun) StopRecording();
  if (!text.isEmpty()) ShowMessageBox(this, text, UiTextOfId(182), MB_OK | MB_ICONERROR);
}

void CPV12Dlg::RecordThread() {
  // The busy flag was set by the start; the thread clears it when it ends.
  QStringList problems;
  // The page hears of the end before the busy flag falls, so that whoever waits for the flag
  // finds the end's message queued.
  auto finish = [this, &problems] {
    HandOverTo(this, [this, text = problems.join(QStringLiteral("\n\n"))] { OnRecordingEnded(text); });
    m_bBusy = false;
  };
  const QString temporary = TemporaryPath();
  CTMLFileTAVContinousData file;
  // The setup is read and the file begun before the stream starts, so that the first frame has an
  // open file to go into.
  const PV12RECORDSETUP setup = PV12SetupOf(m_device, m_device.GetVersion());
  if (temporary.isEmpty() || !BeginPV12File(file, setup, QDateTime::currentDateTime(), temporary)) {
    problems << UiTextOfId(1213);
    finish();
    return;
  }
  if (!m_device.StartStream()) {
    file.Close();
    QFile::remove(temporary);
    finish();
    return;
  }
  CPV12LiveAverage average;
  uint32_t records = 0;
  uint32_t bytes = 0;
  bool lost = false;
  bool writeFailed = false;
  PV12FRAMEBYTES frame{};
  while (m_bRun && !m_bStopThreads) {
    const CPV12Device::FRAME result = m_device.ReadFrame(frame);
    if (result == CPV12Device::FRAME::TimedOut) {
      lost = true;
      break;
    }
    // Every frame read is kept, a bad one too.
    const auto record = PV12FrameRecord(records++, frame);
    if (!file.Write(record.data(), static_cast<int64_t>(record.size()))) {
      writeFailed = true;
      break;
    }
    bytes += static_cast<uint32_t>(record.size());
    // A bad frame is in the file by now, with its own record number, but is kept out of the
    // average and the display.
    if (result != CPV12Device::FRAME::Good) continue;
    if (const auto live = average.Add(frame)) PostMessage(this, WM_PV12_LIVE_DATA, 0, 0, MakeMessagePayload(*live));
  }
  m_device.Stop();
  // A lost stream still keeps what came before it.
  const bool saved = !writeFailed && file.EndStreamingSave(bytes);
  // Copied once, so that the folder and the message to the page name the same project even if the
  // selection changes meanwhile.
  const int dataId = m_nProjectDataId;
  const QString project = ProjectFolderOfDataDir(ProjectDataDirName(dataId));
  const QString stored =
      saved ? StoreRecordingInProject(temporary, project, QStringLiteral("Load"), QStringLiteral("MEAS"),
                                      NextRecordingNumber(project))
            : QString();
  if (lost) problems << UiTextOfId(1214);
  if (stored.isEmpty())
    problems << UiTextOfId(1215);
  else
    PostMessage(this, WM_ADD_LOAD_FILE, static_cast<WPARAM>(dataId), 0, MakeMessagePayload(stored));
  finish();
}

LRESULT CPV12Dlg::OnPv12LiveData(PROGRAMMESSAGE& msg) {
  const std::optional<PV12LOADRECORD> record = msg.TakePayload<PV12LOADRECORD>();
  if (!record) return 0;
  const bool variant = m_device.IsVariant();
  // The count comes from the instrument and bounds the array accesses, so it is held to 0 to 12; a
  // reported 16 would give 12.
  const int sensors = std::clamp(variant ? int(m_device.m_VariantConfig.nSensors) : int(m_device.m_Config.bySensors), 0,
                                 kPV12Channels);
  const double factor = GetLoadUnitFactor(LOAD_KG, PV12LoadUnit());
  if (m_bMeasurementMode) {
    if (m_lines[0] == nullptr) return 0;
    const int64_t now = CClock::Get().TickMs();
    // The limit counts in whole minutes: 2.7 becomes 2, so the end lies 120000 ms after the start.
    const int64_t end = m_nStartTick + static_cast<int64_t>(std::floor(m_dLimit)) * 60000;
    const double t = static_cast<double>(now - m_nStartTick) / 1000.0;
    if (now <= end) {
      for (int k = 0; k < sensors; ++k)
        m_lines[static_cast<size_t>(k)]->addData(t, record->channels[static_cast<size_t>(k)].nLoad * factor);
      m_pChart->rescaleAxes();
      // A little room above and below, so that no line runs along the axis.
      m_pChart->GetLeftAxis()->scaleRange(1.1, m_pChart->GetLeftAxis()->range().center());
      m_pChart->replot(QCustomPlot::rpQueuedReplot);
    }
    // The limit is checked only when a record arrives. One that comes exactly at the end is still
    // drawn and then stops the run; m_bRun keeps later queued records from stopping it again.
    if (m_bRun && end <= now) StopRecording();
    return 0;
  }
  if (sensors > 0) ShowTension(*record);
  return 0;
}

void CPV12Dlg::ShowTension(const PV12LOADRECORD& record) {
  if (m_bars[0] == nullptr) return;
  const bool variant = m_device.IsVariant();
  const int sensors = std::clamp(variant ? int(m_device.m_VariantConfig.nSensors) : int(m_device.m_Config.bySensors), 0,
                                 kPV12Channels);
  const int unit = PV12LoadUnit();
  // The ratio scales only the loads written in the labels, not the bars. A variant with 4 and 2
  // gives 2.0, so 500 kg reads as 1000; a second value of 0 gives 0 instead of a division by zero.
  const double ratio = variant ? (m_device.m_VariantConfig.nRatioSecond != 0
                                      ? double(m_device.m_VariantConfig.nRatioFirst) / m_device.m_VariantConfig.nRatioSecond
                                      : 0.0)
                               : double(m_device.m_Config.nSuspension);
  auto setBar = [this](int k, double value, COLORREF colour) {
    QCPBars* bar = m_bars[static_cast<size_t>(k)];
    bar->setData(QVector<double>{double(k + 1)}, QVector<double>{value});
    bar->setBrush(ChartColor(colour));
  };
  // Once found, the reference is kept for the whole run. All twelve bars go to zero first, since
  // those beyond the sensor count are not set again below.
  if (m_nReference == -1) {
    m_nReference = PV12ReferenceChannel(record, sensors);
    for (int k = 0; k < kPV12Channels; ++k) m_bars[static_cast<size_t>(k)]->setData(QVector<double>{double(k + 1)}, QVector<double>{0.0});
  }
  // Without a reference nothing is drawn; if the value is still -1, the next record tries again.
  if (m_nReference < 0) return;
  setBar(m_nReference, 0.0, kPV12ReferenceColour);
  if (const auto bars = PV12TensionBars(record, sensors, m_nReference, m_dLimit)) {
    // The labels carry the current load, so the axis gets a new ticker with each set of bars.
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    for (int k = 0; k < kPV12Channels; ++k) {
      if (k < sensors) {
        setBar(k, (*bars)[static_cast<size_t>(k)].dValue, (*bars)[static_cast<size_t>(k)].colour);
        const double load = record.channels[static_cast<size_t>(k)].nLoad * GetLoadUnitFactor(LOAD_KG, unit) * ratio;
        m_barLabels[static_cast<size_t>(k)] =
            QStringLiteral("%1 (%2 %3)").arg(k + 1).arg(PrintfFixedForUser(load, 0)).arg(GetLoadUnitName(unit));
      }
      ticker->addTick(k + 1, m_barLabels[static_cast<size_t>(k)]);
    }
    m_pChart->GetBottomAxis()->setTicker(ticker);
  }
  m_pChart->replot(QCustomPlot::rpQueuedReplot);
}
