/*
 * Mirrors a scene graph into a two-column Qt tree and turns check boxes, selection and drops in
 * that tree into calls on the graph's nodes. __Prime makes a root item and AddNodeItem recurses
 * below it; from then on GetWSNode finds an item's node by ID on each use, so no handler keeps a
 * node pointer between calls. The change and selection handlers return while m_bPriming is set,
 * because filling the tree changes check states and selection too. A drop passes through
 * dropEvent, DropSelection and __DropItem and ends in Prime, which discards the moved items and
 * builds the tree again from the graph.
 */
#include "editor/WE_SceneGraphView.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QDropEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegExp>
#include <QStyle>
#include <QTreeWidgetItemIterator>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_PaneHost.h"
#include "editor/WE_PrefabAddDialog.h"
#include "editor/WE_PropertiesView.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtSystem_Window.h"

namespace {

// Gives null for a null item as well as for one that is no WE_BaseTreeItem, since dynamic_cast
// yields null in both cases.
const XIDFull* ItemID(const QTreeWidgetItem* pItem) {
  const auto* pNodeItem = dynamic_cast<const WE_BaseTreeItem*>(pItem);
  return pNodeItem ? pNodeItem->GetID() : nullptr;
}

// The file name of a path, without its folders.
QString FileNameOf(const char* pszPath) {
  const QString path = QString::fromLocal8Bit(pszPath ? pszPath : "");
  // lastIndexOf gives -1 for a path without a separator, so adding 1 starts at 0 and keeps the
  // whole text. In "maps/a.x3d" the slash is at 4 and the result is the text from 5 on, "a.x3d".
  return path.mid(path.lastIndexOf(QRegExp(QStringLiteral("[\\\\/]"))) + 1);
}

}  // namespace

WE_SceneGraphView::WE_SceneGraphView(QMainWindow* pParent) : WE_BaseTreeView(pParent) {
  setColumnCount(2);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Under this policy Qt fills the context menu from the widget's own actions, so the addAction
  // calls below are what put the entries there.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  m_pDeleteAction = new QAction(style()->standardIcon(QStyle::SP_DialogDiscardButton), tr("&Delete"), this);
  addAction(m_pDeleteAction);
  m_pPrefabAction = new QAction(style()->standardIcon(QStyle::SP_FileIcon), tr("&Prefab from Here"), this);
  connect(m_pPrefabAction, SIGNAL(triggered()), this, SLOT(AddPrefab()));
  addAction(m_pPrefabAction);
  if (m_pAddAction) connect(m_pAddAction, SIGNAL(triggered()), this, SLOT(AddItem()));
  connect(m_pDeleteAction, SIGNAL(triggered()), this, SLOT(DeleteSelected()));
  CreateToolBar(false, false);
}

QWidget* WE_SceneGraphView::EditorWindow() const { return WE_PaneHost::GetEditorWindow(this); }

WE_EditorView* WE_SceneGraphView::EditorView() const {
  auto* pWindow = dynamic_cast<QtSystem_Window*>(EditorWindow());
  return pWindow ? dynamic_cast<WE_EditorView*>(pWindow->GetGLView()) : nullptr;
}

// The root item is made without an ID and so gives null before the assertion; __DropItem relies on
// this to recognise a drop on the root. An ID the current graph does not know trips the assertion:
// the tree is then out of step with the graph.
WS_SGNodeBase* WE_SceneGraphView::GetWSNode(QTreeWidgetItem* pItem) const {
  const XIDFull* pID = ItemID(pItem);
  WS_SceneGraph* pGraph = WE_PaneHost::GetCurrentSceneGraph();
  if (!pID || !pGraph) return nullptr;
  WS_SGNodeBase* pNode = pGraph->FindNode(pID->GetIndex());
  QEB_ASSERT(pNode != NULL && "pNode != NULL");
  return pNode;
}

