#pragma once
// One family of instruments in quillon-sim: its simulators, where the program reaches them
// (a pseudo-terminal, the simulated HID bridge, the simulated USBXpress bus, a local HTTPS
// server), its faults and the profile keys that point the program at it.
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sim/CSimFault.h"

class CSimDevice;
class CSimHidBridge;
class CSimPty;
class CSimSerialLines;
class CSimSiBus;
class CSimTAVDevice;

// What the program around the families offers them.
struct SIMPROGRAMCONTEXT {
  CSimHidBridge& bridge;
  CSimSiBus& bus;
  CSimSerialLines& lines;  // modem lines of the pseudo-terminals, for the stand-in ioctl
};

class CSimProgramFamily {
public:
  virtual ~CSimProgramFamily() = default;
  // Builds the simulators, from the option's value (a folder, a model) when one was given;
  // the reason when that fails.
  virtual std::optional<QString> Start(const QString& folder, SIMPROGRAMCONTEXT& context) = 0;
  // One fault: a reply fault of the harness (SimParseReplyFault) or one of the family's own;
  // false when the family does not know it.
  virtual bool ApplyFault(const QString& spec) = 0;
  // Lines that tell how to reach each device, printed when it starts.
  virtual QStringList Reach() const = 0;
  // The profile keys that point the program at the family's devices.
  virtual void WriteProfile(QSettings&) const {}
  // Called on every turn of the program's loop; true when a device was plugged in again
  // (its lines are printed and the profile written again).
  virtual bool Replug() { return false; }
  // Asked on standard input ("plug-in NAME"): a device pulled out until asked is plugged in
  // again on the next turn. False when the family has none waiting.
  virtual bool AskPlugIn() { return false; }
  // Asked on standard input ("pull-out NAME"): the device is pulled out now and stays out
  // until asked to plug in. False when the family has none to pull out.
  virtual bool AskPullOut() { return false; }
};

// A family as the command line names it.
struct SIMPROGRAMFAMILYDEF {
  const char* name;      // the option is "--<name> [VALUE]"
  const char* value;     // what its value names (a folder, a model); null: it takes none
  const char* reached;   // how the program reaches it
  const char* faults;    // the family's own faults, for --help
  std::function<std::unique_ptr<CSimProgramFamily>()> make;
};
const std::vector<SIMPROGRAMFAMILYDEF>& SimProgramFamilies();

// ---- shared by the families

QByteArray SimReadWholeFile(const QString& path);
// Every file below `folder`, by its path relative to it with '/' ("ADJUST/A1.TML").
std::vector<std::pair<QString, QByteArray>> SimFilesBelow(const QString& folder);
// "silence", "latency:MS", "short:N", "corrupt:N", "disconnect:N"; nothing when malformed.
std::optional<CSimFault> SimParseFaultKind(const QStringList& parts);
// "COMMAND:KIND[:N]" into the device's next reply to COMMAND (three letters: a file
// command; one letter: a command letter), or "*:KIND[:N]" into its next reply of any kind.
bool SimApplyCommandFault(const QString& spec, CSimTAVDevice& device);
// "*:KIND[:N]" into the device's next reply.
bool SimApplyReplyFault(const QString& spec, CSimDevice& device);
// "bad-checksum:N" (the next N parameter blocks carry a wrong sum) or SimApplyCommandFault.
bool SimApplyTavFault(const QString& spec, CSimTAVDevice& device);
// "NAME:N" with a whole number N >= 0.
std::optional<int> SimFaultNumber(const QString& spec, const QString& name);

// A device on a pseudo-terminal that the profile maps to port "COM <port>", plugged in again
// on a new terminal when its link dropped.
class CSimPtyLink {
public:
  CSimPtyLink(QString name, CSimDevice& device, int port);
  ~CSimPtyLink();
  bool Open();
  bool Replug();
  // "NAME PATH" and "port NAME N".
  QStringList Reach() const;
  // SerialPorts/COM<n> = the terminal.
  void WriteProfile(QSettings& profile) const;
  int Port() const { return m_nPort; }

private:
  QString m_strName;
  CSimDevice& m_device;
  int m_nPort;
  std::unique_ptr<CSimPty> m_pty;
};

// A family of one device on a pseudo-terminal whose port number the profile keeps under
// `profileKey` ("Bluetooth/TAV12"). The device is made before the terminal and goes after it.
template <class DEVICE>
class CSimPtyFamily : public CSimProgramFamily {
public:
  template <class... ARGS>
  CSimPtyFamily(QString name, int port, QString profileKey, ARGS&&... deviceArgs)
      : m_device(std::forward<ARGS>(deviceArgs)...),
        m_link(std::move(name), m_device, port),
        m_strProfileKey(std::move(profileKey)) {}
  QStringList Reach() const override { return m_link.Reach(); }
  void WriteProfile(QSettings& profile) const override {
    m_link.WriteProfile(profile);
    profile.setValue(m_strProfileKey, m_link.Port());
  }
  bool Replug() override { return m_link.Replug(); }

protected:
  // Nothing, or why the terminal could not be opened.
  std::optional<QString> OpenLink() {
    if (m_link.Open()) return std::nullopt;
    return QStringLiteral("no pseudo-terminal could be opened");
  }

  DEVICE m_device;

private:
  CSimPtyLink m_link;
  QString m_strProfileKey;
};

// The families, one file each.
std::unique_ptr<CSimProgramFamily> MakeSimLoadFamily();
std::unique_ptr<CSimProgramFamily> MakeSimAccelFamily();
std::unique_ptr<CSimProgramFamily> MakeSimNadrFamily();
std::unique_ptr<CSimProgramFamily> MakeSimPV12Family();
std::unique_ptr<CSimProgramFamily> MakeSimBRKFamily();
std::unique_ptr<CSimProgramFamily> MakeSimBQ1Family();
std::unique_ptr<CSimProgramFamily> MakeSimSoundFamily();
std::unique_ptr<CSimProgramFamily> MakeSimFenwynFamily();
std::unique_ptr<CSimProgramFamily> MakeSimCloudFamily();
std::unique_ptr<CSimProgramFamily> MakeSimOnlineFamily();
std::unique_ptr<CSimProgramFamily> MakeSimOmbr4Family();
