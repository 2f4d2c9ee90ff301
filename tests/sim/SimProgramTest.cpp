// quillon-sim as a separate process: its help names every family, and every family answers
// the identification of the program's own device classes, reached as the program reaches
// them: a pseudo-terminal that the profile quillon-sim writes maps to a port number; the
// HID bridge and the USBXpress bus through the stand-in hidapi and libusb linked into this
// test; the cloud over HTTPS, trusted through the authority the profile names.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>

#include "devices/BQ1/CBQ1Device.h"
#include "devices/BRK/CBRKDevice.h"
#include "devices/Ombr4/COmbr4.h"
#include "devices/PV12/CPV12Device.h"
#include "devices/SiDeviceSearch.h"
#include "devices/SoundMeter/CSoundMeterDevice.h"
#include "devices/TAV/CDOVDevice.h"
#include "devices/TAV/CTAVDevice.h"
#include "devices/VR3/CKL2Device.h"
#include "devices/VR3/CVR3Device.h"
#include "platform/CClock.h"
#include "rideanalyser/CGKDevice.h"
#include "support/AnsweredClock.h"
#include "support/WaitUntil.h"
#include "wearmonitor/CCloudClient.h"

namespace {

// Waits for quillon-sim's lines; generous, reached only when it hangs.
constexpr int kSimProgramWaitMs = 30000;
// The parameter block is read for a fixed window of 5 s (the reply has no length of its own):
// a second of real time here, ample for a reply of 289 bytes from the other process.
constexpr double kSimBlockReadSpeed = 5.0;

// quillon-sim started with the test's profile folder and a socket of its own, which the
// stand-in libraries of this test are pointed at. Ends with the test.
class CSimProgramProcess {
public:
  ~CSimProgramProcess() { Stop(); }

  // Closes its input, which ends it; its exit code (-1 when it had to be killed).
  int Stop() {
    if (m_process.state() == QProcess::NotRunning) return m_process.exitCode();
    m_process.closeWriteChannel();
    if (m_process.waitForFinished(kSimProgramWaitMs) && m_process.exitStatus() == QProcess::NormalExit)
      return m_process.exitCode();
    m_process.kill();
    m_process.waitForFinished(kSimProgramWaitMs);
    return -1;
  }

  // A request line on its standard input.
  void Request(const QByteArray& line) {
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(kSimProgramWaitMs);
  }

  // Runs it with `args` until "ready"; the output so far.
  QString Start(const QStringList& args) {
    const QString socket = m_dir.filePath("sim.sock");
    qputenv("QUILLON_SIM_SOCKET", socket.toLocal8Bit());
    m_process.setProgram(QStringLiteral(QUILLON_SIM_PROGRAM));
    const QString profileDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    m_process.setArguments(args + QStringList{"--socket", socket, "--write-profile", profileDir, "--timeout", "300"});
    m_process.start();
    if (!m_process.waitForStarted(kSimProgramWaitMs)) return {};
    QByteArray out;
    while (!out.contains("ready\n")) {
      if (!m_process.waitForReadyRead(kSimProgramWaitMs)) return QString::fromLocal8Bit(out + m_process.readAllStandardError());
      out += m_process.readAllStandardOutput();
    }
    QSettings().sync();  // reads the profile quillon-sim wrote
    return QString::fromLocal8Bit(out);
  }

private:
  QTemporaryDir m_dir;
  QProcess m_process;
};

QString RunSimProgram(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(QUILLON_SIM_PROGRAM), args);
  process.waitForFinished(kSimProgramWaitMs);
  return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

TEST(SimProgram, HelpListsEveryFamily) {
  const QString help = RunSimProgram({"--help"});
  for (const char* family :
       {"load", "accel", "nadr", "pv12", "brk", "bq1", "sound", "fenwyn", "cloud", "online", "ombr"})
    EXPECT_TRUE(help.contains(QStringLiteral("--%1 ").arg(QLatin1String(family)))) << family << "\n" << help.toStdString();
  EXPECT_TRUE(help.contains("--write-profile DIR"));
}

TEST(SimProgram, UnknownFamiliesAndFaultsAreRefused) {
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {{}, "no family chosen"},
      {{"--lift"}, "unknown option --lift"},
      {{"--brk", "--fault", "brk:melts"}, "unknown fault brk:melts"},
      {{"--brk", "--fault", "pv12:bad-frame"}, "unknown fault pv12:bad-frame"},
      {{"--load", "/no/such/folder"}, "the load device's folder does not exist"},
      {{"--brk", "many"}, "the force converter's raw reading must be a whole number"},
  };
  for (const auto& c : cases) EXPECT_TRUE(RunSimProgram(c.args).contains(c.message)) << c.message;
}

