/*
 * Holds the placed nodes of a level or of one prefab in a fixed table, where a node's slot is the
 * Index part of its id, and owns the nodes in it. An id pool records which slots are taken, parent
 * links shape the nodes into trees, and doubly linked render lists order them for drawing and
 * picking. Update passes start at the roots, while Render and PickNode go through the lists and
 * leave the trees aside. Initialise must run before a node can be added, since the constructor
 * leaves the pool without storage. Reading from JSON creates every node first and links parents
 * afterwards, and a copy clones whole trees and numbers their nodes anew.
 */
#include "common/worldsystem/WS_SceneGraph.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_Report.h"
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WS_SGNodeExclusion.h"
#include "common/worldsystem/WS_SGNodeGroup.h"
#include "common/worldsystem/WS_SGNodePrefab.h"
#include "common/worldsystem/WS_SGNodeBranch.h"
#include "common/worldsystem/WS_SGNodeDecal.h"
#include "common/worldsystem/WS_SGNodeDressing.h"
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"
#include "common/worldsystem/WS_SGNodePrefabRandom.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeSound.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_SGNodeLayer.h"
#include "common/worldsystem/WS_SGNodePlacement.h"
#include "common/worldsystem/WS_SGNodeRoot.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"

namespace WS_SceneGraphImpl {
// Leaves the event system's entity map: a runtime node with a valid event
// id that is deleted must not stay reachable from level scripts.
void UnregisterRuntimeNode(const WS_SGNodeBase* pNode) {
  // Only the kinds of IsRuntimeKind with a valid event id go further. The event system is checked
  // for null and its entity manager for being enabled, so a graph can also be emptied when either
  // is not there to answer.
  if (!pNode || !WS_SceneGraph::IsRuntimeKind(pNode->GetID().Type)) return;
  const XID eventID = pNode->GetEventID();
  if (!eventID.IsValid()) return;
  ES_System* pEvents = ES_System::PeekInstance();
  if (pEvents && pEvents->GetEntityManager().IsEnabled()) pEvents->GetEntityManager().UnregisterEntity(eventID);
}
}  // namespace WS_SceneGraphImpl


// Leaves the graph empty and its id pool without words: AddNode returns false and the lookups find
// nothing until Initialise has run.
WS_SceneGraph::WS_SceneGraph() { Clear(); }

WS_SceneGraph::~WS_SceneGraph() { Clear(); }

// Must list the same kinds as the switch in CreateNode. SerialiserIn uses it to tell a creation
// that failed for a known kind, which asserts, from a type number that names no node, which is
// only reported.
bool WS_SceneGraph::IsBuiltKind(uint16_t uType) {
  switch (uType) {
    case WS_TYPE_NODE_ROOT:
    case WS_TYPE_NODE_PLACEMENT:
    case WS_TYPE_NODE_EXCLUSION:
    case WS_TYPE_NODE_LAYER:
    case WS_TYPE_NODE_GROUP:
    case WS_TYPE_NODE_PREFAB:
    case WS_TYPE_NODE_PREFAB_BUILDING:
    case WS_TYPE_NODE_PREFAB_RANDOM:
    case WS_TYPE_NODE_RANDOM:
    case WS_TYPE_NODE_RANDOM_START:
    case WS_TYPE_NODE_BRANCH:
    case WS_TYPE_NODE_DRESSING:
    case WS_TYPE_NODE_DECAL:
    case WS_TYPE_NODE_TEXTURE:
    case WS_TYPE_NODE_TRIGGER:
    case WS_TYPE_NODE_PARTICLE:
    case WS_TYPE_NODE_QEB_OBJECT:
    case WS_TYPE_NODE_ENTITY:
    case WS_TYPE_NODE_SOUND:
    case WS_TYPE_NODE_TEXT:
      return true;
    default:
      return false;
  }
}

bool WS_SceneGraph::IsRuntimeKind(uint16_t uType) {
  return uType == WS_TYPE_NODE_TRIGGER || uType == WS_TYPE_NODE_PARTICLE || uType == WS_TYPE_NODE_QEB_OBJECT ||
         uType == WS_TYPE_NODE_SOUND || uType == WS_TYPE_NODE_TEXT;
}

// Gives the end of a walk over the table, one past the highest used slot: with 7 as the highest
// index the walks cover slots 0 to 7. Without a pool it is 0, so such walks do nothing.
uint32_t WS_SceneGraph::WalkBound() const {
  if (!m_NodeUIDs.GetWords()) return 0;
  const uint32_t uHighest = GetHighestIndex();
  return uHighest < kMaxNodes ? uHighest + 1 : kMaxNodes;
}

uint32_t WS_SceneGraph::GetHighestIndex() const {
  if (!m_NodeUIDs.GetWords()) return 0;
  // The pool keeps its highest id up to date only on request; the table is
  // the truth for what this graph holds.
  return m_NodeUIDs.HighestUsedBelow(kMaxNodes);
}

