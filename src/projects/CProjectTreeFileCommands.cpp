/*
 * Carries out the project tree's file commands, which reach Run through a handler installed in the
 * tree. An import takes the kind from the clicked folder, asks for files, and passes them to the
 * importer of that kind, which converts, marks or unpacks them in a temporary folder where needed.
 * Most importers end in Store, which copies the file into the project and then adds its node.
 * Exports go from the stored file to a path the user picks. The escalator question is shared by
 * all objects and copied at construction, so it has to be registered before the object is made.
 */
#include "projects/CProjectTreeFileCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/CWaitCursor.h"
#include "platform/FileDialog.h"
#include "platform/FileMove.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/PathNoCase.h"
#include "platform/WindowMessages.h"
#include "projects/CMeasurementScanTree.h"
#include "projects/CRenameDlg.h"
#include "projects/IRideImportConverter.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementFiles.h"
#include "projects/MeasurementItemReader.h"
#include "projects/ProjectFolders.h"
#include "projects/TreeCommands.h"
#include "projects/TreeImportExport.h"
#include "projects/WearMonitorUnpack.h"
#include "tml/CTMLFileVR3.h"

namespace {

constexpr int kTextError = 182;

// The escalator file's markings.
constexpr int kPositioningHandrail = 1;
// These differ from ESCALATORCHOICE, where handrail is 0 and steps is 1, so an answer must be
// translated before it is written to a recording.
constexpr int kPositioningSteps = 2;

// The open dialog's filters of recordings, as catalogue texts.
QString TmlImportFilter() { return UiTextOfId(1234); }
QString DldImportFilter() { return UiTextOfId(1235); }

// The filter may hold several entries joined with ";;"; the extension is written without its dot.
struct IMPORTFILTER {
  QString filter;
  QString extension;
};

// The open dialog's filter and default extension of a kind folder; nothing for a folder
// that imports nothing.
std::optional<IMPORTFILTER> ImportFilterOf(int kind) {
  const QString ve2 = QStringLiteral("PMT VE2 (*.ve2)");
  const QString ve3 = QStringLiteral("PMT VE3 (*.ve3)");
  switch (kind) {
    case MEASKIND_LOAD_SINGLE:
    case MEASKIND_LOAD_ADJUST:
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_MEAS:
    case MEASKIND_SOUND:
    case MEASKIND_LOAD_TRACTION:
    case MEASKIND_FENWYN:
    case MEASKIND_LOAD_COMBPLATE:
      return IMPORTFILTER{TmlImportFilter(), QStringLiteral("tml")};
    case MEASKIND_ESC_HANDRAIL:
    case MEASKIND_ESC_STEPS:
      return IMPORTFILTER{QStringList{TmlImportFilter(), DldImportFilter(), ve2, ve3, QStringLiteral("PMT VE4 (*.ve4)"),
                                      QStringLiteral("PMT VE5 (*.ve5)"), QStringLiteral("PMT VE6 (*.ve6)")}
                              .join(QStringLiteral(";;")),
                          QStringLiteral("tml")};
    // Rides are offered fewer analyser formats than escalator folders. Convert does not know which
    // folder asked and accepts ve2 to ve6 for both.
    case MEASKIND_RIDE:
      return IMPORTFILTER{QStringList{TmlImportFilter(), DldImportFilter(), ve2, ve3}.join(QStringLiteral(";;")), QStringLiteral("tml")};
    case MEASKIND_CALDRIX:
      return IMPORTFILTER{UiTextOfId(1302), QStringLiteral("yxr")};
    case MEASKIND_OSTREL:
      return IMPORTFILTER{QStringList{UiTextOfId(1303), UiTextOfId(1304),
                                      UiTextOfId(1305), UiTextOfId(1306),
                                      UiTextOfId(1307)}
                              .join(QStringLiteral(";;")),
                          QStringLiteral("tml")};
    case MEASKIND_BUFFER:
      return IMPORTFILTER{UiTextOfId(1308), QStringLiteral("txt")};
    // Import returns on this before any dialog opens, so a new kind needs a case here as well as
    // an importer.
    default:
      return std::nullopt;
  }
}

QString FileNotCreatedText() { return UiTextOfId(1236); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString Desktop() { return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation); }

// A function-local static is created on first use, so registration works however early it runs
// during start-up.
CProjectTreeFileCommands::ESCALATORQUESTION& EscalatorQuestion() {
  static CProjectTreeFileCommands::ESCALATORQUESTION question;
  return question;
}

// The real questions, owned by `owner`.
CProjectTreeFileCommands::DIALOGS RealDialogs(QWidget* owner) {
  CProjectTreeFileCommands::DIALOGS d;
  d.rename = [owner](const QString& name) -> std::optional<QString> {
    CRenameDlg dialog(owner);
    dialog.m_strName = name;
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.m_strName;
  };
  // The question is copied into the lambda, so a later registration does not change this object.
  // When none is registered, d.escalator stays empty and ImportEscalator tests for that. The -1
  // means that no sensor position is chosen beforehand.
  if (const CProjectTreeFileCommands::ESCALATORQUESTION& question = EscalatorQuestion(); question) {
    d.escalator = [owner, question](const QString& info) { return question(owner, info, -1); };
  }
  return d;
}


// A sibling of `path` named after its whole file name plus `suffix`, whatever its case.
QString ExistingSibling(const QString& path, const QString& suffix) {
  // The suffix follows the complete name: "run.tml" with ".SND" looks for "run.tml.SND", not
  // "run.SND".
  const QString found = FindPathNoCase(path + suffix);
  // The isFile test also turns down a folder of that name, so callers only need to check for an
  // empty result.
  return QFileInfo(found).isFile() ? found : QString();
}

// The file name of `stored` with its extension replaced by ".SNC".
QString SyncNameOf(const QString& stored) {
  const QFileInfo info(stored);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // Only the last extension goes: "a.b.tml" gives "a.b.SNC". A dot in first place does not count
  // as an extension, so ".tml" gives ".tml.SNC".
  return (dot > 0 ? name.left(dot) : name) + QStringLiteral(".SNC");
}

}  // namespace