// One family: quillon-sim's options, and the identification made with the program's classes.
struct SIMFAMILYCASE {
  const char* name;
  QStringList args;
  std::function<void(const QString& out)> identify;
};

void PrintTo(const SIMFAMILYCASE& c, std::ostream* out) { *out << c.name; }

void IdentifyLoadDevice(const QString&) {
  CTAVDevice device;
  ASSERT_TRUE(device.Connect(true, TAV_FIND_BLUETOOTH));
  EXPECT_EQ(device.m_nTransport, TRANSPORT_COM);
  EXPECT_FLOAT_EQ(device.GetVersion(), 3.75f);
  CClockSpeedScope fast(kSimBlockReadSpeed);
  ASSERT_TRUE(device.ReadParameters());
  EXPECT_EQ(device.GetDeviceIdText(), "001122334455");
}

void IdentifyAccelDevice(const QString&) {
  CVR3Device device;
  ASSERT_TRUE(device.Connect(true, TAV_FIND_BLUETOOTH));
  EXPECT_EQ(device.m_nTransport, TRANSPORT_COM);
  EXPECT_GT(device.GetVersion(), 0.0f);
  EXPECT_TRUE(device.ReadParameters());
}

void IdentifyInspectionUnits(const QString&) {
  CClockSpeedScope fast(kSimBlockReadSpeed);
  CDOVDevice control;
  ASSERT_TRUE(control.Connect(true, TAV_FIND_HID));
  EXPECT_EQ(control.m_nTransport, TRANSPORT_HID);
  EXPECT_TRUE(control.GetVersionText().startsWith("DOV")) << control.GetVersionText().toStdString();
  ASSERT_TRUE(control.ReadParameters());
  EXPECT_EQ(control.GetDeviceIdText(), "0A1B2C3D4E5F");

  CKL2Device sensor;
  ASSERT_TRUE(sensor.Connect(true, TAV_FIND_HID));
  EXPECT_GT(sensor.GetVersion(), 0.0f);

  CTAVDevice load;
  ASSERT_TRUE(load.Connect(true, TAV_FIND_HID));
  EXPECT_EQ(load.m_nTransport, TRANSPORT_HID);
  ASSERT_TRUE(load.ReadParameters());
  EXPECT_EQ(load.GetDeviceIdText(), "120000000099");
}

// The online page's two devices on the HID bridge: both identified, the load device's
// suspension answered, and the acceleration device's stream started and ended.
void IdentifyOnlineDevices(const QString&) {
  CClockSpeedScope fast(kSimBlockReadSpeed);
  CVR3Device accel;
  ASSERT_TRUE(accel.Connect(true, TAV_FIND_HID));
  EXPECT_EQ(accel.m_nTransport, TRANSPORT_HID);
  ASSERT_TRUE(accel.ReadParameters());
  EXPECT_EQ(accel.GetDeviceIdText(), "0A362C3D4E5F");
  const uint8_t start = 'A', stop = 'X';
  std::array<uint8_t, 24> record{};
  ASSERT_EQ(accel.Exchange(&start, 1, record.data(), int(record.size()), 2000), int(record.size()));
  EXPECT_EQ(record[0], 'S');
  EXPECT_EQ(record[23], 0x13);
  EXPECT_EQ(accel.Write(&stop, 1), 1);

  CTAVDevice load;
  ASSERT_TRUE(load.Connect(true, TAV_FIND_HID));
  EXPECT_EQ(load.m_nTransport, TRANSPORT_HID);
  EXPECT_FLOAT_EQ(load.GetVersion(), 3.14f);
  ASSERT_TRUE(load.ReadParameters());
  EXPECT_EQ(load.GetDeviceIdText(), "001122334455");
  const uint8_t query = 'A';
  std::array<uint8_t, 2> suspension{};
  ASSERT_EQ(load.Exchange(&query, 1, suspension.data(), 2, 2000), 2);
  EXPECT_EQ(suspension, (std::array<uint8_t, 2>{'A', 3}));
}