uint32_t WS_SceneGraph::GetNodeCount() const {
  uint32_t uCount = 0;
  ForEachNode([&](WS_SGNodeBase*) { ++uCount; });
  return uCount;
}

// Calls fn in ascending slot order. The end is fixed before the first call, so a node that fn adds
// above it is not visited, while a slot that fn empties further on is skipped because each slot is
// tested when it is reached.
template <class F>
void WS_SceneGraph::ForEachNode(F&& fn) const {
  const uint32_t uBound = WalkBound();
  for (uint32_t i = 0; i < uBound; ++i)
    if (m_pNodes[i]) fn(m_pNodes[i]);
}

// Index 0 is never a used index. It stands for "no node" throughout: as a parent it means a root,
// and from LowestFreeIndex it means the table is full.
bool WS_SceneGraph::IsIndexUsed(uint32_t uIndex) const {
  return uIndex > 0 && uIndex < kMaxNodes && m_NodeUIDs.GetWords() && m_NodeUIDs.IsUsed(uIndex);
}

// Finds the first gap from 1 upwards: with 1, 2 and 4 taken it gives 3. It does not reserve the
// index, so asking twice without an AddNode between gives the same answer.
uint32_t WS_SceneGraph::LowestFreeIndex() {
  if (!m_NodeUIDs.GetWords()) return 0;
  for (uint32_t i = 1; i < kMaxNodes; ++i)
    if (!m_NodeUIDs.IsUsed(i)) return i;
  return 0;
}

// --- life ------------------------------------------------------------------------

void WS_SceneGraph::Clear() {
  // The nodes go before the pool is freed, because WalkBound and IsIndexUsed need the pool's words
  // to walk the table and to give the ids back.
  RemoveAll();
  ClearRenderLists();
  m_bDirty = true;
  m_NodeUIDs.Free();
  std::memset(m_pNodes, 0, sizeof(m_pNodes));
  m_bInitialised = false;
}

bool WS_SceneGraph::Initialise() {
  // Whatever the graph held is deleted first, so this also serves to empty a graph for reuse. When
  // the pool cannot be set up, the graph stays uninitialised and refuses nodes.
  Clear();
  if (!m_NodeUIDs.Initialise(kMaxNodes, false)) return false;
  m_bInitialised = true;
  return true;
}

void WS_SceneGraph::RemoveAll() {
  // Starts with the roots. Each slot is read again when its turn comes, so one emptied by an
  // earlier deletion is passed over rather than deleted twice.
  const uint32_t uBound = WalkBound();
  for (uint32_t i = 0; i < uBound; ++i)
    if (m_pNodes[i] && !m_pNodes[i]->GetParent()) DeleteNode(i);
  // Nodes whose parent was not in this table (a half-linked read) are
  // deleted on their own so that none is leaked.
  for (uint32_t i = 0; i < kMaxNodes; ++i)
    if (m_pNodes[i]) DeleteNode(i);
  if (m_NodeUIDs.GetWords()) m_NodeUIDs.Reset();
}

// Takes the node out of its parent, its render list, the pool and the table, but does not delete
// it. The links are undone while the node is still alive, as its neighbours would otherwise keep
// pointers to it. bUnregister is set by DeleteNode alone, since a node that is merely removed
// lives on and keeps its event registration.
void WS_SceneGraph::DetachSlot(uint32_t uIndex, bool bUnregister) {
  if (uIndex >= kMaxNodes) return;
  WS_SGNodeBase* pNode = m_pNodes[uIndex];
  if (pNode) {
    if (WS_SGNodeBase* pParent = pNode->GetParent()) pParent->RemoveChild(pNode);
    UnlinkRenderList(pNode);
    if (bUnregister) WS_SceneGraphImpl::UnregisterRuntimeNode(pNode);
  }
  if (IsIndexUsed(uIndex)) m_NodeUIDs.FreeUniqueID(uIndex);
  m_pNodes[uIndex] = nullptr;
}

// A null node counts as success. On false the graph has not taken the node, and the caller still
// has to delete it.
bool WS_SceneGraph::AddNode(WS_SGNodeBase* pNode, XID id, bool bTrustID) {
  if (!pNode) return true;
  const uint32_t uIndex = id.Index;
  // The table has 1,500 slots: an index beyond them is refused, whoever
  // asked for it.
  if (uIndex == 0 || uIndex >= kMaxNodes || !m_NodeUIDs.GetWords()) return false;
  // Without bTrustID a taken index is refused and a free one reserved. With it the caller vouches
  // that the id is already reserved and the slot may be written, as neither is checked here.
  if (!bTrustID) {
    if (m_NodeUIDs.IsUsed(uIndex)) return false;
    m_NodeUIDs.ReserveUniqueID(uIndex);
  } else {
    QEB_ASSERT(id.IsValid());
  }
  m_pNodes[uIndex] = pNode;
  pNode->SetID(id);
  pNode->SetSceneGraph(this);
  return true;
}

