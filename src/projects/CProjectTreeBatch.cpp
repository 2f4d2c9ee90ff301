/*
 * Recording and replay share one numbering. A recording call appends one op, and a call that makes
 * a node also takes the next number for it. ReplayBatch walks the ops in that order and stores the
 * node the tree returned under the op's number, so later ops can find their parent.
 */
#include "projects/CProjectTreeBatch.h"

#include <cstdint>

CProjectTreeBatch::Node CProjectTreeBatch::InsertProjectNode(const QString& text, int installationType) {
  TREEBATCHOP op;
  op.type = TREEBATCHOP::TYPE::ProjectNode;
  op.node = Next();
  op.text = text;
  op.value = installationType;
  m_ops.push_back(std::move(op));
  ++m_nProjects;
  // Next() set m_nLast for this op, so it still holds the new node's number after op was moved
  // away.
  return m_nLast;
}

void CProjectTreeBatch::DeleteChildNodes(Node node) {
  TREEBATCHOP op;
  op.type = TREEBATCHOP::TYPE::DeleteChildren;
  op.node = node;
  m_ops.push_back(std::move(op));
}

void CProjectTreeBatch::SetNodeData(Node node, std::uint32_t data) {
  TREEBATCHOP op;
  op.type = TREEBATCHOP::TYPE::NodeData;
  op.node = node;
  op.data = data;
  m_ops.push_back(std::move(op));
}

CProjectTreeBatch::Node CProjectTreeBatch::InsertKindFolderNode(Node parent, const QString& text, int kind) {
  TREEBATCHOP op;
  op.type = TREEBATCHOP::TYPE::KindFolder;
  op.node = Next();
  op.parent = parent;
  op.text = text;
  op.value = kind;
  m_ops.push_back(std::move(op));
  return m_nLast;
}

CProjectTreeBatch::Node CProjectTreeBatch::AddMeasurement(Node parent, const QString& path, int kind) {
  // Reading comes before Next(), so a file that gives nothing uses up no number and leaves no op.
  std::optional<MEASITEMREAD> read = ReadMeasurementItem(path, kind);
  if (!read) return 0;
  TREEBATCHOP op;
  op.type = TREEBATCHOP::TYPE::Measurement;
  op.node = Next();
  op.parent = parent;
  op.value = kind;
  op.read = std::move(*read);
  m_ops.push_back(std::move(op));
  return m_nLast;
}

std::size_t ReplayBatch(const CProjectTreeBatch& batch, IProjectTreeReplay& tree, std::vector<IProjectTree::Node>& nodes,
                        std::size_t first, std::size_t count) {
  const std::vector<TREEBATCHOP>& ops = batch.Ops();
  // Batch node n is nodes[n]; 0 stays "no node".
  auto real = [&nodes](IProjectTree::Node n) { return n < nodes.size() ? nodes[n] : IProjectTree::Node{0}; };
  // Grows the map as needed: storing number 3 in an empty map makes four entries, with 0 to 2
  // holding 0.
  auto remember = [&nodes](IProjectTree::Node n, IProjectTree::Node made) {
    if (nodes.size() <= n) nodes.resize(n + 1, 0);
    nodes[n] = made;
  };
  std::size_t i = first;
  // Skipped ops count as done too. With 12 ops, first 10 and count 5, ops 10 and 11 run and 12 is
  // returned.
  for (std::size_t done = 0; i < ops.size() && done < count; ++i, ++done) {
    const TREEBATCHOP& op = ops[i];
    switch (op.type) {
      case TREEBATCHOP::TYPE::ProjectNode:
        tree.BeginProject();
        remember(op.node, tree.InsertProjectNode(op.text, op.value));
        break;
      case TREEBATCHOP::TYPE::DeleteChildren:
        if (const IProjectTree::Node node = real(op.node)) tree.DeleteChildNodes(node);
        break;
      case TREEBATCHOP::TYPE::NodeData:
        if (const IProjectTree::Node node = real(op.node)) tree.SetNodeData(node, op.data);
        break;
      case TREEBATCHOP::TYPE::KindFolder:
        // With no parent nothing is remembered, so this number still maps to 0 and the ops below
        // it are skipped in turn.
        if (const IProjectTree::Node parent = real(op.parent)) {
          remember(op.node, tree.InsertKindFolderNode(parent, op.text, op.value));
        }
        break;
      case TREEBATCHOP::TYPE::Measurement:
        if (const IProjectTree::Node parent = real(op.parent)) {
          remember(op.node, tree.AddReadMeasurement(parent, op.read, op.value));
        }
        break;
    }
  }
  return i;
}
