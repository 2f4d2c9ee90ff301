// quillon-sim: the simulated instruments as a separate process, for walks through the whole
// program. `quillon-sim --help` lists the families and their faults; tests/sim/README.md
// tells how the program reaches each.
//
// Prints how to reach each device ("load PATH" for a pseudo-terminal, "port load 21" for the
// port number the profile gives it, "hid ...", "usb ...", "cloud HOST CA-FILE", "socket PATH"
// for the stand-in libraries of quillon-e2e), then "ready", and runs until the time-out, a
// closed standard input or SIGTERM. A device on a pseudo-terminal whose link dropped (the
// disconnect fault) is plugged in again at once on a new terminal; its lines are printed
// again and the profile is written again. A line "plug-in FAMILY" on standard input plugs in
// again a device of that family that was pulled out until asked (the pressure sensor's
// unplug:N fault); "pull-out FAMILY" pulls it out now, until asked.
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStringList>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <variant>

#include "SimProgramFamilies/SimProgramFamily.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimSerialLines.h"
#include "sim/CSimSiBus.h"
#include "sim/CSimUsbSocketServer.h"

namespace {

volatile std::sig_atomic_t g_simProgramStop = 0;

void OnSimProgramSignal(int) { g_simProgramStop = 1; }

int Usage(const QString& why) {
  std::fprintf(stderr, "quillon-sim: %s (see quillon-sim --help)\n", qPrintable(why));
  return 2;
}

void PrintHelp() {
  std::printf(
      "usage: quillon-sim [--FAMILY [VALUE]]... [--fault FAMILY:FAULT]... [--socket PATH]\n"
      "                   [--write-profile DIR] [--timeout SECONDS]\n\n"
      "Runs simulated instruments for the program. Families:\n");
  for (const SIMPROGRAMFAMILYDEF& family : SimProgramFamilies()) {
    std::printf("  --%-8s %s\n", family.name, family.reached);
    if (family.value) std::printf("             VALUE: %s\n", family.value);
    std::printf("             faults: %s\n", family.faults);
  }
  std::printf(
      "\nFaults of the harness: COMMAND (a file command of three letters or one command letter) or\n"
      "'*' (the next reply), then KIND: silence, latency:MS, short:N (N bytes kept), corrupt:N\n"
      "(byte N inverted), disconnect:N (the link drops after N bytes).\n\n"
      "--socket PATH         where the stand-in hidapi and libusb of quillon-e2e find the HID bridge\n"
      "                      and the USBXpress devices (QUILLON_SIM_SOCKET); default in the temporary folder\n"
      "--write-profile DIR   writes the keys that point the program at the devices into the profile\n"
      "                      DIR/Quillon/Quillon.conf (run the program with XDG_CONFIG_HOME=DIR)\n"
      "--timeout SECONDS     ends by itself after this long (default 120; 0: never)\n");
}

struct SIMPROGRAMOPTIONS {
  std::vector<std::pair<const SIMPROGRAMFAMILYDEF*, QString>> families;
  QStringList faults;
  QString socketPath;
  QString profileDir;
  int timeoutSeconds = 120;
};

const SIMPROGRAMFAMILYDEF* FamilyOfOption(const QString& option) {
  for (const SIMPROGRAMFAMILYDEF& family : SimProgramFamilies())
    if (option == QStringLiteral("--") + family.name) return &family;
  return nullptr;
}

// The options, or the reason they cannot be taken.
std::variant<SIMPROGRAMOPTIONS, QString> ParseOptions(const QStringList& args) {
  SIMPROGRAMOPTIONS options;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (const SIMPROGRAMFAMILYDEF* family = FamilyOfOption(arg)) {
      const bool hasValue = family->value && i + 1 < args.size() && !args[i + 1].startsWith("--");
      options.families.emplace_back(family, hasValue ? args[++i] : QString());
      continue;
    }
    if (!QStringList{"--fault", "--socket", "--write-profile", "--timeout"}.contains(arg))
      return QStringLiteral("unknown option %1").arg(arg);
    if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(arg);
    const QString value = args[++i];
    bool ok = true;
    if (arg == "--fault")
      options.faults << value;
    else if (arg == "--socket")
      options.socketPath = value;
    else if (arg == "--write-profile")
      options.profileDir = value;
    else
      options.timeoutSeconds = value.toInt(&ok);
    if (!ok || options.timeoutSeconds < 0) return QStringLiteral("the time-out must be a number of seconds");
  }
  if (options.families.empty()) return QStringLiteral("no family chosen");
  if (options.socketPath.isEmpty())
    options.socketPath = QDir::temp().filePath(QStringLiteral("quillon-sim-%1.sock").arg(QCoreApplication::applicationPid()));
  return options;
}