// The node is not deleted, so from here on it belongs to the caller. An unused index is no error:
// the result is true either way.
bool WS_SceneGraph::RemoveNode(uint32_t uIndex) {
  if (IsIndexUsed(uIndex) && m_pNodes[uIndex]) DetachSlot(uIndex, false);
  return true;
}

// Asks the table and not the pool, so a node is deleted even if its index is not marked as used.
// Detaching comes first because it reads the node's parent and list links.
bool WS_SceneGraph::DeleteNode(uint32_t uIndex) {
  if (uIndex >= kMaxNodes) return true;
  WS_SGNodeBase* pNode = m_pNodes[uIndex];
  if (!pNode) return true;
  DetachSlot(uIndex, true);
  delete pNode;
  return true;
}

WS_SGNodeBase* WS_SceneGraph::FindNode(uint32_t uIndex) const {
  return IsIndexUsed(uIndex) ? m_pNodes[uIndex] : nullptr;
}

// Names need not be unique: the node in the lowest slot wins. The walk cannot stop early, but no
// names are compared once one has matched.
WS_SGNodeBase* WS_SceneGraph::FindNodeByName(const char* pszName) const {
  if (!pszName || !pszName[0]) return nullptr;
  WS_SGNodeBase* pFound = nullptr;
  ForEachNode([&](WS_SGNodeBase* p) {
    if (!pFound && std::strcmp(p->GetName(), pszName) == 0) pFound = p;
  });
  return pFound;
}

// When there is no root, the result is null and *puIndex keeps the value the caller gave it.
WS_SGNodeBase* WS_SceneGraph::GetFirstRoot(uint32_t* puIndex) const {
  const uint32_t uBound = WalkBound();
  for (uint32_t i = 0; i < uBound; ++i)
    if (m_pNodes[i] && !m_pNodes[i]->GetParent()) {
      if (puIndex) *puIndex = i;
      return m_pNodes[i];
    }
  return nullptr;
}

// --- render lists ------------------------------------------------------------------

void WS_SceneGraph::ClearRenderLists() {
  // The nodes' own links are reset together with the heads. A leftover link would make a later
  // UnlinkRenderList write into a neighbour from the old list.
  for (WS_SGNodeBase*& pHead : m_pRenderLists) pHead = nullptr;
  ForEachNode([](WS_SGNodeBase* p) { p->m_pPrevInList = p->m_pNextInList = nullptr; });
}

// Pushes the node in front, so within one priority the node linked last is met first by Render and
// PickNode. The node must not be in a list yet, because its old links are overwritten without
// telling its neighbours. A priority out of range links nothing, and the node is then neither
// drawn nor picked.
void WS_SceneGraph::LinkRenderList(WS_SGNodeBase* pNode, int32_t iPriority) {
  if (!pNode || iPriority < 0 || iPriority >= kNumRenderLists) return;
  WS_SGNodeBase*& pHead = m_pRenderLists[iPriority];
  pNode->m_pPrevInList = nullptr;
  pNode->m_pNextInList = pHead;
  if (pHead) pHead->m_pPrevInList = pNode;
  pHead = pNode;
}

// All heads are compared because the node's list is not passed in. With a list A, B, C, taking out
// B makes A and C neighbours; taking out A makes B the head. For a node in no list nothing
// changes, so the call may be repeated.
void WS_SceneGraph::UnlinkRenderList(WS_SGNodeBase* pNode) {
  if (!pNode) return;
  for (WS_SGNodeBase*& pHead : m_pRenderLists)
    if (pHead == pNode) pHead = pNode->m_pNextInList;
  if (pNode->m_pPrevInList) pNode->m_pPrevInList->m_pNextInList = pNode->m_pNextInList;
  if (pNode->m_pNextInList) pNode->m_pNextInList->m_pPrevInList = pNode->m_pPrevInList;
  pNode->m_pPrevInList = pNode->m_pNextInList = nullptr;
}

WS_SGNodeBase* WS_SceneGraph::GetRenderListHead(int32_t iPriority) const {
  return (iPriority >= 0 && iPriority < kNumRenderLists) ? m_pRenderLists[iPriority] : nullptr;
}

// --- passes ------------------------------------------------------------------------