QTreeWidgetItem* WE_SceneGraphView::FindItem(const WS_SGNodeBase* pNode) const {
  if (!pNode) return nullptr;
  for (QTreeWidgetItemIterator it(const_cast<WE_SceneGraphView*>(this)); *it; ++it) {
    const XIDFull* pID = ItemID(*it);
    if (pID && pID->ToU32() == pNode->GetID().ToU32()) return *it;
  }
  return nullptr;
}

void WE_SceneGraphView::AddItem() {}

// Hands the work to the 3-D view without passing any items, so the tree's own selection plays no
// direct part here.
void WE_SceneGraphView::DeleteSelected() {
  WE_EditorView* pView = EditorView();
  QEB_ASSERT(pView != NULL && "pEditorView != NULL");
  if (pView) pView->DeleteSelected();
}

void WE_SceneGraphView::Apply() {}

void WE_SceneGraphView::__Prime(const QList<XIDFull>* /*pSelectedItems*/) {
  WS_System* pWorld = WS_System::PeekInstance();
  WSRM_System* pResources = WSRM_System::PeekInstance();
  WS_SceneGraph* pGraph = WE_PaneHost::GetCurrentSceneGraph();
  QEB_ASSERT(pWorld && pResources && pGraph && "pWorldSystem && pResSystem && pSceneGraph");
  if (!pWorld || !pResources || !pGraph) return;
  clear();
  // clear() has deleted the old root item, so the pointer must not outlive it; PrefabRefusal and
  // __DropItem compare items with it.
  m_pRootItem = nullptr;
  QString rootText = tr("World Root");
  if (pGraph == &pWorld->GetLocalSceneGraph()) {
    const XID prefabID = pWorld->GetCurrentPrefabID();
    QEB_ASSERT(prefabID.IsValid() && "prefabID.IsValid()");
    const WSRM_Resource* pPrefab = pResources->GetResourceByID(prefabID.ToU32());
    QEB_ASSERT(pPrefab != NULL && "pPrefabResource != NULL");
    rootText = tr("%1 - Prefab").arg(QString::fromLocal8Bit(pPrefab ? pPrefab->GetName() : ""));
  }
  auto* pRoot = new WE_SceneGraphNode(static_cast<QTreeWidget*>(nullptr), rootText);
  pRoot->setFlags(static_cast<Qt::ItemFlags>(kRootFlags));
  pRoot->setText(1, QStringLiteral("Associated Resource"));
  m_pRootItem = pRoot;
  // The root has to be in the widget before nodes are added: setSelected does nothing on an item
  // outside a tree, and the selection AddNodeItem copies from the nodes would be lost.
  insertTopLevelItem(0, pRoot);
  if (pGraph->GetNodeCount() != 0) {
    const uint32_t uHighest = pGraph->GetHighestIndex();
    // The highest index is itself a usable slot, hence <=, and slots without a node give null.
    // Only parentless nodes start here, since AddNodeItem reaches the rest through their parents;
    // adding those here too would list them twice.
    for (uint32_t uSlot = 0; uSlot <= uHighest; ++uSlot) {
      WS_SGNodeBase* pNode = pGraph->FindNode(uSlot);
      if (pNode && !pNode->GetParent()) AddNodeItem(pNode, pRoot);
    }
  }
  SetTreeExpanded(true);
  resizeColumnToContents(0);
  // A lower bound only: a name column fitted to 140 is widened to 200, one fitted to 260 stays at
  // 260.
  if (columnWidth(0) < kMinNameWidth) setColumnWidth(0, kMinNameWidth);
}

