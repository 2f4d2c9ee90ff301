/*
 * Holds what the page and its stream threads share, and takes a finished recording from its
 * temporary file to the project. Texts, identification and measurement id are copied in and out
 * under one lock, while states and numbers are read without it. FileRecording stores a saved file
 * and announces it to the receiver; if saving or storing fails, the file is kept in the temporary
 * folder and the failure is reported.
 */
#include "pages/OnlineMeasurementState.h"

#include <QDir>
#include <QFile>

#include "core/FileHelpers.h"
#include "platform/FileMove.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "pages/RecordingStore.h"
#include "projects/ProjectFolders.h"

MEASSHARED::MEASSHARED(QObject* receiver)
    : receiver(receiver), m_tempDir(QDir::tempPath() + QStringLiteral("/quillon-online-XXXXXX")) {}

// The folder is deleted with this object unless KeepUnstored has left a recording in it.
MEASSHARED::~MEASSHARED() { m_tempDir.setAutoRemove(!m_bKeepTempDir); }

QString MEASSHARED::MeasurementId() const {
  std::lock_guard lock(m_lock);
  return m_strId;
}

void MEASSHARED::SetMeasurementId(const QString& id) {
  std::lock_guard lock(m_lock);
  m_strId = id;
}

// Date and name are copied under one lock, so they belong to the same SetTexts call.
MEASDEVICETEXTS MEASSHARED::Texts(int device) const {
  std::lock_guard lock(m_lock);
  const MEASDEVICE& d = devices[static_cast<size_t>(device)];
  return {d.state.load(), d.calibrationDate, d.name};
}

std::array<uint8_t, 6> MEASSHARED::Identification(int device) const {
  std::lock_guard lock(m_lock);
  return devices[static_cast<size_t>(device)].identification;
}

void MEASSHARED::SetTexts(int device, const QDateTime& calibrationDate, const QString& name,
                          const std::array<uint8_t, 6>& identification) {
  std::lock_guard lock(m_lock);
  MEASDEVICE& d = devices[static_cast<size_t>(device)];
  d.calibrationDate = calibrationDate;
  d.name = name;
  d.identification = identification;
}

void MEASSHARED::SetState(int device, int state) {
  // The state is set before the message goes out, so its handler reads the new value or a later
  // one.
  devices[static_cast<size_t>(device)].state = state;
  PostMessage(receiver, WM_DEVICE_STATE, static_cast<WPARAM>(device), 0);
}

QString MEASSHARED::TemporaryFile(const QString& name) const {
  // An empty result tells the caller that the temporary folder could not be created.
  return m_tempDir.isValid() ? m_tempDir.filePath(name) : QString();
}

QString MEASSHARED::ProjectFolder() const {
  return ProjectFolderOfDataDir(ProjectDataDirName(projectNumber.load()));
}

QString MEASSHARED::StoreRecording(const QString& temporary, const QString& kind, const QString& sub,
                                   const QString& extension) const {
  return StoreRecordingInProject(temporary, ProjectFolder(), kind, sub, static_cast<uint32_t>(fileNumber.load()),
                                 extension);
}

void MEASSHARED::KeepUnstored(const QString& temporary, const QString& kind, const QString& sub,
                              const QString& extension, const QString& failText) const {
  // This path is reported if the file cannot be moved.
  QString kept = temporary;
  if (QFile::exists(temporary) && m_tempDir.isValid()) {
    // "<kind>-<sub>-<number>.<ext>", with "_01", "_02", ... before the dot on a clash.
    QString name = kind + (sub.isEmpty() ? QString() : QLatin1Char('-') + sub) + QLatin1Char('-') +
                   RecordingFileName(static_cast<uint32_t>(fileNumber.load()), extension);
    // Takes off the dot and the extension, 4 characters for "TML", so that a clash number can go
    // before them.
    name.chop(extension.size() + 1);
    const QString dotExtension = QLatin1Char('.') + extension;
    QString target = m_tempDir.filePath(name + dotExtension);
    for (int n = 1; QFile::exists(target); ++n)
      target = m_tempDir.filePath(name + QStringLiteral("_%1").arg(n, 2, 10, QLatin1Char('0')) + dotExtension);
    // The move refuses to replace a file, which also covers one that appeared after the check
    // above.
    if (MoveFileNoReplace(temporary, target).ok()) kept = target;
    m_bKeepTempDir = true;
  }
  if (storeFailed) storeFailed(failText + QLatin1Char('\n') + QDir::toNativeSeparators(kept));
}

void MEASSHARED::FileRecording(bool saved, const QString& temporary, void (*registerSensors)(const QString& path),
                               const QString& kind, const QString& sub, unsigned addMessage,
                               const QString& failText) const {
  QString stored;
  if (saved) {
    // The sensors are read from the temporary path, so this comes before the store is handed that
    // file.
    if (registerSensors) registerSensors(temporary);
    stored = StoreRecording(temporary, kind, sub);
  }
  // Empty both when the save failed and when the store did, so the two share one way of keeping
  // the file.
  if (stored.isEmpty()) {
    KeepUnstored(temporary, kind, sub, QStringLiteral("TML"), failText);
    return;
  }
  PostMessage(receiver, addMessage, static_cast<WPARAM>(projectNumber.load()), 0, MakeMessagePayload(stored));
}