bool WS_SceneGraph::UpdateRoots(const uint32_t* pFlags, bool bParentActive, const XMatrix4f& matrix, float fAngle,
                                bool bRuntime) {
  // Nodes with a parent are left to that parent and not updated from here. An inactive root is
  // skipped together with what hangs below it, unless it is forced. The result is the dirty mark,
  // which stays set until Render or ClearDirty takes it away.
  const uint32_t uBound = WalkBound();
  for (uint32_t i = 0; i < uBound; ++i) {
    WS_SGNodeBase* p = m_pNodes[i];
    if (!p || p->GetParent() || !(p->IsActive() || p->IsForced())) continue;
    // Each root gets its own copy of the flags and the matrix.
    const uint32_t uFlags = pFlags ? *pFlags : 0;
    const XMatrix4f m = matrix;
    if (bRuntime)
      p->UpdateRuntime(&uFlags, bParentActive, m, fAngle);
    else
      p->Update(&uFlags, bParentActive, m, fAngle);
  }
  return m_bDirty;
}

bool WS_SceneGraph::UpdateAll(const uint32_t* pFlags, bool bParentActive, const XMatrix4f& matrix, float fAngle) {
  return UpdateRoots(pFlags, bParentActive, matrix, fAngle, false);
}

bool WS_SceneGraph::UpdateAllRuntime(const uint32_t* pFlags, bool bParentActive, const XMatrix4f& matrix,
                                     float fAngle) {
  return UpdateRoots(pFlags, bParentActive, matrix, fAngle, true);
}

bool WS_SceneGraph::Render() {
  // Without a world system there is no bakeable-only filter and every active, visible node is
  // drawn.
  const WS_System* pWorld = WS_System::PeekInstance();
  const bool bBakeableOnly = pWorld && pWorld->GetShowBakeableOnly();
  // The first pass draws all lists from priority 0 upwards, and the second draws the bounds of
  // selected nodes. Keeping them apart means that no node's picture is drawn after the bounds.
  // Hidden nodes lose their redraw flag, so it does not wait for the time they are shown again.
  for (int iPass = 0; iPass < 2; ++iPass) {
    for (int32_t iList = 0; iList < kNumRenderLists; ++iList) {
      for (WS_SGNodeBase* p = m_pRenderLists[iList]; p;) {
        // A node may move itself to another list while it draws.
        WS_SGNodeBase* pNext = p->m_pNextInList;
        const bool bHidden = !p->IsActive() || p->IsInvisible() || (bBakeableOnly && !p->IsBakeable());
        if (bHidden)
          p->ClearFlags(WS_SGFLAG_REDRAW);
        else if (iPass == 0)
          p->Render();
        else if (p->IsSelected())
          p->DrawBounds();
        p = pNext;
      }
    }
  }
  m_bDirty = false;
  return true;
}

bool WS_SceneGraph::ClearDirty() {
  m_bDirty = false;
  return true;
}

// The caller owns the returned graph.
WS_SceneGraph* WS_SceneGraph::Clone() const {
  auto* pGraph = new WS_SceneGraph();
  pGraph->CopyFrom(*this);
  return pGraph;
}

// Returns null for a type without a node class, for a full table and for an index that is taken or
// out of range; a node already made is deleted then. Only the Index of parentID is used, and when
// no node has it the new node stays a root.
WS_SGNodeBase* WS_SceneGraph::CreateNode(uint16_t uType, XID id, XID parentID, bool bAddToTable,
                                        bool bAddToRenderList) {
  WS_SGNodeBase* pNode = nullptr;
  switch (uType) {
    case WS_TYPE_NODE_ROOT:
      pNode = new WS_SGNodeRoot();
      break;
    case WS_TYPE_NODE_PLACEMENT:
      pNode = new WS_SGNodePlacement();
      break;
    case WS_TYPE_NODE_EXCLUSION:
      pNode = new WS_SGNodeExclusion();
      break;
    case WS_TYPE_NODE_LAYER:
      pNode = new WS_SGNodeLayer();
      break;
    case WS_TYPE_NODE_GROUP:
      pNode = new WS_SGNodeGroup();
      break;
    case WS_TYPE_NODE_PREFAB:
      pNode = new WS_SGNodePrefab();
      break;
    case WS_TYPE_NODE_PREFAB_BUILDING:
      pNode = new WS_SGNodePrefabBuilding();
      break;
    case WS_TYPE_NODE_PREFAB_RANDOM:
      pNode = new WS_SGNodePrefabRandom();
      break;
    case WS_TYPE_NODE_RANDOM:
      pNode = new WS_SGNodeRandom();
      break;
    case WS_TYPE_NODE_RANDOM_START:
      pNode = new WS_SGNodeRandomStart();
      break;
    case WS_TYPE_NODE_BRANCH:
      pNode = new WS_SGNodeBranch();
      break;
    case WS_TYPE_NODE_DRESSING:
      pNode = new WS_SGNodeDressing();
      break;
    case WS_TYPE_NODE_DECAL:
      pNode = new WS_SGNodeDecal();
      break;
    case WS_TYPE_NODE_TEXTURE:
      pNode = new WS_SGNodeTexture();
      break;
    case WS_TYPE_NODE_TRIGGER:
      pNode = new WS_RSGNodeTrigger();
      break;
    case WS_TYPE_NODE_PARTICLE:
      pNode = new WS_RSGNodeParticle();
      break;
    case WS_TYPE_NODE_QEB_OBJECT:
      pNode = new WS_RSGNodeQEBObject();
      break;
    case WS_TYPE_NODE_ENTITY:
      pNode = new WS_RSGNodeEntity();
      break;
    case WS_TYPE_NODE_SOUND:
      pNode = new WS_RSGNodeSound();
      break;
    case WS_TYPE_NODE_TEXT:
      pNode = new WS_RSGNodeText();
      break;
    default:
      // The theme type and unknown numbers name no node.
      return nullptr;
  }
  // Index 0 asks for the lowest free slot. When the node is not added to the table that slot is
  // not reserved either, so the next call may choose the same one.
  uint32_t uIndex = id.Index;
  if (uIndex == 0) uIndex = LowestFreeIndex();
  if (uIndex == 0 || uIndex >= kMaxNodes) {
    delete pNode;
    return nullptr;
  }
  const XID nodeID(uType, static_cast<uint16_t>(uIndex));
  // Set here as well as in AddNode, because a node kept out of the table never passes through
  // AddNode.
  pNode->SetID(nodeID);
  if (bAddToTable && !AddNode(pNode, nodeID, false)) {
    delete pNode;
    return nullptr;
  }
  // The parent's id goes with the link: it is what a save writes, so a
  // child linked without it came back from the file as a root.
  if (WS_SGNodeBase* pParent = FindNode(parentID.Index)) {
    pParent->AddChild(pNode);
    pNode->SetParentID(pParent->GetID());
  }
  if (bAddToRenderList) LinkRenderList(pNode, WS_SGNodeBase::kDefaultRenderPriority);
  return pNode;
}

