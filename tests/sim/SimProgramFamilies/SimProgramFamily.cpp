/*
 * Turns fault texts into calls on the simulated devices, reads recordings from disk, and keeps a
 * device on a pseudo-terminal. The fault functions form a chain: SimApplyTavFault tries
 * "bad-checksum", then SimApplyCommandFault, which first tries the "*" form of SimApplyReplyFault.
 * Each returns false for a text it does not know, so a family can refuse it.
 */
#include "SimProgramFamilies/SimProgramFamily.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "sim/CSimPty.h"
#include "sim/CSimTAVDevice.h"

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray SimReadWholeFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::pair<QString, QByteArray>> SimFilesBelow(const QString& folder) {
  std::vector<std::pair<QString, QByteArray>> files;
  const QDir root(folder);
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files.emplace_back(root.relativeFilePath(path), SimReadWholeFile(path));
  }
  // QDirIterator promises no order; sorting by relative path keeps it the same on every run.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return files;
}

std::optional<CSimFault> SimParseFaultKind(const QStringList& parts) {
  const QString kind = parts.value(0);
  bool ok = true;
  // Without a number `ok` stays true and n is 0, so "short" means "short:0".
  const qulonglong n = parts.size() > 1 ? parts[1].toULongLong(&ok) : 0;
  if (!ok || parts.size() > 2) return std::nullopt;
  if (kind == "silence") return CSimFault::Silence();
  if (kind == "latency") return CSimFault::Latency(static_cast<int64_t>(n));
  if (kind == "short") return CSimFault::Short(n);
  if (kind == "corrupt") return CSimFault::Corrupt(n);
  if (kind == "disconnect") return CSimFault::Disconnect(n);
  return std::nullopt;
}

bool SimApplyReplyFault(const QString& spec, CSimDevice& device) {
  const QStringList parts = spec.split(':');
  if (parts.value(0) != "*") return false;
  const std::optional<CSimFault> fault = SimParseFaultKind(parts.mid(1));
  if (!fault) return false;
  device.InjectFault(*fault);
  return true;
}

bool SimApplyCommandFault(const QString& spec, CSimTAVDevice& device) {
  if (SimApplyReplyFault(spec, device)) return true;
  const QStringList parts = spec.split(':');
  const std::optional<CSimFault> fault = SimParseFaultKind(parts.mid(1));
  const QByteArray command = parts.value(0).toLatin1();
  // Also stops a malformed "*" text, whose single character would otherwise pass as a command
  // letter.
  if (!fault) return false;
  if (command.size() == 3)
    device.FailNextCommand(command.toStdString(), *fault);
  else if (command.size() == 1)
    device.FailNext(static_cast<uint8_t>(command[0]), *fault);
  else
    return false;
  return true;
}

bool SimApplyTavFault(const QString& spec, CSimTAVDevice& device) {
  if (const auto times = SimFaultNumber(spec, "bad-checksum")) {
    device.SetBadChecksum(*times);
    return true;
  }
  return SimApplyCommandFault(spec, device);
}

// "silent-after:0" gives an optional holding 0, which still tests true: callers ask whether a
// number came, not whether it is nonzero.
std::optional<int> SimFaultNumber(const QString& spec, const QString& name) {
  const QStringList parts = spec.split(':');
  if (parts.size() != 2 || parts[0] != name) return std::nullopt;
  bool ok = false;
  const int n = parts[1].toInt(&ok);
  if (!ok || n < 0) return std::nullopt;
  return n;
}

CSimPtyLink::CSimPtyLink(QString name, CSimDevice& device, int port)
    : m_strName(std::move(name)), m_device(device), m_nPort(port) {}

// Defined here because the header only declares CSimPty, and unique_ptr needs the whole type to
// delete it.
CSimPtyLink::~CSimPtyLink() = default;

bool CSimPtyLink::Open() {
  m_pty = std::make_unique<CSimPty>(m_device);
  return m_pty->IsValid();
}

bool CSimPtyLink::Replug() {
  if (!m_device.IsDisconnected()) return false;
  // The old terminal goes before the device reconnects; Open then makes a new one, whose path may
  // differ.
  m_pty.reset();
  m_device.Reconnect();
  return Open();
}

QStringList CSimPtyLink::Reach() const {
  if (!m_pty || !m_pty->IsValid()) return {};
  return {m_strName + ' ' + m_pty->Path(), QStringLiteral("port %1 %2").arg(m_strName).arg(m_nPort)};
}

void CSimPtyLink::WriteProfile(QSettings& profile) const {
  if (m_pty && m_pty->IsValid()) profile.setValue(QStringLiteral("SerialPorts/COM%1").arg(m_nPort), m_pty->Path());
}
