#pragma once
// The project tree's commands that work on files through the user's file dialogs: importing
// files into a kind folder, exporting one measurement, exporting every ride recording of a
// project as hand-terminal files, and renaming an inspection test set. The project page
// installs one as the tree's file-command handler.
//
// Imports per folder kind:
//   3 4 5 6 8 20 21 24  TML files with their sync file; an unreadable file ends the import
//   7                   ride recordings, or older instruments' files converted by the ride
//                       import converter; sync file, and sound recording into the project's
//                       sound folder; an unreadable file ends the import
//   13 14               escalator recordings (read or converted), marked as handrail or
//                       steps/pallets, direction and side as the user answers, stored in the
//                       set's folder of that kind
//   11                  inspection-device files; each stored file asks the page to compare
//                       its project data (WM_COMPARE_CALDRIX_DATA); an unreadable file is
//                       reported and the others are still imported
//   17                  wear-monitoring files, compressed ones unpacked first; as kind 11
//   23                  buffer-calculation text exports stored as buffer simulations
// The user's chosen files are only read: conversions, markings and unpacking work on copies
// in a temporary folder, and nothing in a project folder is ever replaced.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

#include <functional>
#include <optional>

#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

class CProjectTreeFileCommands : public QObject {
  Q_OBJECT
public:
  // The escalator question's answers (-1: none).
  struct ESCALATORCHOICE {
    enum : int { kHandrail = 0, kSteps = 1 };
    enum : int { kUp = 0, kDown = 1 };
    enum : int { kLeft = 0, kRight = 1 };
    int positioning = -1;  // kHandrail, kSteps (steps/pallets)
    int direction = -1;    // kUp, kDown
    int side = -1;         // kLeft, kRight
  };
  // The real escalator question, owned by `owner`, with the sensor position `positioning`
  // chosen beforehand (-1: none). The escalator subsystem shows it and registers it here at
  // start-up; without one the escalator import asks nothing and imports nothing.
  using ESCALATORQUESTION =
      std::function<std::optional<ESCALATORCHOICE>(QWidget* owner, const QString& info, int positioning)>;
  static void SetEscalatorQuestion(ESCALATORQUESTION question);
  // Asks the registered question; no answer (Cancel) when none is registered.
  static std::optional<ESCALATORCHOICE> AskEscalatorQuestion(QWidget* owner, const QString& info, int positioning);
  // The questions the commands ask besides the file dialogs (those go through
  // ShowFileDialog); no answer is Cancel. The defaults show the real dialogs; tests set their
  // own.
  struct DIALOGS {
    // A test set's new name, preset with its current one.
    std::function<std::optional<QString>(const QString& name)> rename;
    // What an escalator recording measured; the text tells which recording it is.
    std::function<std::optional<ESCALATORCHOICE>(const QString& info)> escalator;
  };

  // Becomes the file-command handler of `tree`; a child of `parent` (the project page).
  CProjectTreeFileCommands(CCustomTreeChildCtrl& tree, QObject* parent);
  ~CProjectTreeFileCommands() override;

  void SetDialogs(DIALOGS dialogs) { m_dialogs = std::move(dialogs); }
  const DIALOGS& Dialogs() const noexcept { return m_dialogs; }

  // Carries out `cmd` for `node` of the project DataID (`entry`: the node's measurement).
  void Run(TREECMD cmd, HTREEITEM node, int DataID, const PROJECTMEASLISTITEM& entry);

private:
  void Import(HTREEITEM folder, int DataID);
  void ImportTml(HTREEITEM folder, int kind, const QString& target, const QStringList& files);
  void ImportRides(HTREEITEM folder, int DataID, const QString& target, const QStringList& files);
  void ImportEscalator(HTREEITEM folder, int DataID, const QStringList& files);
  void ImportInspectionDevice(HTREEITEM folder, int DataID, const QString& target, const QStringList& files);
  void ImportWearMonitor(HTREEITEM folder, const QString& target, const QStringList& files);
  void ImportBuffer(HTREEITEM folder, const QString& target, const QStringList& files);
  // Copies the prepared `source` of `kind` into `target` and adds its node below `folder`.
  // The stored path, or empty after the error was shown (`shown` names the user's file).
  QString Store(HTREEITEM folder, const QString& source, int kind, const QString& target, const QString& shown);
  // The recording converted by the ride import converter into `work`: ".dld" files by the
  // hand-terminal import, ".ve2" .. ".ve6" by the analyser import. Empty, after a message
  // that says why, when there is no converter, the extension names neither or the
  // conversion fails; values clipped by a conversion are told to the user.
  QString Convert(const QString& file, const QString& work);
  void StoreRideSound(const QString& source, const QString& stored, int DataID);
  void Export(const PROJECTMEASLISTITEM& entry);
  void ExportAllRides(int DataID);
  void Rename(HTREEITEM node, const PROJECTMEASLISTITEM& entry);
  void ShowError(const QString& text);
  // Shows why the chosen `file` cannot be read (missing, a folder, a device or pipe, no
  // access) and answers true; false for a file that reads. An unreadable file is never taken
  // for one of another format.
  bool RefuseUnreadable(const QString& file);
  // The file dialogs, owned by the tree and starting on the desktop.
  QStringList AskOpenFiles(const QString& filter, const QString& extension);
  QString AskSaveFile(const QString& filter, const QString& name, const QString& extension);
  QString AskFolder();

  QPointer<CCustomTreeChildCtrl> m_tree;
  DIALOGS m_dialogs;
};
