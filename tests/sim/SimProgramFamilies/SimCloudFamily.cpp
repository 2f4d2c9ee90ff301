// The wear monitor's cloud as an HTTPS server on 127.0.0.1, with a certificate signed by an
// authority of its own (tests/data/tls/sim-cloud-ca.crt) that the program trusts through the
// profile key WearMonitor/CaCertificates. Its folder may hold lift.json (rides and series,
// as CSimWearLift::LoadFixture reads them), qv.ini (the device's ini file) and a folder
// "raw" whose files are the device's raw data files; without them a lift of six floors, its
// ini file and four raw files of a byte pattern.
#include "SimProgramFamilies/SimProgramFamily.h"

#include <QDir>
#include <QFileInfo>

#include "sim/CSimWearCloud.h"
#include "sim/CSimWearLift.h"
#include "wearmonitor/CloudEndpoints.h"

namespace {
constexpr int kCloudFloors = 6;
// The program's endpoint table: rows 0..2 OAuth2, rows 3 and 4 the external API.
constexpr int kCloudFirstExternalRow = 3;
constexpr const char* kCloudClientId = "korvane-ui";
constexpr const char* kCloudClientSecret = "test-client-secret";

QString SimCloudTlsFile(const char* name) { return QStringLiteral(QUILLON_SIM_TLS_DIR "/") + name; }

class CSimCloudFamily : public CSimProgramFamily {
public:
  std::optional<QString> Start(const QString& folder, SIMPROGRAMCONTEXT&) override {
    const QDir dir(folder);
    if (!folder.isEmpty() && !dir.exists()) return QStringLiteral("the cloud's folder does not exist");
    m_lift.labels = QStringList{"-1", "0", "1", "2", "3", "4"};
    if (!folder.isEmpty() && QFileInfo::exists(dir.filePath("lift.json")) && !m_lift.LoadFixture(dir.filePath("lift.json")))
      return QStringLiteral("lift.json could not be read");
    m_lift.InstallOn(m_cloud);
    const QByteArray ini = folder.isEmpty() ? QByteArray() : SimReadWholeFile(dir.filePath("qv.ini"));
    m_cloud.SetIniFile(ini.isEmpty() ? CSimWearLift::IniFile(kCloudFloors) : ini);
    m_cloud.SetRawFiles(RawFiles(folder.isEmpty() ? QString() : dir.filePath("raw")));
    m_cloud.SetClient(kCloudClientId, kCloudClientSecret);
    m_cloud.SetCertificate(SimCloudTlsFile("sim-cloud.crt"), SimCloudTlsFile("sim-cloud.key"));
    if (!m_cloud.Start()) return QStringLiteral("the cloud could not listen on 127.0.0.1");
    return std::nullopt;
  }
  // status:PATHPART:CODE, drop:PATHPART, silence:PATHPART, html:PATHPART, bad-md5:PATHPART,
  // short-data:PATHPART (each once; PATHPART may be empty: every path). KIND+N (drop+2:PATHPART)
  // lets N requests of the path pass first.
  bool ApplyFault(const QString& spec) override {
    QStringList parts = spec.split(':');
    int skip = 0;
    if (const qsizetype plus = parts.value(0).indexOf('+'); plus > 0) {
      bool counted = false;
      skip = parts[0].mid(plus + 1).toInt(&counted);
      if (!counted || skip < 0) return false;
      parts[0].truncate(plus);
    }
    static const std::pair<const char*, SimCloudFault> kinds[] = {
        {"status", SimCloudFault::Status}, {"drop", SimCloudFault::Drop},       {"silence", SimCloudFault::Silence},
        {"html", SimCloudFault::Html},     {"bad-md5", SimCloudFault::BadMd5}, {"short-data", SimCloudFault::ShortData}};
    for (const auto& [name, kind] : kinds) {
      if (parts.value(0) != name) continue;
      SIMCLOUDFAULT fault;
      fault.kind = kind;
      fault.pathPart = parts.value(1).toLatin1();
      fault.nSkip = skip;
      const bool status = kind == SimCloudFault::Status;
      if (parts.size() != (status ? 3 : 2)) return false;
      bool ok = true;
      if (status) fault.nStatus = parts[2].toInt(&ok);
      if (!ok) return false;
      m_cloud.AddFault(fault);
      return true;
    }
    return false;
  }
  QStringList Reach() const override {
    return {QStringLiteral("cloud %1 %2").arg(m_cloud.Host(), SimCloudTlsFile("sim-cloud-ca.crt")),
            QStringLiteral("cloud-login user \"tech\" password \"pass word\" app key \"app-key-1\" device serial 011412345678")};
  }
  // Every endpoint row at the simulated cloud, its client, and the authority trusted. The
  // OAuth2 rows name it 127.0.0.1:PORT and the external (AppKey) rows localhost:PORT, so that
  // the online settings, which take the last row whose host equals the server typed, can reach
  // either kind.
  void WriteProfile(QSettings& profile) const override {
    for (int row = 0; row < kCloudEndpointCount; ++row) {
      QString host = m_cloud.Host();
      if (row >= kCloudFirstExternalRow) host.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
      profile.setValue(QStringLiteral("WearMonitor/Endpoint%1Host").arg(row), host);
      profile.setValue(QStringLiteral("WearMonitor/Endpoint%1ClientId").arg(row), kCloudClientId);
      profile.setValue(QStringLiteral("WearMonitor/Endpoint%1ClientSecret").arg(row), kCloudClientSecret);
    }
    profile.setValue("WearMonitor/CaCertificates", SimCloudTlsFile("sim-cloud-ca.crt"));
  }

private:
  static QList<SIMWEARFILE> RawFiles(const QString& folder) {
    QList<SIMWEARFILE> files;
    if (!folder.isEmpty())
      for (const auto& [name, bytes] : SimFilesBelow(folder))
        files.append(SIMWEARFILE{name.toLatin1(), static_cast<quint32>(bytes.size()), false, bytes});
    if (files.isEmpty() && folder.isEmpty())
      for (int i = 1; i <= 4; ++i)
        files.append(SIMWEARFILE{QByteArray("RIDE") + QByteArray::number(i) + ".BIN", quint32(1000 * i)});
    return files;
  }

  CSimWearLift m_lift;
  CSimWearCloud m_cloud;
};
}  // namespace

std::unique_ptr<CSimProgramFamily> MakeSimCloudFamily() { return std::make_unique<CSimCloudFamily>(); }