void WE_SceneGraphView::AddNodeItem(WS_SGNodeBase* pNode, QTreeWidgetItem* pParentItem) {
  QEB_ASSERT(pParentItem != NULL && "pParent != NULL");
  if (!pParentItem) return;
  const XIDFull id = pNode->GetID();
  auto* pItem = new WE_SceneGraphNode(pParentItem, QString::fromLocal8Bit(pNode->GetName()), &id);
  pItem->setFlags(static_cast<Qt::ItemFlags>(kNodeFlags));
  // The item is already in the tree, so this makes Qt emit itemChanged; the m_bPriming test in
  // OnItemChanged keeps that from writing back to the node.
  pItem->setCheckState(0, pNode->IsInvisible() ? Qt::Unchecked : Qt::Checked);
  pItem->setSelected(pNode->IsSelected());
  const WSRM_Resource* pResource = WSRM_System::GetInstance()->GetResourceByID(pNode->GetResID().ToU32());
  if (pResource) {
    pItem->setText(1, FileNameOf(pResource->GetFilePath().c_str()));
    pItem->setBackground(1, QBrush(QColor(0, 0, 0, 0)));
  } else {
    pItem->setText(1, QString());
  }
  for (WS_SGNodeBase* pChild = pNode->GetFirstChild(); pChild; pChild = pChild->GetNextSibling())
    AddNodeItem(pChild, pItem);
}

void WE_SceneGraphView::OnItemActivated(QTreeWidgetItem* pItem, int /*iColumn*/) {
  WS_SGNodeBase* pNode = GetWSNode(pItem);
  if (!pNode) return;
  if (WE_EditorView* pView = EditorView()) pView->FocusOnNode(pNode);
}

void WE_SceneGraphView::OnItemChanged(QTreeWidgetItem* pItem, int /*iColumn*/) {
  if (m_bPriming || !pItem) return;
  // Qt reports changes of text as well as of check state, in either column, so the state is read
  // from column 0 whatever changed. Setting the same visibility on the node again does not alter
  // it.
  const Qt::CheckState eState = pItem->checkState(0);
  QtShell_Logging::GetInstance()->Log10("WE_SceneGraphView::OnItemChanged", "Item %s changed checked state: %d",
                                        pItem->text(0).toLocal8Bit().constData(), static_cast<int>(eState));
  WS_SGNodeBase* pNode = GetWSNode(pItem);
  if (pNode) pNode->SetInvisible(eState == Qt::Unchecked);
  auto* pWindow = qobject_cast<WE_EditorWindow*>(EditorWindow());
  auto* pProperties = pWindow ? qobject_cast<WE_PropertiesView*>(pWindow->GetPropertiesView()) : nullptr;
  QEB_ASSERT(pProperties != NULL && "pPropsView != NULL");
  if (pProperties && pNode) pProperties->RefreshObject(pNode);
}

void WE_SceneGraphView::OnSelectionChanged() {
  if (m_bPriming) return;
  WE_EditorView* pView = EditorView();
  QEB_ASSERT(pView != NULL && "pEditorView != NULL");
  if (!pView) return;
  const QList<QTreeWidgetItem*> selection = selectedItems();
  if (selection.size() >= 2) {
    if (!pView->HasMultipleSelection()) pView->ClearSelection();
    return;
  }
  // Works on the difference to the previous selection: with A in m_qSelectedItems and B now
  // selected, A's node is deselected first and B's selected after. The root item has no node and
  // is passed over in both loops.
  for (QTreeWidgetItem* pOld : m_qSelectedItems) {
    if (selection.contains(pOld)) continue;
    if (WS_SGNodeBase* pNode = GetWSNode(pOld)) pView->DeselectNode(pNode);
  }
  for (QTreeWidgetItem* pNew : selection)
    if (WS_SGNodeBase* pNode = GetWSNode(pNew)) pView->SelectNode(pNode);
  WE_BaseTreeView::OnSelectionChanged();
}

// The count is tested before the content, so front() is reached with exactly one item. The root
// together with a node therefore gets the message about the number, the root alone the one about
// the root.
QString WE_SceneGraphView::PrefabRefusal(const QList<QTreeWidgetItem*>& selection) const {
  if (selection.isEmpty()) return tr("No scene nodes are selected from which to create a Prefab.");
  if (selection.size() >= 2) return tr("Only one scene node should be selected from which to create a Prefab.");
  if (selection.front() == m_pRootItem) return tr("Cannot create a Prefab from the scene root.");
  return QString();
}