void IdentifyPV12Unit(const QString&) {
  CPV12Device device;
  const int index = device.FindDevice();
  ASSERT_GE(index, 0);
  ASSERT_TRUE(device.Open(index));
  EXPECT_FALSE(device.GetVersion().isEmpty());
}

void IdentifyForceConverter(const QString&) {
  CBRKDevice device;
  const int index = device.FindDevice();
  ASSERT_GE(index, 0);
  ASSERT_TRUE(device.Open(index));
  EXPECT_TRUE(device.ReadConstants());
}

// A raw reading of 400 with the constants 1000, 2000, 1 is a signal of 0.2 mV/V.
void IdentifyForceConverterReading(const QString&) {
  CBRKDevice device;
  ASSERT_TRUE(device.Open(device.FindDevice()));
  ASSERT_TRUE(device.ReadConstants());
  EXPECT_DOUBLE_EQ(device.ReadSample(), 0.2);
}

// The units hold a test of every kind, whose scripts' values quillon-sim prints.
void IdentifyInspectionUnitsOfEveryKind(const QString& out) {
  for (const char* line : {"truth test 1 code 4 speed -1 deceleration 6 stop-distance 0.0833333",
                           "truth test 2 code 2 speed 1 deceleration 2 stop-distance 0.25",
                           "truth test 4 code 64 speed 0.5 deceleration 2 stop-distance 0.0625 travel 0.1875",
                           "truth test 5 code 8 minimum-load 937.5", "truth test 6 code 16 impact-speed -1"})
    EXPECT_TRUE(out.contains(QLatin1String(line))) << line << "\n" << out.toStdString();
  IdentifyInspectionUnits(out);
}

// The sensor answers each request within a few hundred milliseconds, which a loaded machine may
// let pass before quillon-sim's reply is in: on the answered clock they last seconds.
void IdentifyPressureSensor(const QString&) {
  testsupport::CAnsweredClockScope answered;
  CBQ1Device device;
  const int index = device.FindDevice();
  ASSERT_GE(index, 0);
  ASSERT_TRUE(device.Open(index));
  EXPECT_GT(device.GetFirmwareVersion(), 0.0f);
}

// The sensor at the counts given (no sample byte of its frames looks like a line end, which the
// program's frame search takes for one): read as the hydraulic view reads it while idle.
void IdentifyPressureSensorReading(const QString& out) {
  EXPECT_TRUE(out.contains("truth bq1 counts 10212 bar 24.9981 mean-bar 26.6680")) << out.toStdString();
  testsupport::CAnsweredClockScope answered;
  CBQ1Device device;
  ASSERT_TRUE(device.Open(device.FindDevice()));
  EXPECT_FALSE(device.GetSerialNumber().isEmpty());
  EXPECT_NEAR(device.ReadPressure(), 24.9981, 1e-4);
}

void IdentifySoundMeters(const QString&) {
  // The opening exchange pauses between commands and listens 400 ms for each answer: 200 ms of
  // real time here.
  CClockSpeedScope fast(2.0);
  for (const char* serial : {"527164", "pcemsm4"}) {
    const int index = FindSiDeviceBySerial([&](const std::string& s) { return s == serial; });
    ASSERT_GE(index, 0) << serial;
    CSoundMeterDevice meter;
    meter.SetModel(*CSoundMeterDevice::ModelOfSerial(serial));
    ASSERT_TRUE(meter.Open(static_cast<uint32_t>(index))) << serial;
    // The meter's reader gives up on a frame after a short span of its own, which a simulator
    // held back on a loaded machine may let pass: the reader looks for the next frame then.
    float level = 0;
    SOUNDLEVELTEXT text{};
    ASSERT_TRUE(testsupport::WaitUntil([&] { return meter.WaitForFrame() && meter.ReadLevel(level, text); }))
        << serial;
    EXPECT_GE(level, 60.0f) << serial;
    EXPECT_TRUE(meter.Close()) << serial;
  }
}