// Reaches AskEscalatorQuestion at once, but command objects that already exist keep the question
// they copied when they were made.
void CProjectTreeFileCommands::SetEscalatorQuestion(ESCALATORQUESTION question) {
  EscalatorQuestion() = std::move(question);
}

std::optional<CProjectTreeFileCommands::ESCALATORCHOICE> CProjectTreeFileCommands::AskEscalatorQuestion(
    QWidget* owner, const QString& info, int positioning) {
  const ESCALATORQUESTION& question = EscalatorQuestion();
  if (!question) return std::nullopt;
  return question(owner, info, positioning);
}

CProjectTreeFileCommands::CProjectTreeFileCommands(CCustomTreeChildCtrl& tree, QObject* parent)
    : QObject(parent), m_tree(&tree), m_dialogs(RealDialogs(&tree)) {
  // The handler captures this object, so it must not stay in the tree after the object is gone;
  // the destructor takes it out.
  tree.SetFileCommandHandler([this](TREECMD cmd, HTREEITEM node, int DataID, const PROJECTMEASLISTITEM& entry) {
    Run(cmd, node, DataID, entry);
  });
}

CProjectTreeFileCommands::~CProjectTreeFileCommands() {
  // The tree may be destroyed first. The QPointer is null then and there is no handler left to
  // remove.
  if (m_tree) m_tree->SetFileCommandHandler({});
}

// Export and Rename work on the node's own measurement and are skipped when entry.hItem is 0.
// Import and ExportAll need only the project, so they run without an entry and check DataID
// themselves.
void CProjectTreeFileCommands::Run(TREECMD cmd, HTREEITEM node, int DataID, const PROJECTMEASLISTITEM& entry) {
  if (!m_tree) return;
  switch (cmd) {
    case TREECMD::Import:
      Import(node, DataID);
      break;
    case TREECMD::Export:
      if (entry.hItem != 0) Export(entry);
      break;
    case TREECMD::ExportAll:
      ExportAllRides(DataID);
      break;
    case TREECMD::Rename:
      if (entry.hItem != 0) Rename(node, entry);
      break;
    default:
      break;
  }
}

void CProjectTreeFileCommands::ShowError(const QString& text) {
  ShowMessageBox(m_tree, text, UiTextOfId(kTextError), MB_OK | MB_ICONERROR);
}