// Goes from the highest priority down, the reverse of the order in which Render draws the lists,
// so a node in a later-drawn list is found before one beneath it. Nodes that are inactive,
// invisible or not editable let the point through.
WS_SGNodeBase* WS_SceneGraph::PickNode(float x, float y) const {
  for (int32_t iList = kNumRenderLists - 1; iList >= 0; --iList) {
    for (WS_SGNodeBase* p = m_pRenderLists[iList]; p; p = p->m_pNextInList) {
      if (!p->IsActive() || p->IsInvisible() || !p->IsEditable()) continue;
      // x and y are the left and top edges and y grows upwards, so the centre is at x + w/2, y -
      // h/2. For {10, 20, 4, 6} it is (12, 17). The point (13, 15) is then (1, -2) from it, and
      // without rotation that lies within the half sizes 2 and 3.
      const WS_RectXYWH r = p->GetLocalBounds();
      const XMatrix4f& m = p->GetWorldMatrix();
      // The point relative to the rectangle's centre, turned back by the
      // node's rotation (the transpose of the rotation part).
      const float dx = x - (r.x + r.w / 2.0f);
      const float dy = y - (r.y - r.h / 2.0f);
      const float lx = dx * m.m11 + dy * m.m12;
      const float ly = dx * m.m21 + dy * m.m22;
      // The sizes are taken as absolute values, since a negative width or height would otherwise
      // make the test fail for every point.
      if (std::fabs(lx) <= std::fabs(r.w) / 2.0f && std::fabs(ly) <= std::fabs(r.h) / 2.0f) return p;
    }
  }
  return nullptr;
}

void WS_SceneGraph::ComputeBounds() {
  // The first active node sets the rectangle and later ones widen it. Starting from the zero
  // rectangle instead would always pull the origin in. {100, 50, 20, 10} gives left 100, top 50,
  // right 120, bottom 40; adding {110, 70, 30, 10} moves right to 140 and top to 70. Rotation is
  // not considered, and without active nodes all four edges are 0.
  bool bAny = false;
  WS_Rect bounds{0.0f, 0.0f, 0.0f, 0.0f};
  ForEachNode([&](WS_SGNodeBase* p) {
    if (!p->IsActive()) return;
    const WS_RectXYWH r = p->GetLocalBounds();
    if (!bAny) {
      bounds = {r.x, r.y, r.x + r.w, r.y - r.h};
      bAny = true;
      return;
    }
    if (r.x < bounds.Left) bounds.Left = r.x;
    if (r.x + r.w > bounds.Right) bounds.Right = r.x + r.w;
    if (r.y > bounds.Top) bounds.Top = r.y;
    if (r.y - r.h < bounds.Bottom) bounds.Bottom = r.y - r.h;
  });
  m_Bounds = bounds;
}

const WS_Rect& WS_SceneGraph::GetBounds() {
  // Computed anew on each call, at the cost of a table walk. The reference is to the member, so
  // its values change with the next call.
  ComputeBounds();
  return m_Bounds;
}

