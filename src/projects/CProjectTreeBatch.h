#pragma once
// Project nodes built away from the tree: a CProjectNodeBuilder run against this tree records
// the node operations and reads every measurement's file on the calling thread (a worker),
// so that the tree only has to insert the finished nodes later, on its own thread.
//
// Nodes of a batch are numbered 1, 2, ... in the order they are made; 0 is no node.
// ReplayBatch turns the numbers into the real tree's nodes.
#include <QString>

#include <cstdint>
#include <vector>

#include "projects/CMeasurementScanTree.h"
#include "projects/MeasurementItemReader.h"

struct TREEBATCHOP {
  enum class TYPE { ProjectNode, DeleteChildren, NodeData, KindFolder, Measurement };
  TYPE type = TYPE::ProjectNode;
  IProjectTree::Node node = 0;    // the node this op makes (or changes)
  IProjectTree::Node parent = 0;  // kind folders and measurements
  QString text;                   // project and kind folder nodes
  int value = 0;                  // installation type (project) or kind
  std::uint32_t data = 0;         // NodeData
  MEASITEMREAD read;              // Measurement: what its file gave
};

class CProjectTreeBatch final : public CMeasurementScanTree {
public:
  Node InsertProjectNode(const QString& text, int installationType) override;
  void DeleteChildNodes(Node node) override;
  void SetNodeData(Node node, std::uint32_t data) override;
  Node InsertKindFolderNode(Node parent, const QString& text, int kind) override;
  Node AddMeasurement(Node parent, const QString& path, int kind) override;

  const std::vector<TREEBATCHOP>& Ops() const noexcept { return m_ops; }
  // Projects (project node ops) in the batch.
  int ProjectCount() const noexcept { return m_nProjects; }
  bool IsEmpty() const noexcept { return m_ops.empty(); }

private:
  Node Next() { return ++m_nLast; }

  std::vector<TREEBATCHOP> m_ops;
  Node m_nLast = 0;
  int m_nProjects = 0;
};

// What replaying a batch needs of the real tree, besides building nodes the usual way; every
// call runs on the tree's own thread.
class IProjectTreeReplay : public CMeasurementScanTree {
public:
  // Adds a measurement node from what its file gave; 0 when it cannot be inserted.
  virtual Node AddReadMeasurement(Node parent, const MEASITEMREAD& read, int kind) = 0;
  // Called before each project node of a batch is made (the tree's day grouping starts anew).
  virtual void BeginProject() {}
};

// Carries out the ops of batch on tree, from op `first` on, until `count` ops are done or the
// batch ends; returns the index of the next op. `nodes` maps the batch's node numbers to the
// tree's nodes and is kept by the caller between calls for the same batch. A child of a node
// that could not be made is left out.
std::size_t ReplayBatch(const CProjectTreeBatch& batch, IProjectTreeReplay& tree, std::vector<IProjectTree::Node>& nodes,
                        std::size_t first = 0, std::size_t count = SIZE_MAX);
