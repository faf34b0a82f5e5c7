// The editor's scene pane ("SceneGraph"): the nodes of the scene graph
// being edited (the level's, or a prefab's while one is edited) as a tree
// under one root item, with the file each node was made from. The pane
// keeps nothing of its own: every Prime rebuilds it from the scene graph,
// and its selection is the nodes' selected flags, shared with the 3-D view.
// From it the user selects nodes, shows or hides them with their check
// boxes, centres the 3-D view on one, deletes the selected ones, moves
// nodes under another by drag and drop, and makes a prefab from a node.
#pragma once

#include <QList>

#include "editor/WE_BaseTreeItem.h"
#include "editor/WE_BaseTreeView.h"

class QDropEvent;
class QMainWindow;
class WE_EditorView;
class WS_SGNodeBase;

class WE_SceneGraphNode : public WE_BaseTreeItem {
 public:
  using WE_BaseTreeItem::WE_BaseTreeItem;
};

class WE_SceneGraphView : public WE_BaseTreeView {
  Q_OBJECT

 public:
  // Item flags of the root and of a node's item.
  static constexpr int kRootFlags = Qt::ItemIsSelectable | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled;
  static constexpr int kNodeFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
                                    Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
  static constexpr int kMinNameWidth = 200;

  explicit WE_SceneGraphView(QMainWindow* pParent);

  // The node the item stands for in the current scene graph, or null.
  WS_SGNodeBase* GetWSNode(QTreeWidgetItem* pItem) const;
  // The item of the node, or null.
  QTreeWidgetItem* FindItem(const WS_SGNodeBase* pNode) const;
  QAction* GetDeleteAction() const { return m_pDeleteAction; }
  QAction* GetPrefabAction() const { return m_pPrefabAction; }

  // The re-parenting a drop does once Qt took it: every item of the
  // selection goes under the destination's node (top level for the root
  // item), keeping its place in the world; the world is marked changed
  // and the pane rebuilt. CanDropSelection tells whether a selection may
  // move at all: its items must share one parent item.
  static bool CanDropSelection(const QList<QTreeWidgetItem*>& selection);
  void DropSelection(const QList<QTreeWidgetItem*>& selection, QTreeWidgetItem* pDest);

  // The message "&Prefab from Here" gives for the selection; empty when a
  // single node is selected and the prefab dialog opens.
  QString PrefabRefusal(const QList<QTreeWidgetItem*>& selection) const;

 public slots:
  void AddItem() override;
  void DeleteSelected() override;
  void AddPrefab();

 protected:
  void __Prime(const QList<XIDFull>* pSelectedItems) override;

 protected slots:
  void Apply() override;
  void OnItemActivated(QTreeWidgetItem* pItem, int iColumn) override;
  void OnItemChanged(QTreeWidgetItem* pItem, int iColumn) override;
  void OnSelectionChanged() override;
  void dropEvent(QDropEvent* pEvent) override;

 private:
  void AddNodeItem(WS_SGNodeBase* pNode, QTreeWidgetItem* pParentItem);
  void __DropItem(QTreeWidgetItem* pSource, QTreeWidgetItem* pDest);
  WE_EditorView* EditorView() const;
  QWidget* EditorWindow() const;

  QAction* m_pPrefabAction = nullptr;
};