namespace WS_SceneGraphImpl {
// Gives every node of the clone's subtree below pNode an index of its own
// and its render list, depth first, children in list order.
void AddSubtree(WS_SceneGraph& graph, WS_SGNodeBase* pNode) {
  // pNode itself must have been added by the caller. When the table is full, a child gets no slot
  // and no render list but stays linked below its parent, and its own children are still tried.
  for (WS_SGNodeBase* p = pNode->GetFirstChild(); p; p = p->GetNextSibling()) {
    const XID id(p->GetID().Type, 0);
    uint32_t uIndex = 0;
    for (uint32_t i = 1; i < WS_SceneGraph::kMaxNodes; ++i)
      if (!graph.IsIndexUsed(i)) {
        uIndex = i;
        break;
      }
    if (uIndex != 0 && graph.AddNode(p, XID(id.Type, static_cast<uint16_t>(uIndex)), false))
      graph.LinkRenderList(p, p->GetRenderPriority());
    AddSubtree(graph, p);
  }
}
}  // namespace WS_SceneGraphImpl

void WS_SceneGraph::CopyFrom(const WS_SceneGraph& source) {
  if (&source == this) return;
  // The copy is loading work: the clones' triggers stay quiet meanwhile.
  WS_System::LoadingScope loading(WS_System::PeekInstance());
  if (!m_bInitialised) Initialise();
  m_bDirty = true;
  m_bInitialised = source.m_bInitialised;
  m_Bounds = source.m_Bounds;
  std::memset(m_pNodes, 0, sizeof(m_pNodes));
  const uint32_t uBound = source.WalkBound();
  for (uint32_t i = 0; i < uBound; ++i) {
    const WS_SGNodeBase* pRoot = source.m_pNodes[i];
    // Only roots are cloned here, as their children come along inside the clone and are entered by
    // AddSubtree.
    if (!pRoot || pRoot->GetParent()) continue;
    XIDBase* pCloneBase = pRoot->Clone();
    auto* pClone = dynamic_cast<WS_SGNodeBase*>(pCloneBase);
    if (!pClone) {
      delete pCloneBase;
      continue;
    }
    // A root must not carry a parent id, because a save would write it and the next load would
    // link the node to whatever holds that index.
    pClone->SetParentID(XID());
    // Clones are packed into the lowest free slots, so indices can differ from the source: roots
    // at 2 and 9 without children become 1 and 2 in an empty table.
    const uint32_t uIndex = LowestFreeIndex();
    if (uIndex == 0 || !AddNode(pClone, XID(pClone->GetID().Type, static_cast<uint16_t>(uIndex)), false)) {
      // No room left: the clone is not kept.
      delete pClone;
      break;
    }
    LinkRenderList(pClone, pClone->GetRenderPriority());
    WS_SceneGraphImpl::AddSubtree(*this, pClone);
  }
}

