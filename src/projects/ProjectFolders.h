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

// The folder of the files of measurement kind `kind` of project DataID:
// <data root>/Projects/projdt<DataID>/<kind folder>, for the handrail (13) and step (14)
// recordings below the escalator set `escalatorSet` ("Escalators/<set>/Handrail"). The
// project folder is named after the DataID, whatever the project's DataDir says. Empty for a
// kind without a folder of its own (among them 12 escalator sets, 15 set sound files and
// 16 force recordings), when the data root is not set, and for kinds 13 and 14 when
// escalatorSet is not a plain folder name. Only builds the path; nothing is tested or made.
QString ProjectKindFolder(int kind, int DataID, const QString& escalatorSet);
