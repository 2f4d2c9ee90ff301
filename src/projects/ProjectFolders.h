#pragma once
// Where a project keeps its files: the project folder below the data root's "Projects"
// folder and the kind folders inside it.
//
//   <data root>/Projects/<DataDir>/
//     Load/ SINGLE BALANCE TRACTION COMBPLAT ADJUST MEAS
//     ACC/VR3  Sound  NADR  YX  Escalators  BRKForce  Buffer  OSTREL  Fenwyn
//
// Names compare without regard to case: an existing folder is found whatever its case on
// disk, a new one is created as spelt here.
#include <QString>

// <data root>/Projects; empty when the data root is not set.
QString ProjectsFolder();

// The folder name a new project gets: "projdt" followed by its DataID in decimal.
QString ProjectDataDirName(int DataID);

// True when dataDir can name a folder inside the Projects folder: not empty, not "." or "..",
// without a path separator or a NUL. The value comes from the database or from an imported
// project, so anything else could lead outside the Projects folder.
bool IsPlainFolderName(const QString& dataDir);

// <data root>/Projects/<dataDir>; empty when the data root is not set or dataDir is not a
// plain folder name.
QString ProjectFolderOfDataDir(const QString& dataDir);

// True when `path` names an existing file or folder strictly inside the project folder of
// DataID (<data root>/Projects/projdt<DataID>) and neither it nor any folder between it and
// the project folder is a symbolic link, so that writing to it cannot reach anything outside
// the project. False when the data root is not set.
bool IsInsideProjectFolder(const QString& path, int DataID);

// Makes the folder `path` and any missing folder above it; 0 when it is a folder afterwards,
// else the system's error number of the first folder that could not be made.
int MakeFolderPath(const QString& path);

// "The folder <path> cannot be made: <reason>." in the UI language.
QString FolderNotMadeText(const QString& path, int error);

// Which kind folders CreateProjectFolderTree makes sure of.
enum class PROJECTFOLDERS {
  Standard,  // the project folder and every kind folder except BRKForce and Buffer (16)
  All,       // all 18, as for a new project
};

// Creates the project folder (and the Projects folder when it is missing) and its kind
// folders, in the order of the layout above. A folder that exists, in any case of its name,
// is left as it is; nothing is ever removed or replaced. A folder that cannot be made (for
// instance because a file holds its name) is passed over and the others are still made.
// True when every folder of the set exists afterwards.
bool CreateProjectFolderTree(const QString& projectFolder, PROJECTFOLDERS which);

// The existing folder `relative` ("Load/SINGLE") below projectFolder, whatever the case of
// its components on disk; the path as spelt when it does not exist.
QString ProjectSubFolder(const QString& projectFolder, const QString& relative);

// The folder of the files of measurement kind `kind` inside the project folder
// `projectFolder`, whatever the case of its components on disk; for the handrail (13) and step
// (14) recordings below the escalator set `escalatorSet` ("Escalators/<set>/Handrail"). Empty
// for a kind whose files have no folder of their own (12 escalator sets, 15 set sound files,
// day groups and cloud entries), for an empty projectFolder, and for kinds 13 and 14 when
// escalatorSet is not a plain folder name. Only builds the path; nothing is made.
QString KindFolderIn(const QString& projectFolder, int kind, const QString& escalatorSet = QString());

// KindFolderIn, made when it is missing and the project folder exists (a project made before
// its kind had a folder). Empty when the kind has no folder or it neither exists nor can be made.
QString MakeKindFolder(const QString& projectFolder, int kind, const QString& escalatorSet = QString());

// The folder of the files of measurement kind `kind` of project DataID:
// KindFolderIn of <data root>/Projects/projdt<DataID>. The project folder is named after the
// DataID, whatever the project's DataDir says. The tree's imports and exports know no folder
// of force recordings (16): empty for them, and when the data root is not set.
QString ProjectKindFolder(int kind, int DataID, const QString& escalatorSet);