class CSimProgram {
public:
  explicit CSimProgram(SIMPROGRAMOPTIONS options) : m_options(std::move(options)) {}

  // The reason when a family cannot start or a fault is not known.
  std::optional<QString> Start() {
    for (const auto& [def, value] : m_options.families) {
      if (m_families.count(def->name)) return QStringLiteral("--%1 given twice").arg(def->name);
      auto family = def->make();
      if (auto error = family->Start(value, m_context)) return *error;
      m_families.emplace(def->name, std::move(family));
    }
    for (const QString& fault : m_options.faults) {
      const auto family = m_families.find(fault.section(':', 0, 0));
      if (family == m_families.end() || !family->second->ApplyFault(fault.section(':', 1)))
        return QStringLiteral("unknown fault %1").arg(fault);
    }
    if (!m_server.Listen(m_options.socketPath.toStdString()))
      return QStringLiteral("cannot listen at %1").arg(m_options.socketPath);
    for (const auto& [name, family] : m_families) Print(family->Reach());
    Print({"socket " + m_options.socketPath});
    WriteProfile();
    Print({"ready"});
    return std::nullopt;
  }

  // A request read from standard input; unknown ones are named on standard error.
  void Request(const QString& line) {
    const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
    const bool plugIn = words.size() == 2 && words[0] == "plug-in";
    const bool pullOut = words.size() == 2 && words[0] == "pull-out";
    const auto family = plugIn || pullOut ? m_families.find(words[1]) : m_families.end();
    if (family == m_families.end() || !(plugIn ? family->second->AskPlugIn() : family->second->AskPullOut()))
      std::fprintf(stderr, "quillon-sim: request not taken: %s\n", qPrintable(line));
  }

  // Plugs dropped devices in again.
  void Turn() {
    bool replugged = false;
    for (const auto& [name, family] : m_families)
      if (family->Replug()) {
        Print(family->Reach());
        replugged = true;
      }
    if (replugged) WriteProfile();
  }

private:
  static void Print(const QStringList& lines) {
    for (const QString& line : lines) std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
  }

  void WriteProfile() {
    if (m_options.profileDir.isEmpty()) return;
    const QString file = QDir(m_options.profileDir).filePath("Quillon/Quillon.conf");
    QSettings profile(file, QSettings::IniFormat);
    for (const auto& [name, family] : m_families) family->WriteProfile(profile);
    profile.sync();
    Print({"profile " + file});
  }

  SIMPROGRAMOPTIONS m_options;
  // The devices outlive the bridge and the bus that point at them, and those the server.
  std::map<QString, std::unique_ptr<CSimProgramFamily>> m_families;
  CSimHidBridge m_bridge;
  CSimSiBus m_bus;
  CSimSerialLines m_lines;
  SIMPROGRAMCONTEXT m_context{m_bridge, m_bus, m_lines};
  CSimUsbSocketServer m_server{&m_bridge, &m_bus, &m_lines};
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.contains("--help")) {
    PrintHelp();
    return 0;
  }
  auto parsed = ParseOptions(args);
  if (auto* error = std::get_if<QString>(&parsed)) return Usage(*error);
  const int timeoutSeconds = std::get<SIMPROGRAMOPTIONS>(parsed).timeoutSeconds;
  CSimProgram program(std::move(std::get<SIMPROGRAMOPTIONS>(parsed)));
  if (auto error = program.Start()) return Usage(*error);

  std::signal(SIGTERM, OnSimProgramSignal);
  std::signal(SIGINT, OnSimProgramSignal);
  // Runs until the time-out, a signal, or the parent closing our standard input when that is
  // a pipe (a terminal or /dev/null is not watched, so it can run in a shell's background).
  struct stat input {};
  const bool watchInput = fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  QByteArray pending;  // standard input up to its next line end
  while (!g_simProgramStop && (timeoutSeconds == 0 || std::chrono::steady_clock::now() < end)) {
    program.Turn();
    pollfd wait{watchInput ? STDIN_FILENO : -1, POLLIN, 0};
    if (poll(&wait, 1, 100) > 0 && (wait.revents & (POLLHUP | POLLERR))) break;
    if (wait.revents & POLLIN) {
      char buffer[64];
      const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, got);
      for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        program.Request(QString::fromUtf8(pending.left(end)));
        pending.remove(0, end + 1);
      }
    }
  }
  return 0;
}