bool CProjectTreeFileCommands::RefuseUnreadable(const QString& file) {
  // An empty text means that the file can be read; the importers call this before they try any
  // format.
  const QString refusal = FileReadRefusal(file);
  if (!refusal.isEmpty()) ShowError(refusal);
  return !refusal.isEmpty();
}

QStringList CProjectTreeFileCommands::AskOpenFiles(const QString& filter, const QString& extension) {
  FILEDIALOGREQUEST request;
  request.pOwner = m_tree;
  request.strFolder = Desktop();
  request.strFilter = filter;
  request.strDefaultSuffix = extension;
  return ShowOpenFilesDialog(request);
}

QString CProjectTreeFileCommands::AskSaveFile(const QString& filter, const QString& name, const QString& extension) {
  FILEDIALOGREQUEST request;
  request.pOwner = m_tree;
  request.bSave = true;
  request.strFolder = Desktop();
  // A pattern is no name to propose.
  if (!name.contains(QLatin1Char('*'))) request.strFileName = name;
  request.strFilter = filter;
  request.strDefaultSuffix = extension;
  return ShowFileDialog(request);
}

QString CProjectTreeFileCommands::AskFolder() {
  FILEDIALOGREQUEST request;
  request.pOwner = m_tree;
  request.bFolder = true;
  request.strFolder = Desktop();
  return ShowFileDialog(request);
}

// --- Imports -----------------------------------------------------------------------------

void CProjectTreeFileCommands::Import(HTREEITEM folder, int DataID) {
  if (DataID == -1) return;
  // A folder node carries its measurement kind as item data. ImportEscalator relies on the same
  // rule when it looks for the folder of the chosen kind.
  const int kind = static_cast<int>(m_tree->GetItemData(folder));
  const std::optional<IMPORTFILTER> filter = ImportFilterOf(kind);
  if (!filter) return;
  const QStringList files = AskOpenFiles(filter->filter, filter->extension);
  if (files.isEmpty()) return;
  // Escalator files branch off before a target folder is made, because their kind is known only
  // once the user has answered for each file.
  if (kind == MEASKIND_ESC_HANDRAIL || kind == MEASKIND_ESC_STEPS) {
    ImportEscalator(folder, DataID, files);
    return;
  }
  const QString projectFolder = m_tree->ProjectFolderOf(DataID);
  const QString target = MakeKindFolder(projectFolder, kind);
  // The folder is made once for the whole selection, and an empty path means failure. Stopping
  // here keeps the importers from being called without a target.
  if (target.isEmpty()) {
    ShowError(UiTextOfId(822).arg(Native(projectFolder)));
    return;
  }
  switch (kind) {
    case MEASKIND_RIDE: ImportRides(folder, DataID, target, files); break;
    case MEASKIND_CALDRIX: ImportInspectionDevice(folder, DataID, target, files); break;
    case MEASKIND_OSTREL: ImportWearMonitor(folder, target, files); break;
    case MEASKIND_BUFFER: ImportBuffer(folder, target, files); break;
    // Only kinds that ImportFilterOf accepted get this far, so the default covers the plain TML
    // folders and nothing else.
    default: ImportTml(folder, kind, target, files); break;
  }
}

QString CProjectTreeFileCommands::Store(HTREEITEM folder, const QString& source, int kind, const QString& target,
                                        const QString& shown) {
  // The source may be a temporary copy with a name the user never saw, which is why errors name
  // `shown` instead.
  const MEASFILERESULT stored = ImportMeasurementFile(source, kind, target);
  if (!stored.ok) {
    ShowError(QStringLiteral("%1\n%2").arg(stored.error, Native(shown)));
    return {};
  }
  // The node is added only after the file is stored, so a failed copy leaves no node behind. It
  // points to the stored path, not to the source, which may be a temporary file.
  m_tree->AddMeasurementItem(folder, stored.path, kind, nullptr, 0, true);
  return stored.path;
}

void CProjectTreeFileCommands::ImportTml(HTREEITEM folder, int kind, const QString& target, const QStringList& files) {
  for (const QString& file : files) {
    // Stopping does not undo anything: if the second of three files fails, the first stays
    // imported and the third is not tried.
    if (RefuseUnreadable(file) || Store(folder, file, kind, target, file).isEmpty()) return;
  }
}

