#pragma once
// The folder scan of the project tree, shared by every tree that builds project nodes: the
// entries of a kind folder that match a pattern become measurement nodes; a measurement set of
// an escalator (a folder below "Escalators") gets its "Handrail" and "Steps/Pallet" nodes with
// their recordings and its sound file. A tree only says how one measurement is added.
#include <QString>

#include <vector>

#include "projects/IProjectTree.h"

struct FOLDERENTRY {
  QString name;
  bool isDir = false;
};

// The entries of folder whose names match pattern, without regard to case, sorted by name
// without regard to case; "." and ".." never. Patterns: "*.<ext>" (names ending in ".<ext>"),
// "*." (names without a dot, files and folders alike) and "*" (everything). Nothing when the
// folder cannot be listed; `listed` tells the two empty cases apart.
std::vector<FOLDERENTRY> MatchingFolderEntries(const QString& folder, const QString& pattern, bool* listed = nullptr);

// Whether a name matches a pattern as MatchingFolderEntries understands it.
bool NameMatchesPattern(const QString& name, const QString& pattern);

class CMeasurementScanTree : public IProjectTree {
public:
  // Adds one measurement node of kind for the file or folder at path below parent; the node,
  // or 0 when the entry is no readable measurement of that kind.
  virtual Node AddMeasurement(Node parent, const QString& path, int kind) = 0;

  // Adds a node for every matching entry; for kind 12 a folder becomes a measurement set with
  // its children. False (nothing added) when the folder cannot be listed.
  bool ScanMeasurementFolder(Node parent, const QString& folder, const QString& pattern, int kind) final;

private:
  void AddEscalatorSetChildren(Node set, const QString& setFolder);
};
