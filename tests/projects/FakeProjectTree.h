#pragma once
// A project tree in memory for tests: records every node with its text, image choice, item
// data and kind, and fills measurement folders from the files on disk.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "projects/IProjectTree.h"

struct FAKENODE {
  IProjectTree::Node parent = 0;
  QString text;
  int installationType = -1;  // project nodes only
  int kind = 0;               // kind folders and measurement nodes
  bool measurement = false;
  std::uint32_t data = 0;
  std::vector<IProjectTree::Node> children;
};

struct FAKESCAN {
  QString folder;
  QString pattern;
  int kind;
  bool operator==(const FAKESCAN&) const = default;
};

class FakeProjectTree : public IProjectTree {
public:
  Node InsertProjectNode(const QString& text, int installationType) override {
    if (m_failProjectInsert) return 0;
    FAKENODE n;
    n.text = text;
    n.installationType = installationType;
    const Node node = NewNode(n);
    m_roots.push_back(node);
    return node;
  }
  void DeleteChildNodes(Node node) override {
    const std::vector<Node> children = m_nodes.at(node).children;
    for (const Node child : children) Remove(child);
    m_nodes.at(node).children.clear();
  }
  void SetNodeData(Node node, std::uint32_t data) override { m_nodes.at(node).data = data; }
  Node InsertKindFolderNode(Node parent, const QString& text, int kind) override {
    FAKENODE n;
    n.parent = parent;
    n.text = text;
    n.kind = kind;
    n.data = static_cast<std::uint32_t>(kind);
    const Node node = NewNode(n);
    m_nodes.at(parent).children.push_back(node);
    return node;
  }
  // Lists the folder's entries by the pattern, without regard to case ("*." = no extension).
  bool ScanMeasurementFolder(Node parent, const QString& folder, const QString& pattern, int kind) override {
    m_scans.push_back({folder, pattern, kind});
    const QDir dir(folder);
    if (!dir.exists()) return false;
    const QString suffix = pattern.mid(1);  // ".tml" or "."
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
      const bool match = suffix == "." ? !name.contains('.') : name.endsWith(suffix, Qt::CaseInsensitive);
      if (!match) continue;
      FAKENODE n;
      n.parent = parent;
      n.text = name;
      n.kind = kind;
      n.measurement = true;
      const Node node = NewNode(n);
      m_nodes.at(parent).children.push_back(node);
    }
    return true;
  }

  const FAKENODE& At(Node node) const { return m_nodes.at(node); }
  // The texts of node's children, in order.
  QStringList ChildTexts(Node node) const {
    QStringList texts;
    for (const Node child : m_nodes.at(node).children) texts << m_nodes.at(child).text;
    return texts;
  }
  // The child of node whose item data (kind folder) is kind; 0 when none.
  Node KindFolder(Node node, int kind) const {
    for (const Node child : m_nodes.at(node).children) {
      const FAKENODE& n = m_nodes.at(child);
      if (!n.measurement && n.kind == kind) return child;
      if (const Node found = KindFolder(child, kind)) return found;
    }
    return 0;
  }
  size_t NodeCount() const { return m_nodes.size(); }

  std::vector<Node> m_roots;
  std::vector<FAKESCAN> m_scans;
  bool m_failProjectInsert = false;

private:
  Node NewNode(FAKENODE node) {
    const Node handle = m_next++;
    m_nodes.emplace(handle, std::move(node));
    return handle;
  }
  void Remove(Node node) {
    const std::vector<Node> children = m_nodes.at(node).children;
    for (const Node child : children) Remove(child);
    m_nodes.erase(node);
  }
  std::map<Node, FAKENODE> m_nodes;
  Node m_next = 100;
};