QString CProjectTreeFileCommands::Convert(const QString& file, const QString& work) {
  IRideImportConverter* converter = RideImportConverter();
  if (!converter) {
    ShowError(RideImportFailureText(RIDEIMPORTFAILURE::None, file));
    return {};
  }
  // Only the last extension is replaced, so "run.1.dld" becomes "run.1.TML". Names that differ
  // only in their extension give the same result, and callers therefore pass a separate work
  // folder for each file.
  const QString converted = QDir(work).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".TML"));
  // The extension chooses the converter: the analyser's reader takes almost any bytes, so a
  // broken download or recording must not reach it.
  const QString suffix = QFileInfo(file).suffix().toLower();
  static const QStringList kAnalyserSuffixes = {QStringLiteral("ve2"), QStringLiteral("ve3"), QStringLiteral("ve4"),
                                                QStringLiteral("ve5"), QStringLiteral("ve6")};
  // A file named as neither format has no reason beyond its format.
  RIDECONVERSION conversion{RIDEIMPORTFAILURE::None};
  {
    // The inner block ends the wait cursor before any of the messages below is shown.
    CWaitCursor wait;
    if (suffix == QLatin1String("dld")) {
      conversion = converter->ImportDldFile(file, converted);
    } else if (kAnalyserSuffixes.contains(suffix)) {
      conversion = converter->ImportPmtFile(file, converted);
    }
  }
  // The file itself is checked as well as the result. This also catches a suffix that ran no
  // converter, where the conversion still holds its initial value.
  if (!conversion.Ok() || !QFileInfo(converted).isFile()) {
    ShowError(RideImportFailureText(conversion.failure, file));
    return {};
  }
  // The recording is imported; the user learns how many of its values were clipped.
  if (conversion.clippedSamples > 0) {
    // The count is filled in before the path, so a "%1" inside a file name is not taken for a
    // place to fill.
    ShowMessageBox(m_tree, UiTextOfId(903).arg(conversion.clippedSamples).arg(Native(file)), UiTextOfId(116),
                   MB_OK | MB_ICONWARNING);
  }
  return converted;
}