// Works in two passes, because an entry may name a parent that comes later in the file. False
// means that there is no scenegraph object or that a node could not read its entry; in the latter
// case the nodes read so far stay in the table, not yet linked.
bool WS_SceneGraph::SerialiserIn(const Json::Value& root, XID* pLoadSceneID, std::vector<XID>* pMissingResIDs) {
  Initialise();
  const Json::Value& graph = WS_Json::Member(root, "scenegraph");
  if (!graph.isObject()) return false;
  // Counts slots, not nodes: nodes at 1 and 5 are saved with a count of 6, and the keys for 0, 2,
  // 3 and 4 are simply absent. That is why a missing entry is passed over without a warning.
  uint32_t uCount = WS_Json::GetUInt(graph, "nodeloop", 0);
  // No entry beyond the table can exist: a larger count is a damaged file.
  if (uCount > kMaxNodes) uCount = kMaxNodes;
  const WS_System* pWorld = WS_System::PeekInstance();
  const bool bEditor = pWorld && pWorld->IsEditorMode();
  for (uint32_t i = 0; i < uCount; ++i) {
    char szKey[32];
    std::snprintf(szKey, sizeof(szKey), "Node_[%u]", i);
    const Json::Value& entry = WS_Json::Member(graph, szKey);
    if (!entry.isObject()) continue;
    // The id stored inside the entry decides the slot. The number in the key only serves to find
    // the entry.
    const uint32_t uRawID = WS_Json::GetUInt(WS_Json::Member(entry, "WSIDBase"), "m_ID", 0);
    XID id = XID::FromU32(uRawID);
    if (uRawID == 0 || id.Type == 0) continue;
    if (XID::IsLegacyType(id.Type)) {
      (void)XID_TypeIDSystem::GetInstance();
      id.Type = XID_ConvertLegacyType(id.Type);
      if (id.Type == 0) continue;
    }
    // The table holds 1,500 nodes: a larger index from a file is refused.
    if (id.Index >= kMaxNodes) {
      WSRM_InternalWarn("Problem during - Serialising In Scenegraph - Node index %u is out of range : skipping node",
                        static_cast<unsigned>(id.Index));
      continue;
    }
    // Only in editor mode is a node dropped for a resource that cannot be found; a resource index
    // of 0 means that it names none. Children of a dropped node find its slot empty in the linking
    // pass and become roots.
    if (bEditor) {
      const XID resID = XID::FromU32(WS_Json::GetUInt(WS_Json::Member(entry, "WS_SGNodeBase"), "m_ResID", 0));
      WSRM_System* pResources = WSRM_System::PeekInstance();
      if (resID.Index != 0 && (!pResources || !pResources->GetManager(resID.Type).GetByID(resID.ToU32()))) {
        QEB_ASSERT(0 && "res");
        WSRM_InternalWarn(
            "Problem during - Serialising In Scenegraph - Resource ID %d doesn't exist in this user workspace : "
            "skipping node creation",
            static_cast<int>(resID.Index));
        continue;
      }
    }
    if (id.Index != 0 && m_pNodes[id.Index] != nullptr) {
      // Two entries of one index: the first read keeps it.
      WS_Report(30, "WS_SceneGraph::SerialiserIn --> %s's index %u is another node's: skipped", szKey,
                static_cast<unsigned>(id.Index));
      continue;
    }
    // The empty parent id has index 0, which FindNode never finds, so the node starts without a
    // parent until the linking pass.
    WS_SGNodeBase* pNode = CreateNode(id.Type, id, XID(), true, true);
    if (!pNode) {
      // A type that names no node kind is skipped, the read goes on.
      if (IsBuiltKind(id.Type)) QEB_ASSERT(pNode != NULL && "pNode != NULL");
      WS_Report(30, "WS_SceneGraph::SerialiserIn --> %s of type %u names no node kind: skipped", szKey,
                static_cast<unsigned>(id.Type));
      continue;
    }
    // Has to come before the node reads its entry, so that the context is in place during that
    // read.
    if (pLoadSceneID) pNode->SetLoadContext(pLoadSceneID, pMissingResIDs);
    const bool bResult = pNode->SerialiserIn(entry);
    QEB_ASSERT(bResult);
    if (!bResult) return false;
    // The node read its own id from the entry: keep the one it was given.
    pNode->SetID(XID(id.Type, id.Index));
  }
  // Linking: parents are found by index once every node exists.
  for (uint32_t i = 0; i < kMaxNodes; ++i) {
    // Links are made one at a time, each tested against those already made. A parent id that
    // cannot be resolved is cleared, so the node is a root in the table and in the next save
    // alike.
    WS_SGNodeBase* pNode = m_pNodes[i];
    if (!pNode) continue;
    const uint32_t uParent = pNode->GetParentID().Index;
    if (uParent == 0) continue;
    if (WS_SGNodeBase* pOld = pNode->GetParent()) pOld->RemoveChild(pNode);
    WS_SGNodeBase* pParent = uParent < kMaxNodes ? m_pNodes[uParent] : nullptr;
    if (!pParent) {
      pNode->SetParentID(XID());
      continue;
    }
    QEB_ASSERT(pParent != pNode && "pChild != this");
    if (pParent == pNode) continue;
    // A parent chain that leads back to the node would make a loop that
    // no pass could leave: such a link is refused and the node stays a root.
    bool bLoop = false;
    // If node 3 names 5 and node 5 names 3, node 3 is linked below 5 first. For node 5 the chain
    // then runs 3, 5 and meets the node itself, so 5 stays a root. The walk ends because no
    // earlier link was allowed to close a loop.
    for (const WS_SGNodeBase* p = pParent; p; p = p->GetParent())
      if (p == pNode) bLoop = true;
    if (bLoop) {
      pNode->SetParentID(XID());
      continue;
    }
    pParent->AddChild(pNode);
    pNode->SetParentID(pParent->GetID());
  }
  return true;
}

bool WS_SceneGraph::SerialiserOut(Json::Value& root) const {
  Json::Value& graph = root["scenegraph"];
  // One more than the highest index, so that the reader's loop reaches the last slot.
  graph["nodeloop"] = Json::UInt(m_NodeUIDs.GetWords() ? GetHighestIndex() + 1 : 0);
  // The nodes are written flat, each under its slot number, and the tree is rebuilt from their
  // parent ids on loading. The first node that fails ends the save, with the entries before it
  // already in root.
  for (uint32_t i = 0; i < kMaxNodes; ++i) {
    const WS_SGNodeBase* pNode = m_pNodes[i];
    if (!pNode) continue;
    char szKey[32];
    std::snprintf(szKey, sizeof(szKey), "Node_[%u]", i);
    if (!pNode->SerialiserOut(graph[szKey])) {
      WSRM_InternalWarn("Problem Saving Node [%s:%u]", pNode->GetName(), i);
      return false;
    }
  }
  return true;
}