void WE_SceneGraphView::AddPrefab() {
  const QString refusal = PrefabRefusal(selectedItems());
  if (!refusal.isEmpty()) {
    QMessageBox box(QMessageBox::Warning, QString(), refusal, QMessageBox::Ok, this);
    box.exec();
    return;
  }
  WE_PrefabAddDialog dialog(this);
  dialog.exec();
}

// Siblings pass; a node selected along with its own child fails, because their parents differ.
bool WE_SceneGraphView::CanDropSelection(const QList<QTreeWidgetItem*>& selection) {
  if (selection.isEmpty()) return false;
  const QTreeWidgetItem* pParent = selection.front()->parent();
  for (const QTreeWidgetItem* pItem : selection)
    if (pItem->parent() != pParent) return false;
  return true;
}

void WE_SceneGraphView::dropEvent(QDropEvent* pEvent) {
  // Selection and destination are taken before Qt's handler runs: it moves rows, and afterwards
  // another item may lie under the mouse. A drop on empty space gives a null destination and
  // returns before Qt has moved anything.
  const QList<QTreeWidgetItem*> selection = selectedItems();
  QTreeWidgetItem* pDest = itemAt(pEvent->pos());
  if (!pDest || !CanDropSelection(selection)) return;
  QTreeWidget::dropEvent(pEvent);
  if (!pEvent->isAccepted()) return;
  DropSelection(selection, pDest);
}

void WE_SceneGraphView::DropSelection(const QList<QTreeWidgetItem*>& selection, QTreeWidgetItem* pDest) {
  // As Qt does for a drag: nothing goes under itself or its own subtree.
  for (const QTreeWidgetItem* p = pDest; p; p = p->parent())
    if (selection.contains(const_cast<QTreeWidgetItem*>(p))) return;
  for (QTreeWidgetItem* pItem : selection) __DropItem(pItem, pDest);
  WE_PaneHost::MarkWorldChanged(EditorWindow());
  // Must stay last: the rebuild deletes the items that selection and pDest point to.
  Prime();
}

void WE_SceneGraphView::__DropItem(QTreeWidgetItem* pSource, QTreeWidgetItem* pDest) {
  if (!pDest) return;
  WS_SGNodeBase* pDestNode = GetWSNode(pDest);
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const char* const pszSource = "WE_SceneGraphView::__DropItem";
  if (!pDestNode) {
    QEB_ASSERT(pDest == m_pRootItem && "pDest == m_pRootItem");
    if (pDest != m_pRootItem) return;
    pLog->Log10(pszSource, "Source item: %s - destination is ROOT", pSource->text(0).toLocal8Bit().constData());
  } else {
    pLog->Log10(pszSource, "Source item: %s - destination item: %s", pSource->text(0).toLocal8Bit().constData(),
                pDest->text(0).toLocal8Bit().constData());
  }
  WS_SGNodeBase* pSourceNode = GetWSNode(pSource);
  if (!pSourceNode) return;
  // Detaching first leaves the node at top level, which is already the result for a drop on the
  // root; any other destination becomes the parent in the second call.
  pSourceNode->SetParent(nullptr, false);
  if (pDestNode) pSourceNode->SetParent(pDestNode, false);
  EnsureItemVisible(pSource);
  pSource->setSelected(true);
  auto* pWindow = qobject_cast<WE_EditorWindow*>(EditorWindow());
  auto* pProperties = pWindow ? qobject_cast<WE_PropertiesView*>(pWindow->GetPropertiesView()) : nullptr;
  QEB_ASSERT(pProperties != NULL && "pPropsView != NULL");
  if (pProperties) pProperties->RefreshObject(pSourceNode);
}