void IdentifyRideAnalyser(const QString&) {
  CGKDevice device;
  const int port = QSettings().value("Fenwyn/Port").toInt();
  ASSERT_TRUE(device.Open(port)) << port;
  ASSERT_TRUE(device.Configure(115200, 0, 0, 0, 0, false));
  uint32_t option = 0;
  ASSERT_TRUE(device.GetHwOption(option));
  EXPECT_EQ(option, 0x0Du);
}

void IdentifyCloud(const QString& out) {
  EXPECT_TRUE(QSettings().value("WearMonitor/CaCertificates").toString().endsWith("sim-cloud-ca.crt"));
  CCloudClient client;
  ASSERT_TRUE(client.Login("tech", "pass word", 0)) << client.GetLastError().toStdString() << out.toStdString();
  ASSERT_TRUE(client.SetDeviceSerial("011412345678"));
  QStringList labels;
  EXPECT_EQ(client.GetElevator(labels), 0) << client.GetLastError().toStdString();
  EXPECT_EQ(labels, QStringList({"-1", "0", "1", "2", "3", "4"}));
}

// The optical input box on the profile's port, its modem lines through the stand-in ioctl:
// woken and read twice as the hydraulic view's thread does, it shows the inputs it was given.
void IdentifyOpticalInputBox(const QString& out) {
  EXPECT_TRUE(out.contains("ombr-inputs 5")) << out.toStdString();
  COmbr4 box;
  ASSERT_EQ(COmbr4::ProfilePort(), 24);
  ASSERT_TRUE(box.Open(COmbr4::ProfilePort()));
  box.Wake();
  EXPECT_EQ(box.ReadInputs(), 5);
  EXPECT_EQ(box.ReadInputs(), 5);
  box.Close();
}

class SimProgramFamily : public ::testing::TestWithParam<SIMFAMILYCASE> {
protected:
  void TearDown() override {
    QSettings().remove("SerialPorts");
    QSettings().remove("Bluetooth");
    QSettings().remove("Fenwyn");
    QSettings().remove("WearMonitor");
    QSettings().remove("Ombr4");
  }
};

TEST_P(SimProgramFamily, AnswersTheProgramsIdentification) {
  CSimProgramProcess sim;
  const QString out = sim.Start(GetParam().args);
  ASSERT_TRUE(out.contains("ready\n")) << out.toStdString();
  GetParam().identify(out);
  EXPECT_EQ(sim.Stop(), 0) << "quillon-sim ends cleanly when its input closes";
}

// A fault chosen on quillon-sim's command line is what the program's device class meets.
TEST(SimProgramFaults, FaultsChosenOnTheCommandLineReachTheProgram) {
  const struct {
    QStringList args;
    std::function<bool()> answered;  // whether the device answered as usual
  } cases[] = {
      {{"--brk", "--fault", "brk:ignore-constants"},
       [] {
         CBRKDevice device;
         return device.Open(device.FindDevice()) && device.ReadConstants();
       }},
      {{"--fenwyn", "--fault", "fenwyn:*:silence"},
       [] {
         CGKDevice device;
         uint32_t option = 0;
         return device.Open(QSettings().value("Fenwyn/Port").toInt()) &&
                device.Configure(115200, 0, 0, 0, 0, false) && device.GetHwOption(option);
       }},
      {{"--nadr", "--fault", "nadr:DOV:V:silence"},
       [] {
         CDOVDevice control;
         return control.Connect(true, TAV_FIND_HID) && !control.GetVersionText().isEmpty();
       }},
      {{"--online", "--fault", "online:accel-unplug:1"},
       [] {
         // Two records of the stream; the device drops its link after the first.
         CVR3Device accel;
         const uint8_t start = 'A';
         std::array<uint8_t, 48> records{};
         return accel.Connect(true, TAV_FIND_HID) &&
                accel.Exchange(&start, 1, records.data(), int(records.size()), 2000) == int(records.size());
       }},
  };
  CClockSpeedScope fast(10.0);  // these waits are meant to run out
  for (const auto& c : cases) {
    CSimProgramProcess sim;
    ASSERT_TRUE(sim.Start(c.args).contains("ready\n")) << c.args.join(' ').toStdString();
    EXPECT_FALSE(c.answered()) << c.args.join(' ').toStdString();
  }
}