void WS_SceneGraph::ReloadPrefab(XID resourceID) {
  // The loading scope is opened once here and covers the whole recursion, which is why nested
  // graphs are handled by ReloadPrefabNodes and not by this method.
  WS_System::LoadingScope loading(WS_System::PeekInstance());
  ReloadPrefabNodes(resourceID);
}

void WS_SceneGraph::ReloadPrefabNodes(XID resourceID) {
  ForEachNode([&](WS_SGNodeBase* pNode) {
    if (pNode->GetID().Type != WS_TYPE_NODE_PREFAB) return;
    auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(pNode);
    if (!pPrefab) return;
    if (pPrefab->GetResID() != resourceID) {
      // A prefab placed inside this one may show it.
      pPrefab->GetLocalSceneGraph().ReloadPrefabNodes(resourceID);
      return;
    }
    // The prefab's own graph is emptied before it is loaded again, so pointers to its former nodes
    // are invalid afterwards. The transform flag is set on the node and also passed to the update,
    // which runs at once instead of waiting for the next pass.
    pPrefab->GetLocalSceneGraph().Initialise();
    pPrefab->LoadLocal(resourceID);
    m_bDirty = true;
    pPrefab->SetFlags(WS_SGFLAG_TRANSFORM);
    const uint32_t uFlags = WS_SGFLAG_TRANSFORM;
    pPrefab->Update(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  });
}

namespace WS_SceneGraphImpl {
// Declared ahead because Visit and VisitGraph call each other: a prefab node leads into a graph,
// and a graph leads to its roots.
bool VisitGraph(WS_SceneGraph* pGraph, uint16_t uType, const std::function<void(WS_SGNodeBase*)>& action,
                const std::function<bool(WS_SGNodeBase*)>& predicate);

bool Visit(WS_SGNodeBase* pNode, uint16_t uType, const std::function<void(WS_SGNodeBase*)>& action,
           const std::function<bool(WS_SGNodeBase*)>& predicate) {
  // A refusal cuts off everything below the node as well, including a prefab's own graph. An empty
  // predicate lets every node through.
  if (predicate && !predicate(pNode)) return false;
  bool bRan = false;
  if (pNode->GetID().Type == uType) {
    // The action must not delete the node, whose children and next sibling are still read after it
    // returns.
    action(pNode);
    bRan = true;
  }
  // A prefab's own nodes come before the node's children.
  if (auto* pPrefab = dynamic_cast<WS_SGNodePrefab*>(pNode))
    bRan = VisitGraph(&pPrefab->GetLocalSceneGraph(), uType, action, predicate) || bRan;
  // In these lines the recursive call stands to the left of ||, so it runs even when bRan is
  // already true. The other way round, the visit would stop at the first match.
  for (WS_SGNodeBase* p = pNode->GetFirstChild(); p; p = p->GetNextSibling())
    bRan = Visit(p, uType, action, predicate) || bRan;
  return bRan;
}

bool VisitGraph(WS_SceneGraph* pGraph, uint16_t uType, const std::function<void(WS_SGNodeBase*)>& action,
                const std::function<bool(WS_SGNodeBase*)>& predicate) {
  bool bRan = false;
  // This bound is the highest index itself, hence the <= in the loop. Only roots are started from,
  // so a child is visited through its parent and not a second time from its slot.
  const uint32_t uBound = pGraph->GetHighestIndex();
  for (uint32_t i = 1; i <= uBound && i < WS_SceneGraph::kMaxNodes; ++i) {
    WS_SGNodeBase* p = pGraph->FindNode(i);
    if (p && !p->GetParent()) bRan = Visit(p, uType, action, predicate) || bRan;
  }
  return bRan;
}
}  // namespace WS_SceneGraphImpl

bool WS_VisitNodesOfType(uint16_t uType, WS_SceneGraph* pGraph, const std::function<void(WS_SGNodeBase*)>& action,
                         const std::function<bool(WS_SGNodeBase*)>& predicate) {
  // An empty action is refused here, since calling an empty std::function throws. The result tells
  // whether the action ran at least once.
  if (!pGraph || !action) return false;
  return WS_SceneGraphImpl::VisitGraph(pGraph, uType, action, predicate);
}

bool WS_VisitLevelNodesOfType(uint16_t uType, const std::function<void(WS_SGNodeBase*)>& action,
                              const std::function<bool(WS_SGNodeBase*)>& predicate) {
  // Without a world system there is no level graph to visit, and the result is false as if nothing
  // had matched.
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld && WS_VisitNodesOfType(uType, &pWorld->GetLevelSceneGraph(), action, predicate);
}
