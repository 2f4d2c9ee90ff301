#pragma once
// What building a project's node needs of the project tree. The project page implements it
// over its tree control; tests implement it with a recording fake.
#include <QString>

#include <cstdint>

class IProjectTree {
public:
  // A node of the tree; 0 is no node.
  using Node = std::uintptr_t;

  virtual ~IProjectTree() = default;

  // Appends a root node after the last one, showing text with the project image of the
  // installation type (1 escalator, any other value lift). 0 when it could not be inserted.
  virtual Node InsertProjectNode(const QString& text, int installationType) = 0;
  // Deletes every child node of node (and their children); node itself stays as it is.
  virtual void DeleteChildNodes(Node node) = 0;
  // Sets the item data of node.
  virtual void SetNodeData(Node node, std::uint32_t data) = 0;
  // Appends a kind folder node as the last child of parent, showing text with the image of
  // its kind; its item data is kind. 0 when it could not be inserted.
  virtual Node InsertKindFolderNode(Node parent, const QString& text, int kind) = 0;
  // Adds a measurement node of the given kind below parent for every entry of folder whose
  // name matches pattern ("*.tml", "*.inv", ...; "*." matches names without an extension,
  // files and folders alike); for kind 12 every matching folder becomes a measurement set with
  // its own children. Names match without regard to case. False when the folder cannot be
  // searched; nothing is added then.
  virtual bool ScanMeasurementFolder(Node parent, const QString& folder, const QString& pattern, int kind) = 0;
};