// unplug:N pulls the pressure sensor out once it has streamed N frames of a measurement and
// keeps it out until the line "plug-in bq1" comes, so that a walk can look at the program
// while the sensor is surely out, however slowly it runs.
TEST(SimProgramFaults, APressureSensorPulledOutUntilAskedComesBackOnRequest) {
  CSimProgramProcess sim;
  ASSERT_TRUE(sim.Start({"--bq1", "10212", "--fault", "bq1:unplug:5"}).contains("ready\n"));
  CBQ1Device device;
  ASSERT_TRUE(device.Open(device.FindDevice()));
  {
    testsupport::CAnsweredClockScope answered;  // as in IdentifyPressureSensor
    ASSERT_TRUE(device.StartMeasurement());
  }
  // The frames are taken until the link fails.
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] {
    std::array<uint8_t, 45> frame{};
    uint32_t queued = 0, status = 0, got = 0;
    if (SI_CheckRXQueue(device.Handle(), &queued, &status) != SI_SUCCESS) return true;
    if (queued > 0) SI_Read(device.Handle(), frame.data(), std::min<uint32_t>(queued, frame.size()), &got);
    return false;
  })) << "the sensor was not pulled out";
  EXPECT_LT(CBQ1Device().FindDevice(), 0);

  sim.Request("plug-in bq1");
  CBQ1Device back;
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return back.FindDevice() >= 0; }))
      << "the sensor did not come back";
  ASSERT_TRUE(back.Open(back.FindDevice()));
  testsupport::CAnsweredClockScope answered;  // the reading starts the measurement again
  EXPECT_NEAR(back.ReadPressure(), 24.9981, 1e-4);
}

// "pull-out bq1" pulls the idle sensor out at once (at a walk's moment of choice), until the
// line "plug-in bq1" comes.
TEST(SimProgramFaults, APressureSensorPulledOutOnRequestComesBackOnRequest) {
  CSimProgramProcess sim;
  ASSERT_TRUE(sim.Start({"--bq1", "10212"}).contains("ready\n"));
  ASSERT_GE(CBQ1Device().FindDevice(), 0);
  sim.Request("pull-out bq1");
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return CBQ1Device().FindDevice() < 0; }))
      << "the sensor was not pulled out";
  sim.Request("plug-in bq1");
  CBQ1Device back;
  ASSERT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return back.FindDevice() >= 0; }))
      << "the sensor did not come back";
  ASSERT_TRUE(back.Open(back.FindDevice()));
  testsupport::CAnsweredClockScope answered;  // the reading starts the measurement
  EXPECT_NEAR(back.ReadPressure(), 24.9981, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Families, SimProgramFamily,
    ::testing::Values(SIMFAMILYCASE{"load", {"--load"}, IdentifyLoadDevice},
                      SIMFAMILYCASE{"accel", {"--accel"}, IdentifyAccelDevice},
                      SIMFAMILYCASE{"nadr", {"--nadr"}, IdentifyInspectionUnits},
                      SIMFAMILYCASE{"pv12", {"--pv12"}, IdentifyPV12Unit},
                      SIMFAMILYCASE{"brk", {"--brk"}, IdentifyForceConverter},
                      SIMFAMILYCASE{"brkReading", {"--brk", "400"}, IdentifyForceConverterReading},
                      SIMFAMILYCASE{"nadrEveryKind", {"--nadr", "every-kind"}, IdentifyInspectionUnitsOfEveryKind},
                      SIMFAMILYCASE{"bq1", {"--bq1"}, IdentifyPressureSensor},
                      SIMFAMILYCASE{"bq1Reading", {"--bq1", "10212"}, IdentifyPressureSensorReading},
                      SIMFAMILYCASE{"sound", {"--sound"}, IdentifySoundMeters},
                      SIMFAMILYCASE{"fenwyn", {"--fenwyn"}, IdentifyRideAnalyser},
                      SIMFAMILYCASE{"cloud", {"--cloud"}, IdentifyCloud},
                      SIMFAMILYCASE{"online", {"--online"}, IdentifyOnlineDevices},
                      SIMFAMILYCASE{"ombr", {"--ombr", "5"}, IdentifyOpticalInputBox}),
    [](const ::testing::TestParamInfo<SIMFAMILYCASE>& info) { return std::string(info.param.name); });

}  // namespace