void CProjectTreeFileCommands::ImportRides(HTREEITEM folder, int DataID, const QString& target, const QStringList& files) {
  // Removed with its contents when the method returns, so whatever is to be kept must have been
  // copied by Store before then.
  QTemporaryDir work;
  for (int i = 0; i < files.size(); ++i) {
    const QString& file = files[i];
    if (RefuseUnreadable(file)) return;
    QString source = file;
    // The content decides first: a file that reads as a ride is used directly, whatever its
    // extension. Only the others go to Convert, where the extension matters.
    if (!ReadMeasurementItem(file, MEASKIND_RIDE)) {
      // Older instruments' files are converted, each in its own folder.
      const QString folderOfFile = work.filePath(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
      // The folder is named after the file's position, so i = 3 gives "00000003", which keeps
      // "run.dld" and "run.ve2" from both writing the same "run.TML". The temporary folder is
      // checked only here, since files that need no conversion can do without it.
      if (!work.isValid() || !QDir().mkpath(folderOfFile)) {
        ShowError(UiTextOfId(905));
        return;
      }
      // The conversion shows why it failed.
      source = Convert(file, folderOfFile);
      if (source.isEmpty()) return;
    }
    const QString stored = Store(folder, source, MEASKIND_RIDE, target, file);
    if (stored.isEmpty()) return;
    // The sound is looked for beside `source`. For a converted ride that is the temporary folder,
    // not the folder of the user's file.
    StoreRideSound(source, stored, DataID);
  }
}

void CProjectTreeFileCommands::StoreRideSound(const QString& source, const QString& stored, int DataID) {
  const QString sound = ExistingSibling(source, QStringLiteral(".SND"));
  if (sound.isEmpty()) return;
  const QString soundFolder = MakeKindFolder(m_tree->ProjectFolderOf(DataID), MEASKIND_SOUND);
  const QString target = QDir(soundFolder).filePath(QFileInfo(stored).fileName());
  // The sound recording keeps the ride's name so that the two stay paired; an existing
  // recording of that name is never replaced.
  const FILEPLACERESULT copied =
      soundFolder.isEmpty() ? FILEPLACERESULT{FILEPLACE::Failed, UiTextOfId(1237)}
                            : CopyFileNoReplace(sound, target);
  // The ride and its node are already in place, so a sound that cannot be stored is reported and
  // the caller goes on with the next file.
  if (!copied.ok()) {
    ShowError(UiTextOfId(1238)
                  .arg(Native(target), copied.status == FILEPLACE::Exists ? UiTextOfId(1239) : copied.error));
    return;
  }
  // The sync file of the sound is named after the sound file, and its copy after the ride: for a
  // ride stored as "A.tml", "run.TML.SND.SNC" is copied as "A.SNC".
  const QString sync = ExistingSibling(sound, QStringLiteral(".SNC"));
  if (!sync.isEmpty()) CopyFileNoReplace(sync, QDir(soundFolder).filePath(SyncNameOf(target)));
}

void CProjectTreeFileCommands::ImportEscalator(HTREEITEM folder, int DataID, const QStringList& files) {
  // The clicked folder lies below its measurement set, whose entry is the set's header file.
  const HTREEITEM set = m_tree->GetParentItem(folder);
  const PROJECTMEASLISTITEM setEntry = m_tree->GetMeasListItem(set);
  if (setEntry.hItem == 0 || setEntry.kind != MEASKIND_ESCALATOR) return;
  // The set is named after the folder that holds its header file: for ".../Set01/head.tml", path()
  // gives ".../Set01" and its last part is "Set01".
  const QString setName = QFileInfo(QFileInfo(setEntry.path).path()).fileName();
  const QString projectFolder = m_tree->ProjectFolderOf(DataID);
  QTemporaryDir work;
  if (!work.isValid()) {
    ShowError(UiTextOfId(905));
    return;
  }
  for (int i = 0; i < files.size(); ++i) {
    const QString& file = files[i];
    if (RefuseUnreadable(file)) return;
    const QString folderOfFile = work.filePath(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
    QDir().mkpath(folderOfFile);
    // The recording is marked and saved, so it is prepared as a copy: the user's file stays
    // as it is.
    CTMLFileVR3 recording;
    QString prepared = QDir(folderOfFile).filePath(QFileInfo(file).fileName());
    // The copy is tried as a recording first. If it cannot be made or loaded, Convert starts again
    // from the user's file and writes its result to the same numbered folder, and that result has
    // to load as well.
    if (CopyFileNoReplace(file, prepared).ok() && recording.Load(prepared, kTMLAllRecords)) {
      // The sync file is found from the user's path but laid beside the copy, because the steps
      // that follow are given only the copy's path.
      const QString sync = FindImportSyncFile(file);
      if (!sync.isEmpty()) CopyFileNoReplace(sync, QDir(folderOfFile).filePath(SyncNameOf(prepared)));
    } else {
      // The conversion shows why it failed.
      prepared = Convert(file, folderOfFile);
      if (prepared.isEmpty()) return;
      if (!recording.Load(prepared, kTMLAllRecords)) {
        ShowError(QStringLiteral("%1\n%2").arg(InvalidFileFormatText(), Native(file)));
        return;
      }
    }
    const QString id = recording.m_ID.GetID().trimmed();
    // Both values are filled in by one arg call, so a percent sign in an id or file name is not
    // expanded again. A blank id gives way to the file name, so the question still tells which
    // recording it is about.
    const QString info = QStringLiteral("%1 ID: %2")
                             .arg(FormatCaptionDateTime(recording.m_DateTime.GetDateTime().ToQDateTime()),
                                  id.isEmpty() ? CaptionFileName(file) : id);
    if (!m_dialogs.escalator) return;
    const std::optional<ESCALATORCHOICE> choice = m_dialogs.escalator(info);
    // Cancel ends the whole import, not just this file; recordings stored in earlier passes stay.
    if (!choice) return;
    // Anything but kSteps counts as handrail, and this one flag sets both the mark in the file and
    // the kind of folder, so the two agree.
    const bool steps = choice->positioning == ESCALATORCHOICE::kSteps;
    const int kind = steps ? MEASKIND_ESC_STEPS : MEASKIND_ESC_HANDRAIL;
    // Steps, down and left are written as 2, 1 and 0. The chain stops at the first value that is
    // refused, so Save runs only when all three were accepted and no half-marked recording is
    // stored.
    if (!recording.m_EscalatorMeasPositioning.Set(steps ? kPositioningSteps : kPositioningHandrail) ||
        !recording.m_EscalatorDirection.Set(choice->direction != ESCALATORCHOICE::kUp ? 1 : 0) ||
        !recording.m_EscalatorHandrailSide.Set(choice->side != ESCALATORCHOICE::kLeft ? 1 : 0) ||
        !recording.Save(prepared)) {
      ShowError(QStringLiteral("%1\n%2").arg(FileNotCreatedText(), Native(file)));
      return;
    }
    // The folder is looked up for each file, since the answers may send files of one selection to
    // different folders.
    const QString target = MakeKindFolder(projectFolder, kind, setName);
    if (target.isEmpty()) {
      ShowError(UiTextOfId(827).arg(Native(QFileInfo(setEntry.path).path())));
      return;
    }
    // The node goes below the set's folder node of the chosen kind.
    HTREEITEM below = folder;
    // Looks through the set's direct children for the folder of the chosen kind. The clicked
    // folder serves if there is none, so a handrail recording imported from the steps folder still
    // ends up under handrail when that node exists.
    for (HTREEITEM child = m_tree->GetChildItem(set); child; child = m_tree->GetNextSiblingItem(child)) {
      if (m_tree->GetItemData(child) == static_cast<std::uint32_t>(kind)) below = child;
    }
    if (Store(below, prepared, kind, target, file).isEmpty()) return;
  }
}

void CProjectTreeFileCommands::ImportInspectionDevice(HTREEITEM folder, int DataID, const QString& target,
                                                      const QStringList& files) {
  for (const QString& file : files) {
    // A file that fails here or in Store does not affect the others, so the loop goes on, unlike
    // in the ride and TML imports.
    if (RefuseUnreadable(file)) continue;
    const QString stored = Store(folder, file, MEASKIND_CALDRIX, target, file);
    if (stored.isEmpty()) continue;
    // The page compares the file's project data with the stored project.
    PostMessage(m_tree->MessageTarget(), WM_COMPARE_CALDRIX_DATA, 0, DataID, MakeMessagePayload(stored));
  }
}

void CProjectTreeFileCommands::ImportWearMonitor(HTREEITEM folder, const QString& target, const QStringList& files) {
  QTemporaryDir work;
  for (const QString& file : files) {
    if (RefuseUnreadable(file)) continue;
    QString source = file;
    if (IsPackedWearMonitorFile(file)) {
      // Only packed files need the temporary folder, so plain files before this one have been
      // imported even if it could not be made. Without it the import ends, as later packed files
      // would fail the same way.
      if (!work.isValid()) {
        ShowError(UiTextOfId(905));
        return;
      }
      MEASFILERESULT unpacked;
      {
        CWaitCursor wait;
        unpacked = UnpackWearMonitorFile(file, work.path());
      }
      if (!unpacked.ok) {
        ShowError(QStringLiteral("%1\n%2").arg(unpacked.error, Native(file)));
        continue;
      }
      source = unpacked.path;
    }
    Store(folder, source, MEASKIND_OSTREL, target, file);
    // All packed files are unpacked into the same folder, so each result is removed before the
    // next one, whether or not Store succeeded. The comparison is essential: for a file that was
    // not packed, source is the user's own file and must not be deleted.
    if (source != file) QFile::remove(source);
  }
}

void CProjectTreeFileCommands::ImportBuffer(HTREEITEM folder, const QString& target, const QStringList& files) {
  for (const QString& file : files) {
    if (RefuseUnreadable(file)) continue;
    // The text is turned into a new file in the target folder by this call, so there is no
    // finished source to pass to Store and the node is added here instead.
    const MEASFILERESULT stored = ImportBufferText(file, target);
    if (!stored.ok) {
      ShowError(QStringLiteral("%1\n%2").arg(stored.error, Native(file)));
      continue;
    }
    m_tree->AddMeasurementItem(folder, stored.path, MEASKIND_BUFFER, nullptr, 0, true);
  }
}

// --- Exports -----------------------------------------------------------------------------

void CProjectTreeFileCommands::Export(const PROJECTMEASLISTITEM& entry) {
  QString filter = TmlImportFilter();
  // AskSaveFile leaves out a name with an asterisk, so the dialog proposes no name unless a ride
  // supplies one below.
  QString name = QStringLiteral("*.tml");
  if (entry.kind == MEASKIND_RIDE) {
    CTMLFileVR3 recording;
    // The header is enough for the id. If it does not load, the dialog keeps the plain TML filter
    // and the copy can still be made.
    if (recording.Load(entry.path, TMLVR3Record::Header)) {
      name = PlainFileName(recording.m_ID.GetID(), CaptionFileName(entry.path));
      filter = TmlImportFilter() + QStringLiteral(";;") + DldImportFilter();
    }
  }
  const QString chosen = AskSaveFile(filter, name, QStringLiteral("tml"));
  if (chosen.isEmpty()) return;
  // The extension of the chosen name decides the format, not the selected filter, so a typed
  // ".dld" is taken in any letter case and for any kind of measurement.
  if (chosen.endsWith(QLatin1String(".dld"), Qt::CaseInsensitive)) {
    CTMLFileVR3 recording;
    QString reason;
    // All records are loaded this time, as the export needs more than the header. If loading
    // fails, ExportDld does not run and reason stays empty, which selects the general format
    // message.
    if (recording.Load(entry.path, kTMLAllRecords) && recording.ExportDld(chosen, QString(), &reason)) return;
    // A recording that does not load or export names itself; a target that refused, the reason.
    if (reason.isEmpty()) reason = QStringLiteral("%1\n%2").arg(Native(entry.path), InvalidFileFormatText());
    ShowError(QStringLiteral("%1\n%2\n%3").arg(FileNotCreatedText(), Native(chosen), reason));
    return;
  }
  // The save dialog asked before an existing file is replaced.
  const MEASFILERESULT written = ExportMeasurementCopy(entry.path, chosen, QFileInfo::exists(chosen));
  if (!written.ok) ShowError(QStringLiteral("%1\n%2\n%3").arg(FileNotCreatedText(), Native(chosen), written.error));
}

void CProjectTreeFileCommands::ExportAllRides(int DataID) {
  if (DataID == -1) return;
  const QString folder = AskFolder();
  if (folder.isEmpty()) return;
  const QString rides = KindFolderIn(m_tree->ProjectFolderOf(DataID), MEASKIND_RIDE);
  QStringList failed;
  {
    // Lasts until the inner block ends, so the summary of failures appears with the normal cursor.
    CWaitCursor wait;
    // Names come from the recordings' ids: made plain and unique, so that nothing is
    // written outside the folder and no recording replaces another.
    QSet<QString> used;
    for (const FOLDERENTRY& found : MatchingFolderEntries(rides, QStringLiteral("*.tml"))) {
      if (found.isDir) continue;
      const QString path = QDir(rides).filePath(found.name);
      CTMLFileVR3 recording;
      if (!recording.Load(path, kTMLAllRecords)) continue;
      const QString name = PlainFileName(recording.m_ID.GetID(), CaptionFileName(path));
      // The set is handed to each call of the loop, so names given out for earlier recordings are
      // known when two share an id.
      const QString target = UniqueExportPath(folder, name, QStringLiteral(".DLD"), used);
      QString reason;
      // A failed write does not stop the loop. Failures are gathered and shown in one message at
      // the end, instead of one box for each recording.
      if (!recording.ExportDld(target, QString(), &reason))
        failed << FileNotWrittenText(target, reason.isEmpty() ? InvalidFileFormatText() : reason);
    }
  }
  if (!failed.isEmpty()) ShowError(QStringLiteral("%1\n%2").arg(FileNotCreatedText(), failed.join(QLatin1Char('\n'))));
}

// --- Renaming a test set -----------------------------------------------------------------

void CProjectTreeFileCommands::Rename(HTREEITEM node, const PROJECTMEASLISTITEM& entry) {
  // The rename question can be empty when SetDialogs was given a set without it, and calling an
  // empty std::function would throw.
  if (entry.kind != MEASKIND_NADR || !m_dialogs.rename) return;
  const std::optional<QString> current = TestSetUserId(entry.path);
  if (!current) return;
  // The user starts from the id read from the file, not from the node's caption, which may show
  // something else.
  const std::optional<QString> name = m_dialogs.rename(*current);
  if (!name) return;
  // The caption changes only once the new name is saved, and shows what the file says.
  if (const std::optional<QString> caption = RenameTestSet(entry.path, *name)) m_tree->SetItemText(node, *caption);
}
