// quillon-sim: the load device and the acceleration device as a separate process, each on a
// pseudo-terminal of its own, for walks through the whole program.
//
//   quillon-sim [--load FOLDER] [--accel FOLDER] [--fault DEVICE:COMMAND:KIND[:N]]...
//               [--timeout SECONDS]
//
// --load FOLDER   the load device; each subfolder of FOLDER is one of its measurement folders
//                 (ADJUST, BALANCE, ...) and its files are the instrument's recordings
// --accel FOLDER  the acceleration device; the files of FOLDER are its recordings (folder "TML")
// --fault         a fault in the next reply to one command of one device ("load" or "accel"):
//                 COMMAND a file command of three letters ("DFr", "DOR") or one command letter;
//                 KIND silence, short:N (N bytes kept), corrupt:N (byte N inverted) or
//                 disconnect:N (the link drops after N bytes)
// --timeout       the process ends by itself after this many seconds (default 120)
//
// Prints one line "load PATH" / "accel PATH" per device, then "ready", and runs until the
// time-out, a closed standard input or SIGTERM. A device whose link dropped (the disconnect
// fault) is plugged in again at once on a new terminal, and its line is printed again.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

#include "sim/CSimPty.h"
#include "sim/SimInstrumentBlocks.h"
#include "sim/CSimTAVDevice.h"
#include "sim/CSimVR3Device.h"

namespace {

volatile std::sig_atomic_t g_simProgramStop = 0;

void OnSimProgramSignal(int) { g_simProgramStop = 1; }

QByteArray ReadWhole(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Identity 001122334455, calibrated 17 May 2024, firmware 3.75, 9 Ah, 4 GB.
void FillLoadDevice(CSimTAVDevice& sim, const QString& folder) {
  sim.SetVersion(3, 7, 5);
  sim.SetBlock(SimLoadDeviceBlock({0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, QDate(2024, 5, 17), 2, 1));
  const QDir root(folder);
  for (const QString& kind : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    sim.Files().AddFolder(kind);
    const QDir files(root.filePath(kind));
    for (const QString& name : files.entryList(QDir::Files, QDir::Name))
      sim.Files().AddFile(kind + '/' + name, ReadWhole(files.filePath(name)));
  }
}

// X, Y, Z and the second Z, 4 GB, 2 g ranges (8 g on the second Z), the default rates, made on
// 2 January 2021.
void FillAccelDevice(CSimVR3Device& sim, const QString& folder) {
  sim.SetBlock(SimAccelFourAxesBlock(sim.Block()));
  sim.Files().AddFolder("TML");
  const QDir files(folder);
  for (const QString& name : files.entryList(QDir::Files, QDir::Name))
    sim.Files().AddFile("TML/" + name, ReadWhole(files.filePath(name)));
}

// "silence", "short:N", "corrupt:N", "disconnect:N"; nothing for an unknown kind.
std::optional<CSimFault> ParseFault(const QStringList& parts) {
  const QString kind = parts.value(0);
  bool ok = true;
  const size_t n = parts.size() > 1 ? parts[1].toULong(&ok) : 0;
  if (!ok) return std::nullopt;
  if (kind == "silence") return CSimFault::Silence();
  if (kind == "short") return CSimFault::Short(n);
  if (kind == "corrupt") return CSimFault::Corrupt(n);
  if (kind == "disconnect") return CSimFault::Disconnect(n);
  return std::nullopt;
}

// DEVICE:COMMAND:KIND[:N] into the device's next reply to COMMAND; false when malformed.
bool ApplyFault(const QString& text, CSimTAVDevice* load, CSimTAVDevice* accel) {
  const QStringList parts = text.split(':');
  if (parts.size() < 3) return false;
  CSimTAVDevice* device = parts[0] == "load" ? load : parts[0] == "accel" ? accel : nullptr;
  const std::optional<CSimFault> fault = ParseFault(parts.mid(2));
  if (!device || !fault) return false;
  const QByteArray command = parts[1].toLatin1();
  if (command.size() == 3)
    device->FailNextCommand(command.toStdString(), *fault);
  else if (command.size() == 1)
    device->FailNext(static_cast<uint8_t>(command[0]), *fault);
  else
    return false;
  return true;
}

// Plugs a device whose link dropped in again: a new terminal, its path printed as "NAME PATH".
void ReplugIfDropped(const char* name, CSimDevice* device, std::unique_ptr<CSimPty>& pty) {
  if (!device || !device->IsDisconnected()) return;
  pty.reset();
  device->Reconnect();
  pty = std::make_unique<CSimPty>(*device);
  if (pty->IsValid()) std::printf("%s %s\n", name, qPrintable(pty->Path()));
  std::fflush(stdout);
}

int Usage(const char* why) {
  std::fprintf(stderr, "quillon-sim: %s\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString loadFolder, accelFolder;
  QStringList faults;
  int timeoutSeconds = 120;
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (i + 1 >= args.size()) return Usage("every option takes a value");
    const QString value = args[++i];
    if (arg == "--load")
      loadFolder = value;
    else if (arg == "--accel")
      accelFolder = value;
    else if (arg == "--fault")
      faults << value;
    else if (arg == "--timeout")
      timeoutSeconds = value.toInt();
    else
      return Usage("unknown option");
  }
  if (loadFolder.isEmpty() && accelFolder.isEmpty()) return Usage("no device: give --load or --accel");
  if (timeoutSeconds <= 0) return Usage("the time-out must be a positive number of seconds");

  std::unique_ptr<CSimTAVDevice> load;
  std::unique_ptr<CSimVR3Device> accel;
  if (!loadFolder.isEmpty()) {
    if (!QFileInfo(loadFolder).isDir()) return Usage("the load device's folder does not exist");
    load = std::make_unique<CSimTAVDevice>();
    FillLoadDevice(*load, loadFolder);
  }
  if (!accelFolder.isEmpty()) {
    if (!QFileInfo(accelFolder).isDir()) return Usage("the acceleration device's folder does not exist");
    accel = std::make_unique<CSimVR3Device>();
    FillAccelDevice(*accel, accelFolder);
  }
  for (const QString& fault : faults)
    if (!ApplyFault(fault, load.get(), accel.get())) return Usage("malformed --fault");

  std::unique_ptr<CSimPty> loadPty = load ? std::make_unique<CSimPty>(*load) : nullptr;
  std::unique_ptr<CSimPty> accelPty = accel ? std::make_unique<CSimPty>(*accel) : nullptr;
  if ((loadPty && !loadPty->IsValid()) || (accelPty && !accelPty->IsValid()))
    return Usage("no pseudo-terminal could be opened");
  if (loadPty) std::printf("load %s\n", qPrintable(loadPty->Path()));
  if (accelPty) std::printf("accel %s\n", qPrintable(accelPty->Path()));
  std::printf("ready\n");
  std::fflush(stdout);

  std::signal(SIGTERM, OnSimProgramSignal);
  std::signal(SIGINT, OnSimProgramSignal);
  // Runs until the time-out, a signal, or the parent closing our standard input. A device
  // whose link dropped is plugged in again on a new terminal, announced as at the start.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  while (!g_simProgramStop && std::chrono::steady_clock::now() < end) {
    ReplugIfDropped("load", load.get(), loadPty);
    ReplugIfDropped("accel", accel.get(), accelPty);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 100) > 0 && (input.revents & (POLLHUP | POLLERR))) break;
    if (input.revents & POLLIN) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
  }
  return 0;
}
